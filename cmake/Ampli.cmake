# ampli_library(<name> SOURCES ... DEPS ...)
# One static library per folder; the repository root is the include root, so
# headers are included as "platform/toolbox/MacTypes.h".
function(ampli_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${AMPLI_LTO_LIBRARY_FLAGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# ampli_test_compile_options(<target>): what every test program and the
# precompiled header they share are compiled with.
function(ampli_test_compile_options name)
  # GCC 12 optimising takes the tables of cases the tests build (aggregates
  # holding vectors and strings, in initializer lists) for uninitialised.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# The test framework's headers, precompiled once for every test program.
add_library(ampli_test_headers OBJECT ${PROJECT_SOURCE_DIR}/cmake/TestHeaders.cpp)
target_link_libraries(ampli_test_headers PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(ampli_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
ampli_test_compile_options(ampli_test_headers)
# The compiler takes a precompiled header only in the code model it was
# made in. Position-independent code is compiled for a library (-fPIC) in
# an object library and for a program (-fPIE) in the test programs, so the
# header is made as the test programs are compiled.
set_target_properties(ampli_test_headers PROPERTIES POSITION_INDEPENDENT_CODE OFF)
if(CMAKE_POSITION_INDEPENDENT_CODE)
  target_compile_options(ampli_test_headers PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
endif()

# ampli_tests(<name> SOURCES ... DEPS ... [LAUNCHER cmd ...]): one GoogleTest
# executable per folder, each test case registered with CTest; with a
# launcher, the listing and every test case run through it (for example
# under a private session bus).
function(ampli_tests name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LAUNCHER" ${ARGN})
  # Every test program carries the one fixture that resets the seams
  # around each test.
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/platform/toolbox/tests/SeamFixture.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} toolbox GTest::gtest GTest::gtest_main GTest::gmock)
  # The test framework's headers are the heaviest part of every test file:
  # parsed once for all test programs (a precompiled header is over 100 MB,
  # one per program would fill gigabytes of disk).
  target_precompile_headers(${name} REUSE_FROM ampli_test_headers)
  ampli_test_compile_options(${name})
  set_target_properties(${name} PROPERTIES AMPLI_TEST_PROGRAM ON)
  # A folder's golden files (tests/data, tests/golden) are found by their
  # full path, so a test program finds them from whatever folder it is run
  # in.
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
    target_compile_definitions(${name} PRIVATE AMPLI_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  endif()
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/golden)
    target_compile_definitions(${name} PRIVATE AMPLI_TEST_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/golden")
  endif()
  if(A_LAUNCHER)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${A_LAUNCHER}")
  endif()
  # The list of tests is read when CTest starts; a sanitizer build on a
  # busy machine can take far longer than the default 5 s to answer it.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "AMPLI_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# ampli_folder(<name> DEPS ... [TEST_DEPS ...] [TEST_LAUNCHER cmd ...]): the
# library of a folder from its *.cpp files and its test executable from
# tests/*.cpp (when there are any).
function(ampli_folder name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS;TEST_LAUNCHER" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    ampli_library(${name} SOURCES ${srcs} DEPS ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  list(FILTER tests EXCLUDE REGEX "/SeamFixture\\.cpp$")
  if(tests)
    ampli_tests(${name}_tests SOURCES ${tests} DEPS ${name} ${A_TEST_DEPS} LAUNCHER ${A_TEST_LAUNCHER})
  endif()
endfunction()

# ampli_resources(<target> <description> <symbol>): compiles a resource
# description (platform/classlib/ResourceText.h) with the host tool
# ampli-rez into a resource file in the build folder and into a source of
# the target that holds its bytes as `symbol` and `symbolSize`. Images the
# description names beside it are dependencies too.
function(ampli_resources target description symbol)
  get_filename_component(src ${description} ABSOLUTE)
  get_filename_component(dir ${src} DIRECTORY)
  get_filename_component(stem ${src} NAME_WE)
  file(GLOB images CONFIGURE_DEPENDS ${dir}/*.png)
  set(rsrc ${CMAKE_CURRENT_BINARY_DIR}/${stem}.rsrc)
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/${stem}_resources.cpp)
  add_custom_command(OUTPUT ${rsrc} ${cpp}
    COMMAND ampli-rez ${src} ${rsrc} --cpp ${cpp} ${symbol}
    DEPENDS ampli-rez ${src} ${images}
    COMMENT "Compiling the resources of ${description}")
  target_sources(${target} PRIVATE ${cpp})
endfunction()

# ampli_optimise_across_files(<target>...): the target is optimised across
# files at its link in a Release build (the shipped programs and libraries,
# the benchmarks); elsewhere nothing changes.
function(ampli_optimise_across_files)
  if(AMPLI_IPO_SUPPORTED)
    set_target_properties(${ARGN} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
endfunction()

# ampli_link_as_shipped(<target>...): the program is linked as the shipped
# converter is: position-independent, so that the system loads it at an
# address of its own choosing each run, and optimised across files in a
# Release build. The benchmarks of the program's code are linked so, to time
# the code a person runs.
function(ampli_link_as_shipped)
  set_target_properties(${ARGN} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  ampli_optimise_across_files(${ARGN})
endfunction()
