/*
 * Turns a receiver's reply, binary or XML, into a QVariantMap and then into typed structs. For
 * XML, a Document first records where the closing tags lie; _parseDict and _parseArray then run a
 * Tokenizer over their own part of the text and call each other through _tokenValue for nested
 * containers. The XML side is lenient, giving empty or zero values for what it cannot read, while
 * the binary side throws. parseServerInfo and parsePlaybackInfo check the kinds of the members
 * before converting them.
 */
#include "cast/protocols/airplay/plist_codec.h"

#include "core/outside_text_bounds.h"

#include <QStringView>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
}

// \s of the reply patterns.
bool isSpace(QChar c) { return isBlank(c) || c == QLatin1Char('\f') || c == QLatin1Char('\v'); }

// Every position of `needle` in the text, in order.
QList<qsizetype> positionsOf(QStringView text, QLatin1StringView needle)
{
    QList<qsizetype> out;
    // The search goes on after the whole needle, so matches do not overlap and the list comes out
    // sorted, as the binary searches need.
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.size()))
        out.append(at);
    return out;
}

// The first position in the sorted list at or after `from`, or -1.
qsizetype nextAtOrAfter(const QList<qsizetype> &sorted, qsizetype from)
{
    const auto it = std::lower_bound(sorted.cbegin(), sorted.cend(), from);
    return it == sorted.cend() ? -1 : *it;
}

// The opening tags of one container element, in order, each with where its matching close
// starts (-1: none), counting opens and closes of that one tag over the whole text. Within
// any part of the text an opening tag has the same match as when that part alone is read,
// provided the match lies inside the part (otherwise it has none there).
struct ContainerTags
{
    // `closes[i]` belongs to `opens[i]`.
    QList<qsizetype> opens;
    QList<qsizetype> closes;

    ContainerTags(QStringView text, QLatin1StringView open, QLatin1StringView close)
    {
        opens = positionsOf(text, open);
        closes.fill(-1, opens.size());
        const QList<qsizetype> ends = positionsOf(text, close);
        QList<qsizetype> stack; // indexes into `opens`
        qsizetype o = 0, c = 0;
        // Walks both sorted lists together in text order; a close goes to the latest open tag
        // still waiting. In "<dict><dict></dict>" the opens at 0 and 6 get -1 and 12.
        while (o < opens.size() || c < ends.size()) {
            if (o < opens.size() && (c >= ends.size() || opens[o] < ends[c])) {
                stack.append(o++);
            } else {
                // A close with nothing open is passed over.
                if (!stack.isEmpty())
                    closes[stack.takeLast()] = ends[c];
                ++c;
            }
        }
    }

    qsizetype closeOf(qsizetype open) const
    {
        // `open` must be the exact start of an opening tag; any other position gives -1.
        const auto it = std::lower_bound(opens.cbegin(), opens.cend(), open);
        return it != opens.cend() && *it == open ? closes[it - opens.cbegin()] : -1;
    }
};

enum class Kind { key, real, integer, string, trueFlag, falseFlag, dict, array };

struct ValueTag
{
    Kind kind;
    QLatin1StringView open;
    QLatin1StringView close;
};

// The index in this table is also the index into Document::valueCloses. A new entry needs that
// array's size and the loops up to 4 changed with it.
const ValueTag kValueTags[] = {
    {Kind::key, QLatin1StringView("<key>"), QLatin1StringView("</key>")},
    {Kind::real, QLatin1StringView("<real>"), QLatin1StringView("</real>")},
    {Kind::integer, QLatin1StringView("<integer>"), QLatin1StringView("</integer>")},
    {Kind::string, QLatin1StringView("<string>"), QLatin1StringView("</string>")},
};

// A token: its kind and where its inner text lies in the document.
struct Token
{
    // For a container, `from` and `to` enclose its whole content, which a further Tokenizer reads.
    Kind kind = Kind::key;
    qsizetype from = 0;
    qsizetype to = 0;
};

// The whole text with where every closing tag lies, found once for every level of nesting.
struct Document
{
    // Only a view: the string behind it must outlive the document.
    QStringView text;
    QList<qsizetype> valueCloses[4];
    ContainerTags dicts;
    ContainerTags arrays;

    explicit Document(QStringView t)
        : text(t), dicts(t, QLatin1StringView("<dict>"), QLatin1StringView("</dict>")),
          arrays(t, QLatin1StringView("<array>"), QLatin1StringView("</array>"))
    {
        for (int i = 0; i < 4; ++i)
            valueCloses[i] = positionsOf(t, kValueTags[i].close);
    }

    QStringView inner(const Token &t) const { return text.sliced(t.from, t.to - t.from); }
};

// The tokens of the part [from, to) of the document, one at a time (a tag only counts when
// it lies wholly inside the part).
class Tokenizer
{
public:
    Tokenizer(const Document &doc, qsizetype from, qsizetype to) : m_doc(doc), m_pos(from), m_to(to) {}

    // Tries the flags, then the simple values, then the containers at each '<'. Text between tags
    // and unknown tags are stepped over. At the end of the part it returns false and leaves
    // `token` as it was.
    bool next(Token &token)
    {
        const QStringView text = m_doc.text;
        while (true) {
            while (m_pos < m_to && isBlank(text[m_pos]))
                ++m_pos;
            if (m_pos >= m_to)
                return false;
            if (text[m_pos] != QLatin1Char('<')) {
                ++m_pos;
                continue;
            }
            // Cut at the end of the part, so an opening tag that crosses the boundary does not
            // match.
            const QStringView rest = text.sliced(m_pos, m_to - m_pos);
            // <true/> and <false/>, blanks allowed before the slash.
            for (const auto &[flag, kind] : {std::pair{QLatin1StringView("<true"), Kind::trueFlag},
                                             std::pair{QLatin1StringView("<false"), Kind::falseFlag}}) {
                if (!rest.startsWith(flag))
                    continue;
                qsizetype at = m_pos + flag.size();
                while (at < m_to && isSpace(text[at]))
                    ++at;
                if (text.sliced(at, m_to - at).startsWith(QLatin1StringView("/>"))) {
                    // A flag has no inner text, so its range is empty.
                    token = {kind, at, at};
                    m_pos = at + 2;
                    return true;
                }
                break;
            }
            for (int i = 0; i < 4; ++i) {
                if (!rest.startsWith(kValueTags[i].open))
                    continue;
                const qsizetype start = m_pos + kValueTags[i].open.size();
                // Simple values do not nest, so the nearest close ends them:
                // "<string>a<string>b</string>" is one string, "a<string>b".
                const qsizetype close = nextAtOrAfter(m_doc.valueCloses[i], start);
                if (close >= 0 && close + kValueTags[i].close.size() <= m_to) {
                    token = {kValueTags[i].kind, start, close};
                    m_pos = close + kValueTags[i].close.size();
                    return true;
                }
                break; // at most one of these tags opens here
            }
            for (const auto &[open, kind, tags] : {std::tuple{QLatin1StringView("<dict>"), Kind::dict, &m_doc.dicts},
                                                   std::tuple{QLatin1StringView("<array>"), Kind::array, &m_doc.arrays}}) {
                if (!rest.startsWith(open))
                    continue;
                const qsizetype close = tags->closeOf(m_pos);
                // The closing tag is the opening one with a slash.
                if (close >= 0 && close + open.size() + 1 <= m_to) {
                    token = {kind, m_pos + open.size(), close};
                    // Moves past the whole container, so that keys inside it are not taken for
                    // keys of this level.
                    m_pos = close + open.size() + 1;
                    return true;
                }
                break;
            }
            // Nothing complete starts here. After an opening tag without a usable close, only the
            // tag is stepped over and what follows it is read as part of this level.
            ++m_pos;
        }
    }

private:
    const Document &m_doc;
    qsizetype m_pos;
    qsizetype m_to;
};

QVariantMap _parseDict(const Document &doc, qsizetype from, qsizetype to, int depth);
QVariantList _parseArray(const Document &doc, qsizetype from, qsizetype to, int depth);

QVariant _tokenValue(const Document &doc, const Token &token, int depth)
{
    switch (token.kind) {
    case Kind::real: {
        bool ok = false;
        const double v = doc.inner(token).trimmed().toDouble(&ok);
        // An unreadable number becomes 0 and does not fail the reply.
        return ok ? v : 0.0;
    }
    case Kind::integer: {
        bool ok = false;
        const qint64 v = doc.inner(token).trimmed().toLongLong(&ok);
        return ok ? v : qint64(0);
    }
    case Kind::string:
        return doc.inner(token).toString();
    case Kind::trueFlag:
        return true;
    case Kind::falseFlag:
        return false;
    case Kind::dict:
        // Beyond the limit the container is not read and has no value, whereas the binary reader
        // throws. The root dictionary has depth 0.
        return depth < PlistCodec::kMaxNesting ? QVariant(_parseDict(doc, token.from, token.to, depth + 1)) : QVariant();
    case Kind::array:
        return depth < PlistCodec::kMaxNesting ? QVariant(_parseArray(doc, token.from, token.to, depth + 1)) : QVariant();
    // A key standing where a value is expected has no value.
    case Kind::key:
        break;
    }
    return {};
}

QVariantMap _parseDict(const Document &doc, qsizetype from, qsizetype to, int depth)
{
    Tokenizer tokens(doc, from, to);
    QVariantMap map;
    Token token;
    bool have = tokens.next(token);
    while (have) {
        // Values without a key before them are skipped until the next key.
        if (token.kind != Kind::key) {
            have = tokens.next(token);
            continue;
        }
        Token value;
        // A key at the very end, with nothing after it, is dropped.
        if (!tokens.next(value))
            break;
        // A repeated key replaces the earlier value.
        map.insert(doc.inner(token).toString(), _tokenValue(doc, value, depth));
        have = tokens.next(token);
    }
    return map;
}

QVariantList _parseArray(const Document &doc, qsizetype from, qsizetype to, int depth)
{
    Tokenizer tokens(doc, from, to);
    QVariantList list;
    for (Token token; tokens.next(token);)
        list.append(_tokenValue(doc, token, depth));
    return list;
}

} // namespace

namespace PlistCodec {

QVariantMap parseXmlPlist(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The first "<plist…>", blanks, "<dict>" that has a "</dict>", blanks, "</plist>" after it;
    // the inner text runs to the last such close.
    qsizetype lastClose = -1;
    // Goes back from the last "</plist>" to one that directly follows a "</dict>", blanks aside.
    // lastClose is where that "</dict>" starts, and stays -1 if there is none.
    for (qsizetype end = text.lastIndexOf(QLatin1String("</plist>")); end >= 0 && lastClose < 0;
         end = end > 0 ? text.lastIndexOf(QLatin1String("</plist>"), end - 1) : -1) {
        qsizetype at = end;
        while (at > 0 && isSpace(text[at - 1]))
            --at;
        if (at >= 7 && QStringView(text).mid(at - 7, 7) == QLatin1String("</dict>"))
            lastClose = at - 7;
    }
    if (lastClose < 0)
        return {};
    qsizetype nextGt = -1;
    for (qsizetype start = text.indexOf(QLatin1String("<plist")); start >= 0;
         start = text.indexOf(QLatin1String("<plist"), start + 1)) {
        // The '>' found earlier is kept while it still lies ahead, so many "<plist" openings do
        // not scan the same text again.
        if (nextGt < start + 6)
            nextGt = text.indexOf(QLatin1Char('>'), start + 6);
        // With no '>' left, later openings cannot be complete either.
        if (nextGt < 0)
            return {};
        qsizetype at = nextGt + 1;
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (!QStringView(text).mid(at).startsWith(QLatin1String("<dict>")))
            continue;
        const qsizetype inner = at + 6;
        // Later openings lie even further on, so none of them can fit before the close. Equality
        // is allowed and gives an empty dictionary.
        if (inner > lastClose)
            return {};
        // The temporary Document lives until the call returns, which covers the tokenizers that
        // refer to it.
        return _parseDict(Document(text), inner, lastClose, 0);
    }
    return {};
}

QVariantMap parseReply(const QByteArray &bytes)
{
    if (bytes.startsWith("bplist00")) {
        const QVariant root = BinaryPlist::read(bytes, kMaxNesting);
        // A root of another kind gives an empty map, as unreadable XML does, so the parsers below
        // then return default values.
        return root.typeId() == QMetaType::QVariantMap ? root.toMap() : QVariantMap();
    }
    return parseXmlPlist(QString::fromUtf8(bytes));
}

namespace {

// Without this check the QVariant conversions would hide a wrong kind: toLongLong() turns the
// string "12" into 12.
template<class Check> void requireKind(const QVariantMap &map, const char *key, Check isKind)
{
    const auto it = map.constFind(QLatin1String(key));
    if (it != map.constEnd() && it->isValid() && !isKind(*it)) // a key without a value reads as absent
        throw PlistFormatError(std::string("member ") + key + " has the wrong kind");
}

bool isString(const QVariant &v) { return v.typeId() == QMetaType::QString; }
bool isInteger(const QVariant &v) { return v.typeId() == QMetaType::LongLong; }
// Times and rates may come as whole numbers or reals, so both kinds pass.
bool isNumber(const QVariant &v) { return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double; }
bool isBool(const QVariant &v) { return v.typeId() == QMetaType::Bool; }

} // namespace

ServerInfo parseServerInfo(const QVariantMap &map)
{
    requireKind(map, "deviceid", isString);
    requireKind(map, "features", isInteger);
    requireKind(map, "model", isString);
    // Absent members give empty texts and 0.
    return {OutsideText::line(map.value("deviceid").toString()), map.value("features").toLongLong(),
            OutsideText::line(map.value("model").toString())};
}

PlaybackInfo parsePlaybackInfo(const QVariantMap &map)
{
    for (const char *key : {"duration", "position", "rate"})
        requireKind(map, key, isNumber);
    // The two buffer members are checked though not returned, so a wrong kind in them still
    // rejects the reply.
    for (const char *key : {"readyToPlay", "playbackBufferEmpty", "playbackLikelyToKeepUp"})
        requireKind(map, key, isBool);
    // An absent readyToPlay reads as false, which the session treats as buffering.
    return {map.value("duration").toDouble(), map.value("position").toDouble(), map.value("rate").toDouble(),
            map.value("readyToPlay").toBool()};
}

} // namespace PlistCodec
