#include "cast/protocols/airplay/plist_codec.h"

#include <plist/plist.h>

#include <QHash>
#include <algorithm>
#include <memory>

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

// For every opening tag of a container element, where its matching close starts (-1: none).
// Counting opens and closes of that one tag, as one walk from each opening tag would.
QHash<qsizetype, qsizetype> matchingCloses(QStringView text, QLatin1StringView open, QLatin1StringView close)
{
    const QList<qsizetype> opens = positionsOf(text, open);
    const QList<qsizetype> closes = positionsOf(text, close);
    QHash<qsizetype, qsizetype> match;
    QList<qsizetype> stack;
    qsizetype o = 0, c = 0;
    while (o < opens.size() || c < closes.size()) {
        if (o < opens.size() && (c >= closes.size() || opens[o] < closes[c])) {
            stack.append(opens[o++]);
        } else {
            if (!stack.isEmpty())
                match.insert(stack.takeLast(), closes[c]);
            ++c;
        }
    }
    return match;
}

struct ValueTag
{
    QLatin1StringView name;
    QLatin1StringView open;
    QLatin1StringView close;
};

const ValueTag kValueTags[] = {
    {QLatin1StringView("key"), QLatin1StringView("<key>"), QLatin1StringView("</key>")},
    {QLatin1StringView("real"), QLatin1StringView("<real>"), QLatin1StringView("</real>")},
    {QLatin1StringView("integer"), QLatin1StringView("<integer>"), QLatin1StringView("</integer>")},
    {QLatin1StringView("string"), QLatin1StringView("<string>"), QLatin1StringView("</string>")},
};

} // namespace

namespace PlistCodec {

QList<Token> _tokenize(QStringView text)
{
    QList<Token> tokens;
    // Where each closing tag occurs, found once, so no step scans the text again.
    QList<qsizetype> valueCloses[4];
    for (int i = 0; i < 4; ++i)
        valueCloses[i] = positionsOf(text, kValueTags[i].close);
    const QHash<qsizetype, qsizetype> dictClose = matchingCloses(text, QLatin1StringView("<dict>"), QLatin1StringView("</dict>"));
    const QHash<qsizetype, qsizetype> arrayClose = matchingCloses(text, QLatin1StringView("<array>"), QLatin1StringView("</array>"));

    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (true) {
        while (pos < n && isBlank(text[pos]))
            ++pos;
        if (pos >= n)
            break;
        if (text[pos] != QLatin1Char('<')) {
            ++pos;
            continue;
        }
        const QStringView rest = text.mid(pos);
        // <true/> and <false/>, blanks allowed before the slash.
        bool matched = false;
        for (QLatin1StringView flag : {QLatin1StringView("<true"), QLatin1StringView("<false")}) {
            if (!rest.startsWith(flag))
                continue;
            qsizetype at = pos + flag.size();
            while (at < n && isSpace(text[at]))
                ++at;
            if (text.mid(at).startsWith(QLatin1StringView("/>"))) {
                tokens.append({flag.mid(1).toString(), QString()});
                pos = at + 2;
                matched = true;
            }
            break;
        }
        if (matched)
            continue;
        for (int i = 0; i < 4 && !matched; ++i) {
            if (!rest.startsWith(kValueTags[i].open))
                continue;
            const qsizetype start = pos + kValueTags[i].open.size();
            const qsizetype close = nextAtOrAfter(valueCloses[i], start);
            if (close >= 0) {
                tokens.append({kValueTags[i].name.toString(), text.mid(start, close - start).toString()});
                pos = close + kValueTags[i].close.size();
                matched = true;
            }
            break; // at most one of these tags opens here
        }
        if (matched)
            continue;
        for (const auto &[name, closes] : {std::pair{QLatin1StringView("dict"), &dictClose},
                                           std::pair{QLatin1StringView("array"), &arrayClose}}) {
            const QString open = QLatin1Char('<') + name + QLatin1Char('>');
            if (!rest.startsWith(open))
                continue;
            const qsizetype close = closes->value(pos, -1);
            if (close >= 0) {
                const qsizetype start = pos + open.size();
                tokens.append({QString(name), text.mid(start, close - start).toString()});
                pos = close + open.size() + 1;
                matched = true;
            }
            break;
        }
        if (!matched)
            ++pos;
    }
    return tokens;
}

QVariant _tokenValue(const Token &token, int depth)
{
    if (token.tag == QLatin1String("real")) {
        bool ok = false;
        const double v = token.text.trimmed().toDouble(&ok);
        return ok ? v : 0.0;
    }
    if (token.tag == QLatin1String("integer")) {
        bool ok = false;
        const qint64 v = token.text.trimmed().toLongLong(&ok);
        return ok ? v : qint64(0);
    }
    if (token.tag == QLatin1String("string"))
        return token.text;
    if (token.tag == QLatin1String("true"))
        return true;
    if (token.tag == QLatin1String("false"))
        return false;
    if (token.tag == QLatin1String("dict"))
        return depth < kMaxNesting ? QVariant(_parseDict(token.text, depth + 1)) : QVariant();
    if (token.tag == QLatin1String("array"))
        return depth < kMaxNesting ? QVariant(_parseArray(token.text, depth + 1)) : QVariant();
    return {};
}

QVariantMap _parseDict(QStringView text, int depth)
{
    const QList<Token> tokens = _tokenize(text);
    QVariantMap map;
    for (qsizetype i = 0; i < tokens.size();) {
        if (tokens[i].tag == QLatin1String("key") && i + 1 < tokens.size()) {
            map.insert(tokens[i].text, _tokenValue(tokens[i + 1], depth));
            i += 2;
        } else {
            ++i;
        }
    }
    return map;
}

QVariantList _parseArray(QStringView text, int depth)
{
    QVariantList list;
    for (const Token &t : _tokenize(text))
        list.append(_tokenValue(t, depth));
    return list;
}

QVariantMap parseXmlPlist(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The first "<plist…>", blanks, "<dict>" that has a "</dict>", blanks, "</plist>" after it;
    // the inner text runs to the last such close.
    qsizetype lastClose = -1;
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
        if (nextGt < start + 6)
            nextGt = text.indexOf(QLatin1Char('>'), start + 6);
        if (nextGt < 0)
            return {};
        qsizetype at = nextGt + 1;
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (!QStringView(text).mid(at).startsWith(QLatin1String("<dict>")))
            continue;
        const qsizetype inner = at + 6;
        if (inner > lastClose)
            return {};
        return _parseDict(QStringView(text).mid(inner, lastClose - inner));
    }
    return {};
}

QString binaryToXml(const QByteArray &bytes)
{
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return {};
    std::unique_ptr<void, void (*)(plist_t)> owned(root, plist_free);
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    if (!xml)
        return {};
    const QString text = QString::fromUtf8(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return text;
}

QVariantMap parseReply(const QByteArray &bytes)
{
    if (bytes.startsWith("bplist00"))
        return parseXmlPlist(binaryToXml(bytes));
    return parseXmlPlist(QString::fromUtf8(bytes));
}

namespace {

template<class Check> void requireKind(const QVariantMap &map, const char *key, Check isKind)
{
    const auto it = map.constFind(QLatin1String(key));
    if (it != map.constEnd() && it->isValid() && !isKind(*it)) // a key without a value reads as absent
        throw PlistFormatError(std::string("member ") + key + " has the wrong kind");
}

bool isString(const QVariant &v) { return v.typeId() == QMetaType::QString; }
bool isInteger(const QVariant &v) { return v.typeId() == QMetaType::LongLong; }
bool isNumber(const QVariant &v) { return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double; }
bool isBool(const QVariant &v) { return v.typeId() == QMetaType::Bool; }

} // namespace

ServerInfo parseServerInfo(const QVariantMap &map)
{
    requireKind(map, "deviceid", isString);
    requireKind(map, "features", isInteger);
    requireKind(map, "model", isString);
    return {map.value("deviceid").toString(), map.value("features").toLongLong(), map.value("model").toString()};
}

PlaybackInfo parsePlaybackInfo(const QVariantMap &map)
{
    for (const char *key : {"duration", "position", "rate"})
        requireKind(map, key, isNumber);
    for (const char *key : {"readyToPlay", "playbackBufferEmpty", "playbackLikelyToKeepUp"})
        requireKind(map, key, isBool);
    return {map.value("duration").toDouble(), map.value("position").toDouble(), map.value("rate").toDouble(),
            map.value("readyToPlay").toBool()};
}

} // namespace PlistCodec
