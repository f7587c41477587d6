# add_subdirectory for each named folder that holds a CMakeLists.txt.
function(qv_add_subdirectories_if_present)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# add_subdirectory for every child folder that holds a CMakeLists.txt, in name order.
function(qv_add_all_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# qv_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library (static, or shared with QV_SHARED_LIBRARIES) whose headers are included from the
# repository root.
function(qv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} ${QV_LIBRARY_KIND} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  qv_use_precompiled_headers(${name} qv_pch)
endfunction()

# qv_test(NAME SOURCES ... LIBS ... [SHARDS N])
# One GoogleTest program with the shared test main (tests/support/QVTestMain.cpp). ctest runs
# it as N entries (default 1), each a shard of its cases in one process: starting a process
# per case cost more than most cases. A failure names the failing cases in the output.
function(qv_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qv_test_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QV_TEST_CODE_OPTIONS})
  qv_use_precompiled_headers(${name} qv_test_pch)
  add_dependencies(${name} qv_resources)
  set(env "QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QV_BINARY_DIR=${PROJECT_BINARY_DIR}")
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test_name ${name})
    if(ARG_SHARDS GREATER 1)
      set(test_name ${name}.${shard})
    endif()
    add_test(NAME ${test_name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
      LABELS unit)
  endforeach()
endfunction()

# qv_folder_test(NAME LIBS ... [IF_PRESENT ...])
# The test program of every *.cpp in the calling folder (none: no program), linked with LIBS
# and with those of IF_PRESENT that this build has (the stand-in back end, for example).
function(qv_folder_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;IF_PRESENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(libs ${ARG_LIBS})
  foreach(lib IN LISTS ARG_IF_PRESENT)
    if(TARGET ${lib})
      list(APPEND libs ${lib})
    endif()
  endforeach()
  qv_test(${name} SOURCES ${sources} LIBS ${libs})
endfunction()

# qv_use_precompiled_headers(TARGET DONOR): TARGET compiles with DONOR's precompiled
# header (standard library, JSON, and for tests GoogleTest), built once per build folder.
function(qv_use_precompiled_headers target donor)
  if(QV_PRECOMPILED_HEADERS AND TARGET ${donor})
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()

# qv_app_library(NAME [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One library per feature folder of app/: every .cpp below the folder. App code includes
# headers by their path below app/ ("QVBaseLib/QVNetWork/QVBaseRequest.h").
function(qv_app_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A child folder with its own CMakeLists.txt is a library of its own.
  file(GLOB_RECURSE child_lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(child IN LISTS child_lists)
    get_filename_component(child_dir ${child} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${child_dir}/")
  endforeach()
  if(NOT sources)
    # A folder with headers only (or not yet any code) still gives a target to link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/app
                                                 ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} ${QV_LIBRARY_KIND} ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/app
                                            ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  qv_use_precompiled_headers(${name} qv_pch)
endfunction()
