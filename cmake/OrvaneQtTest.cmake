# orvane_add_qt_test(<name> SOURCES ... [LIBS ...] [TSAN] [FIXTURES ...] [LABELS ...]
#                    [PROPERTIES ...] [ENVIRONMENT ...] [TEST_PREFIX prefix]
#                    [TIMEOUT seconds])
# A GoogleTest executable for widgets. Its main (orvane_qt_test_main) makes
# the QApplication on the offscreen platform with the fixed 1024x768 screen
# of app/qt/testing/offscreen-screen.json and the DejaVu fonts, so tests
# neither need a display nor depend on the machine's screen or fonts.
# Screenshots taken with QWidget::grab go to ${CMAKE_BINARY_DIR}/screenshots
# (orvane::app::testing::saveScreenshot).
set(ORVANE_QT_TEST_PLATFORM
  "offscreen:configfile=${PROJECT_SOURCE_DIR}/app/qt/testing/offscreen-screen.json")

function(orvane_add_qt_test name)
  cmake_parse_arguments(arg "TSAN" "TEST_PREFIX;TIMEOUT" "SOURCES;LIBS;FIXTURES;LABELS;PROPERTIES;ENVIRONMENT" ${ARGN})
  set(tsan "")
  if(arg_TSAN)
    set(tsan TSAN)
  endif()
  set(fixtures "")
  if(arg_FIXTURES)
    set(fixtures FIXTURES ${arg_FIXTURES})
  endif()
  set(labels "")
  if(arg_LABELS)
    set(labels LABELS ${arg_LABELS})
  endif()
  set(prefix "")
  if(arg_TEST_PREFIX)
    set(prefix TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  if(arg_TIMEOUT)
    list(APPEND prefix TIMEOUT ${arg_TIMEOUT})
  endif()
  set(properties "")
  if(arg_PROPERTIES)
    set(properties PROPERTIES ${arg_PROPERTIES})
  endif()
  orvane_add_gtest(${name} ${tsan}
    SOURCES ${arg_SOURCES}
    LIBS ${arg_LIBS} orvane_qt_test_main
    ENVIRONMENT QT_QPA_PLATFORM=${ORVANE_QT_TEST_PLATFORM} ${arg_ENVIRONMENT}
    ${prefix} ${fixtures} ${labels} ${properties})
endfunction()
