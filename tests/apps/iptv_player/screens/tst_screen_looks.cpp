// Looks that tell the user something, in the real root view on the offscreen platform:
// the lobby's empty panel keeps its lines on one edge (left beside the QR code, centred above
// it) however its width changed; the aspect button names the mode in use at each press; the
// detail panel's download button shows a spinner while the title downloads and turns green
// once it is stored; the episode playing wears the accent play mark; a highlighted poster
// at the grid's edge is drawn whole, its caption included.
#include "app_main.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/services/iptv_download_manager.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "core/secrets/in_memory_secret_store.h"
#include "loopback_http_server.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QQuickView>
#include <QtTest>

using S = IptvPlayerScreenState;

namespace {

QRectF sceneRect(QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

} // namespace

class TestScreenLooks : public QObject
{
    Q_OBJECT
    LoopbackHttpServer m_server{[](const LoopbackRequest &r) -> LoopbackResponse {
        if (r.target.startsWith("/api/apps/iptv_player/device-playlists"))
            return LoopbackResponse::json(200, "{\"success\":true,\"playlists\":[]}");
        if (r.path.startsWith("/slow/")) { // announced, then nothing for a minute: a download in progress
            LoopbackResponse slow{200, {{"Content-Type", "video/mp4"}, {"Content-Length", "10000000"}}, QByteArray(1000, 'x')};
            slow.bodyDelayMs = 60000;
            return slow;
        }
        return {404};
    }};
    QQuickView *m_view = nullptr;
    QTemporaryDir m_downloads;

    QQuickItem *find(const QString &name) { return findItemByName(m_view->contentItem(), name); }
    QQuickItem *screenItem() { return topPageNamed(m_view, QLatin1String("IptvPlayerScreen")); }
    S *state() { return screenItem() ? screenItem()->property("screenState").value<S *>() : nullptr; }
    IptvChannelModel entry(const QString &name, const QString &category, const QString &type)
    {
        IptvChannelModel c;
        c.name = name;
        c.category = category;
        c.type = type;
        c.streamUrl = m_server.baseUrl() + "/slow/" + QString::fromLatin1(QUrl::toPercentEncoding(name)) + ".mp4";
        return c;
    }

private slots:
    void initTestCase()
    {
        for (const char *name : {"VIREMO_PORTAL_URL", "VIREMO_DTT_BASE_URL"})
            qputenv(name, m_server.baseUrl().toUtf8());
        qputenv("VIREMO_XMLTV_URL", (m_server.baseUrl() + "/guiatv.xml").toUtf8());
        SecretStore::setShared(std::make_shared<InMemorySecretStore>());
        QVERIFY(m_downloads.isValid());
        IptvDownloadManager::instance().setDownloadsFolder(m_downloads.path());
        m_view = new QQuickView;
        m_view->resize(1280, 720);
        AppMain::runRootView(m_view);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }
    void cleanupTestCase() { delete m_view; }

    void lobbyEmptyPanelKeepsItsLinesOnOneEdge()
    {
        Navigator::navigatorKey()->push(QmlModules::lobbyScreen(), {{"fromMenu", true}, {"returnToPlayer", false}});
        QTRY_VERIFY(find("emptyPrivatePanel") && find("emptyPrivatePanel")->isVisible());
        QQuickItem *panel = find("emptyPrivatePanel");
        // The title, the sentence (as wide as the column), the MAC and PIN chips, the reload button.
        const QStringList lines{"emptyPanelTitle", "emptyPanelSentence", "emptyPanelChips", "reloadListsButton"};
        const auto onOneEdge = [&](bool left) {
            QList<qreal> xs;
            for (const QString &name : lines) {
                QQuickItem *item = findItemByName(panel, name);
                if (!item)
                    return false;
                const QRectF r = sceneRect(item);
                xs << (left ? r.left() : r.center().x());
            }
            for (qreal x : xs)
                if (qAbs(x - xs.first()) > 1.5)
                    return false;
            return true;
        };
        // Wide: left-aligned beside the QR code, the sentence too.
        QTRY_VERIFY(panel->width() > 650);
        QTRY_VERIFY(onOneEdge(true));
        QCOMPARE(findItemByName(panel, "emptyPanelSentence")->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
        // Narrow, then wide again: centred, then left-aligned again.
        m_view->resize(560, 720);
        QTRY_VERIFY(panel->width() <= 650);
        QTRY_VERIFY(onOneEdge(false));
        QCOMPARE(findItemByName(panel, "emptyPanelSentence")->property("horizontalAlignment").toInt(), int(Qt::AlignHCenter));
        m_view->resize(1280, 720);
        QTRY_VERIFY(panel->width() > 650);
        QTRY_VERIFY(onOneEdge(true));
        Navigator::navigatorKey()->pop();
    }

    void openPlayerScreen()
    {
        IptvNotifier &iptv = iptvProvider();
        QVERIFY(waitUntil([&] { return !iptv.state().isLoading && !iptv.state().playlists.isEmpty(); }, 30000));
        IptvState s = iptv.state();
        s.channels = {entry("Canal Uno", "Noticias", IptvChannelModel::kTypeLive),
                      entry("Película Prueba", "Cine", IptvChannelModel::kTypeMovies),
                      entry("Film", "Cine", IptvChannelModel::kTypeMovies),
                      entry("Show S01E01 Pilot", "Drama", IptvChannelModel::kTypeSeries),
                      entry("Show S01E02", "Drama", IptvChannelModel::kTypeSeries)};
        iptv.publishForTesting(s);
        Navigator::navigatorKey()->push(QmlModules::playerScreen(), {{"initialMode", "Live TV"}});
        QTRY_VERIFY(state());
    }

    // A remote has no hover for the tooltip: the button itself names the mode, at each press.
    void aspectButtonNamesTheModeInUse()
    {
        iptvProvider().selectChannel(iptvProvider().state().channels.at(0));
        QTRY_COMPARE(focusedNameIn(m_view), QStringLiteral("channelRow_0"));
        QTest::keyClick(m_view, Qt::Key_Right);
        QTRY_COMPARE(focusedNameIn(m_view), QStringLiteral("toolAspect"));
        QQuickItem *badge = findItemByName(find("toolAspect"), "toolBadge");
        QVERIFY(badge);
        for (const char *name : {"Original", "16:9", "4:3", "Ajustar", "Original"}) {
            QTRY_COMPARE(badge->property("text").toString(), QString::fromUtf8(name));
            QVERIFY(badge->isVisible());
            QTest::keyClick(m_view, Qt::Key_Return);
        }
    }

    // Downloading: a turning spinner before the percentage; stored: green, with a check.
    void downloadButtonShowsDownloadingAndStored()
    {
        VideoclubController *vod = state()->videoclub();
        state()->liveList()->setCurrentMode(S::kModeMovies);
        state()->liveList()->chooseCategory(QStringLiteral("Cine"), false);
        QTRY_VERIFY(find("vodPosterGrid"));
        vod->chooseFilmTile(1);
        QTRY_COMPARE(vod->downloadLabel(), QStringLiteral("Descargar Película"));
        QQuickItem *button = find("downloadButton");
        QVERIFY(button);
        QQuickItem *spinner = findItemByName(button, "panelButtonSpinner");
        QVERIFY(spinner && !spinner->isVisible());
        const auto greenShare = [&] {
            const QImage img = m_view->grabWindow();
            const QRect r = sceneRect(button).toRect().intersected(img.rect());
            int green = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb c = img.pixel(x, y);
                    green += qGreen(c) > 100 && qGreen(c) > qRed(c) + 50 && qGreen(c) > qBlue(c) + 20;
                }
            return r.isEmpty() ? 0.0 : double(green) / (r.width() * r.height());
        };
        QCOMPARE(greenShare(), 0.0);

        vod->activateDownloadButton(); // the server announces the file, then holds its body
        QTRY_VERIFY_WITH_TIMEOUT(vod->downloadState() == VideoclubController::DownloadState::Downloading, 20000);
        QTRY_VERIFY(spinner->isVisible());
        QVERIFY(button->property("text").toString().startsWith("Descargando ("));
        vod->activateDownloadButton(); // cancels
        QTRY_VERIFY(vod->downloadState() == VideoclubController::DownloadState::NotDownloaded);
        QTRY_VERIFY(!spinner->isVisible());

        // A finished copy of the same name.
        IptvChannelModel stored = iptvProvider().state().channels.at(2);
        stored.streamUrl = m_downloads.filePath("Film_1.mp4");
        QFile copy(stored.streamUrl);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(QByteArray(2048, 'x')) == 2048);
        copy.close();
        QFile meta(m_downloads.filePath(IptvDownloadManager::metadataFileName()));
        QVERIFY(meta.open(QIODevice::WriteOnly) && meta.write("[" + stored.toJsonText() + "]") > 0);
        meta.close();
        QCoro::waitFor(state()->recordings()->_loadDownloadedChannels());
        QTRY_COMPARE(button->property("text").toString(), QStringLiteral("Descargado (Ver Offline)"));
        QVERIFY(!spinner->isVisible());
        QTRY_VERIFY2(greenShare() > 0.01, qPrintable(QString::number(greenShare())));
    }

    // The highlighted first poster (105 %) at the grid's left edge is drawn whole, caption included.
    void posterAtTheGridsEdgeIsDrawnWhole()
    {
        state()->videoclub()->chooseFilmTile(0); // the title of the first column becomes the selected one
        QQuickItem *grid = find("vodPosterGrid");
        QVERIFY(grid);
        auto *first = grid->property("currentItem").value<QQuickItem *>();
        QVERIFY(first);
        QTRY_VERIFY(first->property("highlighted").toBool());
        QTRY_COMPARE(first->scale(), 1.05);
        const QRectF clip = sceneRect(grid);
        const QRectF card = sceneRect(first);
        QVERIFY2(clip.contains(card), qPrintable(QString("%1,%2 %3x%4 outside %5,%6 %7x%8").arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height())
                                                   .arg(clip.x()).arg(clip.y()).arg(clip.width()).arg(clip.height())));
        QQuickItem *caption = findItemByName(first, "posterCaption");
        QVERIFY(caption && clip.contains(sceneRect(caption)));
        QCOMPARE(caption->property("text").toString(), QStringLiteral("Película Prueba"));
    }

    // The episode playing wears the accent play mark; the others a plain play icon.
    void episodePlayingIsMarked()
    {
        VideoclubController *vod = state()->videoclub();
        state()->liveList()->setCurrentMode(S::kModeSeries);
        state()->liveList()->chooseCategory(QStringLiteral("Drama"), false);
        QTRY_VERIFY(find("vodPosterGrid"));
        vod->chooseSeriesTile(0);
        QTRY_VERIFY(find("episodeRow1"));
        vod->playEpisode(1);
        QTRY_VERIFY(vod->isVodPlayerOpen());
        vod->closePlayer(false);
        QTRY_VERIFY(find("episodeRow1") && find("episodeRow1")->isVisible());
        const auto mark = [&](int row) { return findItemByName(find(QStringLiteral("episodeRow%1").arg(row)), "episodePlayIcon"); };
        const QColor accent(0xFF, 0x5A, 0x1F);
        QCOMPARE(mark(1)->property("color").value<QColor>(), accent);
        QCOMPARE(mark(1)->property("text").toString(), QString(QChar(0xe038))); // play_circle_filled
        QVERIFY(mark(0)->property("color").value<QColor>() != accent);
        QCOMPARE(mark(0)->property("text").toString(), QString(QChar(0xe037))); // play_arrow
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs(); // a clean user: no lists stored by an earlier run
    QGuiApplication app(argc, argv);
    TestScreenLooks t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_screen_looks.moc"
