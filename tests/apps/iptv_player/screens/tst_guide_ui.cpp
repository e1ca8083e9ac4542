// The programme guide in a real Qt Quick scene at 1920x1080 on the offscreen platform, its
// guide read from XMLTV on a loopback server: the key journeys between the search field, the
// channel column and the programme cells; rows beside their channel cells whichever list
// scrolls; the programme dialog and its record buttons; the parental PIN before watching from
// the grid, the dialog and the phone list.
#include "apps/iptv_player/models/scheduled_recording.h"
#include "apps/iptv_player/services/iptv_recording_scheduler.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "guide_xmltv.h"
#include "loopback_http_server.h"
#include "player_screen_fixture.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickView>
#include <QtTest>

#include "core/utils/detached_task.h"

namespace {
const char *kScene = R"QML(
import QtQuick
import Viremo.Player
import Viremo.Player.Guide
FocusScope {
    id: page
    objectName: "guidePage"
    width: 1920; height: 1080
    required property var screenState
    function willPop() { screenState.handleBack(); return false }
    // The icon rail's room.
    Item { id: rail; width: page.width >= 900 ? 96 : 0; height: parent.height }
    GuideWorkspace {
        x: rail.width
        width: page.width - rail.width
        height: page.height
        screenState: page.screenState
        inPhoneLayout: page.screenState.isPhone
    }
    ParentalPinDialog { screenState: page.screenState }
}
)QML";

const QStringList kGuided = [] {
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("Canal %1").arg(i);
    return names << QStringLiteral("Luna") << QStringLiteral("Sol") << QStringLiteral("Estrella");
}();
} // namespace

class TestGuideUi : public QObject
{
    Q_OBJECT
    LoopbackHttpServer m_server;
    std::unique_ptr<PlayerScreenFixture> f;
    std::unique_ptr<QQuickView> view;
    QDateTime m_now; // the guide's clock
    QQuickItem *page = nullptr;
    IptvPlayerScreenState *s = nullptr;

    QQuickItem *item(const QString &name) { return findItemByName(view->contentItem(), name); }
    // The named item holding focus (the nearest ancestor with a name).
    QString focusedName()
    {
        for (QQuickItem *i = view->activeFocusItem(); i; i = i->parentItem())
            if (i->objectName().startsWith("guide") || i->objectName().startsWith("programmeDialog"))
                return i->objectName();
        return QString();
    }
    void key(int k) { QTest::keyClick(view.get(), Qt::Key(k)); }
    void tap(QQuickItem *i)
    {
        const QPoint at = i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
        QTest::mousePress(view.get(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at, 30);
        QTest::qWait(450); // past the double-tap time: the next tap is a tap of its own
    }
    QQuickItem *listOf(const char *name) { return item(QString::fromLatin1(name)); }
    // A row's programme cell whose programme is on now, or the first cell after it.
    QQuickItem *cell(int row, bool now)
    {
        QQuickItem *r = item(QStringLiteral("guideRow_%1").arg(row));
        if (!r)
            return nullptr;
        QList<QQuickItem *> cells;
        for (QQuickItem *c : r->childItems())
            if (c->objectName().startsWith("guideCell_"))
                cells << c;
        std::sort(cells.begin(), cells.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
        for (int i = 0; i < cells.size(); ++i)
            if (cells[i]->property("isNow").toBool())
                return now ? cells[i] : (i + 1 < cells.size() ? cells[i + 1] : nullptr);
        return nullptr;
    }
    QQuickItem *firstCell(int row)
    {
        QQuickItem *best = nullptr;
        if (QQuickItem *r = item(QStringLiteral("guideRow_%1").arg(row)))
            for (QQuickItem *c : r->childItems())
                if (c->objectName().startsWith("guideCell_") && (!best || c->x() < best->x()))
                    best = c;
        return best;
    }
    int rowOf(const QString &name)
    {
        for (int r = 0; r < s->guide()->rows()->rowCount(); ++r)
            if (s->guide()->rows()->data(s->guide()->rows()->index(r), GuideRowsModel::NameRole).toString() == name)
                return r;
        return -1;
    }
    // Every channel cell on screen sits at the height of its programme row.
    bool rowsBesideChannels(int *checked = nullptr)
    {
        int n = 0;
        for (int r = 0; r < s->guide()->rows()->rowCount(); ++r) {
            QQuickItem *c = item(QStringLiteral("guideChannel_%1").arg(r));
            QQuickItem *p = item(QStringLiteral("guideRow_%1").arg(r));
            if (!c || !p || !c->isVisible() || !p->isVisible())
                continue;
            if (std::abs(c->mapToScene({0, 0}).y() - p->mapToScene({0, 0}).y()) > 0.5)
                return false;
            ++n;
        }
        if (checked)
            *checked = n;
        return n > 0;
    }
    void showSize(int w, int h)
    {
        view->resize(w, h);
        page->setSize(QSizeF(w, h));
        s->setViewSize(w, h);
        QTest::qWait(50);
    }
    QString activeName() const
    {
        const auto &c = f->iptv->state().activeChannel;
        return c ? c->name : QStringLiteral("none");
    }
    void enterPin(const QString &pin)
    {
        for (QChar c : pin)
            s->parentalGate()->pinKeyDigit(c.digitValue());
    }

    // Both lists back at their first row.
    void toTop()
    {
        listOf("guideProgrammeRows")->setProperty("contentY", 0.0);
        QTRY_COMPARE(listOf("guideChannelList")->property("contentY").toReal(), 0.0);
        QTRY_VERIFY(item("guideRow_0") && item("guideChannel_0"));
    }

private slots:
    void init()
    {
        if (item("guideGrid"))
            toTop();
    }

    void initTestCase()
    {
        // The guide's clock stands still at a known place in the half hour: what the grid shows
        // (the first column, the programmes that leave the window) must not depend on the minute
        // the test runs at.
        const QDateTime real = QDateTime::currentDateTime();
        m_now = real.addSecs(-(real.toSecsSinceEpoch() % 1800) + 10 * 60);
        const QByteArray xml = guideXmltv(kGuided, m_now);
        m_server.route("/guiatv.xml", [xml](const LoopbackRequest &) {
            LoopbackResponse r;
            r.headers = {{"Content-Type", "application/xml"}};
            r.body = xml;
            return r;
        });
        f = std::make_unique<PlayerScreenFixture>();
        f->useXmltvGuide(m_server.url("/guiatv.xml"));
        f->lock({"Noche", "Dia", "Tarde"}, pinDigest("2580"));
        runDetached(f->iptv->loadEpg());
        QVERIFY(waitUntil([&] { return f->iptv->state().epgVersion > 0; }, 20000));
        QList<IptvChannelModel> list;
        for (int i = 0; i < 30; ++i)
            list << channel(QStringLiteral("Canal %1").arg(i), QStringLiteral("Noticias"));
        list << channel("Luna", QStringLiteral("Noche")) << channel("Sol", QStringLiteral("Dia"))
             << channel("Estrella", QStringLiteral("Tarde")) << channel("Sin Guia", QStringLiteral("Noticias"))
             << channel("Radio Uno", QStringLiteral("Radio"), IptvChannelModel::kTypeRadios);
        s = &f->open();
        s->guide()->setClock([this] { return m_now; });
        s->setViewSize(1920, 1080);
        f->setChannels(IptvChannelList(list));
        s->liveList()->setCurrentMode(QStringLiteral("EPG"));

        view = std::make_unique<QQuickView>();
        QmlModules::addImportPath(view->engine());
        view->resize(1920, 1080);
        AppKeyBindings::install(view.get());
        QQmlComponent component(view->engine());
        component.setData(kScene, QUrl("qrc:/test/GuideScene.qml"));
        page = qobject_cast<QQuickItem *>(component.createWithInitialProperties({{"screenState", QVariant::fromValue<QObject *>(s)}}));
        QVERIFY2(page, qPrintable(component.errorString()));
        page->setParentItem(view->contentItem());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        Navigator *nav = Navigator::navigatorKey();
        nav->push(QmlModules::lobbyScreen());
        nav->push(QUrl("qrc:/test/GuideScene.qml"));
        nav->attachPage(nav->depth() - 1, page);
        QTRY_VERIFY(item("guideChannel_0"));
        QTRY_VERIFY(firstCell(0));
    }
    void cleanupTestCase()
    {
        delete page;
        view.reset();
        f.reset();
    }

    void gridShowsTheWindow()
    {
        QCOMPARE(s->guide()->gridWidth(), 1584.0);
        QVERIFY(item("guideNowLine"));
        QCOMPARE(item("guideNowLine")->x(), 396.0); // 120 min × 3.3
        // The whole window fits beside the column at 1920: no sideways scroll.
        QCOMPARE(item("guideProgrammeArea")->property("contentX").toReal(), 0.0);
        const int noGuide = rowOf("Sin Guia");
        QVERIFY(noGuide >= 0);
        s->guide()->rows(); // the radio is not a row
        QCOMPARE(s->guide()->rows()->rowCount(), 34);
        QVERIFY(cell(0, true));
        QCOMPARE(cell(0, true)->property("isNow").toBool(), true);
    }

    void searchFieldArrowDownGoesToTheFirstChannel()
    {
        QQuickItem *search = item("guideSearchField");
        search->forceActiveFocus();
        QVERIFY(s->guide()->searchFieldHasFocus());
        key(Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QString("guideChannel_0"));
        QVERIFY(!s->guide()->searchFieldHasFocus());
        // Typing filters; submitting goes to the first cell of what is left.
        search->forceActiveFocus();
        QTest::sendKeyEvent(QTest::Click, view.get(), Qt::Key_unknown, QStringLiteral("canal 2"), Qt::NoModifier);
        QTRY_COMPARE(s->guide()->rows()->rowCount(), 11); // "Canal 2" and "Canal 20".."Canal 29"
        QVERIFY(item("guideSearchClear")->isVisible());
        key(Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QString("guideChannel_0"));
        tap(item("guideSearchClear"));
        QTRY_COMPARE(s->guide()->rows()->rowCount(), 34);
        QVERIFY(!item("guideSearchClear")->isVisible());
    }

    void arrowUpOnTheFirstRowGoesToTheSearchField()
    {
        QTRY_VERIFY(cell(0, true));
        cell(0, true)->forceActiveFocus();
        key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("guideSearchField"));
        item("guideChannel_0")->forceActiveFocus();
        key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("guideSearchField"));
        // On another row ArrowUp moves to the row above.
        cell(1, true)->forceActiveFocus();
        key(Qt::Key_Up);
        QVERIFY(focusedName().startsWith("guideCell_0_"));
    }

    void arrowLeftAndRightBetweenChannelAndProgrammes()
    {
        QQuickItem *first = firstCell(2);
        QVERIFY(first);
        QCOMPARE(first->property("column").toInt(), 0);
        first->forceActiveFocus();
        key(Qt::Key_Left);
        QCOMPARE(focusedName(), QString("guideChannel_2"));
        key(Qt::Key_Right);
        QCOMPARE(focusedName(), first->objectName());
        key(Qt::Key_Right);
        QCOMPARE(focusedName(), QString("guideCell_2_1"));
        key(Qt::Key_Left);
        QCOMPARE(focusedName(), first->objectName()); // a later cell passes the key to traversal
        // The placeholder of a channel without a guide: Left goes to its channel cell.
        const int noGuide = rowOf("Sin Guia");
        s->guide()->rows();
        item("guideChannel_0")->forceActiveFocus();
        for (int i = 0; i < noGuide; ++i)
            key(Qt::Key_Down);
        QCOMPARE(focusedName(), QStringLiteral("guideChannel_%1").arg(noGuide));
        key(Qt::Key_Right);
        QCOMPARE(focusedName(), QStringLiteral("guidePlaceholder_%1").arg(noGuide));
        key(Qt::Key_Left);
        QCOMPARE(focusedName(), QStringLiteral("guideChannel_%1").arg(noGuide));
    }

    void focusStaysOnItsProgrammeAcrossTheMinuteRefresh()
    {
        QQuickItem *c = cell(2, true);
        QVERIFY(c);
        c->forceActiveFocus();
        const QString key = c->property("focusKey").toString();
        const auto focusedKey = [&] {
            for (QQuickItem *i = view->activeFocusItem(); i; i = i->parentItem())
                if (i->property("focusKey").isValid())
                    return i->property("focusKey").toString();
            return QString();
        };
        // To :59, then back: programmes leave the window at its left and one enters at its right,
        // and the row has fewer cells (the one a minute inside the window is too narrow to make),
        // so the row makes all its cells again, the focused one with them.
        for (const int minutes : {49, 0}) {
            s->guide()->setClock([this, minutes] { return m_now.addSecs(minutes * 60); });
            s->guide()->refreshWindow();
            QTRY_COMPARE(focusedKey(), key);
        }
        s->guide()->setClock([this] { return m_now; });
    }

    void rowsStayBesideTheirChannelCells()
    {
        QQuickItem *channels = listOf("guideChannelList");
        QQuickItem *rows = listOf("guideProgrammeRows");
        channels->setProperty("contentY", 700.0);
        QTRY_COMPARE(rows->property("contentY").toReal(), 700.0);
        QTRY_VERIFY(rowsBesideChannels());
        rows->setProperty("contentY", 350.0);
        QTRY_COMPARE(channels->property("contentY").toReal(), 350.0);
        QTRY_VERIFY(rowsBesideChannels());
        // Holding ArrowDown down the programme cells, then up the channel column.
        rows->setProperty("contentY", 0.0);
        QTRY_VERIFY(cell(0, true));
        cell(0, true)->forceActiveFocus();
        for (int i = 0; i < 33; ++i) {
            QTest::keyPress(view.get(), Qt::Key_Down, {}, -1);
            QTRY_VERIFY(rowsBesideChannels()); // once both lists have laid out their rows
        }
        QTest::keyRelease(view.get(), Qt::Key_Down);
        QVERIFY2(focusedName().startsWith("guideCell_33_") || focusedName() == "guidePlaceholder_33", qPrintable(focusedName()));
        QVERIFY(rows->property("contentY").toReal() > 0);
        item("guideChannel_33")->forceActiveFocus();
        for (int i = 0; i < 33; ++i) {
            key(Qt::Key_Up);
            QTRY_VERIFY(rowsBesideChannels());
        }
        QCOMPARE(focusedName(), QString("guideChannel_0"));
        QCOMPARE(rows->property("contentY").toReal(), 0.0);
    }

    void programmeDialogRecordButtons()
    {
        auto &scheduler = IptvRecordingScheduler::instance();
        QQuickItem *dialog = nullptr;
        // A running programme: "Grabar Ahora"; the dialog takes focus but none of its buttons.
        cell(3, true)->forceActiveFocus();
        const QString opener = cell(3, true)->objectName();
        key(Qt::Key_Return);
        QTRY_VERIFY(s->guide()->isProgramDialogOpen());
        QTRY_VERIFY((dialog = item("programmeDialogRecord")) && dialog->isVisible());
        QCOMPARE(item("programmeDialogChannel")->property("text").toString(), QString("Canal 3"));
        QVERIFY(item("programmeDialogTime")->property("text").toString().contains(" a "));
        QCOMPARE(item("programmeDialogRecord")->property("label").toString(), QString("Grabar Ahora"));
        key(Qt::Key_Escape); // Back closes it, focus back on the cell that opened it
        QTRY_VERIFY(!s->guide()->isProgramDialogOpen());
        QTRY_VERIFY(!item("programmeDialogRecord") || !item("programmeDialogRecord")->isVisible());
        QTRY_COMPARE(focusedName(), opener);

        // A future programme: schedule it from the keyboard, then cancel it.
        QQuickItem *next = cell(3, false);
        QVERIFY(next);
        const QString nextName = next->objectName();
        next->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(s->guide()->isProgramDialogOpen());
        QTRY_COMPARE(item("programmeDialogRecord")->property("label").toString(), QString("Programar Grabación"));
        // (The window's focus keeper may have put focus on a button already: go to the one wanted.)
        item("programmeDialogRecord")->forceActiveFocus();
        const QString title = s->guide()->dialogTitle();
        key(Qt::Key_Return);
        QTRY_COMPARE(item("programmeDialogRecord")->property("label").toString(), QString("Cancelar Grabación"));
        QVERIFY(s->guide()->isProgramDialogOpen());
        bool scheduled = false;
        for (const IptvEpgProgram &p : f->iptv->getEpgForChannel(channel("Canal 3", QString())))
            scheduled = scheduled || (p.title == title && scheduler.isScheduled("Canal 3", p.title, p.start));
        QVERIFY(scheduled);
        QTRY_COMPARE(item(nextName)->property("marker").toString(), QString("scheduled"));
        key(Qt::Key_Return);
        QTRY_COMPARE(item("programmeDialogRecord")->property("label").toString(), QString("Programar Grabación"));
        QTRY_COMPARE(item(nextName)->property("marker").toString(), QString());
        item("programmeDialogClose")->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(!s->guide()->isProgramDialogOpen());
    }

    void pinBeforeWatchingFromTheGrid()
    {
        const int luna = rowOf("Luna");
        listOf("guideProgrammeRows")->setProperty("contentY", 0.0);
        s->guide()->rows();
        QVERIFY(QMetaObject::invokeMethod(item("guideGrid"), "focusTarget", Q_ARG(int, int(PlayerFocus::Target::GuideChannelCell)),
                                          Q_ARG(int, luna), Q_ARG(int, 0)));
        QCOMPARE(focusedName(), QStringLiteral("guideChannel_%1").arg(luna));
        key(Qt::Key_Return);
        QTRY_VERIFY(s->parentalGate()->isPinDialogOpen());
        s->parentalGate()->pinCancel();
        QTRY_VERIFY(!s->parentalGate()->isPinDialogOpen());
        QVERIFY(!f->iptv->state().activeChannel);
        QVERIFY(!s->isNativeFullscreen());
        item(QStringLiteral("guideChannel_%1").arg(luna))->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(s->parentalGate()->isPinDialogOpen());
        enterPin("2580");
        QTRY_COMPARE(activeName(), QString("Luna"));
        QTRY_VERIFY(s->isNativeFullscreen());
        s->_toggleNativeFullscreen();
    }

    void pinBeforeWatchingFromTheDialog()
    {
        const int sol = rowOf("Sol");
        QVERIFY(QMetaObject::invokeMethod(item("guideGrid"), "focusTarget", Q_ARG(int, int(PlayerFocus::Target::GuideProgramCell)),
                                          Q_ARG(int, sol), Q_ARG(int, 1)));
        QVERIFY(focusedName().startsWith(QStringLiteral("guideCell_%1_").arg(sol)));
        const QString before = activeName();
        key(Qt::Key_Return);
        QTRY_VERIFY(s->guide()->isProgramDialogOpen());
        item("programmeDialogWatch")->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(!s->guide()->isProgramDialogOpen()); // closed first, then the PIN
        QTRY_VERIFY(s->parentalGate()->isPinDialogOpen());
        enterPin("1111"); // wrong: the dialog says so and stays
        QTRY_VERIFY(s->parentalGate()->pinErrorVisible());
        s->parentalGate()->pinCancel();
        QTRY_VERIFY(!s->parentalGate()->isPinDialogOpen());
        QCOMPARE(activeName(), before);
        QVERIFY(!s->isNativeFullscreen());
    }

    void phoneListCardsAndPin()
    {
        showSize(500, 800);
        QTRY_VERIFY(item("guidePhoneList") && item("guidePhoneList")->isVisible());
        QVERIFY(!item("guideGrid"));
        QTRY_VERIFY(item("guideCard_0"));
        QCOMPARE(item("guideCard_0")->property("currentTitle").toString().startsWith("Canal 0 "), true);
        QVERIFY(item("guideCard_0")->property("nextLine").toString().startsWith("Siguiente: Canal 0 "));
        // A tap on the header line opens the whole list; a tap on a programme opens the dialog.
        tap(item("guideCardHeader_0"));
        QTRY_VERIFY(item("guideCardProgrammes_0"));
        QVERIFY(item("guideCardProgrammes_0")->height() <= 200);
        QTRY_VERIFY(item("guideCardProgramme_0_0"));
        tap(item("guideCardProgramme_0_0"));
        QTRY_VERIFY(s->guide()->isProgramDialogOpen());
        QCOMPARE(s->guide()->dialogTitle(), QString("Canal 0 0"));
        QCOMPARE(item("programmeDialogRecord")->isVisible(), false); // over: no record button
        tap(item("programmeDialogClose"));
        QTRY_VERIFY(!s->guide()->isProgramDialogOpen());
        tap(item("guideCardHeader_0"));
        QTRY_VERIFY(!item("guideCardProgrammes_0"));

        // The play button of a locked channel asks for the PIN.
        const int estrella = rowOf("Estrella");
        QQuickItem *list = item("guidePhoneList");
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, estrella), Q_ARG(int, 1 /* Beginning */));
        QTRY_VERIFY(item(QStringLiteral("guideCardPlay_%1").arg(estrella)));
        tap(item(QStringLiteral("guideCardPlay_%1").arg(estrella)));
        QTRY_VERIFY(s->parentalGate()->isPinDialogOpen());
        s->parentalGate()->pinCancel();
        QTRY_VERIFY(!s->parentalGate()->isPinDialogOpen());
        QCOMPARE(s->currentMode(), QString("EPG"));
        tap(item(QStringLiteral("guideCardPlay_%1").arg(estrella)));
        QTRY_VERIFY(s->parentalGate()->isPinDialogOpen());
        enterPin("2580");
        QTRY_COMPARE(activeName(), QString("Estrella"));
        QCOMPARE(s->currentMode(), QString("Live TV"));
        QCOMPARE(s->mobileVodLevel(), 2);
    }

    // The window grows: the grid widens, and the cells with it at once (not at the next minute),
    // so the programme on now still holds the now line.
    void cellsFollowAWiderWindow()
    {
        s->liveList()->setCurrentMode(QStringLiteral("EPG"));
        showSize(2400, 1080);
        QTRY_VERIFY(item("guideGrid"));
        QCOMPARE(s->guide()->gridWidth(), 2400.0 - 96 - 240);
        QQuickItem *nowLine = item("guideNowLine");
        QVERIFY(nowLine);
        QTRY_COMPARE(nowLine->x(), s->guide()->pixelsPerMinute() * 120);
        QTRY_VERIFY(cell(0, true));
        QQuickItem *now = cell(0, true);
        QVERIFY2(now->x() <= nowLine->x() && nowLine->x() <= now->x() + now->width(),
                 qPrintable(QString("cell %1+%2, now line %3").arg(now->x()).arg(now->width()).arg(nowLine->x())));
        showSize(1920, 1080);
        QTRY_COMPARE(s->guide()->gridWidth(), 1584.0);
    }

    // At the narrowest grid (1440 px, 3 px a minute) a half-hour cell is 86 px: its start and
    // stop are shown whole (the stop under the start where one line is too wide), inside the cell.
    void halfHourCellsShowTheirWholeTimes()
    {
        s->liveList()->setCurrentMode(QStringLiteral("EPG"));
        showSize(1280, 800);
        QTRY_COMPARE(s->guide()->gridWidth(), 1440.0);
        const double halfHour = 30 * s->guide()->pixelsPerMinute();
        QTRY_VERIFY(firstCell(3));
        int checked = 0;
        for (int row = 0; row < 4; ++row) {
            QQuickItem *r = item(QStringLiteral("guideRow_%1").arg(row));
            QVERIFY(r);
            for (QQuickItem *c : r->childItems()) {
                if (!c->objectName().startsWith("guideCell_") || c->width() + 4 < halfHour - 0.5)
                    continue;
                QQuickItem *time = findItemByName(c, "guideCellTime");
                QVERIFY2(time, qPrintable(c->objectName()));
                const QString shown = time->property("text").toString();
                const QRectF drawn = time->mapRectToItem(c, QRectF(0, 0, time->property("contentWidth").toReal(),
                                                                   time->property("contentHeight").toReal()));
                const QString where = QStringLiteral("%1 \"%2\": text %3,%4 %5x%6 in a %7x%8 cell")
                                          .arg(c->objectName(), shown)
                                          .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())
                                          .arg(c->width()).arg(c->height());
                QVERIFY2(shown.contains(" - "), qPrintable(where));
                QVERIFY2(!time->property("truncated").toBool(), qPrintable(where));
                QVERIFY2(drawn.left() >= 0 && drawn.right() <= c->width() && drawn.top() >= 0 && drawn.bottom() <= c->height(),
                         qPrintable(where));
                ++checked;
            }
        }
        QVERIFY(checked >= 4);
        showSize(1920, 1080);
        QTRY_COMPARE(s->guide()->gridWidth(), 1584.0);
    }

    // The guide is taken down as soon as another mode is chosen, maybe just after it showed,
    // while its lists are still building rows beyond their edges in the background. Such a row
    // left building corrupted the QML engine (a crash at its next garbage collection): the lists
    // let go of their rows first, so nothing of a taken-down guide is left building. Last here:
    // it shows a second guide.
    void leavingTheGuideWhileItsRowsAreBuilt()
    {
        showSize(1920, 1080);
        s->liveList()->setCurrentMode(QStringLiteral("EPG"));
        const char *scene = R"QML(
import QtQuick
import Viremo.Player.Guide
Item {
    id: root
    width: 1824; height: 1080
    required property var screenState
    property bool shown: false
    Loader {
        anchors.fill: parent
        active: root.shown
        sourceComponent: GuideWorkspace { screenState: root.screenState }
    }
}
)QML";
        QQuickView other;
        QmlModules::addImportPath(other.engine());
        other.resize(1824, 1080);
        QQmlComponent component(other.engine());
        component.setData(scene, QUrl("qrc:/test/GuideLoaderScene.qml"));
        std::unique_ptr<QQuickItem> root(
            qobject_cast<QQuickItem *>(component.createWithInitialProperties({{"screenState", QVariant::fromValue<QObject *>(s)}})));
        QVERIFY2(root, qPrintable(component.errorString()));
        root->setParentItem(other.contentItem());
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QQmlIncubationController *incubation = other.engine()->incubationController();
        QVERIFY(incubation);
        int caughtBuilding = 0;
        for (int round = 0; round < 12; ++round) {
            root->setProperty("shown", true);
            QTRY_VERIFY(findItemByName(other.contentItem(), "guideRow_0"));
            // The first frames after it shows; the guide goes the moment a row is seen building.
            for (int turn = 0; turn < 20 && incubation->incubatingObjectCount() == 0; ++turn)
                QTest::qWait(10);
            caughtBuilding += incubation->incubatingObjectCount() > 0 ? 1 : 0;
            root->setProperty("shown", false);
            QCOMPARE(incubation->incubatingObjectCount(), 0);
            QTest::qWait(1); // the taken-down guide is deleted, as the app's event loop does
            other.engine()->collectGarbage();
        }
        qInfo("rows were still being built when the guide went in %d of 12 rounds", caughtBuilding);
        root.reset();
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestGuideUi t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_guide_ui.moc"
