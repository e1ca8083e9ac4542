#pragma once
// A loaded programme guide: the programme table (guide key -> programmes sorted by start)
// and the lookup-name table (lookup name -> guide key, insertion order), kept compactly:
// titles and descriptions stay as UTF-8 slices of one text buffer (for XMLTV the downloaded
// file itself, compacted in place) and become IptvEpgProgram values only when a channel's
// list is first asked for. Names are normalised once here, never per lookup.
//
// Built by XmltvGuideReader / JsonGuideReader on a worker; afterwards read-only except for the
// per-key cache of built lists, so read it from one thread (the UI thread) only.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_epg_program.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class EpgGuide
{
public:
    struct Programme
    {
        qint64 startMs = 0; // since the Unix epoch (UTC)
        qint64 stopMs = 0;
        quint32 titleOffset = 0;
        quint32 titleLength = 0;
        quint32 descOffset = 0;
        quint32 descLength = 0; // kNoDescription: the source gave none
        static constexpr quint32 kNoDescription = 0xffffffffu;
    };

    // A guide key keeps at most this many programmes: a week of ten-minute programmes, more than
    // real guides list, and few enough that its list is made on the window's thread within a few
    // ms (each entry's local times cost a time-zone conversion of some microseconds). A longer
    // list (a broken or hostile source) keeps those from the first one not yet over when the
    // guide was read (the last ones when fewer than this remain).
    static constexpr int kMaxProgrammesPerKey = 1000;

    EpgGuide();
    ~EpgGuide();

    // Guide keys in the order of the programme table.
    int keyCount() const { return int(m_keys.size()); }
    const QString &key(int keyIndex) const { return m_keys[size_t(keyIndex)].key; }
    int keyIndex(const QString &key) const { return m_keyIndex.value(key, -1); }
    // Programmes of one key as kept, sorted by start (raw form, for tools and benchmarks).
    int programmeCount() const { return m_totalProgrammes; }
    int programmeCountForKey(int keyIndex) const;
    const Programme &programmeAt(int keyIndex, int i) const;
    QString programmeTitle(const Programme &p) const;
    QString programmeDescription(const Programme &p) const;

    // Lookup names in insertion order and the guide key each leads to.
    int lookupNameCount() const { return int(m_lookupNames.size()); }
    const QString &lookupName(int i) const { return m_lookupNames[size_t(i)].name; }
    const QString &lookupKey(int i) const { return m_lookupNames[size_t(i)].key; }
    // The guide key a lookup name leads to, or a null string.
    QString keyForLookupName(const QString &lookupName) const;

    bool isEmpty() const { return m_keys.empty(); }

    // The programmes under a guide key (empty when none); built once per key and cached.
    QList<IptvEpgProgram> programsForKey(const QString &key) const;

    // The matching cascade for a channel entry: guide id, guide name, name, then the
    // normalised name exactly, by containment (guide names of at least 3 characters),
    // and the "7tv" / "canalsur" families. Empty when nothing matches. A name that
    // normalises to an empty text matches nothing in the fuzzy steps.
    QList<IptvEpgProgram> getEpgForChannel(const IptvChannelModel &channel) const;
    // The guide key the cascade picks, or -1.
    int matchKeyIndex(const IptvChannelModel &channel) const;

    // ---- building (readers only) ----
    class Builder;

private:
    struct KeyEntry
    {
        QString key;
        QString normalized;
        std::vector<Programme> programmes; // sorted by start
    };
    struct LookupEntry
    {
        QString name;
        QString key;
        QString normalized;
        int keyIndex = -1; // into m_keys, -1 when the key has no programme list
    };
    QList<IptvEpgProgram> listFor(int keyIndex) const;
    int nonEmptyKey(int keyIndex) const;
    int lookupKeyIndex(const QString &lookupName) const;
    void finish(qint64 nowMs);

    QByteArray m_text; // UTF-8 titles and descriptions
    std::vector<KeyEntry> m_keys;
    QHash<QString, int> m_keyIndex;
    std::vector<LookupEntry> m_lookupNames;
    QHash<QString, int> m_lookupIndex;
    // Fuzzy-step accelerators, built in finish().
    QHash<QString, int> m_firstExactNormalized; // normalised lookup name -> key index (first with programmes)
    struct Fuzzy;
    std::unique_ptr<Fuzzy> m_fuzzy;
    int m_first7tvKey = -1;
    int m_firstCanalsurKey = -1;
    int m_totalProgrammes = 0;
    mutable QHash<int, QList<IptvEpgProgram>> m_built;

    friend class Builder;
};

// Collects tables while a reader scans; finish() sorts every list, bounds it (the time of the
// read decides which programmes of an over-long list stay) and prepares the lookups.
class EpgGuide::Builder
{
public:
    Builder();
    // The text buffer the programme offsets point into.
    QByteArray &text();
    void setText(QByteArray text);
    // Returns the key's index, creating the key (at the end of the table) on first use.
    int keyFor(const QString &key);
    // Replaces the key's programmes (a later JSON channel of the same name replaces the earlier).
    void setProgrammes(int keyIndex, std::vector<Programme> programmes);
    void addProgramme(int keyIndex, const Programme &p);
    // Sets (or replaces, keeping its place) a lookup name.
    void setLookupName(const QString &name, const QString &key);
    int lookupNameCount() const;
    std::shared_ptr<EpgGuide> finish();
    std::shared_ptr<EpgGuide> finish(qint64 nowMs);

private:
    std::shared_ptr<EpgGuide> m_guide;
};
