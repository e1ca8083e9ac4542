#include "apps/iptv_player/parsing/xmltv_guide_reader.h"

#include "apps/iptv_player/parsing/utf8_scan.h"
#include "core/outside_text_bounds.h"

#include <QHash>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

using namespace Utf8Scan;

namespace {

// ---- time stamps ----

// A decimal field: optional surrounding blanks, optional sign, at least one digit.
template<typename Char>
bool parseField(const Char *s, int len, qint64 &out)
{
    int i = 0, e = len;
    while (i < e && (s[i] == ' ' || (s[i] >= 0x09 && s[i] <= 0x0d)))
        ++i;
    while (e > i && (s[e - 1] == ' ' || (s[e - 1] >= 0x09 && s[e - 1] <= 0x0d)))
        --e;
    bool negative = false;
    if (i < e && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= e)
        return false;
    qint64 v = 0;
    for (; i < e; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = negative ? -v : v;
    return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian; any month count).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    // Months outside 1..12 carry into the year, days outside the month carry on linearly.
    qint64 mi = m - 1;
    y += (mi >= 0 ? mi / 12 : -((-mi + 11) / 12));
    mi -= (mi >= 0 ? (mi / 12) * 12 : -(((-mi + 11) / 12) * 12));
    const qint64 mm = mi + 1;
    y -= mm <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (d - 1);
}

template<typename Char>
std::optional<qint64> parseDate(const Char *s, qsizetype len)
{
    if (len < 14)
        return std::nullopt;
    qint64 y, mo, d, h, mi, sec;
    if (!parseField(s, 4, y) || !parseField(s + 4, 2, mo) || !parseField(s + 6, 2, d)
        || !parseField(s + 8, 2, h) || !parseField(s + 10, 2, mi) || !parseField(s + 12, 2, sec))
        return std::nullopt;
    qint64 offsetMinutes = 0;
    if (len >= 20) {
        qint64 oh, om;
        if (!parseField(s + 16, 2, oh) || !parseField(s + 18, 2, om))
            return std::nullopt;
        offsetMinutes = oh * 60 + om;
        if (s[15] == '-')
            offsetMinutes = -offsetMinutes;
    }
    const qint64 ms = ((daysFromCivil(y, mo, d) * 24 + h) * 60 + mi - offsetMinutes) * 60000 + sec * 1000;
    constexpr qint64 kLimit = 8640000000000000LL; // the range of representable instants
    if (ms > kLimit || ms < -kLimit)
        return std::nullopt;
    return ms;
}

// ---- element scanning (ASCII literals, case-insensitive) ----

struct Cursor
{
    const char *p;
    const char *end;

    bool literal(std::string_view lower)
    {
        if (size_t(end - p) < lower.size() || !equalsLower(p, lower.data(), lower.size()))
            return false;
        p += lower.size();
        return true;
    }
    int spaces()
    {
        int count = 0;
        while (int n = spaceAt(p, end)) {
            p += n;
            ++count;
        }
        return count;
    }
    // One or more characters other than `stop`, up to (not including) `stop`.
    bool runUntil(char stop, const char *&b, const char *&e)
    {
        const void *hit = std::memchr(p, stop, size_t(end - p));
        if (!hit || hit == p)
            return false;
        b = p;
        e = static_cast<const char *>(hit);
        p = e;
        return true;
    }
    // name="value" with a value of one or more characters
    bool attribute(std::string_view name, const char *&b, const char *&e)
    {
        return literal(name) && literal("=\"") && runUntil('"', b, e) && literal("\"");
    }
    // "<tag" then any characters other than ">" then ">"
    bool openTag(std::string_view lowerTag)
    {
        if (!literal(lowerTag))
            return false;
        const void *gt = std::memchr(p, '>', size_t(end - p));
        if (!gt)
            return false;
        p = static_cast<const char *>(gt) + 1;
        return true;
    }
};

struct ChannelMatch
{
    const char *idB, *idE, *nameB, *nameE, *end;
};

bool matchChannel(const char *p, const char *end, ChannelMatch &m)
{
    Cursor c{p, end};
    if (!c.literal("<channel") || c.spaces() == 0 || !c.attribute("id", m.idB, m.idE) || !c.literal(">"))
        return false;
    c.spaces();
    if (!c.openTag("<display-name") || !c.runUntil('<', m.nameB, m.nameE) || !c.literal("</display-name>"))
        return false;
    m.end = c.p;
    return true;
}

struct ProgrammeMatch
{
    const char *startB, *startE, *stopB, *stopE, *chB, *chE, *titleB, *titleE;
    const char *descB = nullptr, *descE = nullptr;
    const char *end;
};

bool matchProgramme(const char *p, const char *end, ProgrammeMatch &m)
{
    Cursor c{p, end};
    if (!c.literal("<programme") || c.spaces() == 0 || !c.attribute("start", m.startB, m.startE)
        || c.spaces() == 0 || !c.attribute("stop", m.stopB, m.stopE) || c.spaces() == 0
        || !c.attribute("channel", m.chB, m.chE) || !c.literal(">"))
        return false;
    c.spaces();
    if (!c.openTag("<title") || !c.runUntil('<', m.titleB, m.titleE) || !c.literal("</title>"))
        return false;
    m.end = c.p;
    // optional description
    Cursor d = c;
    d.spaces();
    const char *db, *de;
    if (d.openTag("<desc") && d.runUntil('<', db, de) && d.literal("</desc>")) {
        m.descB = db;
        m.descE = de;
        m.end = d.p;
    }
    return true;
}

// Next '<' followed by `first` (either case) at or after p.
const char *nextTag(const char *p, const char *end, char first)
{
    const char upper = char(first - 32);
    while (p < end) {
        const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!lt || lt + 1 >= end)
            return nullptr;
        if (lt[1] == first || lt[1] == upper)
            return lt;
        p = lt + 1;
    }
    return nullptr;
}

// The end of the text [b, e) cut to `maxChars` UTF-16 units.
const char *boundEnd(const char *b, const char *e, qsizetype maxChars)
{
    return b + OutsideText::utf8PrefixBytes(b, e - b, maxChars);
}

std::optional<qint64> dateOf(const char *b, const char *e)
{
    if (!hasNonAscii(b, e))
        return parseDate(b, e - b);
    const QString s = QString::fromUtf8(b, e - b);
    return parseDate(s.utf16(), s.size());
}

} // namespace

namespace XmltvGuideReader {

std::shared_ptr<EpgGuide> _parseEpgStatic(QByteArray utf8)
{
    EpgGuide::Builder builder;
    // Offsets into the buffer are 32-bit: a guide of 4 GiB or more is not read.
    if (quint64(utf8.size()) >= std::numeric_limits<quint32>::max())
        return builder.finish();

    char *const data = utf8.data(); // detaches: the buffer is compacted in place below
    const char *const end = data + utf8.size();

    // Channels: display name (lower case, trimmed) -> channel id; a later channel wins.
    for (const char *p = data; (p = nextTag(p, end, 'c'));) {
        ChannelMatch m;
        if (!matchChannel(p, end, m)) {
            ++p;
            continue;
        }
        // Names and ids are cut where they are read (ids alike in channels and programmes).
        m.nameE = boundEnd(m.nameB, m.nameE, OutsideText::kMaxLineChars);
        m.idE = boundEnd(m.idB, m.idE, OutsideText::kMaxLineChars);
        const QString name = QString::fromUtf8(m.nameB, m.nameE - m.nameB).toLower();
        QByteArray nameUtf8 = name.toUtf8();
        const char *nb = nameUtf8.constData(), *ne = nb + nameUtf8.size();
        trim(nb, ne);
        builder.setLookupName(QString::fromUtf8(nb, ne - nb), QString::fromUtf8(m.idB, m.idE - m.idB));
        p = m.end;
    }

    // Programmes. Their titles and descriptions are moved to the front of the buffer as they
    // are found (the write position never passes the read position), so the finished guide
    // keeps only that text.
    std::unordered_map<std::string, int> keys;
    char *w = data;
    auto keep = [&](const char *b, const char *e) {
        const size_t n = size_t(e - b);
        const quint32 offset = quint32(w - data);
        std::memmove(w, b, n);
        w += n;
        return offset;
    };
    for (const char *p = data; (p = nextTag(p, end, 'p'));) {
        ProgrammeMatch m;
        if (!matchProgramme(p, end, m)) {
            ++p;
            continue;
        }
        p = m.end;
        const auto start = dateOf(m.startB, m.startE);
        const auto stop = dateOf(m.stopB, m.stopE);
        if (!start || !stop)
            continue;
        m.chE = boundEnd(m.chB, m.chE, OutsideText::kMaxLineChars);
        m.titleE = boundEnd(m.titleB, m.titleE, OutsideText::kMaxLineChars);
        if (m.descB)
            m.descE = boundEnd(m.descB, m.descE, OutsideText::kMaxDescriptionChars);
        std::string channel(m.chB, size_t(m.chE - m.chB));
        auto it = keys.find(channel);
        if (it == keys.end())
            it = keys.emplace(channel, builder.keyFor(QString::fromUtf8(m.chB, m.chE - m.chB))).first;
        EpgGuide::Programme prog;
        prog.startMs = *start;
        prog.stopMs = *stop;
        prog.titleLength = quint32(m.titleE - m.titleB);
        prog.titleOffset = keep(m.titleB, m.titleE);
        if (m.descB) {
            prog.descLength = quint32(m.descE - m.descB);
            prog.descOffset = keep(m.descB, m.descE);
        } else {
            prog.descLength = EpgGuide::Programme::kNoDescription;
        }
        builder.addProgramme(it->second, prog);
    }
    utf8.truncate(qsizetype(w - data));
    utf8.squeeze();
    builder.setText(std::move(utf8));
    return builder.finish();
}

std::optional<QDateTime> _parseXmltvDateStatic(QStringView text)
{
    const auto ms = parseDate(text.utf16(), text.size());
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

std::optional<qint64> parseXmltvDateMs(QByteArrayView text)
{
    return dateOf(text.data(), text.data() + text.size());
}

} // namespace XmltvGuideReader
