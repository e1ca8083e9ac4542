// The app's own look, drawn in real Qt Quick scenes with the app's Controls style: dialogs,
// pop-ups and controls never fall back to Qt's default look, every interface icon draws,
// the views name no emoji as icons, and the smaller layout rules (lobby grid rows,
// sidebar group names) hold.
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "core/platform/platform_services.h"
#include "player_screen_fixture.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest>

namespace {

int luminance(QRgb c) { return (qRed(c) * 3 + qGreen(c) * 6 + qBlue(c)) / 10; }
bool isOrange(QRgb c) { return qRed(c) > 200 && qGreen(c) > 70 && qGreen(c) < 150 && qBlue(c) < 40; }
bool isBlueish(QRgb c) { return qBlue(c) > qRed(c) + 40 && qBlue(c) > 120; }
bool near(QRgb c, QColor want, int tol = 40)
{
    return qAbs(qRed(c) - want.red()) + qAbs(qGreen(c) - want.green()) + qAbs(qBlue(c) - want.blue()) <= tol;
}

// Pixels of a scene item's rectangle in a grabbed window.
QRect sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

template <typename Pred>
int countPixels(const QImage &img, const QRect &r, Pred pred)
{
    int n = 0;
    const QRect clipped = r.intersected(img.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (pred(img.pixel(x, y)))
                ++n;
    return n;
}

// The controls on the app's dark page: a modal dialog with a title, a highlighted amber and
// red button, the bar and card buttons, a focused field and a running spinner.
const char *kControls = R"QML(
import QtQuick
import QtQuick.Controls
import Viremo.Core
Rectangle {
    width: 900; height: 700
    color: Theme.background
    property alias dialog: dialog
    property alias field: field
    property alias round: round
    Column {
        x: 20; y: 20; spacing: 20
        Row {
            spacing: 20
            Button { objectName: "amber"; text: "Guardar"; highlighted: true; palette.button: Theme.gold }
            Button { objectName: "red"; text: "Eliminar"; highlighted: true; palette.button: Theme.danger }
            Button { objectName: "plain"; text: "Cancelar" }
        }
        Row {
            spacing: 20
            ToolButton { objectName: "tool"; text: "x"; width: 60; height: 60 }
            RoundButton { id: round; objectName: "round"; text: "y"; width: 48; height: 48 }
            BusyIndicator { objectName: "busy"; running: true; width: 64; height: 64 }
        }
        TextField { id: field; objectName: "field"; width: 300; text: "abc" }
    }
    Dialog {
        id: dialog
        objectName: "dialog"
        modal: true
        title: "Eliminar Lista"
        x: 450; y: 300; width: 400
        contentItem: Text { text: "Mensaje"; color: Theme.white }
    }
}
)QML";

const char *kIcons = R"QML(
import QtQuick
import Viremo.Core
Item {
    width: 96; height: 96
    property var table: Icons
    property alias glyph: glyph
    Rectangle { anchors.fill: parent; color: "black" }
    Text { id: glyph; anchors.centerIn: parent; color: "white"; font.family: Icons.family; font.pixelSize: 64; renderType: Text.QtRendering }
}
)QML";

const char *kGrid = R"QML(
import QtQuick
import Viremo
import Viremo.Lobby
Item {
    width: 2701; height: 400
    IptvLobbyScreenState { id: lobbyState }
    PlaylistGrid {
        objectName: "grid"
        width: parent.width
        lobby: lobbyState
        cards: [0, 1, 2, 3, 4, 5, 6].map(i => ({ id: i, title: "L" + i, url: "list-" + i, isSystem: true }))
    }
}
)QML";

const char *kSidebar = R"QML(
import QtQuick
import Viremo.Player
Item {
    width: 210; height: 700
    required property var screenState
    CategorySidebar { screenState: parent.screenState; width: 210; height: parent.height }
}
)QML";

} // namespace

class TestAppLook : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;

    QQuickItem *show(const QByteArray &scene, const QSize &size, const QVariantMap &props = {})
    {
        m_view = std::make_unique<QQuickView>();
        PlatformServices::registerAll(m_view->engine());
        QQmlComponent c(m_view->engine());
        c.setData(scene, QUrl(QStringLiteral("qrc:/look/Scene.qml")));
        auto *root = qobject_cast<QQuickItem *>(c.createWithInitialProperties(props));
        if (!root) {
            qWarning().noquote() << c.errorString();
            return nullptr;
        }
        m_view->setContent(QUrl(), &c, root);
        m_view->resize(size);
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get()) ? root : nullptr;
    }
    QQuickItem *item(const QString &name) { return findItemByName(m_view->contentItem(), name); }

private slots:
    void initTestCase()
    {
        // The app sets its own style; the tests' environment asks for Basic.
        qunsetenv("QT_QUICK_CONTROLS_STYLE");
    }
    void cleanup() { m_view.reset(); }

    // Buttons take their palette's colour; bar and card buttons are dark; the focused field
    // and button show the one orange focus look; the spinner turns in orange.
    void controlsInTheAppsLook()
    {
        QQuickItem *root = show(kControls, {900, 700});
        QVERIFY(root);
        QImage img = m_view->grabWindow();
        const auto fill = [&](const char *name) {
            const QRect r = sceneRect(item(name));
            return img.pixel(r.left() + 6, r.center().y());
        };
        QVERIFY2(near(fill("amber"), QColor(0xFF, 0xB3, 0x00)), "\"Guardar\" is amber");
        QVERIFY2(near(fill("red"), QColor(0xEF, 0x44, 0x44)), "\"Eliminar\" is red");
        QVERIFY2(luminance(fill("plain")) < 60, "a plain button is dark");
        QVERIFY2(luminance(fill("tool")) < 60, "a tool button is not a light square");
        QVERIFY2(luminance(img.pixel(sceneRect(item("round")).center())) < 80, "a round button is not a white disc");
        const QRect busy = sceneRect(item("busy"));
        QTRY_VERIFY2(countPixels(img = m_view->grabWindow(), busy, isOrange) > 20, "the spinner is orange"); // painted on a later frame
        QCOMPARE(countPixels(img, busy, [](QRgb c) { return qAbs(qRed(c) - qBlue(c)) < 20 && luminance(c) > 60; }), 0);

        // Focused: the field's outline and the round button's ring are orange, never white or blue.
        auto *field = qvariant_cast<QQuickItem *>(root->property("field"));
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        img = m_view->grabWindow();
        const QRect f = sceneRect(field);
        const QRect outline(f.left() + 30, f.top(), f.width() - 60, 2);
        QVERIFY2(countPixels(img, outline, isOrange) > outline.width(), "the focused field's outline is orange");
        QCOMPARE(countPixels(img, outline, [](QRgb c) { return luminance(c) > 200 && !isOrange(c); }), 0);
        auto *round = qvariant_cast<QQuickItem *>(root->property("round"));
        round->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(round->hasActiveFocus());
        img = m_view->grabWindow();
        QVERIFY2(countPixels(img, sceneRect(round), isOrange) > 10, "the focused round button has the orange ring");
        QCOMPARE(countPixels(img, sceneRect(round), isBlueish), 0);

        // A modal dialog darkens the dark page (no light wash); its title sits on its own panel.
        const QRgb pageBefore = img.pixel(880, 680);
        auto *dialog = qvariant_cast<QObject *>(root->property("dialog"));
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        img = m_view->grabWindow();
        QVERIFY2(luminance(img.pixel(880, 680)) <= luminance(pageBefore), "the modal barrier does not brighten the page");
        QVERIFY2(luminance(fill("amber")) < 80, "the page behind is darkened");
        auto *header = qvariant_cast<QQuickItem *>(dialog->property("header"));
        QVERIFY(header && header->isVisible());
        const QRect h = sceneRect(header);
        QCOMPARE(countPixels(img, QRect(h.right() - 40, h.top() + 4, 30, h.height() - 8), [](QRgb c) { return luminance(c) > 120; }), 0);
        QVERIFY2(countPixels(img, h, [](QRgb c) { return luminance(c) > 200; }) > 10, "the title is drawn in white");
    }

    // Every icon of the table is a glyph of the bundled icon font and draws something other
    // than the empty box a missing glyph gives.
    void everyIconDraws()
    {
        QQuickItem *root = show(kIcons, {96, 96});
        QVERIFY(root);
        auto *table = qvariant_cast<QObject *>(root->property("table"));
        auto *glyph = qvariant_cast<QQuickItem *>(root->property("glyph"));
        QVERIFY(table && glyph);
        const QString family = table->property("family").toString();
        QVERIFY2(QFontDatabase::families().contains(family), qPrintable("icon font not loaded: " + family));
        const QFontMetricsF metrics{QFont(family)};

        glyph->setProperty("text", QString(QChar(0x10FF))); // not in the icon font: the missing-glyph look
        const QImage missing = m_view->grabWindow();
        int icons = 0;
        const QMetaObject *mo = table->metaObject();
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (p.typeId() != QMetaType::QString || QByteArray(p.name()) == "family")
                continue;
            ++icons;
            const QString text = p.read(table).toString();
            QVERIFY2(text.size() == 1 && metrics.inFont(text.at(0)), qPrintable(QStringLiteral("no glyph for Icons.") + p.name()));
            glyph->setProperty("text", text);
            const QImage img = m_view->grabWindow();
            QVERIFY2(countPixels(img, img.rect(), [](QRgb c) { return luminance(c) > 128; }) > 40,
                     qPrintable(QStringLiteral("Icons.") + p.name() + " draws nothing"));
            QVERIFY2(img != missing, qPrintable(QStringLiteral("Icons.") + p.name() + " draws the missing-glyph box"));
        }
        QVERIFY(icons > 30);
    }

    // The views name icons from the table only (each name exists) and draw no emoji or
    // symbol characters as icons.
    void viewsUseTheIconTableAndNoEmoji()
    {
        QQmlEngine engine;
        PlatformServices::registerAll(&engine);
        QQmlComponent c(&engine);
        c.setData("import QtQuick\nimport Viremo.Core\nQtObject { property var table: Icons }", QUrl("qrc:/look/Table.qml"));
        std::unique_ptr<QObject> holder(c.create());
        QVERIFY2(holder, qPrintable(c.errorString()));
        auto *table = qvariant_cast<QObject *>(holder->property("table"));
        QVERIFY(table);

        // Emoji, arrows, technical and geometric symbols, dingbats, written or escaped.
        const QRegularExpression escaped(QStringLiteral("\\\\u([dD][89abAB][0-9a-fA-F]{2}|2[1-9abAB][0-9a-fA-F]{2})"));
        const auto isSymbol = [](char32_t u) { return u >= 0x1F000 || (u >= 0x2190 && u <= 0x2BFF); };
        const QSet<char32_t> runningText{0x2605}; // the rating star inside a line of film details
        const QRegularExpression iconName(QStringLiteral("\\bIcons\\.(\\w+)"));
        int files = 0;
        QDirIterator it(QStringLiteral(VIREMO_SOURCE_DIR "/qml"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            ++files;
            int line = 1;
            for (const QString &l : text.split(QLatin1Char('\n'))) {
                const QString where = path.mid(path.indexOf(QStringLiteral("/qml/"))) + QLatin1Char(':') + QString::number(line++);
                if (l.trimmed().startsWith(QStringLiteral("//")))
                    continue;
                for (char32_t u : l.toUcs4())
                    QVERIFY2(!isSymbol(u) || runningText.contains(u), qPrintable(where + " draws a symbol character as an icon"));
                QVERIFY2(!escaped.match(l).hasMatch(), qPrintable(where + " writes an emoji or symbol escape"));
                for (auto m = iconName.globalMatch(l); m.hasNext();) {
                    const QString name = m.next().captured(1);
                    QVERIFY2(name == QLatin1String("family") || table->property(name.toUtf8()).isValid(),
                             qPrintable(where + " names Icons." + name + ", which the table lacks"));
                }
            }
        }
        QVERIFY(files > 40);
    }

    // At 7 or more columns every card of a full row stays on one line.
    void lobbyGridKeepsSevenCardsOnOneRow()
    {
        QVERIFY(show(kGrid, {2701, 400}));
        QQuickItem *grid = item("grid");
        QVERIFY(grid);
        QTRY_VERIFY(item("playlistCard_6"));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(item("playlistCard_" + QString::number(i))->y(), 0.0);
    }

    // In the 210 px sidebar every group name shows whole, and the active category's group is open.
    void sidebarGroupNamesFitAndTheActiveGroupIsOpen()
    {
        PlayerScreenFixture f;
        IptvPlayerScreenState &s = f.open();
        IptvChannelList list;
        for (const char *c : {"US | Noticias", "DO | Deportes", "AR | Cine", "SV | Música", "CR | Series", "UK | News", "MX | Cine"})
            list.append(channel(QString::fromUtf8(c) + " 1", QString::fromUtf8(c)));
        f.setChannels(list);
        QVERIFY(show(kSidebar, {210, 700}, {{"screenState", QVariant::fromValue<QObject *>(&s)}}));
        const QString active = s.liveList()->selectedCategoryText();
        QVERIFY(!active.isEmpty());
        int groups = 0;
        for (const char *name : {"Estados Unidos", "R. Dominicana", "Argentina", "El Salvador", "Costa Rica", "United Kingdom", "México"}) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = item(QStringLiteral("group_") + QString::fromUtf8(name))));
            QQuickItem *label = findItemByName(row, "rowLabel");
            QVERIFY(label);
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(QString::fromUtf8(name) + " is cut"));
            const QRectF r = label->mapRectToItem(row, QRectF(0, 0, label->width(), label->height()));
            QVERIFY(r.left() >= 0 && r.right() <= row->width());
            ++groups;
        }
        QCOMPARE(groups, 7);
        // The active category's row is shown: its group is open.
        QTRY_VERIFY(item(QStringLiteral("category_") + active));
        m_view.reset(); // before the screen it shows
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestAppLook t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_app_look.moc"
