#pragma once
// The records heard in mDNS responses, kept until their TTL ends: indexed by name (any letter
// case, as DNS names compare) and type, and bounded, so a flood of records on the network
// costs neither unbounded memory nor a scan of everything per record.
#include "cast/utils/dns_message.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <map>

class MdnsRecordCache
{
public:
    static constexpr qsizetype kDefaultCapacity = 4096;

    explicit MdnsRecordCache(qsizetype capacity = kDefaultCapacity);

    // One record of the response numbered `packet`. A cache-flush record replaces what earlier
    // packets said about the same name and type; the same data again is refreshed (and counts as
    // new); a TTL of 0 is a goodbye and only removes. Beyond the capacity the oldest record goes.
    void remember(const Dns::ResourceRecord &record, quint64 packet);
    // The live records of this name and type, oldest first.
    QList<Dns::ResourceRecord> find(const QString &name, quint16 type);

    qsizetype size() const { return qsizetype(m_entries.size()); }
    qsizetype capacity() const { return m_capacity; }
    void clear();

private:
    struct Key
    {
        QString name; // Dns::canonicalName
        quint16 type = 0;
        bool operator==(const Key &other) const { return type == other.type && name == other.name; }
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.name, key.type); }

    struct Entry
    {
        Dns::ResourceRecord record;
        QDeadlineTimer expiry;
        quint64 packet = 0;
        Key key;
    };

    void erase(quint64 sequence);

    qsizetype m_capacity;
    std::map<quint64, Entry> m_entries; // by arrival: the first is the oldest
    QHash<Key, QList<quint64>> m_index;
    quint64 m_nextSequence = 0;
};
