#include "host/host_app.h"

#include "core/qml_registry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <clocale>

namespace HostApp {
int run(int argc, char *argv[])
{
    // libmpv renders through OpenGL inside Qt Quick.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("IPTV Viremo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Viremo"));
    std::setlocale(LC_NUMERIC, "C"); // libmpv refuses to start otherwise
    QmlRegistry::registerAll();
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
} // namespace HostApp
