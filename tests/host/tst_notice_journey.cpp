// Notices, dialogs and outside names in the real window, as a person meets them: the built app
// runs under Xvfb with a window manager against a loopback portal, keys go to its window, and
// the test reads what the window shows (the app's probe, and pictures of the window):
// - a list that fails to load shows the red notice with its text for its 4 s, then it goes;
// - channel names that look like markup are shown as the text they are, and nothing they name
//   is fetched;
// - a notice raised while a dialog is open (the PIN of the wrong length) is drawn above the
//   dialog and its darkened backdrop;
// - a confirmation opens once, its two buttons whole, apart, inside it, and the deleting one red.
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "real_window_app.h"
#include "screen_media_server.h"

#include <QtTest>

namespace {

bool near(QRgb c, const QColor &want, int tolerance)
{
    return qAbs(qRed(c) - want.red()) <= tolerance && qAbs(qGreen(c) - want.green()) <= tolerance
           && qAbs(qBlue(c) - want.blue()) <= tolerance;
}

// Share of the pixels of `r` (every second one each way) in the colour `want`.
double shareNear(const QImage &img, const QRect &r, const QColor &want, int tolerance)
{
    int hits = 0, all = 0;
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            ++all;
            hits += near(img.pixel(x, y), want, tolerance) ? 1 : 0;
        }
    return all ? double(hits) / all : 0;
}

// A strip of a notice's own fill: inside its left padding, across its middle (clear of the
// rounded corners and of the text).
QRect fillOf(const QRect &bar) { return QRect(bar.left() + 4, bar.center().y() - 4, 12, 8); }

const QColor kNoticeRed(0xEF, 0x44, 0x44);
const QColor kNoticeOrange(0xFF, 0x6B, 0x00);
const QColor kDanger(0xEF, 0x44, 0x44);

} // namespace

class TestNoticeJourney : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    RealWindowApp m_app;

    QString list() const
    {
        const QString base = m_media.base();
        return "#EXTM3U\n#EXTINF:-1 group-title=\"Cultura\",<img src=\"" + base + "/x.png\">\n" + base + "/live/uno.m3u8\n"
               + "#EXTINF:-1 group-title=\"Cultura\",<font color=\"#ff0000\" size=\"7\">Rojo</font>\n" + base + "/live/dos.m3u8\n";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        m_media.setText("/api/apps/iptv_player/device-playlists", "{\"success\":true,\"playlists\":[]}");
        // The private list cannot be read at first (it is not UTF-8): choosing it fails.
        m_media.setText("/mine.m3u", "#EXTM3U\n#EXTINF:-1,Uno \xff\xfe\n" + (m_media.base() + "/live/uno.m3u8\n").toUtf8());
        const IptvPlaylistModel mine{10, 0, "Mi Lista", m_media.base() + "/mine.m3u", QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
        QVERIFY(m_app.writePreferences({{"iptv_local_playlists", "[" + QString::fromUtf8(mine.toJsonText()) + "]"}}));
        // One local recording in the default folder.
        const QString recordings = m_app.home() + "/Documents/iptv_recordings";
        QVERIFY(QDir().mkpath(recordings));
        QFile recording(recordings + "/Uno_1704099600000.ts");
        QVERIFY(recording.open(QIODevice::WriteOnly) && recording.write(QByteArray(188 * 100, '\x47')) > 0);
        recording.close();
        QVERIFY2(m_app.start(m_media.base()), "the app's window never showed");

        // Start-mode screen -> lobby, the private list's card focused.
        QCOMPARE(m_app.waitFor("page", "IptvStartModeScreen", 30000), QString("IptvStartModeScreen"));
        QElapsedTimer t;
        t.start();
        while (!m_app.ask("focus").startsWith("card") && t.elapsed() < 10000)
            QTest::qWait(100);
        QCOMPARE(m_app.pressUntilFocus("Down", "cardIptv", 3), QString("cardIptv"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("page", "IptvLobbyScreen"), QString("IptvLobbyScreen"));
        QCOMPARE(m_app.waitFor("focus", "cardBody"), QString("cardBody"));
    }
    void cleanupTestCase() { m_app.stop(); }

    void failedListShowsTheRedNoticeForItsFourSeconds()
    {
        const QString error = QStringLiteral("Error al conectar o procesar el archivo M3U remoto.");
        QVERIFY(m_app.press("Return"));
        QVERIFY2(m_app.waitShown(error, 30000), qPrintable("no notice on screen; the notice bar: " + m_app.ask("rect snackBar")));
        QElapsedTimer shown;
        shown.start();
        QTest::qWait(300); // faded in
        const QRect bar = m_app.itemRect("snackBar");
        QVERIFY2(!bar.isEmpty(), qPrintable(m_app.ask("rect snackBar")));
        QVERIFY(bar.contains(m_app.shownRect(error)));
        const QImage img = m_app.grab();
        QVERIFY(!img.isNull());
        // Red, and only red: no outline of another colour round it.
        QVERIFY2(shareNear(img, fillOf(bar), kNoticeRed, 40) > 0.9, qPrintable(QString::number(img.pixel(fillOf(bar).center()), 16)));
        const QRect topEdge(bar.left() + 20, bar.top(), bar.width() - 40, 2);
        QCOMPARE(shareNear(img, topEdge, kNoticeOrange, 60), 0.0);
        QCOMPARE(m_app.ask("page"), QString("IptvLobbyScreen"));

        // Still there after 3 s; gone a little after its 4 s.
        QTest::qWait(qMax<qint64>(0, 3000 - shown.elapsed()));
        QVERIFY2(m_app.ask("shows " + error) != "none", "the notice went before its time");
        while (m_app.ask("shows " + error) != "none" && shown.elapsed() < 8000)
            QTest::qWait(100);
        QCOMPARE(m_app.ask("shows " + error), QString("none"));
        QVERIFY2(shown.elapsed() >= 3500, qPrintable(QString::number(shown.elapsed())));
    }

    void outsideNamesShowAsText()
    {
        // The list is there now: the same card opens it.
        m_media.setText("/mine.m3u", list().toUtf8());
        QCOMPARE(m_app.ask("focus"), QString("cardBody"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("page", "IptvPlayerScreen", 30000), QString("IptvPlayerScreen"));
        QCOMPARE(m_app.waitFor("focus", "channelRow_0"), QString("channelRow_0"));
        QVERIFY(m_app.waitShown("Rojo</font>"));
        QVERIFY(m_app.waitShown("<img src="));
        // Give an image fetch every chance to happen.
        QTest::qWait(1500);
        QCOMPARE(m_media.count("/x.png"), 0);
        // The markup is drawn as its letters, in the row's own colour: nothing red, nothing large.
        const QRect name = m_app.shownRect("Rojo</font>");
        QVERIFY(!name.isEmpty());
        QVERIFY2(name.height() < 40, qPrintable(m_app.ask("shows Rojo</font>")));
        const QImage img = m_app.grab();
        QVERIFY(litShare(img, name) > 0.02);
        QCOMPARE(shareNear(img, name, QColor(0xFF, 0, 0), 70), 0.0);
    }

    void pinNoticeShowsAboveItsDialog()
    {
        // Rail -> "Control Parental" -> "Configurar / Cambiar PIN".
        QVERIFY(m_app.pressUntilFocus("Left", "rail_mode_channels", 3).startsWith("rail_"));
        QCOMPARE(m_app.pressUntilFocus("Down", "rail_sidebar_parental"), QString("rail_sidebar_parental"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("focus", "parentalMenuPin"), QString("parentalMenuPin"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("focus", "parentalPinSettingsField"), QString("parentalPinSettingsField"));
        QVERIFY(m_app.type("12"));
        QCOMPARE(m_app.pressAndSettle("Down"), QString("parentalPinSettingsSave"));
        QVERIFY(m_app.press("Return"));

        const QString notice = QStringLiteral("El PIN debe tener 4 dígitos");
        QVERIFY2(m_app.waitShown(notice, 10000), "no notice on screen");
        QTest::qWait(300); // faded in
        // The dialog stays open, darkening the screen; the notice is drawn above both.
        QVERIFY(!m_app.itemRect("parentalPinSettingsField").isEmpty());
        const QRect bar = m_app.itemRect("snackBar");
        QVERIFY(!bar.isEmpty());
        const QImage img = m_app.grab();
        QVERIFY2(shareNear(img, fillOf(bar), kNoticeOrange, 40) > 0.9, qPrintable(QString::number(img.pixel(fillOf(bar).center()), 16)));

        QVERIFY(m_app.press("Escape"));
        QVERIFY(m_app.waitFor("rect parentalPinSettingsField", "none") == "none");
    }

    void confirmationOpensOnceWithWholeButtons()
    {
        // Rail -> "Grabaciones" -> the recording's row -> Delete.
        QString focus = m_app.ask("focus");
        if (!focus.startsWith("rail_"))
            focus = m_app.pressUntilFocus("Left", "rail_mode_channels", 3);
        QVERIFY2(focus.startsWith("rail_"), qPrintable(focus));
        QCOMPARE(m_app.pressUntilFocus("Up", "rail_mode_recordings"), QString("rail_mode_recordings"));
        QVERIFY(m_app.press("Return"));
        QVERIFY(m_app.waitShown("Uno"));
        QCOMPARE(m_app.pressUntilFocus("Right", "recordingsTab0", 3), QString("recordingsTab0"));
        // Down enters the list under the tab, on the row or on its delete button beside it.
        if (m_app.walk("Down", "stored", 4, true) == "storedRemove_0")
            m_app.pressAndSettle("Left");
        QCOMPARE(m_app.ask("focus"), QString("storedRow_0"));
        QVERIFY(m_app.press("Delete"));

        const QString question = QStringLiteral("¿Estás seguro de que quieres borrar esta grabación local?");
        QVERIFY(m_app.waitShown(question, 10000));
        QTest::qWait(500); // a second copy would be open by now
        QCOMPARE(m_app.ask("count storedConfirmation"), QString("1"));

        const QRect dialog = m_app.itemRect("storedConfirmation");
        const QRect cancel = m_app.shownRect("Cancelar");
        const QRect remove = m_app.shownRect("Borrar");
        const QString where = m_app.ask("rect storedConfirmation") + " | " + m_app.ask("shows Cancelar") + " | " + m_app.ask("shows Borrar");
        QVERIFY2(!dialog.isEmpty() && !cancel.isEmpty() && !remove.isEmpty(), qPrintable(where));
        QVERIFY2(dialog.contains(cancel) && dialog.contains(remove), qPrintable(where));
        QVERIFY2(!cancel.intersects(remove), qPrintable(where));
        QCOMPARE(m_app.ask("cut Cancelar"), QString("no"));
        QCOMPARE(m_app.ask("cut Borrar"), QString("no"));
        // The deleting action is red.
        const QImage img = m_app.grab();
        const QRect beside(remove.left() + 6, remove.center().y() - 3, 8, 6);
        QVERIFY2(shareNear(img, beside, kDanger, 40) > 0.9, qPrintable(QString::number(img.pixel(beside.center()), 16)));

        // Back closes it and keeps the recording.
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(m_app.waitFor("count storedConfirmation", "0"), QString("0"));
        QVERIFY(QFile::exists(m_app.home() + "/Documents/iptv_recordings/Uno_1704099600000.ts"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestNoticeJourney t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_notice_journey.moc"
