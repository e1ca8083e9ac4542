/*
 * Keeps a programme guide in compact form and finds the programmes that belong to a channel.
 * Titles and descriptions are byte ranges in one shared UTF-8 buffer and become strings only when
 * asked for. A Builder fills the keys, programmes and lookup names, then finish sorts and trims
 * the lists and builds the name indexes. matchKeyIndex needs those indexes, so finish must come
 * before any matching. Lists are built on first request and kept in m_built, so even const calls
 * change the guide's cache.
 */
#include "apps/iptv_player/parsing/epg_guide.h"

#include "apps/iptv_player/parsing/epg_name_normalizer.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Lower case, then white space trimmed at both ends (the byte-order mark counts as white space).
QString lowerTrim(const QString &s)
{
    QString t = s.toLower().trimmed();
    qsizetype b = 0, e = t.size();
    // trimmed() does not remove the byte-order mark, and white space may sit behind it, so both
    // are stripped together here.
    while (b < e && (t.at(b).isSpace() || t.at(b).unicode() == 0xfeff))
        ++b;
    while (e > b && (t.at(e - 1).isSpace() || t.at(e - 1).unicode() == 0xfeff))
        --e;
    return (b == 0 && e == t.size()) ? t : t.mid(b, e - b);
}

// Which of a-z, 0-9 occur in a normalised name: a cheap filter before substring tests.
quint64 charMask(const std::string &s)
{
    // Letters take bits 0 to 25 and digits bits 26 to 35, so 'c' sets bit 2 and '7' bit 33. The
    // text must hold nothing but a-z and 0-9, since any other character is treated as a digit.
    quint64 m = 0;
    for (const char c : s)
        m |= (c >= 'a' && c <= 'z') ? (1ull << (c - 'a')) : (1ull << (26 + (c - '0')));
    return m;
}

bool containsBytes(const std::string &hay, const std::string &needle)
{
    if (needle.size() > hay.size())
        return false;
    return hay.find(needle) != std::string::npos;
}

} // namespace

// Lookup names eligible for the containment step (normalised form of 3+ characters and a
// non-empty programme list), in insertion order.
struct EpgGuide::Fuzzy
{
    struct Candidate
    {
        std::string normalized; // a-z0-9 only
        quint64 mask = 0;
        int keyIndex = -1;
    };
    std::vector<Candidate> candidates;
};

// Constructor and destructor are defined here, where Fuzzy is complete, because a unique_ptr
// cannot destroy a type that is only declared.
EpgGuide::EpgGuide() = default;
EpgGuide::~EpgGuide() = default;

// The index is not checked here or in programmeAt; unlike listFor, they do not accept -1.
int EpgGuide::programmeCountForKey(int keyIndex) const { return int(m_keys[size_t(keyIndex)].programmes.size()); }

const EpgGuide::Programme &EpgGuide::programmeAt(int keyIndex, int i) const
{
    return m_keys[size_t(keyIndex)].programmes[size_t(i)];
}

QString EpgGuide::programmeTitle(const Programme &p) const
{
    // Offset and length count bytes, not characters.
    return QString::fromUtf8(m_text.constData() + p.titleOffset, p.titleLength);
}

QString EpgGuide::programmeDescription(const Programme &p) const
{
    // A special length marks a missing description, which gets the placeholder text; a length of 0
    // gives an empty description instead.
    if (p.descLength == Programme::kNoDescription)
        return IptvEpgProgram::kNoDescription;
    return QString::fromUtf8(m_text.constData() + p.descOffset, p.descLength);
}

QString EpgGuide::keyForLookupName(const QString &lookupName) const
{
    const int i = m_lookupIndex.value(lookupName, -1);
    return i < 0 ? QString() : m_lookupNames[size_t(i)].key;
}

int EpgGuide::lookupKeyIndex(const QString &lookupName) const
{
    const int i = m_lookupIndex.value(lookupName, -1);
    // The stored key index is -1 until finish resolves it, so lookups made earlier find nothing.
    return i < 0 ? -1 : m_lookupNames[size_t(i)].keyIndex;
}

int EpgGuide::nonEmptyKey(int keyIndex) const
{
    // A key without programmes counts as no match, so the search goes on to the next, looser step.
    return (keyIndex >= 0 && !m_keys[size_t(keyIndex)].programmes.empty()) ? keyIndex : -1;
}

QList<IptvEpgProgram> EpgGuide::listFor(int keyIndex) const
{
    if (keyIndex < 0)
        return {};
    // A cached list is not rebuilt, so the programmes of a key must be final before its list is
    // first requested.
    auto it = m_built.constFind(keyIndex);
    if (it != m_built.constEnd())
        return *it;
    QList<IptvEpgProgram> list;
    const auto &progs = m_keys[size_t(keyIndex)].programmes;
    list.reserve(qsizetype(progs.size()));
    // Making a local date-time costs a time-zone conversion (microseconds); programmes usually
    // start when the previous one stops, so that one is reused.
    qint64 previousStopMs = 0;
    QDateTime previousStop;
    for (const Programme &p : progs) {
        IptvEpgProgram e;
        e.title = programmeTitle(p);
        e.description = programmeDescription(p);
        // The validity test covers the first round, when previousStopMs is still 0 and would equal
        // a start at the epoch. Programmes from 10:00 to 11:00 and 11:00 to 12:00 need three
        // conversions instead of four.
        e.start = previousStop.isValid() && p.startMs == previousStopMs ? previousStop
                                                                           : QDateTime::fromMSecsSinceEpoch(p.startMs);
        e.stop = p.stopMs == p.startMs ? e.start : QDateTime::fromMSecsSinceEpoch(p.stopMs);
        previousStopMs = p.stopMs;
        previousStop = e.stop;
        list.append(std::move(e));
    }
    m_built.insert(keyIndex, list);
    return list;
}

QList<IptvEpgProgram> EpgGuide::programsForKey(const QString &key) const { return listFor(keyIndex(key)); }

QList<IptvEpgProgram> EpgGuide::getEpgForChannel(const IptvChannelModel &channel) const
{
    return listFor(matchKeyIndex(channel));
}

int EpgGuide::matchKeyIndex(const IptvChannelModel &channel) const
{
    // The steps run from the most to the least specific and the first hit wins: the tvg id as a
    // key, then as a lookup name, the tvg name, the channel name, the equal normalised name,
    // containment, and last two fixed name rules.
    if (m_keys.empty())
        return -1;
    int k;
    if (channel.tvgId && !channel.tvgId->isEmpty()) {
        // The id is tried exactly as given first, since keys are stored unchanged; only the lookup
        // names are compared in lower case.
        if ((k = nonEmptyKey(keyIndex(*channel.tvgId))) >= 0)
            return k;
        if ((k = nonEmptyKey(lookupKeyIndex(lowerTrim(*channel.tvgId)))) >= 0)
            return k;
    }
    if (channel.tvgName && !channel.tvgName->isEmpty()) {
        if ((k = nonEmptyKey(lookupKeyIndex(lowerTrim(*channel.tvgName)))) >= 0)
            return k;
    }
    if ((k = nonEmptyKey(lookupKeyIndex(lowerTrim(channel.name)))) >= 0)
        return k;

    const QString normalized = EpgNameNormalizer::_normalizeName(channel.name);
    if (normalized.isEmpty())
        return -1; // an empty simplified name matches nothing
    // This index holds only keys with programmes, so nonEmptyKey is not needed.
    if ((k = m_firstExactNormalized.value(normalized, -1)) >= 0)
        return k;

    const std::string n = normalized.toStdString();
    const quint64 nMask = charMask(n);
    // The first hit in insertion order wins, not the longest or closest name.
    for (const Fuzzy::Candidate &c : m_fuzzy->candidates) {
        // A name can lie inside another only if it has no character the other lacks and is not
        // longer. For the channel "la1" and the candidate "la1madrid", the first test fails on the
        // "m", the second passes, and the search then finds "la1" at the start.
        const bool nHasC = (c.mask & ~nMask) == 0 && c.normalized.size() <= n.size();
        const bool cHasN = (nMask & ~c.mask) == 0 && n.size() <= c.normalized.size();
        if ((nHasC && containsBytes(n, c.normalized)) || (cHasN && containsBytes(c.normalized, n)))
            return c.keyIndex;
    }
    if (normalized.startsWith(QLatin1StringView("7tv")) && m_first7tvKey >= 0)
        return m_first7tvKey;
    if (normalized.contains(QLatin1StringView("canalsur")) && m_firstCanalsurKey >= 0)
        return m_firstCanalsurKey;
    return -1;
}

void EpgGuide::finish(qint64 nowMs)
{
    m_totalProgrammes = 0;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        KeyEntry &k = m_keys[i];
        // The stable sort keeps programmes with equal starts in the order they were added.
        std::stable_sort(k.programmes.begin(), k.programmes.end(),
                         [](const Programme &a, const Programme &b) { return a.startMs < b.startMs; });
        if (k.programmes.size() > size_t(kMaxProgrammesPerKey)) {
            const auto notOver = std::find_if(k.programmes.begin(), k.programmes.end(),
                                              [nowMs](const Programme &p) { return p.stopMs > nowMs; });
            // Keeps a full window from the first programme not yet over, moved back if too few
            // follow. With a limit of 100 and 250 programmes, a first unfinished index of 40 keeps
            // 40 to 139, while 200 is moved back to 150 and keeps 150 to 249.
            const auto keepFrom = std::min(notOver, k.programmes.end() - kMaxProgrammesPerKey);
            // The tail goes first because erasing the front would invalidate keepFrom.
            k.programmes.erase(keepFrom + kMaxProgrammesPerKey, k.programmes.end());
            k.programmes.erase(k.programmes.begin(), keepFrom);
        }
        k.programmes.shrink_to_fit();
        k.normalized = EpgNameNormalizer::_normalizeName(k.key);
        m_totalProgrammes += int(k.programmes.size());
        if (m_first7tvKey < 0 && k.normalized.startsWith(QLatin1StringView("7tv")))
            m_first7tvKey = int(i);
        if (m_firstCanalsurKey < 0 && k.normalized.contains(QLatin1StringView("canalsur")))
            m_firstCanalsurKey = int(i);
    }
    m_fuzzy = std::make_unique<Fuzzy>();
    for (LookupEntry &l : m_lookupNames) {
        l.normalized = EpgNameNormalizer::_normalizeName(l.name);
        // Resolved only now, because a lookup name may be set before its key is added.
        l.keyIndex = keyIndex(l.key);
        if (nonEmptyKey(l.keyIndex) < 0)
            continue;
        // insert would replace an existing entry, so this check lets the first name win.
        if (!m_firstExactNormalized.contains(l.normalized))
            m_firstExactNormalized.insert(l.normalized, l.keyIndex);
        // Shorter names can still match by equality through the index above; as fragments they
        // would hit unrelated names, as "la" does in "atlas".
        if (l.normalized.size() >= 3) {
            Fuzzy::Candidate c;
            c.normalized = l.normalized.toStdString();
            c.mask = charMask(c.normalized);
            c.keyIndex = l.keyIndex;
            m_fuzzy->candidates.push_back(std::move(c));
        }
    }
}

EpgGuide::Builder::Builder() : m_guide(std::make_shared<EpgGuide>()) {}

QByteArray &EpgGuide::Builder::text() { return m_guide->m_text; }

void EpgGuide::Builder::setText(QByteArray text) { m_guide->m_text = std::move(text); }

int EpgGuide::Builder::keyFor(const QString &key)
{
    // A repeated key gets its old index, so programmes added under it collect in one list.
    auto it = m_guide->m_keyIndex.constFind(key);
    if (it != m_guide->m_keyIndex.constEnd())
        return *it;
    const int i = int(m_guide->m_keys.size());
    m_guide->m_keys.push_back(KeyEntry{key, QString(), {}});
    m_guide->m_keyIndex.insert(key, i);
    return i;
}

void EpgGuide::Builder::setProgrammes(int keyIndex, std::vector<Programme> programmes)
{
    m_guide->m_keys[size_t(keyIndex)].programmes = std::move(programmes);
}

void EpgGuide::Builder::addProgramme(int keyIndex, const Programme &p)
{
    m_guide->m_keys[size_t(keyIndex)].programmes.push_back(p);
}

void EpgGuide::Builder::setLookupName(const QString &name, const QString &key)
{
    auto it = m_guide->m_lookupIndex.constFind(name);
    if (it != m_guide->m_lookupIndex.constEnd()) {
        // The last key wins but the name keeps its first position, which decides the order of
        // containment candidates: A, B, then A again leaves A ahead of B.
        m_guide->m_lookupNames[size_t(*it)].key = key;
        return;
    }
    m_guide->m_lookupIndex.insert(name, int(m_guide->m_lookupNames.size()));
    m_guide->m_lookupNames.push_back(LookupEntry{name, key, QString(), -1});
}

int EpgGuide::Builder::lookupNameCount() const { return int(m_guide->m_lookupNames.size()); }

std::shared_ptr<EpgGuide> EpgGuide::Builder::finish()
{
    return finish(QDateTime::currentMSecsSinceEpoch());
}

std::shared_ptr<EpgGuide> EpgGuide::Builder::finish(qint64 nowMs)
{
    m_guide->finish(nowMs);
    // The builder still refers to the same guide, so using it after this would change what the
    // caller received.
    return m_guide;
}
