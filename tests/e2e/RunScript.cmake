# Runs one simulator script and checks how it ended.
#   cmake -DSIM=<qv-sim> -DSCRIPT=<file.qvs> -DWORK=<folder> -DEXPECT_EXIT=<0|1> -P RunScript.cmake
# EXPECT_EXIT 1: the script must stop at a failed command and print the screen.
# Either way the app home given with --home must still be there at the end.
# With QV_E2E_TIMINGS=1 in the environment qv-sim also prints its timings (the start-up
# phases and the slowest main-loop tasks); nothing is asserted on them.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(timings)
if("$ENV{QV_E2E_TIMINGS}" STREQUAL "1")
  set(timings --timings)
endif()
execute_process(
  COMMAND ${SIM} --script ${SCRIPT} --screenshots ${WORK}/screenshots --home ${WORK}/home --fresh
          ${timings}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")
if(NOT "${rc}" STREQUAL "${EXPECT_EXIT}")
  message(FATAL_ERROR "qv-sim ended with ${rc}, expected ${EXPECT_EXIT}")
endif()
if(err MATCHES "refused a request to a host outside loopback")
  message(FATAL_ERROR "the script made the app reach for a host outside loopback")
endif()
if(EXPECT_EXIT EQUAL 1 AND NOT out MATCHES "FAILED: .*--- screen ---")
  message(FATAL_ERROR "the failure did not print the screen")
endif()
if(NOT IS_DIRECTORY ${WORK}/home/Library/Preferences)
  message(FATAL_ERROR "the app home ${WORK}/home was not kept")
endif()
