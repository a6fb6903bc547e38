# Shared build conventions: warnings, test registration with a label per
# folder, and the list of tests that the sanitizer presets run.

add_compile_options(-Wall -Wextra)
if(ORVANE_WERROR)
  add_compile_options(-Werror)
endif()

define_property(GLOBAL PROPERTY ORVANE_TSAN_TESTS
  BRIEF_DOCS "Test executables run by the tsan preset"
  FULL_DOCS "Test executables run by the tsan preset")

# The label of a test folder is its path below the source root without the
# trailing "tests" component: foundation/tests -> foundation,
# platform/winmsg/tests -> platform/winmsg.
function(orvane_folder_label out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/tests$" "" rel "${rel}")
  string(REGEX REPLACE "^tests$" "root" rel "${rel}")
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# orvane_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [TSAN]
#                  [PROPERTIES <gtest_discover_tests options>] [ENVIRONMENT ...]
#                  [FIXTURES ...] [TEST_PREFIX prefix] [TIMEOUT seconds])
# Builds a GoogleTest executable and registers each test case with ctest,
# its name preceded by TEST_PREFIX when given.
# TSAN marks threaded tests that the tsan preset builds and runs. FIXTURES
# names the ctest fixtures every test case needs (FIXTURES_REQUIRED).
# TIMEOUT is each test case's own limit in place of the preset's; it is not
# among PROPERTIES, where gtest_discover_tests would take it for the
# discovery's limit.
function(orvane_add_gtest name)
  cmake_parse_arguments(arg "TSAN" "TEST_PREFIX;TIMEOUT" "SOURCES;LIBS;LABELS;PROPERTIES;ENVIRONMENT;FIXTURES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # A test's own sources keep line tables only: a failed assertion, a
  # sanitizer report or a backtrace still names the file and line, and the
  # full debug information of the expanded assertions was a quarter of their
  # compile time. The code under test keeps the build type's flags.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  orvane_folder_label(folder)
  set(labels ${folder} ${arg_LABELS})
  string(REGEX REPLACE "/.*$" "" top "${folder}")
  if(NOT top STREQUAL folder)
    list(APPEND labels ${top})
  endif()
  if(arg_TSAN)
    list(APPEND labels tsan)
    set_property(GLOBAL APPEND PROPERTY ORVANE_TSAN_TESTS ${name})
  endif()
  set(env ORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR} ORVANE_BINARY_DIR=${PROJECT_BINARY_DIR} ${arg_ENVIRONMENT})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${arg_TEST_PREFIX}"
    TEST_LIST ${name}_TESTS
    ${arg_PROPERTIES})
  # gtest_discover_tests flattens list-valued properties, so labels and the
  # environment are set by a script that runs after the discovered tests
  # are included.
  set(more "")
  if(arg_FIXTURES)
    set(more " FIXTURES_REQUIRED \"${arg_FIXTURES}\"")
  endif()
  if(arg_TIMEOUT)
    string(APPEND more " TIMEOUT ${arg_TIMEOUT}")
  endif()
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_props.cmake)
  file(CONFIGURE OUTPUT ${props_file} CONTENT
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"@labels@\" ENVIRONMENT \"@env@\"@more@)\nendif()\n"
    @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()

# orvane_add_benchmark(<name> SOURCES ... [LIBS ...])
# Benchmarks are built with the rest but never run as tests; scripts/bench.sh
# runs them.
function(orvane_add_benchmark name)
  if(NOT ORVANE_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} benchmark::benchmark Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ORVANE_BENCHMARKS ${name})
endfunction()

# Called once at the end of the top-level list file: a target that builds
# only the tests that the tsan preset runs, so that preset stays quick.
function(orvane_finish_sanitizer_targets)
  get_property(tsan_tests GLOBAL PROPERTY ORVANE_TSAN_TESTS)
  add_custom_target(tsan_tests)
  if(tsan_tests)
    add_dependencies(tsan_tests ${tsan_tests})
  endif()
  get_property(fuzzers GLOBAL PROPERTY ORVANE_FUZZERS)
  add_custom_target(fuzzers)
  if(fuzzers)
    add_dependencies(fuzzers ${fuzzers})
  endif()
  get_property(benches GLOBAL PROPERTY ORVANE_BENCHMARKS)
  add_custom_target(benchmarks)
  if(benches)
    add_dependencies(benchmarks ${benches})
  endif()
endfunction()
