// The player screen as a shell of feature controllers: each controller tells its views only
// of its own changes, and focus is asked for by naming a target that a view resolves.
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <map>

using S = IptvPlayerScreenState;
using Target = PlayerFocus::Target;
using Action = std::function<void(S &)>;
// Makes the function type known to Qt's meta-type system, so that a data row can carry the action
// to run.
Q_DECLARE_METATYPE(Action)

namespace {
// One spy per change signal of the screen's and its controllers' properties, named
// "<part>.<signal>".
class NotifySpies
{
public:
    // Goes through the meta-object of the shell and of each controller and attaches a spy to every
    // notify signal declared there. Counting starts here, so build it after the setup whose
    // signals should not count.
    explicit NotifySpies(S &s)
    {
        const std::pair<const char *, QObject *> parts[] = {
            {"shell", &s},           {"liveList", s.liveList()},   {"playerArea", s.playerArea()}, {"parentalGate", s.parentalGate()},
            {"playerTools", s.playerTools()}, {"guide", s.guide()}, {"videoclub", s.videoclub()}, {"multiView", s.multiView()},
        };
        for (const auto &[part, object] : parts) {
            const QMetaObject *meta = object->metaObject();
            // Starting at the offset leaves out inherited properties such as QObject's objectName.
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaMethod notify = meta->property(i).notifySignal();
                const QString name = QString::fromLatin1(part) + QLatin1Char('.') + QString::fromLatin1(notify.name());
                // A property without a notify signal yields an invalid method and is skipped.
                // Several properties may share one signal, which then gets a single spy.
                if (notify.isValid() && !m_spies.count(name))
                    m_spies.emplace(name, std::make_unique<QSignalSpy>(object, notify));
            }
        }
    }
    // Names of the signals sent at least once; how often does not show. They come in the map's
    // alphabetical order, so the expected lists in the data rows have to be sorted the same way.
    QStringList fired() const
    {
        QStringList out;
        for (const auto &[name, spy] : m_spies)
            if (spy->count() > 0)
                out << name;
        return out;
    }

private:
    // Held by pointer, because a QSignalSpy can be neither copied nor moved.
    std::map<QString, std::unique_ptr<QSignalSpy>> m_spies;
};

// Turns one recorded focusRequested into plain numbers that compare in a single step. The first is
// the target; the other two are 0 in all the cases tested here.
QList<int> intent(const QList<QVariant> &signal)
{
    return {signal.at(0).toInt(), signal.at(1).toInt(), signal.at(2).toInt()};
}
} // namespace

class TestPlayerScreenControllers : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an action and the complete list of signals it may cause. The lists are
    // compared whole, so a signal too many fails just as a missing one does.
    void eachControllerNotifiesOnlyItsOwnChanges_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("fired");
        using A = Action;
        QTest::newRow("search keystroke") << A([](S &s) { s.liveList()->setSearchText("spo"); })
                                          << QStringList{"liveList.searchQueryChanged"};
        QTest::newRow("search mode") << A([](S &s) { s.liveList()->setSearchVisible(true); })
                                     << QStringList{"liveList.searchVisibleChanged"};
        QTest::newRow("category") << A([](S &s) { s.liveList()->chooseCategory("Sport", false); })
                                  << QStringList{"liveList.selectedCategoryChanged"};
        // A new mode brings its own categories, so the list of categories and the selected one
        // change along with it.
        QTest::newRow("mode") << A([](S &s) { s.liveList()->setCurrentMode(S::kModeRadios); })
                              << QStringList{"liveList.categoriesChanged", "liveList.currentModeChanged", "liveList.selectedCategoryChanged"};
        QTest::newRow("player failure") << A([](S &s) { s.playerArea()->_onPlayerError(); })
                                        << QStringList{"playerArea.playbackErrorChanged", "playerArea.streamChanged"};
        QTest::newRow("tracks") << A([](S &s) { s.playerArea()->_onPlayerTracksChanged({"English"}, {}); })
                                << QStringList{"playerArea.tracksChanged"};
        QTest::newRow("aspect") << A([](S &s) { s.playerArea()->setAspectRatio(4.0 / 3.0); })
                                << QStringList{"playerArea.aspectRatioChanged"};
        // Multi-view and fullscreen both alter the layout, so the shell notifies as well as the
        // part that changed.
        QTest::newRow("multi-view") << A([](S &s) { s.multiView()->setMultiView(true); })
                                    << QStringList{"multiView.multiViewChanged", "shell.layoutKindChanged"};
        QTest::newRow("fullscreen") << A([](S &s) { s._toggleNativeFullscreen(); })
                                    << QStringList{"shell.fullscreenChanged", "shell.layoutKindChanged"};
        QTest::newRow("videoclub player") << A([](S &s) { s.videoclub()->setVodPlayerOpen(true); })
                                          << QStringList{"videoclub.vodPlayerOpenChanged"};
        // A notify signal stands for a changed value, so a rebuild on the same state has to stay
        // silent.
        QTest::newRow("a rebuild that changes nothing") << A([](S &s) { s.rebuild(); }) << QStringList{};
    }
    void eachControllerNotifiesOnlyItsOwnChanges()
    {
        QFETCH(Action, action);
        QFETCH(QStringList, fired);
        PlayerScreenFixture f;
        auto &s = f.open();
        // Two live categories and one radio channel, so that the category and mode rows have
        // something different to switch to.
        f.setChannels({channel("News", "News"), channel("Sport", "Sport"), channel("Pop", "Pop", S::kModeRadios)});
        s.liveList()->activateShownRow(0);
        QVERIFY(s.playerArea()->hasActiveChannel());
        // Made after the channel has started, so the signals of opening, listing and starting are
        // not counted. The result is read straight after the action, without running the event
        // loop, so only signals sent during the call itself show up.
        NotifySpies spies(s);
        action(s);
        QCOMPARE(spies.fired(), fired);
    }

    // The request for the first row is put off until the list can be on screen. It belongs to a
    // change of the list: a new non-empty list asks once, while other changes and an empty list do
    // not ask.
    void firstRowIsAskedForAfterTheListShows()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        QSignalSpy focus(&s, &S::focusRequested);
        f.setChannels({channel("a", "X"), channel("b", "Y")});
        QCOMPARE(focus.count(), 0); // after the next frame, not at once
        QTRY_COMPARE(focus.count(), 1);
        QCOMPARE(intent(focus.first()), (QList<int>{int(Target::FirstChannelRow), 0, 0}));
        // A new list (another category) asks again; a change that keeps the list does not.
        s.liveList()->chooseCategory("Y", false);
        QTRY_COMPARE(focus.count(), 2);
        s.liveList()->setSearchVisible(true);
        s.playerArea()->_onPlayerError();
        // Gives a deferred request its chance to arrive; without this turn an unchanged count
        // would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(focus.count(), 2);
        // An empty list asks for nothing.
        s.liveList()->setSearchText("nothing matches");
        QCoreApplication::processEvents();
        QCOMPARE(focus.count(), 2);
    }

    // Two conditions must hold: a channel is playing and the view has reported the controls as
    // focusable. The test tries each one alone before both together. The return value tells the
    // caller whether the key was used.
    void arrowRightFromTheListAsksForThePlayerControls()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        f.setChannels({channel("a", "X")});
        // Lets the deferred request for the first row go out before the spy exists, so that the
        // counts below concern the player controls alone.
        QCoreApplication::processEvents();
        QSignalSpy focus(&s, &S::focusRequested);
        const int controls = int(Target::PlayerControls);
        // The controls can take focus, but nothing plays: ArrowRight does nothing.
        s.reportFocusable(controls, true);
        QVERIFY(!s.liveList()->focusPlayerControls());
        s.liveList()->activateShownRow(0);
        QVERIFY(s.playerArea()->hasActiveChannel());
        // A channel plays, but the controls are not there to take focus.
        s.reportFocusable(controls, false);
        QVERIFY(!s.liveList()->focusPlayerControls());
        QCOMPARE(focus.count(), 0);
        // Both: asked for at once, as the answer to the key.
        s.reportFocusable(controls, true);
        // Unlike the first row after a new list, this is not deferred: the count is checked right
        // after the call.
        QVERIFY(s.liveList()->focusPlayerControls());
        QCOMPARE(focus.count(), 1);
        QCOMPARE(intent(focus.first()), (QList<int>{controls, 0, 0}));
    }

    // Covers the ways out of the guide's search field: Down, Escape on an empty field, and Back.
    // All three end in the same request for the first cell.
    void leavingTheGuideSearchFieldAsksForTheGuidesFirstCell()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        s.liveList()->setCurrentMode(S::kModeEpg);
        QSignalSpy focus(&s, &S::focusRequested);
        const QList<int> firstCell{int(Target::GuideFirstCell), 0, 0};
        QVERIFY(!s._searchFieldKey(Qt::Key_Down, true)); // key-up: ignored
        // Left is not taken, so it stays available to the field for moving the cursor.
        QVERIFY(!s._searchFieldKey(Qt::Key_Left, false));
        QCOMPARE(focus.count(), 0);
        QVERIFY(s._searchFieldKey(Qt::Key_Down, false));
        QCOMPARE(focus.count(), 1);
        QCOMPARE(intent(focus.last()), firstCell);
        // Escape first clears the text, then leaves the field.
        s.liveList()->setSearchText("abc");
        // With text in the field, Escape is used up by clearing it and focus stays put; only the
        // next press asks for the guide's cell.
        QVERIFY(s._searchFieldKey(Qt::Key_Escape, false));
        QVERIFY(s.liveList()->searchQuery().isEmpty());
        QCOMPARE(focus.count(), 1);
        QVERIFY(s._searchFieldKey(Qt::Key_Escape, false));
        QCOMPARE(focus.count(), 2);
        QCOMPARE(intent(focus.last()), firstCell);
        // Back while the field holds focus leaves it the same way.
        s.guide()->setSearchFieldHasFocus(true);
        // The result is ClearedEpgSearch even though the text is already empty here: having focus
        // in the field is enough for Back to be spent on leaving it.
        QCOMPARE(s._handleBack(false), S::BackAction::ClearedEpgSearch);
        QCOMPARE(focus.count(), 3);
        QCOMPARE(intent(focus.last()), firstCell);
    }

    // Focus moves only if the screen is in the recordings mode and the view has reported the tab
    // as focusable. Each condition is first tested without the other, and neither attempt may send
    // a request.
    void recordingsTabOnlyWhenItCanTakeFocus()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        QSignalSpy focus(&s, &S::focusRequested);
        const int tab = int(Target::RecordingsTab);
        s.reportFocusable(tab, true);
        QVERIFY(!s._focusRecordingsTab()); // not in "Grabaciones"
        s._railAction("mode_recordings", false);
        s.reportFocusable(tab, false);
        QVERIFY(!s._focusRecordingsTab());
        QCOMPARE(focus.count(), 0);
        s.reportFocusable(tab, true);
        QVERIFY(s._focusRecordingsTab());
        QCOMPARE(focus.count(), 1);
        QCOMPARE(intent(focus.first()), (QList<int>{tab, 0, 0}));
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestPlayerScreenControllers t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_player_screen_controllers.moc"
