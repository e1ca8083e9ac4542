/*
 * Sorts playlist categories into language or country groups by the way their names begin.
 * classify() upper-cases the name, walks the rule table until a rule holds and returns that rule's
 * group and flag with the name stripped of its prefix. The same table feeds languageOrder() and
 * flagOf(), so the groups, their order and their flags cannot drift apart. The prefix pattern in
 * cleanNameOf() is a separate list and has to be extended by hand when a rule is added.
 */
#include "apps/iptv_player/screens/category_language_classifier.h"

#include <QRegularExpression>
#include <vector>

namespace CategoryLanguageClassifier {
namespace {

// One group: its display name, which also serves as the key for flagOf(), its flag, and the
// beginnings that select it. The prefixes must be in upper case because they are compared with an
// upper-cased name.
struct Rule
{
    QString language;
    QString flag;
    QStringList prefixes;
};

// Two-letter codes are stored with their divider, so "CO |" matches "CO | Cine" but leaves
// "COMEDIA" alone. Spaces count as well, which is why "LAT |" and "LAT|" are separate entries. The
// position in this list is also the position of the group in languageOrder().
const std::vector<Rule> &rules()
{
    // Order matters: the first rule that holds wins. Spanish and Latin rules have extra
    // conditions handled in classify().
    static const std::vector<Rule> list = {
        {QStringLiteral("Español"), QStringLiteral("🇪🇸"), {QStringLiteral("ESPAÑA"), QStringLiteral("SPAIN"), QStringLiteral("ES |"), QStringLiteral("ESP |"), QStringLiteral("ES:"), QStringLiteral("ESP:")}},
        {QStringLiteral("Latino"), QStringLiteral("🌎"), {QStringLiteral("LATINO"), QStringLiteral("LATAM"), QStringLiteral("LAT -"), QStringLiteral("LAT-"), QStringLiteral("LAT |"), QStringLiteral("LAT|")}},
        {QStringLiteral("México"), QStringLiteral("🇲🇽"), {QStringLiteral("MX |"), QStringLiteral("MEXICO"), QStringLiteral("MX -"), QStringLiteral("MX:"), QStringLiteral("MEX |"), QStringLiteral("MEX -"), QStringLiteral("MX-")}},
        {QStringLiteral("Argentina"), QStringLiteral("🇦🇷"), {QStringLiteral("AR |"), QStringLiteral("ARGENTINA"), QStringLiteral("AR -"), QStringLiteral("AR:"), QStringLiteral("ARG |"), QStringLiteral("ARG -"), QStringLiteral("AR-")}},
        {QStringLiteral("Colombia"), QStringLiteral("🇨🇴"), {QStringLiteral("CO |"), QStringLiteral("COLOMBIA"), QStringLiteral("CO -"), QStringLiteral("CO:"), QStringLiteral("COL |"), QStringLiteral("COL -"), QStringLiteral("CO-")}},
        {QStringLiteral("Chile"), QStringLiteral("🇨🇱"), {QStringLiteral("CL |"), QStringLiteral("CHILE"), QStringLiteral("CL -"), QStringLiteral("CL:"), QStringLiteral("CHI |"), QStringLiteral("CHI -"), QStringLiteral("CL-")}},
        {QStringLiteral("Perú"), QStringLiteral("🇵🇪"), {QStringLiteral("PE |"), QStringLiteral("PERU"), QStringLiteral("PE -"), QStringLiteral("PE:"), QStringLiteral("PER |"), QStringLiteral("PER -"), QStringLiteral("PE-")}},
        {QStringLiteral("Ecuador"), QStringLiteral("🇪🇨"), {QStringLiteral("EC |"), QStringLiteral("ECUADOR"), QStringLiteral("EC -"), QStringLiteral("EC:"), QStringLiteral("ECU |"), QStringLiteral("ECU -"), QStringLiteral("EC-")}},
        {QStringLiteral("Venezuela"), QStringLiteral("🇻🇪"), {QStringLiteral("VE |"), QStringLiteral("VENEZUELA"), QStringLiteral("VE -"), QStringLiteral("VE:"), QStringLiteral("VEN |"), QStringLiteral("VEN -"), QStringLiteral("VE-")}},
        {QStringLiteral("Uruguay"), QStringLiteral("🇺🇾"), {QStringLiteral("UY |"), QStringLiteral("URUGUAY"), QStringLiteral("UY -"), QStringLiteral("UY:"), QStringLiteral("URU |"), QStringLiteral("URU -"), QStringLiteral("UY-")}},
        {QStringLiteral("Bolivia"), QStringLiteral("🇧🇴"), {QStringLiteral("BO |"), QStringLiteral("BOLIVIA"), QStringLiteral("BO -"), QStringLiteral("BO:"), QStringLiteral("BOL |"), QStringLiteral("BOL -"), QStringLiteral("BO-")}},
        {QStringLiteral("Paraguay"), QStringLiteral("🇵🇾"), {QStringLiteral("PY |"), QStringLiteral("PARAGUAY"), QStringLiteral("PY -"), QStringLiteral("PY:"), QStringLiteral("PAR |"), QStringLiteral("PY-")}},
        {QStringLiteral("Puerto Rico"), QStringLiteral("🇵🇷"), {QStringLiteral("PR |"), QStringLiteral("PUERTO RICO"), QStringLiteral("PR -"), QStringLiteral("PR:"), QStringLiteral("PRI |"), QStringLiteral("PR-")}},
        {QStringLiteral("R. Dominicana"), QStringLiteral("🇩🇴"), {QStringLiteral("DO |"), QStringLiteral("DOMINICANA"), QStringLiteral("DO -"), QStringLiteral("DO:"), QStringLiteral("DOM |"), QStringLiteral("DOM -"), QStringLiteral("DO-")}},
        {QStringLiteral("Panamá"), QStringLiteral("🇵🇦"), {QStringLiteral("PA |"), QStringLiteral("PANAMA"), QStringLiteral("PA -"), QStringLiteral("PA:"), QStringLiteral("PAN |"), QStringLiteral("PA-")}},
        {QStringLiteral("Costa Rica"), QStringLiteral("🇨🇷"), {QStringLiteral("CR |"), QStringLiteral("COSTA RICA"), QStringLiteral("CR -"), QStringLiteral("CR:"), QStringLiteral("CRI |"), QStringLiteral("CR-")}},
        {QStringLiteral("Guatemala"), QStringLiteral("🇬🇹"), {QStringLiteral("GT |"), QStringLiteral("GUATEMALA"), QStringLiteral("GT -"), QStringLiteral("GT:"), QStringLiteral("GUA |"), QStringLiteral("GT-")}},
        {QStringLiteral("Honduras"), QStringLiteral("🇭🇳"), {QStringLiteral("HN |"), QStringLiteral("HONDURAS"), QStringLiteral("HN -"), QStringLiteral("HN:"), QStringLiteral("HON |"), QStringLiteral("HN-")}},
        {QStringLiteral("El Salvador"), QStringLiteral("🇸🇻"), {QStringLiteral("SV |"), QStringLiteral("EL SALVADOR"), QStringLiteral("SV -"), QStringLiteral("SV:"), QStringLiteral("SLV |"), QStringLiteral("SV-")}},
        {QStringLiteral("Nicaragua"), QStringLiteral("🇳🇮"), {QStringLiteral("NI |"), QStringLiteral("NICARAGUA"), QStringLiteral("NI -"), QStringLiteral("NI:"), QStringLiteral("NIC |"), QStringLiteral("NI-")}},
        {QStringLiteral("Cuba"), QStringLiteral("🇨🇺"), {QStringLiteral("CU |"), QStringLiteral("CUBA"), QStringLiteral("CU -"), QStringLiteral("CU:"), QStringLiteral("CU-")}},
        {QStringLiteral("Estados Unidos"), QStringLiteral("🇺🇸"), {QStringLiteral("US |"), QStringLiteral("USA"), QStringLiteral("US -"), QStringLiteral("US:"), QStringLiteral("UNITED STATES"), QStringLiteral("EEUU"), QStringLiteral("EE.UU."), QStringLiteral("US-")}},
        {QStringLiteral("United Kingdom"), QStringLiteral("🇬🇧"), {QStringLiteral("UK |"), QStringLiteral("UK -"), QStringLiteral("UK:"), QStringLiteral("UNITED KINGDOM"), QStringLiteral("UK-")}},
        {QStringLiteral("Français"), QStringLiteral("🇫🇷"), {QStringLiteral("FRANCE"), QStringLiteral("FRANCAIS"), QStringLiteral("FRA"), QStringLiteral("FR |"), QStringLiteral("FR -"), QStringLiteral("FR:")}},
        {QStringLiteral("Português"), QStringLiteral("🇵🇹"), {QStringLiteral("PORTUGAL"), QStringLiteral("POR"), QStringLiteral("PT |"), QStringLiteral("PT -"), QStringLiteral("PT:")}},
        {QStringLiteral("Brasil"), QStringLiteral("🇧🇷"), {QStringLiteral("BR |"), QStringLiteral("BRAZIL"), QStringLiteral("BRASIL"), QStringLiteral("BR -"), QStringLiteral("BR:")}},
        {QStringLiteral("Italiano"), QStringLiteral("🇮🇹"), {QStringLiteral("ITALIA"), QStringLiteral("ITALIAN"), QStringLiteral("ITA"), QStringLiteral("IT |"), QStringLiteral("IT -"), QStringLiteral("IT:")}},
        {QStringLiteral("Deutsch"), QStringLiteral("🇩🇪"), {QStringLiteral("DEUTSCH"), QStringLiteral("GERMAN"), QStringLiteral("GER"), QStringLiteral("DE |"), QStringLiteral("DE -"), QStringLiteral("DE:")}},
    };
    return list;
}

// The group for names that no rule claims. No rule uses this name, so flagOf() finds nothing for
// it and ends at kOtherFlag, the same flag that classify() returns with it.
const QString kOther = QStringLiteral("Otros");
const QString kOtherFlag = QStringLiteral("🌐");

// The comparison is case-sensitive and literal, so the caller passes text that is already
// upper-cased and trimmed.
bool startsWithAny(const QString &text, const QStringList &prefixes)
{
    for (const QString &p : prefixes) {
        if (text.startsWith(p))
            return true;
    }
    return false;
}

// Headings that count as Spanish without any country prefix. They are compared with the whole
// name: "Deportes" is Spanish, "Deportes HD" is not and ends in "Otros". Accents count in the
// comparison, so such words are listed with and without them.
const QStringList kSpanishGroups = {
    QStringLiteral("GENERALISTAS"), QStringLiteral("AUTONÓMICOS"), QStringLiteral("AUTONOMICOS"),
    QStringLiteral("LOCALES"),      QStringLiteral("INFORMATIVOS"), QStringLiteral("DEPORTES"),
    QStringLiteral("INFANTILES"),   QStringLiteral("TEMÁTICOS"),    QStringLiteral("TEMATICOS")};
// Kept out of the rule table because the dash form means different groups in different modes:
// Spanish for live TV and radio, "Latino" elsewhere. Adding these to the first rule's prefixes
// would make it win in every mode.
const QStringList kSpanishDash = {QStringLiteral("ES -"), QStringLiteral("ES-"), QStringLiteral("ESP -"), QStringLiteral("ESP-")};

// Removes a leading country or language word together with the divider after it. Without a divider
// the name stays whole: "Argentina Cine" belongs to the Argentina group but is shown unchanged.
QString cleanNameOf(const QString &name)
{
    // Short forms may stand before long ones, because the divider must follow: on "ARGENTINA -
    // Cine" the pattern first tries "AR", finds no divider and goes on to "ARGENTINA". It runs on
    // the name as written, hence the case-insensitive option. Being static, it is set up only
    // once.
    static const QRegularExpression prefix(
        QStringLiteral("^(ESPAÑA|ESPAÑOL|SPAIN|LATINO|LATAM|MX|MEXICO|MEX|AR|ARGENTINA|ARG|CO|COLOMBIA|COL|CL|CHILE|CHI|PE|PERU|PER|"
                       "EC|ECUADOR|ECU|VE|VENEZUELA|VEN|UY|URUGUAY|URU|BO|BOLIVIA|BOL|PY|PARAGUAY|PAR|PR|PUERTO RICO|PRI|"
                       "DO|DOMINICANA|DOM|PA|PANAMA|PAN|CR|COSTA RICA|CRI|GT|GUATEMALA|GUA|HN|HONDURAS|HON|SV|EL SALVADOR|SLV|"
                       "NI|NICARAGUA|NIC|CU|CUBA|US|USA|UNITED STATES|EEUU|EE\\.UU\\.|UK|UNITED KINGDOM|BR|BRAZIL|BRASIL|FR|"
                       "FRANCE|FRANCAIS|FRA|IT|ITALIA|ITALY|DE|GERMANY|DEUTSCHLAND|PT|PORTUGAL|POR)\\s*([-:|])\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = prefix.match(name);
    if (!m.hasMatch())
        return name;
    // For "MX | Noticias" the match covers "MX | " and ends at 5, leaving "Noticias".
    return name.mid(m.capturedEnd(0)).trimmed();
}

} // namespace

// Matching uses the upper-cased copy while the returned name comes from the original, so its
// capitals are preserved. An empty name matches no rule and comes back in "Otros".
Result classify(const QString &name, const QString &mode)
{
    const QString text = name.toUpper().trimmed();
    // The mode is compared exactly; any other string, an empty one included, is treated as neither
    // live TV nor radio.
    const bool liveOrRadio = mode == QLatin1String("Live TV") || mode == QLatin1String("Radios");
    const auto &list = rules();
    // The loop counts by index because the first two rules get extra tests below. Those tests
    // depend on "Español" being at 0 and "Latino" at 1, so a new rule must not be inserted before
    // them.
    for (size_t i = 0; i < list.size(); ++i) {
        const Rule &rule = list[i];
        bool holds = startsWithAny(text, rule.prefixes);
        // The extra tests run only when the plain prefixes failed. The whole-name headings hold in
        // every mode, the dash forms only for live TV and radio.
        if (i == 0 && !holds)
            holds = kSpanishGroups.contains(text) || (liveOrRadio && startsWithAny(text, kSpanishDash));
        // The counterpart of the test above: "ES - Cine" is "Español" in mode "Live TV" and falls
        // through to "Latino" in a mode such as films.
        if (i == 1 && !holds)
            holds = !liveOrRadio && startsWithAny(text, kSpanishDash);
        if (holds)
            return {rule.language, rule.flag, cleanNameOf(name)};
    }
    // The name is returned untouched here, since no prefix was recognised.
    return {kOther, kOtherFlag, name};
}

const QStringList &languageOrder()
{
    // Built once from rules(), so a new rule appears in the order by itself. "Otros" is added
    // after the loop to keep the unclassified group last.
    static const QStringList order = [] {
        QStringList out;
        for (const Rule &r : rules())
            out.append(r.language);
        out.append(kOther);
        return out;
    }();
    return order;
}

// Expects a group name exactly as classify() returns it, accents included; anything else gets the
// flag of the "Otros" group rather than an empty string.
QString flagOf(const QString &language)
{
    for (const Rule &r : rules()) {
        if (r.language == language)
            return r.flag;
    }
    return kOtherFlag;
}

} // namespace CategoryLanguageClassifier
