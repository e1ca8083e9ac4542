/*
 * Draws the start mode, splash and lobby screens in one 1280x720 window and checks that they put
 * something visible on it. initTestCase prepares the shared view once, after pointing two service
 * addresses at a loopback server that answers 404 and installing an in-memory secret store. A test
 * then replaces the whole navigation stack with its screen, polls grabbed frames until enough
 * pixels differ from the background, and last looks up its key texts in the item tree.
 */
#include "app_test.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "core/secrets/in_memory_secret_store.h"
#include "loopback_http_server.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QQuickView>
#include <QtTest>

// Each entry screen drawn in a real window: not blank, and its key texts laid out inside it.
class TestEntryScreensRender : public QObject
{
    Q_OBJECT
    LoopbackHttpServer server{[](const LoopbackRequest &) { return LoopbackResponse{404}; }};
    QQuickView *view = nullptr;

    static int nonBackgroundPixels(const QImage &img)
    {
        // The pixel near the top left corner stands for the background, and every fourth pixel in
        // both directions is sampled: 1280x720 gives 320 x 180 = 57,600 samples, so a threshold of
        // 500 asks for under 1% of them. The red and green differences are added and must exceed
        // 40; blue does not count.
        const QRgb bg = img.pixel(2, 2);
        int count = 0;
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4)
                if (qAbs(qRed(img.pixel(x, y)) - qRed(bg)) + qAbs(qGreen(img.pixel(x, y)) - qGreen(bg)) > 40)
                    ++count;
        return count;
    }
    // Every Text item showing one of the texts lies inside the window.
    void checkTextsInside(const QStringList &texts)
    {
        const QRectF window(0, 0, view->width(), view->height());
        for (const QString &t : texts) {
            QQuickItem *found = nullptr;
            // Depth first, keeping the first visible item whose text property contains the wanted
            // string, so a longer text matches too.
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
                if (!found && i->isVisible() && i->property("text").toString().contains(t))
                    found = i;
                for (QQuickItem *c : i->childItems())
                    walk(c);
            };
            walk(view->contentItem());
            QVERIFY2(found, qPrintable("text not shown: " + t));
            // Measures the item's full box, not the painted glyphs, in scene coordinates, so its
            // parents' offsets are included.
            const QRectF r = found->mapRectToScene(QRectF(0, 0, found->width(), found->height()));
            // Inside the window's width and below its top (long pages scroll down).
            QVERIFY2(r.left() >= window.left() && r.right() <= window.right() && r.top() >= 0,
                     qPrintable(t + " lies outside the window"));
        }
    }
    void show(const QUrl &screen, const QVariantMap &props)
    {
        Navigator::navigatorKey()->pushAndRemoveAll(screen, props);
        QTest::qWait(1200); // entrance animations (a loaded machine may need longer: checks below wait)
    }

private slots:
    void initTestCase()
    {
        qputenv("VIREMO_PORTAL_URL", server.baseUrl().toUtf8());
        qputenv("VIREMO_DTT_BASE_URL", server.baseUrl().toUtf8());
        SecretStore::setShared(std::make_shared<InMemorySecretStore>());
        QVERIFY(showRootView(view, 1280, 720));
    }
    void cleanupTestCase() { delete view; }

    void startMode()
    {
        show(QmlModules::startModeScreen(), {});
        QTRY_VERIFY_WITH_TIMEOUT(nonBackgroundPixels(view->grabWindow()) > 500, 15000);
        checkTextsInside({"¿Cómo deseas reproducir hoy?", "MIS ARCHIVOS", "IPTV", "YOUTUBE TV"});
    }
    void splash()
    {
        show(QmlModules::splashScreen(), {});
        QTRY_VERIFY_WITH_TIMEOUT(nonBackgroundPixels(view->grabWindow()) > 200, 15000);
        checkTextsInside({"IPTV VIREMO", "P L A Y E R"});
    }
    void lobby()
    {
        show(QmlModules::lobbyScreen(), {{"fromMenu", true}});
        QTRY_VERIFY_WITH_TIMEOUT(findItemByName(view->contentItem(), "systemGrid")
                                     && findItemByName(view->contentItem(), "systemGrid")->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(nonBackgroundPixels(view->grabWindow()) > 500, 15000);
        checkTextsInside({"MIS LISTAS PRIVADAS", "LISTAS PÚBLICAS RECOMENDADAS", "TDT Channels TV", "Carga tus Listas desde la Web"});
    }
};

int main(int argc, char **argv) { return runScreenTest<TestEntryScreensRender>(argc, argv, Picture::Drawn); }
#include "tst_entry_screens_render.moc"
