# Lets tests of any folder use the shared stand-in server of the ctest
# fixture "standin" (started by standin/tests):
#
#   include(${PROJECT_SOURCE_DIR}/standin/cmake/StandInFixture.cmake)
#   orvane_add_gtest(my_tests SOURCES ... LIBS orvane_standin_testing
#                    ENVIRONMENT ORVANE_STANDIN_URL_FILE=${ORVANE_STANDIN_URL_FILE})
#   orvane_standin_fixture_tests(my_tests)
#
# The tests then find the server's URL with StandInServer::fixtureUrl().

set(ORVANE_STANDIN_FIXTURE_DIR ${PROJECT_BINARY_DIR}/standin-fixture)
set(ORVANE_STANDIN_URL_FILE ${ORVANE_STANDIN_FIXTURE_DIR}/standin.url)

# Marks every test that gtest discovers in the executable <name> as needing the fixture.
function(orvane_standin_fixture_tests name)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_standin_fixture.cmake)
  file(CONFIGURE OUTPUT ${file} CONTENT
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES FIXTURES_REQUIRED standin)\nendif()\n"
    @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
