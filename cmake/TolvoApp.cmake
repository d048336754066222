# Settings for the application's targets: Qt 6.4 and QCoro, moc, and the Qt test harness.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Concurrent DBus Gui Network Widgets Qml Quick QuickControls2 Svg Test)
find_package(QCoro6 0.8 REQUIRED COMPONENTS Core)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)

# Texts are spelled out as QString literals; no silent conversions from or to 8-bit text.
set(TOLVO_QT_DEFINITIONS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# The application's sources share the standard library, Qt's core types and QCoro's task;
# GUI, QML and Quick stay out: a larger header costs every source that does not use it
# more than it saves the others. Each target defines QT_<MODULE>_LIB for the Qt modules it
# links, and GCC refuses a precompiled header made with one of them that its user lacks.
# Qt's headers never read them (only QtTest's do), so the header is made with Qt's include
# folders and its other definitions alone, and serves every target whatever it links.
if(TOLVO_PCH)
  tolvo_pch_target(tolvo_app_pch
    LINK Qt6::Platform
    INCLUDES_OF Qt6::Core QCoro6::Core
    HEADERS
    <algorithm> <array> <chrono> <cmath> <expected> <functional> <limits> <map> <memory>
    <optional> <utility> <variant> <vector>
    <QByteArray> <QDateTime> <QHash> <QJsonObject> <QList> <QMap> <QMetaObject> <QObject>
    <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QVariant> <QVariantList>
    <QVariantMap> <QCoroTask>)
  target_compile_definitions(tolvo_app_pch PRIVATE ${TOLVO_QT_DEFINITIONS}
    "$<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>")
  # As Qt's targets ask of their users.
  set_target_properties(tolvo_app_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()
# Lets `target` compile with the application's precompiled headers, when they are on.
function(tolvo_app_pch target)
  if(TOLVO_PCH)
    target_precompile_headers(${target} REUSE_FROM tolvo_app_pch)
  endif()
endfunction()
# The QML module's compiled views (one source per QML file) all include the QML engine's
# headers: that target gets a precompiled header of its own, made with its own flags.
function(tolvo_app_qml_pch target)
  if(TOLVO_PCH)
    target_precompile_headers(${target} PRIVATE <QtQml/qqmlprivate.h> <QtCore/qdatetime.h>
      <QtCore/qobject.h> <QtCore/qstring.h> <QtCore/qstringlist.h> <QtCore/qurl.h>
      <QtCore/qvariant.h> <QtQml/qjsengine.h> <QtQml/qjsprimitivevalue.h> <QtQml/qjsvalue.h>
      <QtQml/qqmlcomponent.h> <QtQml/qqmlcontext.h> <QtQml/qqmlengine.h> <type_traits>)
  endif()
endfunction()

# A library of the application: sources with moc, headers named by their module
# ("core/defaults.h") from app/ as include root. STATIC keeps it static in every build: for
# a library that takes in the static QML module, which must stay in one copy per program.
function(tolvo_app_library target)
  cmake_parse_arguments(ARG "STATIC" "" "SOURCES;LINK" ${ARGN})
  set(type ${TOLVO_LIBRARY_TYPE})
  if(ARG_STATIC)
    set(type STATIC)
  endif()
  add_library(${target} ${type} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/app"
    "${CMAKE_BINARY_DIR}/generated")
  target_compile_definitions(${target} PUBLIC ${TOLVO_QT_DEFINITIONS})
  target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_LINK})
  tolvo_warnings(${target})
  tolvo_app_pch(${target})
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
