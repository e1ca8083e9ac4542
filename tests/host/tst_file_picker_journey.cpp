// The file and folder pickers where no desktop chooser answers (Xvfb with a window manager, no
// portal): the built app in a real window, driven by keys sent to the window, focus read
// through the app's probe. "MIS ARCHIVOS" -> "FOTOS" -> one picture: the app's own picker
// opens on the home folder in the app's look; arrows walk the entries, Enter opens a folder,
// Back goes up onto the folder just left, Enter on a picture opens it, and the history lists
// it. Then "Reproducir Carpeta": the picker, back where it was, picks only folders; its
// "Elegir esta carpeta" (whole, inside its button) chooses the folder shown, and the
// slideshow plays it. Hidden files never show.
#include "real_window_app.h"
#include "screen_media_server.h"

#include <QImage>
#include <QtTest>

class TestFilePickerJourney : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    RealWindowApp m_app;

    // Presses `key` until `name` holds focus (at most `presses` times).
    bool reach(const QString &name, const char *key, int presses = 6) { return m_app.pressUntilFocus(key, name, presses) == name; }
    // Waits until the picker's row `row` shows `text`.
    bool rowShows(int row, const QString &text)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            const QRect shown = m_app.shownRect(text);
            const QRect entry = m_app.itemRect(QStringLiteral("pickerEntry_%1").arg(row));
            if (!shown.isEmpty() && entry.contains(shown.center()))
                return true;
            QTest::qWait(100);
        }
        return false;
    }
    static void writePicture(const QString &path, QColor color)
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(color);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(img.save(path, "PNG"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        m_media.setText("/api/apps/iptv_player/device-playlists", "{\"success\":true,\"playlists\":[]}");
        // The user's pictures: a folder with an album, a trip and a cover, and a hidden picture.
        const QString fotos = m_app.home() + "/Fotos";
        QVERIFY(QDir().mkpath(fotos + "/Albumes"));
        writePicture(fotos + "/Viaje/playa.png", Qt::blue);
        writePicture(fotos + "/portada.png", Qt::red);
        writePicture(fotos + "/.oculta.png", Qt::green);
        QVERIFY2(m_app.start(m_media.base()), "the app's window never showed");
    }
    void cleanupTestCase() { m_app.stop(); }

    void pictureChosenByKeys()
    {
        QCOMPARE(m_app.waitFor("page", "IptvStartModeScreen", 30000), QString("IptvStartModeScreen"));
        QElapsedTimer t;
        t.start();
        while (!m_app.ask("focus").startsWith("card") && t.elapsed() < 10000)
            QTest::qWait(100);
        QVERIFY(reach("cardLocal", "Up"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("page", "IptvLocalMediaScreen"), QString("IptvLocalMediaScreen"));
        QCOMPARE(m_app.waitFor("focus", "tileVideos"), QString("tileVideos"));
        QVERIFY(reach("tilePhotos", "Down"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("focus", "singlePhotoButton"), QString("singlePhotoButton"));
        QVERIFY(m_app.press("Return"));

        // The app's own picker on the home folder, its first entry focused; Qt's dialog is not there.
        QCOMPARE(m_app.waitFor("focus", "pickerEntry_0"), QString("pickerEntry_0"));
        QVERIFY(m_app.waitShown("Elegir imagen"));
        QVERIFY(m_app.waitShown(m_app.home()));
        QCOMPARE(m_app.ask("shows " + m_app.home()), m_app.ask("rect pickerFolderPath"));
        QVERIFY(rowShows(0, "Fotos"));
        QCOMPARE(m_app.ask("shows Open"), QString("none"));

        // Enter opens "Fotos": its folders first, then its pictures; the hidden one is not listed.
        QVERIFY(m_app.press("Return"));
        QVERIFY(rowShows(1, "Viaje"));
        QVERIFY(rowShows(0, "Albumes"));
        QVERIFY(rowShows(2, "portada.png"));
        QCOMPARE(m_app.ask("shows .oculta"), QString("none"));
        QCOMPARE(m_app.waitFor("focus", "pickerEntry_0"), QString("pickerEntry_0"));
        QCOMPARE(m_app.pressAndSettle("Down"), QString("pickerEntry_1"));
        QVERIFY(m_app.press("Return"));
        QVERIFY(rowShows(0, "playa.png"));

        // Back goes up, onto the folder just left; then down to the cover and Enter chooses it.
        QVERIFY(m_app.press("Escape"));
        QVERIFY(rowShows(2, "portada.png"));
        QCOMPARE(m_app.waitFor("focus", "pickerEntry_1"), QString("pickerEntry_1"));
        QCOMPARE(m_app.ask("page"), QString("IptvLocalMediaScreen"));
        QCOMPARE(m_app.pressAndSettle("Down"), QString("pickerEntry_2"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("page", "IptvLocalImageScreen"), QString("IptvLocalImageScreen"));

        // Back to the browser: the picture leads the history.
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(m_app.waitFor("page", "IptvLocalMediaScreen"), QString("IptvLocalMediaScreen"));
        QVERIFY(m_app.waitShown("portada.png"));
        QCOMPARE(m_app.ask("shows Elegir imagen"), QString("none"));
    }

    void folderChosenWithTheVisibleButton()
    {
        QVERIFY(reach("tilePhotos", "Up"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("focus", "singlePhotoButton"), QString("singlePhotoButton"));
        QCOMPARE(m_app.pressAndSettle("Down"), QString("folderSlideshowButton"));
        QVERIFY(m_app.press("Return"));

        // Back where the last choice was made; only folders are offered.
        QVERIFY(m_app.waitShown("Elegir carpeta"));
        QVERIFY(rowShows(1, "Viaje"));
        QVERIFY(rowShows(0, "Albumes"));
        QCOMPARE(m_app.ask("rect pickerEntry_2"), QString("none")); // no third entry: the cover is a file
        QCOMPARE(m_app.waitFor("focus", "pickerEntry_0"), QString("pickerEntry_0"));
        QCOMPARE(m_app.pressAndSettle("Down"), QString("pickerEntry_1"));
        QVERIFY(m_app.press("Return"));

        // "Viaje" has no sub-folder: the button that chooses the folder shown takes focus,
        // its label whole inside it.
        QVERIFY(m_app.waitShown("Esta carpeta no tiene subcarpetas."));
        QCOMPARE(m_app.waitFor("focus", "pickerChooseFolder"), QString("pickerChooseFolder"));
        const QRect button = m_app.itemRect("pickerChooseFolder");
        const QRect label = m_app.shownRect("Elegir esta carpeta");
        QVERIFY2(!label.isEmpty() && button.contains(label), qPrintable(m_app.ask("rect pickerChooseFolder") + " / " + m_app.ask("shows Elegir esta carpeta")));
        const QRect cancel = m_app.itemRect("pickerCancel");
        QVERIFY(cancel.contains(m_app.shownRect("Cancelar")));
        QVERIFY(!cancel.intersects(button));
        QVERIFY(m_app.press("Return"));

        QCOMPARE(m_app.waitFor("page", "IptvLocalSlideshowScreen"), QString("IptvLocalSlideshowScreen"));
        QVERIFY(m_app.waitShown("Carpeta: Viaje"));
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(m_app.waitFor("page", "IptvLocalMediaScreen"), QString("IptvLocalMediaScreen"));
        QVERIFY(m_app.waitShown("Carpeta: Viaje"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestFilePickerJourney t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_file_picker_journey.moc"
