# Settings for the application's targets: Qt 6.4 and QCoro, moc, and the Qt test harness.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Concurrent DBus Gui Network Widgets Qml Quick QuickControls2 Svg Test)
find_package(QCoro6 0.8 REQUIRED COMPONENTS Core)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)

# Texts are spelled out as QString literals; no silent conversions from or to 8-bit text.
set(TOLVO_QT_DEFINITIONS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# A static library of the application: sources with moc, headers named by their
# module ("core/defaults.h") from app/ as include root.
function(tolvo_app_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/app"
    "${CMAKE_BINARY_DIR}/generated")
  target_compile_definitions(${target} PUBLIC ${TOLVO_QT_DEFINITIONS})
  target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_LINK})
  tolvo_warnings(${target})
endfunction()

# A GoogleTest executable for Qt code: the harness's main creates the application
# object offscreen with software rendering; each test case becomes a ctest test, unless
# NO_DISCOVER says a script of its own runs the executable.
function(tolvo_app_test target)
  cmake_parse_arguments(ARG "NO_DISCOVER" "" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE ${ARG_LINK} tolvo_qt_harness GTest::gmock GTest::gtest)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${target} PRIVATE ${TOLVO_QT_DEFINITIONS}
    TOLVO_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  tolvo_warnings(${target})
  if(NOT ARG_NO_DISCOVER)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "TZ=UTC;QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
  endif()
endfunction()
