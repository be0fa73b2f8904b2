include(GoogleTest)
find_package(GTest REQUIRED)

# Test programs are built for a quick build rather than for speed: the code
# under test keeps its optimisation, while the test code itself (mostly
# GoogleTest macros and their templates) gains nothing from -O3 and takes
# twice as long to compile with it. The headers every test file parses are
# precompiled: `headers` are the GoogleTest headers the program uses.
function(stilbrook_quick_test_build target)
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -Og)
  endif()
  if(ARGN)
    target_precompile_headers(${target} PRIVATE ${ARGN} <string> <vector> <memory> <functional> <filesystem>)
  endif()
endfunction()

# One GoogleTest executable per test folder: tests/<name>/*.cpp -> test_<name>.
function(stilbrook_add_test_dir name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # The test folders are built alike, so they share one precompiled header.
  get_property(pch_owner GLOBAL PROPERTY STILBROOK_TEST_PCH_OWNER)
  if(pch_owner)
    stilbrook_quick_test_build(test_${name})
    target_precompile_headers(test_${name} REUSE_FROM ${pch_owner})
  else()
    stilbrook_quick_test_build(test_${name} <gtest/gtest.h> <gmock/gmock.h>)
    set_property(GLOBAL PROPERTY STILBROOK_TEST_PCH_OWNER test_${name})
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
