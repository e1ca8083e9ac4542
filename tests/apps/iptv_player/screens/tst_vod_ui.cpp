// The videoclub views on the offscreen platform: the posters are focus stops (Right from a
// category); a film tile hands focus to the panel's play button, and Left goes back to it; a series tile to its seasons, ArrowDown/ArrowUp between seasons and episodes, an
// episode opens the player with focus on its back button, and closing it gives the episode
// row focus back; the chosen poster stays whole in its grid; a locked film found by a search
// asks for the PIN; the rail's "Grabaciones" hands ArrowRight to the first pill; a phone walks
// categories, grid, detail and player.
#include "app_test.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "core/navigation/navigator.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QtTest/QtTest>

using S = IptvPlayerScreenState;

class TestVodUi : public QObject
{
    Q_OBJECT
    QQuickView *m_view = nullptr;

    QQuickItem *screenItem() { return topPageNamed(m_view, QLatin1String("IptvPlayerScreen")); }
    S *state() { return screenItem() ? screenItem()->property("screenState").value<S *>() : nullptr; }
    QQuickItem *find(const QString &name) { return findItemByName(m_view->contentItem(), name); }
    QString focusedName() { return focusedNameIn(m_view); }
    // The poster of the grid that shows as selected.
    static QQuickItem *selectedPoster(QQuickItem *item)
    {
        if (item->isVisible() && item->property("selected").toBool() && item->property("logoUrl").isValid())
            return item;
        const auto children = item->childItems();
        for (QQuickItem *c : children)
            if (QQuickItem *found = selectedPoster(c))
                return found;
        return nullptr;
    }
    static IptvChannelModel entry(const QString &name, const QString &category, const QString &type)
    {
        IptvChannelModel c;
        c.name = name;
        c.category = category;
        c.type = type;
        c.streamUrl = QStringLiteral("http://127.0.0.1:9/") + type + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name));
        return c;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(showRootView(m_view, 1280, 720));
        // "Adultos" is locked behind the PIN 1234 (read when the screen starts).
        Preferences::instance().setStringList(PreferenceKeys::lockedCategories, {QStringLiteral("Adultos")});
        Preferences::instance().setString(PreferenceKeys::parentalPin, QStringLiteral("1234"));
        IptvNotifier &iptv = iptvProvider();
        QVERIFY(startUpListsSettled());
        IptvState s = iptv.state();
        s.channels = {entry("Film Uno", "Cine", IptvChannelModel::kTypeMovies),
                      entry("Show S01E01 Pilot", "Drama", IptvChannelModel::kTypeSeries),
                      entry("Show S01E02", "Drama", IptvChannelModel::kTypeSeries),
                      entry("Show S02E01", "Drama", IptvChannelModel::kTypeSeries),
                      entry("Noche Cerrada", "Adultos", IptvChannelModel::kTypeMovies)};
        iptv.publishForTesting(s);
        Navigator::navigatorKey()->push(QmlModules::playerScreen(), {{"initialMode", "Live TV"}});
        QTRY_VERIFY(state());
    }
    void cleanupTestCase() { delete m_view; }

    void filmTileFocusesThePlayButton()
    {
        state()->liveList()->setCurrentMode(S::kModeMovies);
        state()->liveList()->chooseCategory(QStringLiteral("Cine"), false);
        QTRY_VERIFY(find("vodPosterGrid"));
        // The posters are focus stops: Right from the category reaches the first.
        QTRY_VERIFY(find("category_Cine") && find("category_Cine")->isVisible());
        find("category_Cine")->forceActiveFocus();
        QTest::keyClick(m_view, Qt::Key_Right);
        QTRY_COMPARE(focusedName(), QStringLiteral("posterCard_0"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("detailPlayButton"));
        // Left goes back to the posters, not past them to the rail.
        QTest::keyClick(m_view, Qt::Key_Left);
        QCOMPARE(focusedName(), QStringLiteral("posterCard_0"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("detailPlayButton"));
        QCOMPARE(iptvProvider().state().activeChannel->name, QStringLiteral("Film Uno"));
        // Play: the player opens with focus on its back button; closing it returns to the play button.
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("vodPlayerBack"));
        // The player's utility row sits in its top right corner, reached from the back button.
        QQuickItem *aspect = findItemByName(find("videoclubWorkspace"), "toolAspect");
        QTRY_VERIFY(aspect && aspect->isVisible());
        QTest::keyClick(m_view, Qt::Key_Right);
        QCOMPARE(focusedName(), QStringLiteral("toolAspect"));
        QTest::keyClick(m_view, Qt::Key_Left);
        QCOMPARE(focusedName(), QStringLiteral("vodPlayerBack"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(!state()->videoclub()->isVodPlayerOpen());
        QTRY_COMPARE(focusedName(), QStringLiteral("detailPlayButton"));
    }

    // The chosen film's poster grows by 5 %: it stays whole inside the grid that clips it (the
    // first tile touches the grid's top left corner).
    void selectedPosterIsWholeInsideTheGrid()
    {
        QQuickItem *grid = find("vodPosterGrid");
        QVERIFY(grid && grid->clip());
        QQuickItem *chosen = nullptr;
        QTRY_VERIFY((chosen = selectedPoster(grid)));
        QTRY_COMPARE(chosen->scale(), 1.05);
        const QRectF clip = grid->mapRectToScene(QRectF(0, 0, grid->width(), grid->height()));
        const QRectF card = chosen->mapRectToScene(QRectF(0, 0, chosen->width(), chosen->height()));
        QVERIFY2(clip.contains(card), qPrintable(QStringLiteral("poster %1,%2 %3x%4 outside the grid %5,%6 %7x%8")
                                                     .arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height())
                                                     .arg(clip.x()).arg(clip.y()).arg(clip.width()).arg(clip.height())));
    }

    void seriesTileSeasonsEpisodesAndBack()
    {
        state()->liveList()->setCurrentMode(S::kModeSeries);
        state()->liveList()->chooseCategory(QStringLiteral("Drama"), false);
        QTRY_VERIFY(find("vodPosterGrid"));
        QTRY_VERIFY(find("category_Drama") && find("category_Drama")->isVisible());
        QTRY_VERIFY(find("posterCard_0") && find("posterCard_0")->isVisible()); // once the series are grouped
        find("category_Drama")->forceActiveFocus();
        QTest::keyClick(m_view, Qt::Key_Right);
        QTRY_COMPARE(focusedName(), QStringLiteral("posterCard_0"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("seasonChip0"));
        QTest::keyClick(m_view, Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QStringLiteral("episodeRow0"));
        QTest::keyClick(m_view, Qt::Key_Up);
        QTRY_COMPARE(focusedName(), QStringLiteral("seasonChip0"));
        QTest::keyClick(m_view, Qt::Key_Down);
        QTest::keyClick(m_view, Qt::Key_Tab);
        QTRY_COMPARE(focusedName(), QStringLiteral("episodeRow1"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("vodPlayerBack"));
        QCOMPARE(iptvProvider().state().activeChannel->name, QStringLiteral("Show S01E02"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("episodeRow1"));
    }

    void lockedFilmFoundBySearchAsksForThePin()
    {
        state()->liveList()->setCurrentMode(S::kModeMovies);
        state()->liveList()->chooseCategory(QStringLiteral("Cine"), false);
        QTRY_VERIFY(find("vodSearchField"));
        const auto before = iptvProvider().state().activeChannel;
        QQuickItem *field = find("vodSearchField");
        field->forceActiveFocus();
        for (const char c : QByteArray("noche"))
            QTest::keyClick(m_view, c);
        QTRY_COMPARE(state()->videoclub()->filmGrid()->count(), 1);
        // Down leaves the field for the one poster found.
        QTest::keyClick(m_view, Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QStringLiteral("posterCard_0"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(state()->parentalGate()->isPinDialogOpen());
        QCOMPARE(iptvProvider().state().activeChannel, before);
        state()->parentalGate()->pinCancel();
        QTRY_VERIFY(!state()->parentalGate()->isPinDialogOpen());
        QCOMPARE(iptvProvider().state().activeChannel, before);
        state()->liveList()->setSearchText(QString());
    }

    void railRecordingsHandsArrowRightToTheFirstPill()
    {
        QQuickItem *rail = find("rail_mode_recordings");
        QVERIFY(rail);
        rail->forceActiveFocus();
        QTRY_COMPARE(focusedName(), QStringLiteral("rail_mode_recordings"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(state()->liveList()->currentMode(), S::kModeRecordings);
        QTRY_VERIFY(find("recordingsTab0"));
        rail->forceActiveFocus();
        QTRY_VERIFY(rail->hasActiveFocus());
        QTest::keyClick(m_view, Qt::Key_Right);
        QTRY_COMPARE(focusedName(), QStringLiteral("recordingsTab0"));
    }

    // A phone: the category list, the grid under "Categorías", the detail under "Catálogo",
    // then the player frame holding the one main player; "Volver" closes it.
    void phoneWalksCategoriesGridDetailAndPlayer()
    {
        m_view->resize(400, 800);
        // The desktop layout keeps its own (hidden) copies: look inside the phone page only.
        const auto phoneFind = [this](const QString &name) { return findItemByName(find("mobileLayout"), name); };
        QTRY_VERIFY(state()->isPhone());
        state()->liveList()->setCurrentMode(S::kModeMovies);
        state()->setMobileVodLevel(0);
        QTRY_VERIFY(phoneFind("vodPhoneCategories") && phoneFind("vodPhoneCategories")->isVisible());
        state()->liveList()->chooseCategory(QStringLiteral("Cine"), true);
        QTRY_COMPARE(state()->mobileVodLevel(), 1);
        QTRY_VERIFY(phoneFind("vodMobileTitle") && phoneFind("vodMobileTitle")->property("text").toString() == QStringLiteral("Categorías"));
        QTRY_VERIFY(phoneFind("vodPosterGrid"));
        // The phone's search field has no keys of its own; Escape leaves it for the posters.
        QTRY_VERIFY(phoneFind("posterCard_0") && phoneFind("posterCard_0")->isVisible());
        phoneFind("vodSearchField")->forceActiveFocus();
        QTest::keyClick(m_view, Qt::Key_Escape);
        QTRY_COMPARE(focusedName(), QStringLiteral("posterCard_0"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(state()->mobileVodLevel(), 2);
        QTRY_VERIFY(phoneFind("vodMobileTitle") && phoneFind("vodMobileTitle")->property("text").toString() == QStringLiteral("Catálogo"));
        QTRY_COMPARE(focusedName(), QStringLiteral("detailPlayButton"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(state()->videoclub()->isVodPlayerOpen());
        QTRY_VERIFY(phoneFind("vodPhoneBack"));
        QQuickItem *player = find("mainPlayer");
        QTRY_COMPARE(player->parentItem()->objectName(), QStringLiteral("vodPlayerSlot"));
        QTRY_VERIFY(phoneFind("vodPhoneInfo") && phoneFind("vodPhoneInfo")->isVisible());
        // "Volver" takes focus with the player; the full-screen button above it is a stop too.
        QTRY_COMPARE(focusedName(), QStringLiteral("vodPhoneBack"));
        QTest::keyClick(m_view, Qt::Key_Up);
        QCOMPARE(focusedName(), QStringLiteral("vodFullscreenButton"));
        QTest::keyClick(m_view, Qt::Key_Down);
        QCOMPARE(focusedName(), QStringLiteral("vodPhoneBack"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(!state()->videoclub()->isVodPlayerOpen());
        QTRY_VERIFY(player->parentItem()->objectName() != QLatin1String("vodPlayerSlot"));
        m_view->resize(1280, 720);
        QTRY_VERIFY(!state()->isPhone());
    }
};

int main(int argc, char **argv) { return runScreenTest<TestVodUi>(argc, argv); }
#include "tst_vod_ui.moc"
