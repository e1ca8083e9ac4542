/*
 * Checks how a route name is sorted into one of two targets, and that each target leads to its QML
 * file. The cases come from a data table, and no window is needed.
 */
#include "core/navigation/route_factory.h"

#include <QtTest>

using RouteFactory::Target;
// Lets the enum travel through the QVariant-based test table.
Q_DECLARE_METATYPE(RouteFactory::Target)

class TestRouteFactory : public QObject
{
    Q_OBJECT
private slots:
    void targets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<RouteFactory::Target>("target");
        QTest::newRow("root") << "/" << Target::StartMode;
        QTest::newRow("missing") << QString() << Target::StartMode;
        QTest::newRow("play") << "/play" << Target::StartMode;
        QTest::newRow("play slash") << "/play/" << Target::StartMode;
        // Case does not matter here, and the next row shows the word may sit deeper in the path.
        QTest::newRow("IPTV upper") << "/IPTV/list" << Target::StartMode;
        QTest::newRow("iptv inside") << "/x/iptv" << Target::StartMode;
        QTest::newRow("query on root") << "/?a=1" << Target::StartMode;
        QTest::newRow("fragment on play") << "/play#top" << Target::StartMode;
        // Only the play path itself matches, with or without a trailing slash, not its children.
        QTest::newRow("play child") << "/play/x" << Target::Splash;
        QTest::newRow("settings") << "/settings" << Target::Splash;
        // The query does not count: what is left is /home, which matches nothing.
        QTest::newRow("iptv only in query") << "/home?src=iptv" << Target::Splash;
        QTest::newRow("empty text") << "" << Target::StartMode;
    }
    void targets()
    {
        QFETCH(QString, name);
        QFETCH(RouteFactory::Target, target);
        QCOMPARE(RouteFactory::targetFor(name), target);
    }
    void screensExist()
    {
        QVERIFY(RouteFactory::screenFor("/").toString().endsWith("IptvStartModeScreen.qml"));
        QVERIFY(RouteFactory::screenFor("/settings").toString().endsWith("SplashScreen.qml"));
    }
};

QTEST_GUILESS_MAIN(TestRouteFactory)
#include "tst_route_factory.moc"
