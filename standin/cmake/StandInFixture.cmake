# Lets tests of any folder use the shared stand-in server of the ctest
# fixture "standin" (started by standin/tests):
#
#   include(${PROJECT_SOURCE_DIR}/standin/cmake/StandInFixture.cmake)
#   orvane_add_gtest(my_tests SOURCES ... LIBS orvane_standin_testing
#                    ENVIRONMENT ORVANE_STANDIN_URL_FILE=${ORVANE_STANDIN_URL_FILE}
#                    FIXTURES standin)
#
# The tests then find the server's URL with StandInServer::fixtureUrl().

set(ORVANE_STANDIN_FIXTURE_DIR ${PROJECT_BINARY_DIR}/standin-fixture)
set(ORVANE_STANDIN_URL_FILE ${ORVANE_STANDIN_FIXTURE_DIR}/standin.url)
