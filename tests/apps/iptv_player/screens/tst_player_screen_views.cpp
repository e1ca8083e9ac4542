// The category sidebar, the channel list and the screen's dialogs in a real Qt Quick
// scene on the offscreen platform, driven by the keyboard through the app-wide bindings.
#include "core/navigation/app_key_bindings.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "player_screen_fixture.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

namespace {
const char *kScene = R"QML(
import QtQuick
import Viremo.Player
FocusScope {
    id: page
    objectName: "playerPage"
    width: 1280; height: 720
    required property var screenState
    // Back reaches the screen's own chain; the page never closes by itself.
    function willPop() { screenState.handleBack(); return false }
    CategorySidebar { id: sidebar; screenState: page.screenState; height: parent.height }
    ChannelList { screenState: page.screenState; x: sidebar.width; width: 330; height: parent.height }
    ParentalPinDialog { screenState: page.screenState }
    ExitConfirmationDialog { screenState: page.screenState }
    LoadingDialog { screenState: page.screenState }
}
)QML";
} // namespace

class TestPlayerScreenViews : public QObject
{
    Q_OBJECT
    std::unique_ptr<PlayerScreenFixture> f;
    std::unique_ptr<QQuickView> view;
    QQuickItem *page = nullptr;

    QQuickItem *item(const QString &name) { return findItemByName(view->contentItem(), name); }
    QString focusedName()
    {
        for (QQuickItem *i = view->activeFocusItem(); i; i = i->parentItem())
            if (i->objectName().startsWith("category_") || i->objectName().startsWith("channelRow_")
                || i->objectName().startsWith("exit") || i->objectName().startsWith("pinKey_") || i->objectName().startsWith("group_"))
                return i->objectName();
        return QString();
    }
    void key(int k) { QTest::keyClick(view.get(), Qt::Key(k)); }

private slots:
    void initTestCase()
    {
        f = std::make_unique<PlayerScreenFixture>();
        f->lock({"Noche"}, pinDigest("2580"));
        auto &s = f->open();
        f->setChannels({channel("Alfa 1", "Alfa"), channel("Alfa 2", "Alfa"), channel("Beta 1", "Beta"), channel("Beta 2", "Beta"),
                        channel("Luna", "Noche")});
        view = std::make_unique<QQuickView>();
        QmlModules::addImportPath(view->engine());
        view->resize(1280, 720);
        AppKeyBindings::install(view.get());
        QQmlComponent component(view->engine());
        component.setData(kScene, QUrl("qrc:/test/Scene.qml"));
        page = qobject_cast<QQuickItem *>(component.createWithInitialProperties({{"screenState", QVariant::fromValue<QObject *>(&s)}}));
        QVERIFY2(page, qPrintable(component.errorString()));
        page->setParentItem(view->contentItem());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The page is the navigator's top route, so Escape reaches its willPop.
        Navigator *nav = Navigator::navigatorKey();
        nav->push(QmlModules::lobbyScreen());
        nav->push(QUrl("qrc:/test/Scene.qml"));
        nav->attachPage(nav->depth() - 1, page);
    }
    void cleanupTestCase()
    {
        delete page;
        view.reset();
        f.reset();
    }

    void firstRowTakesFocusAndRowsShowTheCategory()
    {
        // Nothing else held focus: the first channel row asked for it.
        QTRY_COMPARE(focusedName(), QString("channelRow_0"));
        QVERIFY(item("category_Alfa"));
        QVERIFY(item("category_Beta"));
        QVERIFY(item("category_Noche"));
        QVERIFY(item("category_Alfa")->property("selected").toBool());
        QVERIFY(item("channelRow_1"));
        QVERIFY(!item("channelRow_2"));
    }

    void arrowJourneySidebarToList()
    {
        item("category_Alfa")->forceActiveFocus();
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("category_Beta"));
        key(Qt::Key_Return);
        QCOMPARE(f->screen->liveList()->selectedCategoryText(), QString("Beta"));
        QTRY_VERIFY(item("category_Beta")->property("selected").toBool());
        QCOMPARE(focusedName(), QString("category_Beta")); // a key choice stays in the sidebar
        // Right goes to the row beside the category (the second row).
        key(Qt::Key_Right);
        QTRY_COMPARE(focusedName(), QString("channelRow_1"));
        key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("channelRow_0"));
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("channelRow_1"));
        key(Qt::Key_Return);
        QCOMPARE(f->iptv->state().activeChannel->name, QString("Beta 2"));
        QTRY_VERIFY(item("channelRow_1")->property("selected").toBool()); // the playing row
        key(Qt::Key_Left);
        QVERIFY(focusedName().startsWith("category_"));
    }

    void lockedCategoryAsksForThePinByKeyboard()
    {
        item("category_Noche")->forceActiveFocus();
        key(Qt::Key_Return);
        auto *dialog = page->findChild<QObject *>("parentalPinDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(f->screen->liveList()->selectedCategoryText(), QString("Beta"));
        for (const char *digit : {"2", "5", "8", "0"}) {
            item(QString("pinKey_") + digit)->forceActiveFocus();
            key(Qt::Key_Return);
        }
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_COMPARE(f->screen->liveList()->selectedCategoryText(), QString("Noche"));
        QVERIFY(f->screen->parentalGate()->sessionUnlockedCategories().contains("Noche"));
    }

    // The PIN keypad by arrows alone: a wrong PIN clears the entry, Back refuses the
    // category and closes only the dialog; then the right PIN by arrows and Enter.
    void pinDialogByArrows()
    {
        auto *dialog = page->findChild<QObject *>("parentalPinDialog");
        QSignalSpy exited(f->screen.get(), &IptvPlayerScreenState::exited);
        item("category_Beta")->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_COMPARE(f->screen->liveList()->selectedCategoryText(), QString("Beta"));
        f->screen->parentalGate()->forgetSessionUnlocksForTesting();
        const int depth = Navigator::navigatorKey()->depth();
        auto openPin = [&] {
            item("category_Noche")->forceActiveFocus();
            key(Qt::Key_Return);
            QTRY_VERIFY(dialog->property("opened").toBool());
            QTRY_COMPARE(focusedName(), QString("pinKey_1"));
        };
        openPin();
        // Around the keypad: 1 → 2 → 3, down the right column, along the bottom row.
        const struct { int key; const char *lands; } walk[] = {
            {Qt::Key_Right, "pinKey_2"}, {Qt::Key_Right, "pinKey_3"}, {Qt::Key_Right, "pinKey_3"},
            {Qt::Key_Down, "pinKey_6"},  {Qt::Key_Down, "pinKey_9"},  {Qt::Key_Down, "pinKey_backspace"},
            {Qt::Key_Down, "pinKey_backspace"}, {Qt::Key_Left, "pinKey_0"}, {Qt::Key_Left, "pinKey_Cancelar"},
            {Qt::Key_Left, "pinKey_Cancelar"}, {Qt::Key_Up, "pinKey_7"},
        };
        for (const auto &step : walk) {
            key(step.key);
            QCOMPARE(focusedName(), QString::fromUtf8(step.lands));
        }
        // 7 7 7 7: wrong.
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Return);
        QTRY_VERIFY(f->screen->parentalGate()->pinErrorVisible());
        QCOMPARE(f->screen->parentalGate()->pinDigitCount(), 0);
        QVERIFY(dialog->property("visible").toBool());
        // Back: refused, only the dialog closes.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(f->screen->liveList()->selectedCategoryText(), QString("Beta"));
        QVERIFY(!f->screen->isExitDialogOpen());
        QCOMPARE(Navigator::navigatorKey()->depth(), depth);
        QCOMPARE(exited.size(), 0);

        // Again, and this time 2 5 8 0 by arrows: 1 → 2, then straight down.
        openPin();
        const int path[] = {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down};
        for (int k : path) {
            key(k);
            key(Qt::Key_Return);
        }
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_COMPARE(f->screen->liveList()->selectedCategoryText(), QString("Noche"));
        QVERIFY(f->screen->parentalGate()->sessionUnlockedCategories().contains("Noche"));
        item("category_Beta")->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_COMPARE(f->screen->liveList()->selectedCategoryText(), QString("Beta"));
    }

    // Focus pulled behind the open PIN dialog (a deferred focus request) gets no key there.
    void focusBehindTheDialogGetsNoKey()
    {
        auto *dialog = page->findChild<QObject *>("parentalPinDialog");
        f->screen->parentalGate()->forgetSessionUnlocksForTesting();
        item("category_Noche")->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(dialog->property("opened").toBool());
        item("category_Alfa")->forceActiveFocus();
        key(Qt::Key_Return); // would choose "Alfa" behind the dialog
        QTest::qWait(50);
        QCOMPARE(f->screen->liveList()->selectedCategoryText(), QString("Beta"));
        key(Qt::Key_Down); // an arrow brings focus back into the dialog
        QVERIFY(focusedName().startsWith("pinKey_"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(!f->screen->isExitDialogOpen());
    }

    void escapeChain()
    {
        auto *exitDialog = page->findChild<QObject *>("exitConfirmationDialog");
        QVERIFY(exitDialog);
        item("category_Alfa")->forceActiveFocus();
        f->screen->multiView()->setMultiView(true);
        key(Qt::Key_Escape);
        QVERIFY(!f->screen->multiView()->isMultiView());
        QVERIFY(!f->screen->isExitDialogOpen());
        key(Qt::Key_Escape);
        QVERIFY(f->screen->isExitDialogOpen());
        QTRY_VERIFY(exitDialog->property("opened").toBool());
        QTRY_COMPARE(focusedName(), QString("exitLeave")); // "Salir" has the focus
        key(Qt::Key_Escape); // Back on the dialog: not confirmed
        QVERIFY(!f->screen->isExitDialogOpen());
        QTRY_VERIFY(!exitDialog->property("visible").toBool());
        key(Qt::Key_Escape);
        QTRY_COMPARE(focusedName(), QString("exitLeave"));
        // The arrows go between the two buttons and stay in the dialog.
        const struct { int key; const char *lands; } walk[] = {
            {Qt::Key_Left, "exitCancel"}, {Qt::Key_Left, "exitCancel"}, {Qt::Key_Right, "exitLeave"},
            {Qt::Key_Right, "exitLeave"}, {Qt::Key_Up, "exitLeave"},     {Qt::Key_Down, "exitLeave"},
            {Qt::Key_Left, "exitCancel"}, {Qt::Key_Down, "exitCancel"},
        };
        for (const auto &step : walk) {
            key(step.key);
            QCOMPARE(focusedName(), QString::fromLatin1(step.lands));
        }
        key(Qt::Key_Return); // "Cancelar" keeps the screen
        QVERIFY(!f->screen->isExitDialogOpen());
        QSignalSpy exited(f->screen.get(), &IptvPlayerScreenState::exited);
        key(Qt::Key_Escape);
        QTRY_COMPARE(focusedName(), QString("exitLeave"));
        key(Qt::Key_Return);
        QTRY_COMPARE(exited.size(), 1);
    }

    void loadingDialogFollowsParsing()
    {
        auto *loading = page->findChild<QObject *>("loadingDialog");
        QVERIFY(loading);
        f->setParsing(true);
        QTRY_VERIFY(loading->property("opened").toBool());
        key(Qt::Key_Escape); // refused
        QVERIFY(loading->property("visible").toBool());
        // Nothing in it takes focus, and the arrows reach nothing behind it.
        const QString before = focusedName();
        for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            key(k);
            QCOMPARE(focusedName(), before);
        }
        QVERIFY(!f->screen->isExitDialogOpen());
        f->setParsing(false);
        QTRY_VERIFY(!loading->property("visible").toBool());
        QVERIFY(!f->screen->_loadingDialogContext());
    }

    // Lists of very different lengths, chosen one after another by keyboard: the list
    // reuses its rows, and those it put back in its pool stay in the scene at their old
    // places. Arrows reach only shown rows of the category in force.
    void arrowsReachOnlyShownRowsAcrossCategoryChanges()
    {
        const QList<QPair<QString, int>> sizes = {{"Alfa", 45}, {"Beta", 2}, {"Gamma", 30}, {"Delta", 1}};
        QList<IptvChannelModel> channels;
        for (const auto &[category, n] : sizes)
            for (int i = 1; i <= n; ++i)
                channels << channel(QString("%1 %2").arg(category).arg(i), category);
        f->setChannels(channels);
        // A sidebar row once the sidebar has laid the new categories out.
        auto categoryRow = [&](const QString &name) -> QQuickItem * {
            QQuickItem *row = nullptr;
            waitUntil([&] {
                row = item("category_" + name);
                return row && row->window() && row->isVisible();
            });
            return row;
        };
        for (const auto &[category, n] : sizes)
            QVERIFY2(categoryRow(category), qPrintable(category));
        QQuickItem *list = item("channelListView");
        QVERIFY(list);
        auto focusedRow = [&]() -> QQuickItem * {
            for (QQuickItem *i = view->activeFocusItem(); i; i = i->parentItem())
                if (i->objectName().startsWith("channelRow_"))
                    return i;
            return nullptr;
        };
        auto rowAt = [&](int index) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            return row;
        };
        auto shownInList = [&](QQuickItem *row) {
            const QRectF r = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
            return r.bottom() > 0 && r.top() < list->height();
        };
        // The focused row is a shown row of `category`; its index in the shown list.
        auto checkRow = [&](const QString &category, const char *where) -> int {
            QQuickItem *row = focusedRow();
            if (!row)
                return -2;
            const int index = row->property("rowIndex").toInt();
            const QList<IptvChannelModel> shown = f->screen->liveList()->shownItems();
            if (index < 0 || index >= shown.size() || shown[index].category != category || !row->isVisible()
                || !row->isEnabled() || rowAt(index) != row) {
                qWarning() << where << row->objectName() << index;
                return -1;
            }
            return index;
        };
        const char *sequence[] = {"Beta", "Alfa", "Delta", "Gamma", "Beta", "Delta", "Alfa", "Beta"};
        int previous = 0;
        for (const char *c : sequence) {
            const QString category = QString::fromLatin1(c);
            const int count = std::find_if(sizes.begin(), sizes.end(), [&](auto &p) { return p.first == category; })->second;
            QQuickItem *chosen = categoryRow(category);
            QVERIFY(chosen);
            chosen->forceActiveFocus();
            key(Qt::Key_Return);
            QTRY_COMPARE(f->screen->liveList()->selectedCategoryText(), category);
            QTRY_VERIFY(rowAt(0) && rowAt(0)->objectName() == "channelRow_0"
                        && f->screen->liveList()->shownItems().value(0).category == category);
            if (count < previous) {
                int pooled = 0;
                for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems())
                    pooled += child->objectName() == "channelRow_-1";
                QVERIFY2(pooled > 0, "the list keeps pooled rows in the scene");
            }
            previous = count;
            // From every category of the sidebar, Right lands on a shown row of this category.
            for (const auto &[other, n] : sizes) {
                QQuickItem *from = categoryRow(other);
                QVERIFY(from);
                from->forceActiveFocus();
                key(Qt::Key_Right);
                QVERIFY2(checkRow(category, "right from the sidebar") >= 0, qPrintable(category + " from " + other));
                QVERIFY(shownInList(focusedRow()));
            }
            // Down the whole list and back up, one row at a time.
            while (checkRow(category, "to the top") > 0)
                key(Qt::Key_Up);
            QCOMPARE(checkRow(category, "top"), 0);
            for (int i = 1; i < count; ++i) {
                key(Qt::Key_Down);
                QCOMPARE(checkRow(category, "down"), i);
                QTRY_VERIFY(shownInList(focusedRow()));
            }
            key(Qt::Key_Down); // the end of the list: nowhere further down
            QVERIFY(!focusedRow() || checkRow(category, "past the end") == count - 1);
            QQuickItem *last = rowAt(count - 1);
            QVERIFY(last);
            last->forceActiveFocus();
            for (int i = count - 2; i >= 0; --i) {
                key(Qt::Key_Up);
                QCOMPARE(checkRow(category, "up"), i);
                QTRY_VERIFY(shownInList(focusedRow()));
            }
            key(Qt::Key_Left);
            QVERIFY(focusedName().startsWith("category_") || focusedName().startsWith("group_"));
        }
    }

    // The category changes under a focused row (chosen elsewhere than by keys): the row goes
    // to the pool and gives focus up, and the new list's first row asks for it.
    void focusedRowGoingToThePoolHandsFocusToTheFirstRow()
    {
        QQuickItem *list = item("channelListView");
        auto rowAt = [&](int index) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            return row;
        };
        f->screen->liveList()->chooseCategory("Alfa", false);
        QTRY_VERIFY(rowAt(3) && f->screen->liveList()->shownItems().value(3).category == "Alfa");
        rowAt(3)->forceActiveFocus();
        QVERIFY(rowAt(3)->hasActiveFocus());
        f->screen->liveList()->chooseCategory("Beta", false);
        QTRY_VERIFY(rowAt(0) && rowAt(0)->hasActiveFocus());
        QCOMPARE(f->screen->liveList()->shownItems().value(0).category, QString("Beta"));
        QCOMPARE(focusedName(), QString("channelRow_0"));
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("channelRow_1"));
        key(Qt::Key_Down); // "Beta" has two rows: no row further down, pooled ones neither
        QVERIFY(!focusedName().startsWith("channelRow_") || focusedName() == "channelRow_1");
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestPlayerScreenViews t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_player_screen_views.moc"
