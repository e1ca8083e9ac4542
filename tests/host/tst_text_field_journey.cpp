// Every text field of the app, typed into by keys in the real window (xvfb + openbox, letters
// sent with xdotool) and read back from what the window shows: the text is in the field, its
// line lies whole inside the space the field keeps for text, is as tall as a line of text, and
// its letters are drawn there. Fields given a lower height than the style's own (the film
// search and the recordings filter are 38 high) must keep their text line whole.
// The fields: the lobby's edit dialog (name and address), the channel filter, the guide's
// search, the film search, the recordings filter, the parental PIN and the multi-view chooser.
#include "journey_lists.h"

#include <QtTest>

namespace {

QRect rectFrom(const QString &text)
{
    const QStringList r = text.split(' ');
    return r.size() == 4 ? QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()) : QRect();
}

// Rows of `r` holding at least one light pixel (a letter's stroke on the field's dark fill).
int litRows(const QImage &img, const QRect &r)
{
    int rows = 0;
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) > 150) {
                ++rows;
                break;
            }
    return rows;
}

} // namespace

class TestTextFieldJourney : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    RealWindowApp m_app;

    // Empties the focused field: its cursor at the start, Left then leaves it as from any filter.
    bool clearField(const QString &name)
    {
        if (!m_app.press("ctrl+a") || !m_app.press("BackSpace"))
            return false;
        QElapsedTimer t;
        t.start();
        while (!m_app.ask("field " + name).endsWith(';') && t.elapsed() < 10000)
            QTest::qWait(100);
        return m_app.ask("field " + name).endsWith(';');
    }

    // The focused field `name`: `text` typed into it (after what it held, or in its place with
    // `replace`), then read back in the window.
    void typeAndRead(const QString &name, const QString &text, bool replace = false)
    {
        QCOMPARE(m_app.waitFor("focus", name), name);
        if (replace)
            QVERIFY(m_app.press("ctrl+a"));
        QVERIFY(m_app.type(text));
        QElapsedTimer t;
        t.start();
        QStringList parts;
        while ((parts = m_app.ask("field " + name).split(';')).size() < 4 || !parts.mid(3).join(';').endsWith(text)) {
            QVERIFY2(t.elapsed() < 10000, qPrintable(name + ": " + parts.join(';')));
            QTest::qWait(100);
        }
        const QRect box = rectFrom(parts[0]);
        const QRect textArea = rectFrom(parts[1]);
        const QRect line = rectFrom(parts[2]);
        const QString where = name + " box " + parts[0] + ", text area " + parts[1] + ", line " + parts[2];
        QVERIFY2(!box.isEmpty() && box.contains(textArea), qPrintable(where));
        // A line of text of a usable height, whole inside the space kept for it.
        QVERIFY2(line.height() >= 12, qPrintable(where));
        QVERIFY2(line.top() >= textArea.top() - 1 && line.bottom() <= textArea.bottom() + 1, qPrintable(where));
        // And drawn there: its letters light rows of the field (a squeezed line lights one or two).
        const QImage img = m_app.grab();
        QVERIFY(!img.isNull());
        const QRect letters = line.intersected(box.adjusted(3, 3, -3, -3));
        const int rows = litRows(img, letters);
        QVERIFY2(rows >= 5, qPrintable(where + ", lit rows " + QString::number(rows)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(startOnTwoChannelsAndAFilm(m_media, m_app), "the media, the list or the app's window failed");
        QVERIFY(m_app.chooseStartCard("cardIptv", "IptvLobbyScreen"));
        QCOMPARE(m_app.waitFor("focus", "cardBody"), QString("cardBody"));
    }
    void cleanupTestCase() { m_app.stop(); }

    void lobbyEditDialogFields()
    {
        QCOMPARE(m_app.walk("Right", "editButton", 3), QString("editButton"));
        QVERIFY(m_app.press("Return"));
        typeAndRead("editName", "Lista Nueva", true);
        // Enter goes on to the address.
        QVERIFY(m_app.press("Return"));
        typeAndRead("editUrl", "http://127.0.0.1:9/otra.m3u", true);
        // Left without saving.
        QCOMPARE(m_app.walk("Down", "editCancel", 3), QString("editCancel"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("rect editUrl", "none"), QString("none"));
        QVERIFY(m_app.waitShown("Mi Lista"));
    }

    void channelFilter()
    {
        QCOMPARE(m_app.walk("Left", "cardBody", 3), QString("cardBody"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("page", "IptvPlayerScreen", 30000), QString("IptvPlayerScreen"));
        QCOMPARE(m_app.waitFor("focus", "channelRow_0", 30000), QString("channelRow_0"));
        QVERIFY(m_app.railAction("rail_sidebar_search"));
        typeAndRead("channelFilter", "Dos");
        QVERIFY(clearField("channelFilter"));
        QVERIFY(m_app.railAction("rail_sidebar_search")); // search mode off, the filter cleared
        QCOMPARE(m_app.waitFor("rect channelFilter", "none"), QString("none"));
    }

    void guideSearch()
    {
        QVERIFY(m_app.railAction("rail_mode_epg"));
        QVERIFY(m_app.waitShown("Buscar canal en la guía..."));
        QVERIFY(m_app.railAction("rail_sidebar_search"));
        typeAndRead("guideSearchField", "Uno");
        QVERIFY(clearField("guideSearchField"));
        QVERIFY(m_app.railAction("rail_sidebar_search"));
    }

    void filmSearch()
    {
        // The films of a category: the grid with its search field.
        QVERIFY(m_app.railAction("rail_mode_movies"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.ask("rect category_Cine Accion") != "none", 10000);
        QVERIFY(m_app.walk("Right", "category_", 3, true).startsWith("category_"));
        QCOMPARE(m_app.walk("Down", "category_Cine Accion"), QString("category_Cine Accion"));
        QVERIFY(m_app.press("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.ask("rect vodSearchField") != "none", 10000);
        QVERIFY(m_app.railAction("rail_sidebar_search"));
        typeAndRead("vodSearchField", "Peli");
        QVERIFY(clearField("vodSearchField"));
        QVERIFY(m_app.railAction("rail_sidebar_search"));
    }

    void recordingsFilter()
    {
        QVERIFY(m_app.railAction("rail_mode_recordings"));
        QVERIFY(m_app.waitShown("Archivadas"));
        QVERIFY(m_app.railAction("rail_sidebar_search"));
        typeAndRead("recordingsFilter", "Uno");
        QVERIFY(clearField("recordingsFilter"));
        QVERIFY(m_app.railAction("rail_sidebar_search"));
        QCOMPARE(m_app.waitFor("rect recordingsFilter", "none"), QString("none"));
    }

    void parentalPin()
    {
        QVERIFY(m_app.railAction("rail_sidebar_parental"));
        QCOMPARE(m_app.waitFor("focus", "parentalMenuPin"), QString("parentalMenuPin"));
        QVERIFY(m_app.press("Return"));
        typeAndRead("parentalPinSettingsField", "1234");
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(m_app.waitFor("rect parentalPinSettingsField", "none"), QString("none"));
    }

    void multiViewChooser()
    {
        // A channel plays; multi-view opens on it, and the empty second screen asks for one.
        QVERIFY(m_app.railAction("rail_mode_channels"));
        QVERIFY(m_app.walk("Right", "channelRow_", 4, true).startsWith("channelRow_"));
        QVERIFY(m_app.press("Return"));
        QVERIFY(m_app.waitShown("REPRODUCIENDO", 30000));
        QVERIFY(m_app.railAction("rail_sidebar_multiview"));
        QCOMPARE(m_app.waitFor("focus", "multiViewSlot_0"), QString("multiViewSlot_0"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("multiViewSlot_1"));
        QVERIFY(m_app.press("Return"));
        typeAndRead("multiViewChooserField", "Dos");
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestTextFieldJourney t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_text_field_journey.moc"
