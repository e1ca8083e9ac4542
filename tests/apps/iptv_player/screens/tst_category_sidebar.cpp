// The category sidebar: the language classifier, grouping and the sidebar's rows.
#include "apps/iptv_player/screens/category_sidebar_model.h"
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QtTest>

using S = IptvPlayerScreenState;

// Every test builds its own PlayerScreenFixture, so modes, channels and opened groups do not leak
// from one data row to the next.
class TestCategorySidebar : public QObject
{
    Q_OBJECT

    static QStringList rowNames(CategorySidebarModel *m)
    {
        QStringList out;
        // Turns a row into text so one comparison checks order, kind, indent and count: a group
        // reads "[🇲🇽 MÉXICO 3]", a category inside it "  Cine=1".
        for (const auto &r : m->rowList())
            out << (r.isGroup ? QStringLiteral("[%1 %2 %3]").arg(r.flag, r.cleanName).arg(r.count)
                              : QStringLiteral("%1%2=%3").arg(r.indented ? "  " : "", r.cleanName).arg(r.count));
        return out;
    }

private slots:
    void classifier_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("cleanName");
        const QString live = S::kModeLive, radio = S::kModeRadios, movies = S::kModeMovies;
        QTest::newRow("MX | Noticias") << live << "MX | Noticias" << "México" << "🇲🇽" << "Noticias";
        QTest::newRow("ARGENTINA: Fútbol") << live << "ARGENTINA: Fútbol" << "Argentina" << "🇦🇷" << "Fútbol";
        // The Spanish counterpart of the first row: "MX | " is cut from the clean name, but "ES |
        // " stays.
        QTest::newRow("ES | Noticias keeps its name") << live << "ES | Noticias" << "Español" << "🇪🇸" << "ES | Noticias";
        QTest::newRow("ES - Cine live") << live << "ES - Cine" << "Español" << "🇪🇸" << "ES - Cine";
        QTest::newRow("ES - Cine radio") << radio << "ES - Cine" << "Español" << "🇪🇸" << "ES - Cine";
        // The same name as the two rows above; in movies mode "ES - " means Latino instead of
        // Español, so the classifier depends on the mode as well as the name.
        QTest::newRow("ES - Cine movies") << movies << "ES - Cine" << "Latino" << "🌎" << "ES - Cine";
        QTest::newRow("Deportes equality") << live << "Deportes" << "Español" << "🇪🇸" << "Deportes";
        // "Deportes" counts as Spanish as a whole name; with " 2" added it no longer matches and
        // falls to Otros.
        QTest::newRow("Deportes 2") << live << "Deportes 2" << "Otros" << "🌐" << "Deportes 2";
        QTest::newRow("ESPAÑOL: Series") << live << "ESPAÑOL: Series" << "Otros" << "🌐" << "ESPAÑOL: Series";
        QTest::newRow("ESPAÑA: Series") << live << "ESPAÑA: Series" << "Español" << "🇪🇸" << "Series";
        // No separator follows a country code here, yet the beginning of the word decides the
        // language. The clean name stays whole, as in "Usados" below.
        QTest::newRow("Franquicias") << live << "Franquicias" << "Français" << "🇫🇷" << "Franquicias";
        QTest::newRow("Usados") << live << "Usados" << "Estados Unidos" << "🇺🇸" << "Usados";
        QTest::newRow("lower case prefix") << live << "latam - Kids" << "Latino" << "🌎" << "Kids";
        QTest::newRow("UK: News") << live << "UK: News" << "United Kingdom" << "🇬🇧" << "News";
        QTest::newRow("FR|Info no blank: Otros") << live << "FR|Info" << "Otros" << "🌐" << "FR|Info";
        QTest::newRow("DE|Info no blank: Otros") << live << "DE|Info" << "Otros" << "🌐" << "DE|Info";
        QTest::newRow("Inicio") << movies << "Inicio" << "Otros" << "🌐" << "Inicio";
        QTest::newRow("Mis Favoritos") << live << "Mis Favoritos" << "Otros" << "🌐" << "Mis Favoritos";
        QTest::newRow("EE.UU. | Cine") << live << "EE.UU. | Cine" << "Estados Unidos" << "🇺🇸" << "Cine";
        // Leading blanks are ignored when the language is chosen, but the clean name is the
        // untouched input, blanks and prefix included.
        QTest::newRow("blank before prefix trimmed for rules") << live << "  MX | Noticias" << "México" << "🇲🇽" << "  MX | Noticias";
    }
    void classifier()
    {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(QString, flag);
        QFETCH(QString, cleanName);
        PlayerScreenFixture f;
        auto &s = f.open();
        // Has to come before the classification, whose result for "ES - Cine" changes with the
        // mode.
        s.liveList()->assignMode(mode);
        const QVariantMap r = s.liveList()->_parseCategoryLanguage(name);
        // The size check makes an extra key in the result fail too, not just a wrong value.
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.value("language").toString(), language);
        QCOMPARE(r.value("flag").toString(), flag);
        QCOMPARE(r.value("cleanName").toString(), cleanName);
    }

    void groupsInRuleOrder()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        // The input order differs from the expected group order on purpose: "Zeta" comes first but
        // its group Otros ends last, and Español precedes México although an MX name was seen
        // earlier. Inside a group the input order holds, so "MX | B" stays before "MX | A".
        const auto groups = s.liveList()->_groupCategoriesByLanguage({"Zeta", "MX | B", "ES | A", "MX | A", "Deportes"});
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].language, QString("Español"));
        QCOMPARE(groups[0].categories, (QStringList{"ES | A", "Deportes"}));
        QCOMPARE(groups[1].language, QString("México"));
        QCOMPARE(groups[1].categories, (QStringList{"MX | B", "MX | A"}));
        QCOMPARE(groups[2].language, QString("Otros"));
        QCOMPARE(groups[2].flag, QString("🌐"));
    }

    void groupedRowsCountsAndExpansion()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        // Five channels in four buckets: two Noticias, one Cine, one Zeta and one without a
        // category, which is counted under "Otros".
        f.setChannels({channel("a", "MX | Noticias"), channel("b", "MX | Noticias"), channel("c", "MX | Cine"), channel("d", "Zeta"),
                       channel("e", std::nullopt)});
        auto *m = s.liveList()->categoryModel();
        QVERIFY(m->grouped());
        // The active category's group shows open; the viewer can close it and it stays closed.
        QCOMPARE(s.liveList()->selectedCategoryText(), QString("MX | Cine"));
        // The heading sums its categories: 1 Cine + 2 Noticias = 3, and Zeta plus the channel
        // without a category = 2. Cine is listed before Noticias although its channel came later.
        QCOMPARE(rowNames(m), (QStringList{"[🇲🇽 MÉXICO 3]", "  Cine=1", "  Noticias=2", "[🌐 OTROS 2]"}));
        s.liveList()->toggleLanguageGroup("México");
        QCOMPARE(rowNames(m), (QStringList{"[🇲🇽 MÉXICO 3]", "[🌐 OTROS 2]"}));
        // A rebuild must not reopen the group, even though the active category "MX | Cine" lies in
        // it.
        s.rebuild();
        QCOMPARE(rowNames(m), (QStringList{"[🇲🇽 MÉXICO 3]", "[🌐 OTROS 2]"}));
        const int resets = m->replaceCount();
        s.liveList()->toggleLanguageGroup("México");
        QCOMPARE(rowNames(m), (QStringList{"[🇲🇽 MÉXICO 3]", "  Cine=1", "  Noticias=2", "[🌐 OTROS 2]"}));
        // Opening a group replaces the row list once, not once for every row that appears.
        QCOMPARE(m->replaceCount(), resets + 1);
        QVERIFY(s.liveList()->expandedLanguageGroups().contains("México"));
        // The selection changes one row's look, not the rows.
        s.liveList()->chooseCategory("MX | Cine", false);
        QCOMPARE(m->replaceCount(), resets + 1);
        // Row 0 is the México heading, so index 1 is Cine, the selected one, and index 2 is
        // Noticias.
        QVERIFY(m->data(m->index(1), CategorySidebarModel::SelectedRole).toBool());
        QVERIFY(!m->data(m->index(2), CategorySidebarModel::SelectedRole).toBool());
        s.liveList()->toggleLanguageGroup("México");
        QCOMPARE(rowNames(m), (QStringList{"[🇲🇽 MÉXICO 3]", "[🌐 OTROS 2]"}));
        // Another active category opens its own group.
        s.liveList()->chooseCategory("Zeta", false);
        // Polled, so the rows may arrive a little after the choice. México stays closed while
        // Otros opens with its 1 + 1 channels.
        QTRY_COMPARE(rowNames(m), (QStringList{"[🇲🇽 MÉXICO 3]", "[🌐 OTROS 2]", "  Zeta=1", "  Otros=1"}));
    }

    void flatLists_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("playlistUrl");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<bool>("flat");
        QTest::newRow("two groups: grouped") << S::kModeLive << "http://127.0.0.1:9/list.m3u" << QStringList{"MX | A", "AR | B"} << false;
        QTest::newRow("one group: flat") << S::kModeLive << "http://127.0.0.1:9/list.m3u" << QStringList{"MX | A", "MX | B"} << true;
        // The categories and address of the first row again; the radio mode alone makes the list
        // flat.
        QTest::newRow("radio: flat") << S::kModeRadios << "http://127.0.0.1:9/list.m3u" << QStringList{"MX | A", "AR | B"} << true;
        // Differs from the first row by its address alone, which matches the DTT base set in the
        // test body.
        QTest::newRow("DTT list: flat") << S::kModeLive << "http://127.0.0.1:9/tdt/list.m3u8" << QStringList{"MX | A", "AR | B"} << true;
    }
    void flatLists()
    {
        QFETCH(QString, mode);
        QFETCH(QString, playlistUrl);
        QFETCH(QStringList, categories);
        QFETCH(bool, flat);
        PlayerScreenFixture f;
        // Only the DTT row puts the DTT host in the list's address.
        const bool dtt = playlistUrl.contains("/tdt/");
        qputenv("VIREMO_DTT_BASE_URL", dtt ? "http://127.0.0.1:9" : "http://dtt.invalid");
        auto &s = f.open();
        s.liveList()->setCurrentMode(mode);
        QList<IptvChannelModel> list;
        for (const QString &c : categories)
            list << channel(c, c, mode);
        IptvState st = f.iptv->state();
        st.channels = list;
        st.activePlaylist = IptvPlaylistModel{1, 0, "L", playlistUrl, QDateTime::currentDateTime()};
        // Channels and active playlist go out in one publish, as the flat or grouped choice
        // depends on both.
        f.iptv->publishForTesting(st);
        QCOMPARE(s.liveList()->isCategorySidebarFlat(), flat);
        // The list and its model must agree: flat on one side means not grouped on the other.
        QCOMPARE(s.liveList()->categoryModel()->grouped(), !flat);
        qputenv("VIREMO_DTT_BASE_URL", "http://127.0.0.1:9");
    }
};

// Unlike runScreenTest(), this sets no engine factory or audio output; the fixture sets the
// service addresses. The user folders are isolated before the application object exists, the same
// order as there.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestCategorySidebar t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_category_sidebar.moc"
