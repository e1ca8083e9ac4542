# Precompiled headers, shared between targets. Parsing the Qt and QCoro headers is most of each
# compile here, and `make test` on a fresh clone (CI) compiles some 700 files. Every group of
# targets whose compile flags match shares one precompiled header:
#   App                             its own (a shared library's flags are its own)
#   programs linked to App and Qt6::Test   tests, and benchmarks that drive a window
#   other programs linked to App    benchmarks, fuzz seed replays, the cast probe
#   the QML modules                 the C++ that qmlcachegen writes for each QML file
# Only system headers go in: a change to the app's own headers rebuilds no precompiled header.
# A program whose flags do not match its group's is compiled without it and the build says so
# (-Winvalid-pch). Included last by the top-level CMakeLists.txt, when every target exists.
option(VIREMO_PCH "Share precompiled Qt headers between targets" ON)

set(VIREMO_PCH_APP_HEADERS
  <algorithm> <chrono> <cmath> <functional> <memory> <optional> <vector>
  <QtCore/QAbstractListModel> <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime>
  <QtCore/QDir> <QtCore/QElapsedTimer> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QFuture>
  <QtCore/QHash> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonObject>
  <QtCore/QJsonValue> <QtCore/QList> <QtCore/QLocale> <QtCore/QLoggingCategory> <QtCore/QMap>
  <QtCore/QMetaObject> <QtCore/QMutex> <QtCore/QObject> <QtCore/QPointer> <QtCore/QProcess>
  <QtCore/QRandomGenerator> <QtCore/QRegularExpression> <QtCore/QSaveFile> <QtCore/QSet>
  <QtCore/QStandardPaths> <QtCore/QString> <QtCore/QStringList> <QtCore/QTemporaryDir>
  <QtCore/QTimer> <QtCore/QUrl> <QtCore/QUrlQuery> <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QGuiApplication> <QtGui/QImage>
  <QtNetwork/QHostAddress> <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply>
  <QtNetwork/QNetworkRequest> <QtNetwork/QTcpServer> <QtNetwork/QTcpSocket>
  <QtQml/QJSEngine> <QtQml/QQmlComponent> <QtQml/QQmlContext> <QtQml/QQmlEngine>
  <QtQml/qqmlregistration.h>
  <QtQuick/QQuickItem> <QtQuick/QQuickView> <QtQuick/QQuickWindow>
  <QCoro/QCoroFuture> <QCoro/QCoroNetworkReply> <QCoro/QCoroSignal> <QCoro/QCoroTask>
  <QCoro/QCoroTimer>)
# Nearly every test includes the whole of QtTest (and with it the whole of QtCore).
set(VIREMO_PCH_TEST_HEADERS <QtTest/QtTest> <QtTest/QSignalSpy> ${VIREMO_PCH_APP_HEADERS})
# What every file qmlcachegen writes includes.
set(VIREMO_PCH_QML_HEADERS
  <cmath> <limits> <type_traits>
  <QtCore/qdatetime.h> <QtCore/qobject.h> <QtCore/qrandom.h> <QtCore/qstring.h>
  <QtCore/qstringlist.h> <QtCore/qurl.h> <QtCore/qvariant.h>
  <QtQml/qjsengine.h> <QtQml/qjsprimitivevalue.h> <QtQml/qjsvalue.h> <QtQml/qqmlcomponent.h>
  <QtQml/qqmlcontext.h> <QtQml/qqmlengine.h> <QtQml/qqmlprivate.h>)
# Qt's test library defines each test's own folders (for QFINDTESTDATA, which no test uses: they
# name VIREMO_TESTS_DIR); a definition that differs between tests would rule out sharing.
set(VIREMO_PCH_TEST_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

function(_viremo_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _viremo_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A program that only holds a group's precompiled header; it links what the group links.
function(_viremo_pch_holder name headers)
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(${name} ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

function(_viremo_share_pch target holder)
  target_precompile_headers(${target} REUSE_FROM ${holder})
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

function(viremo_share_precompiled_headers)
  _viremo_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    # The resource and cache-loader pieces of the QML modules hold no QObject: nothing to moc.
    if(target MATCHES "_resources_[0-9]+$|_qmlcache$")
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  if(NOT VIREMO_PCH OR VIREMO_FUZZ)
    return()
  endif()

  target_precompile_headers(App PRIVATE ${VIREMO_PCH_APP_HEADERS})
  _viremo_pch_holder(viremo_pch_tests "${VIREMO_PCH_TEST_HEADERS}" App Qt6::Test)
  target_compile_options(viremo_pch_tests PRIVATE ${VIREMO_PCH_TEST_OPTIONS})
  _viremo_pch_holder(viremo_pch_programs "${VIREMO_PCH_APP_HEADERS}" App)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(NOT type STREQUAL "EXECUTABLE" OR NOT "App" IN_LIST libs OR own)
      continue()
    endif()
    if("Qt6::Test" IN_LIST libs)
      target_compile_options(${target} PRIVATE ${VIREMO_PCH_TEST_OPTIONS})
      _viremo_share_pch(${target} viremo_pch_tests)
    else()
      _viremo_share_pch(${target} viremo_pch_programs)
    endif()
  endforeach()

  list(POP_FRONT VIREMO_QML_MODULES first)
  target_precompile_headers(${first} PRIVATE ${VIREMO_PCH_QML_HEADERS})
  foreach(module ${VIREMO_QML_MODULES})
    _viremo_share_pch(${module} ${first})
  endforeach()
endfunction()
