# Runs one simulator script and checks how it ended.
#   cmake -DSIM=<qv-sim> -DSCRIPT=<file.qvs> -DWORK=<folder> -DEXPECT_EXIT=<0|1> -P RunScript.cmake
# EXPECT_EXIT 1: the script must stop at a failed command and print the screen.
# Either way the app home given with --home must still be there at the end.
# With QV_E2E_TIMINGS=1 in the environment qv-sim also prints its timings (the start-up
# phases and the slowest main-loop tasks); nothing is asserted on them.
# QV_E2E_SCREEN=1..5 runs the walk on that screen class; QV_E2E_AUDIT=1 audits every screen
# it reaches against audit-allow.txt beside the walks (a finding not listed fails it);
# QV_E2E_AUDIT=layout the same, but a picture the resources lack does not fail it.
# A script with a line "# fails with: <text>" must fail with that text in its reason.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(timings)
if("$ENV{QV_E2E_TIMINGS}" STREQUAL "1")
  set(timings --timings)
endif()
set(screen)
if(NOT "$ENV{QV_E2E_SCREEN}" STREQUAL "")
  set(screen --screen $ENV{QV_E2E_SCREEN})
endif()
set(audit)
if("$ENV{QV_E2E_AUDIT}" STREQUAL "1" OR "$ENV{QV_E2E_AUDIT}" STREQUAL "layout")
  get_filename_component(walks ${SCRIPT} DIRECTORY)
  set(audit --audit --audit-allow ${walks}/audit-allow.txt)
endif()
execute_process(
  COMMAND ${SIM} --script ${SCRIPT} --screenshots ${WORK}/screenshots --home ${WORK}/home --fresh
          ${timings} ${screen} ${audit}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")
if("$ENV{QV_E2E_AUDIT}" STREQUAL "layout" AND "${rc}" STREQUAL "3" AND EXPECT_EXIT EQUAL 0)
  # Findings not allowed: only missing pictures may be among them.
  string(REGEX MATCHALL "\n  class [0-9]+ [^\n]*" findings "${out}")
  set(rc 0)
  foreach(finding IN LISTS findings)
    if(NOT finding MATCHES "\\(allowed: " AND NOT finding MATCHES "^\n  class [0-9]+ [^ ]+: picture ")
      set(rc 3)
    endif()
  endforeach()
endif()
if(NOT "${rc}" STREQUAL "${EXPECT_EXIT}")
  message(FATAL_ERROR "qv-sim ended with ${rc}, expected ${EXPECT_EXIT}")
endif()
if(err MATCHES "refused a request to a host outside loopback")
  message(FATAL_ERROR "the script made the app reach for a host outside loopback")
endif()
if(EXPECT_EXIT EQUAL 1 AND NOT out MATCHES "FAILED: .*--- screen ---")
  message(FATAL_ERROR "the failure did not print the screen")
endif()
file(STRINGS ${SCRIPT} reasons REGEX "^# fails with: ")
foreach(reason IN LISTS reasons)
  string(REGEX REPLACE "^# fails with: " "" reason "${reason}")
  string(FIND "${out}" "FAILED: ${reason}" at)
  if(at EQUAL -1)
    string(FIND "${out}" "${reason}" at)
  endif()
  if(at EQUAL -1)
    message(FATAL_ERROR "the failure does not say \"${reason}\"")
  endif()
endforeach()
if(NOT IS_DIRECTORY ${WORK}/home/Library/Preferences)
  message(FATAL_ERROR "the app home ${WORK}/home was not kept")
endif()
