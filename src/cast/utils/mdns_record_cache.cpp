/*
 * Stores records in a map ordered by arrival number and finds them through a hash from name and
 * type to those numbers. The two must stay in step: remember() adds to both and erase() takes from
 * both, which is why at() can be used on any indexed number. No timer runs, so an expired record
 * keeps counting towards the capacity until find() meets it or it is replaced or pushed out.
 */
#include "cast/utils/mdns_record_cache.h"

#include <chrono>

// At least 1: with 0, the loop in remember() that makes room would go on to read the first entry
// of an empty map.
MdnsRecordCache::MdnsRecordCache(qsizetype capacity) : m_capacity(qMax<qsizetype>(capacity, 1)) {}

void MdnsRecordCache::clear()
{
    m_entries.clear();
    m_index.clear();
}

void MdnsRecordCache::erase(quint64 sequence)
{
    const auto it = m_entries.find(sequence);
    if (it == m_entries.end())
        return;
    // The index goes first, because the key is read from the entry about to be removed.
    const auto slot = m_index.find(it->second.key);
    if (slot != m_index.end()) {
        slot->removeOne(sequence);
        if (slot->isEmpty())
            m_index.erase(slot);
    }
    m_entries.erase(it);
}

void MdnsRecordCache::remember(const Dns::ResourceRecord &record, quint64 packet)
{
    Key key{Dns::canonicalName(record.name), record.type};
    if (const auto slot = m_index.constFind(key); slot != m_index.constEnd()) {
        // A copy, since erase() changes or removes the list being walked.
        const QList<quint64> sequences = *slot;
        for (const quint64 sequence : sequences) {
            const Entry &entry = m_entries.at(sequence);
            // Records of the same packet survive a flush: if packet 7 brings two flushing A
            // records, the second does not remove the first.
            if ((record.cacheFlush && entry.packet != packet) || entry.record.rdata == record.rdata)
                erase(sequence);
        }
    }
    if (record.ttl == 0)
        return; // a goodbye
    while (size() >= m_capacity)
        erase(m_entries.begin()->first);
    const quint64 sequence = m_nextSequence++;
    m_index[key].append(sequence);
    // The key is moved away here, so the index has to be updated before this.
    m_entries.emplace(sequence, Entry{record, QDeadlineTimer(std::chrono::seconds(record.ttl)), packet, std::move(key)});
}

QList<Dns::ResourceRecord> MdnsRecordCache::find(const QString &name, quint16 type)
{
    QList<Dns::ResourceRecord> found;
    const auto slot = m_index.constFind(Key{Dns::canonicalName(name), type});
    if (slot == m_index.constEnd())
        return found;
    const QList<quint64> sequences = *slot;
    for (const quint64 sequence : sequences) {
        const Entry &entry = m_entries.at(sequence);
        if (entry.expiry.hasExpired())
            erase(sequence);
        else
            found << entry.record;
    }
    return found;
}
