# Precompiled headers: one for libraries and programs, one for tests, each built once per
# build folder and reused by every target (qv_use_precompiled_headers). Any target whose
# flags differ falls back to parsing the headers itself, so this only ever saves time.
# On by default for unity builds (ci, asan), where each batch loads the header once; the dev
# build compiles source by source with debug info, where loading it per source gains little.
if(CMAKE_UNITY_BUILD)
  set(QV_PRECOMPILED_HEADERS_DEFAULT ON)
else()
  set(QV_PRECOMPILED_HEADERS_DEFAULT OFF)
endif()
option(QV_PRECOMPILED_HEADERS "Reuse precompiled standard, JSON and test headers"
       ${QV_PRECOMPILED_HEADERS_DEFAULT})
if(QV_PRECOMPILED_HEADERS)
  add_library(qv_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/Empty.cpp)
  target_link_libraries(qv_pch PRIVATE nlohmann_json::nlohmann_json)
  target_precompile_headers(qv_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch/QVPrecompiled.h)
  # Shared libraries compile position-independent; the header must be compiled alike.
  if(QV_SHARED_LIBRARIES)
    set_target_properties(qv_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()

  add_library(qv_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/Empty.cpp)
  target_link_libraries(qv_test_pch PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
  target_precompile_headers(qv_test_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch/QVTestPrecompiled.h)
  # Compiled as the test programs are (QV_TEST_CODE_OPTIONS), or they could not load it.
  target_compile_options(qv_test_pch PRIVATE ${QV_TEST_CODE_OPTIONS})
endif()
