// FocusTile and the REC badge in a real Qt Quick scene on the offscreen platform.
#include "core/qml_modules.h"
#include "core/ui/focus_key_filter.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace {
// Tile a takes focus at load and tile b starts out selected, so both looks exist before any key is
// sent. Root counts activations per tile and records each key event that a tile leaves unaccepted.
// Pushing into a var array emits no change signal, so the root handlers raise it by hand.
const char *kScene = R"QML(
import QtQuick
import Viremo.Core

Item {
    id: root
    width: 400; height: 200
    property int aCount: 0
    property int bCount: 0
    property var parentPresses: []
    property var parentReleases: []
    property var bKeysSeen: []

    // What the tiles let through reaches here, as it would reach the app-wide bindings.
    Keys.onPressed: (event) => { parentPresses.push(event.key); parentPressesChanged() }
    Keys.onReleased: (event) => { parentReleases.push(event.key); parentReleasesChanged() }

    FocusTile {
        id: a
        objectName: "a"
        width: 100; height: 50
        autofocus: true
        onActivated: root.aCount++
    }
    FocusTile {
        id: b
        objectName: "b"
        x: 120
        width: 100; height: 50
        selected: true
        onActivated: root.bCount++
        // Redirects ArrowLeft to tile a, keeps activation.
        keyHandler: function(event) {
            root.bKeysSeen.push(event.key)
            if (event.key === Qt.Key_Left) { a.forceActiveFocus(); return true }
            return defaultKeyHandler(event)
        }
    }
}
)QML";
} // namespace

// QtTest runs init and cleanup around each test function and each data row, so every row gets a
// fresh scene with counters at zero and empty key lists.
class TstFocusTile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    QQuickItem *root() const { return m_view->rootObject(); }
    // Looks up by objectName, not by QML id, so a tile added to the scene needs both to be found
    // here. An unknown name gives null.
    QQuickItem *tile(const char *name) const { return root()->findChild<QQuickItem *>(QLatin1String(name)); }
    // A misspelt property name yields an invalid QVariant and so reads as 0, which would let a
    // check for zero pass unnoticed.
    int count(const char *prop) const { return root()->property(prop).toInt(); }
    QVariantList list(const char *prop) const { return root()->property(prop).toList(); }

    // Delivery is synchronous: when this returns, the QML handlers have run and the counters can
    // be read without waiting. The event carries no text, so handlers can go by the key code only.
    void send(QEvent::Type type, int key, bool autoRepeat = false, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent event(type, key, mods, QString(), autoRepeat);
        QCoreApplication::sendEvent(m_view.get(), &event);
    }
    // A key held down: the press, n auto-repeats (each a release/press pair, as X11 delivers them), the release.
    void hold(int key, int repeats, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        send(QEvent::KeyPress, key, false, mods);
        // With repeats = 2 the scene gets press, release, press, release, press, release: three of
        // each, of which only the first press and the last release are not marked as auto-repeat.
        for (int i = 0; i < repeats; ++i) {
            send(QEvent::KeyRelease, key, true, mods);
            send(QEvent::KeyPress, key, true, mods);
        }
        send(QEvent::KeyRelease, key, false, mods);
    }

private slots:
    void init()
    {
        m_view = std::make_unique<QQuickView>();
        QmlModules::addImportPath(m_view->engine());
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/sceneXXXXXX.qml"));
        QVERIFY(file.open());
        file.write(kScene);
        // Closing flushes the scene to disk before the engine reads it. The temporary file keeps
        // its name after close and is deleted when init returns, by which time the local source
        // has been loaded.
        file.close();
        m_view->setSource(QUrl::fromLocalFile(file.fileName()));
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
        m_view->show();
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // Keys sent to the window go to the item with active focus, so a test that began before
        // tile a had it would lose its first events.
        QTRY_VERIFY(tile("a")->hasActiveFocus());
    }
    void cleanup() { m_view.reset(); }

    // A first press is delivered for any key in the table. Repeats and releases split by key:
    // Return, Enter and Select swallow them as Handled, while arrows and Space leave them Ignored
    // for others to use. The int casts are needed because QtTest requires each value to have
    // exactly its column's type.
    void decisionTable_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("decision");
        QTest::newRow("Enter down") << true << int(Qt::Key_Return) << false << int(FocusKeys::Deliver);
        QTest::newRow("Enter repeat") << true << int(Qt::Key_Return) << true << int(FocusKeys::Handled);
        QTest::newRow("Enter up") << false << int(Qt::Key_Return) << false << int(FocusKeys::Handled);
        QTest::newRow("Numpad Enter repeat") << true << int(Qt::Key_Enter) << true << int(FocusKeys::Handled);
        QTest::newRow("Select up") << false << int(Qt::Key_Select) << false << int(FocusKeys::Handled);
        QTest::newRow("arrow down") << true << int(Qt::Key_Down) << false << int(FocusKeys::Deliver);
        QTest::newRow("arrow repeat") << true << int(Qt::Key_Down) << true << int(FocusKeys::Ignored);
        QTest::newRow("arrow up") << false << int(Qt::Key_Down) << false << int(FocusKeys::Ignored);
        QTest::newRow("Space up") << false << int(Qt::Key_Space) << false << int(FocusKeys::Ignored);
    }
    void decisionTable()
    {
        QFETCH(bool, pressed);
        QFETCH(int, key);
        QFETCH(bool, autoRepeat);
        QFETCH(int, decision);
        QCOMPARE(int(FocusKeys::decision(pressed, key, autoRepeat)), decision);
    }

    void heldActivationKeyActsOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The keypad's Enter arrives with KeypadModifier set, so this row also shows that the
        // modifier does not stop activation.
        QTest::newRow("Numpad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Select") << int(Qt::Key_Select) << int(Qt::NoModifier);
    }
    void heldActivationKeyActsOnce()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // Six repeats make seven presses and seven releases in all, yet the counter may rise by
        // one only.
        hold(key, 6, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(count("aCount"), 1);
        QCOMPARE(count("bCount"), 0);
        // Neither the press nor its repeats nor the release went past the tile.
        QVERIFY(list("parentPresses").isEmpty());
        QVERIFY(list("parentReleases").isEmpty());
        // A second press acts again.
        hold(key, 0, Qt::KeyboardModifiers(modifiers));
        // The counter runs on from the first hold, so 2 means exactly one more activation and that
        // the earlier release left nothing blocking the next press.
        QCOMPARE(count("aCount"), 2);
    }

    void otherKeysDoNotActivateAndTravelOn_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("A") << int(Qt::Key_A);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("ArrowDown") << int(Qt::Key_Down);
        QTest::newRow("Tab-less Menu") << int(Qt::Key_Menu);
    }
    void otherKeysDoNotActivateAndTravelOn()
    {
        QFETCH(int, key);
        hold(key, 2);
        QCOMPARE(count("aCount"), 0);
        // Press, both repeats and the release reach the ancestors.
        QCOMPARE(list("parentPresses").size(), 3);
        QCOMPARE(list("parentReleases").size(), 3);
        // The key must arrive unchanged, since bindings further up choose their action by it.
        QCOMPARE(list("parentPresses").first().toInt(), key);
    }

    // The handler in the scene records a key before deciding on it, so bKeysSeen counts calls to
    // the handler, not activations. For Return it passes the event to the default handler, which
    // is what raises bCount.
    void ownHandlerSeesKeyDownsOnlyAndCanRedirect()
    {
        tile("b")->forceActiveFocus();
        QVERIFY(tile("b")->hasActiveFocus());
        hold(Qt::Key_Return, 3);
        QCOMPARE(count("bCount"), 1);
        // Four presses were sent, the first and three repeats, but a single entry is expected.
        QCOMPARE(list("bKeysSeen"), QVariantList{int(Qt::Key_Return)}); // the repeats never reached it
        // A redirected arrow is handled by the tile: focus moves, the ancestors see only the release.
        hold(Qt::Key_Left, 0);
        QVERIFY(tile("a")->hasActiveFocus());
        QVERIFY(list("parentPresses").isEmpty());
        // The press moved focus to tile a, so the release of Left lands there. Tile a ignores
        // arrow releases and it travels on to root. The Return releases before it were swallowed,
        // which is why the list holds just this one.
        QCOMPARE(list("parentReleases").size(), 1);
    }

    // Focus outranks selection: b is amber while only selected, turns orange once focused, and the
    // focused tile has the wider outline in both directions of the move.
    void focusedAndSelectedLooks()
    {
        QQuickItem *a = tile("a");
        QQuickItem *b = tile("b");
        const QColor orange(0xFF, 0x5A, 0x1F);
        const QColor amber(0xFF, 0xB3, 0x00);
        QVERIFY(a->property("focused").toBool());
        QCOMPARE(a->property("outlineColor").value<QColor>(), orange);
        QVERIFY(!b->property("focused").toBool());
        QCOMPARE(b->property("outlineColor").value<QColor>(), amber);
        QVERIFY(a->property("outlineWidth").toReal() > b->property("outlineWidth").toReal());

        b->forceActiveFocus();
        QVERIFY(!a->property("focused").toBool());
        QCOMPARE(b->property("outlineColor").value<QColor>(), orange);
        QVERIFY(a->property("outlineColor").value<QColor>() != orange);
        QVERIFY(b->property("outlineWidth").toReal() > a->property("outlineWidth").toReal());
        // The drawn box follows.
        auto *look = b->findChild<QQuickItem *>(QStringLiteral("focusLook"));
        QVERIFY(look);
        // border is a grouped property, so it has to be read as an object first and its color
        // taken from that.
        QCOMPARE(look->property("border").value<QObject *>()->property("color").value<QColor>(), orange);
    }

    void recordingBadgeShowsTimeAndBlinks()
    {
        QQmlComponent component(m_view->engine(), QUrl(QStringLiteral("qrc:/qt/qml/Viremo/Core/BlinkingRecordingIndicator.qml")));
        std::unique_ptr<QObject> obj(component.createWithInitialProperties({{"elapsed", "12:07"}}));
        QVERIFY2(obj, qPrintable(component.errorString()));
        auto *badge = qobject_cast<QQuickItem *>(obj.get());
        // This sets the visual parent only. The unique_ptr still owns the badge and destroys it at
        // the end of the test, before cleanup takes down the view and its engine.
        badge->setParentItem(root());
        auto texts = [&] {
            QStringList out;
            // The dot's name also begins with "rec", so the check for a text property is what
            // keeps it out of the list.
            for (QQuickItem *item : badge->findChildren<QQuickItem *>())
                if (item->objectName().startsWith(QLatin1String("rec")) && item->property("text").isValid())
                    out << item->property("text").toString();
            return out;
        };
        QCOMPARE(texts(), (QStringList{"REC", "12:07"}));
        badge->setProperty("elapsed", "12:08");
        QVERIFY(texts().contains("12:08"));

        // The dot fades in and back out.
        auto *dot = badge->findChild<QQuickItem *>(QStringLiteral("recDot"));
        QVERIFY(dot);
        // The three waits must stay in this order: bright, almost gone, then bright again. A dot
        // that stays fully opaque passes the first and times out in the second; one that fades
        // once and stays dark fails the third.
        QVERIFY(waitUntil([&] { return dot->opacity() > 0.9; }, 10000));
        QVERIFY(waitUntil([&] { return dot->opacity() < 0.1; }, 10000));
        QVERIFY(waitUntil([&] { return dot->opacity() > 0.5; }, 10000));
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TstFocusTile t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_focus_tile.moc"
