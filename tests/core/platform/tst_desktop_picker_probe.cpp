// Where the desktop's own chooser is used, on a private session bus (dbus-run-session): Qt goes
// through the portal only with the portal's platform theme (or in a sandbox); the portal is
// taken as there only when one with a file chooser answers on the bus. With the theme set and
// a portal answering, a picker request goes to the desktop's chooser.
#include "core/platform/desktop_picker_probe.h"
#include "core/platform/file_picker.h"

#include <QCoro/QCoroTask>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QtTest>

class FakeFileChooser : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)
public:
    explicit FakeFileChooser(QObject *parent) : QDBusAbstractAdaptor(parent) {}
    uint version() const { return 3; }
};

class TestDesktopPickerProbe : public QObject
{
    Q_OBJECT
    QObject m_portal;

private slots:
    void onlyThePortalsThemeGoesThroughThePortal_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("sandboxed");
        QTest::addColumn<bool>("portal");
        QTest::newRow("none") << QString() << false << false;
        QTest::newRow("portal") << "xdgdesktopportal" << false << true;
        QTest::newRow("portal, then gtk3") << "xdgdesktopportal:gtk3" << false << true;
        QTest::newRow("gtk3, then portal") << "gtk3:xdgdesktopportal" << false << false;
        QTest::newRow("flatpak alias") << "flatpak" << false << true;
        QTest::newRow("sandboxed") << QString() << true << true;
        QTest::newRow("kde") << "kde" << false << false;
    }
    void onlyThePortalsThemeGoesThroughThePortal()
    {
        QFETCH(QString, theme);
        QFETCH(bool, sandboxed);
        QFETCH(bool, portal);
        QCOMPARE(DesktopPickerProbe::themeUsesPortal(theme, sandboxed), portal);
    }

    void portalAnswersOnlyWhenOneRuns()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "run under dbus-run-session");
        QCOMPARE(QCoro::waitFor(DesktopPickerProbe::portalAnswers(bus)), false);
        QCOMPARE(QCoro::waitFor(DesktopPickerProbe::portalAnswers(QDBusConnection(QStringLiteral("nowhere")))), false);

        new FakeFileChooser(&m_portal);
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal, QDBusConnection::ExportAdaptors));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        QCOMPARE(QCoro::waitFor(DesktopPickerProbe::portalAnswers(bus)), true);
    }

    void requestGoesToTheDesktopChooserWhereThePortalAnswers()
    {
        qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
        FilePicker *picker = FilePicker::instance();
        QSignalSpy asked(picker, &FilePicker::pickRequested); // a view listens
        QFuture<FilePicker::Answer> answer = picker->pick(FilePicker::Folder);
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY(picker->usesDesktopDialog());
        picker->cancel(asked.first().first().toInt());
        QVERIFY(answer.isFinished() && answer.result().cancelled());
    }
};

QTEST_GUILESS_MAIN(TestDesktopPickerProbe)
#include "tst_desktop_picker_probe.moc"
