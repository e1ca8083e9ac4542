#pragma once
// The saved resume points of on-demand titles: preference keys "iptv_vod_progress:" + the
// stream URL, each holding whole seconds. Kept in the store's key order (sorted, so the
// "Continuar Viendo" row does not reshuffle between starts) with a URL → entry hash.
#include "core/preference_keys.h"
#include <QHash>
#include <QList>
#include <QString>

class Preferences;

class VodProgress
{
public:
    static inline const QString kKeyPrefix = PreferenceKeys::vodProgress;

    struct Entry
    {
        QString streamUrl;
        int seconds = 0;
        bool operator==(const Entry &) const = default;
    };

    // The saved seconds of one address (a file path for downloads) as the store holds them now, 0 when none.
    static int storedSeconds(const Preferences &store, const QString &streamUrl);
    // Every key with the prefix whose value is an integer above 0; other values are skipped.
    static VodProgress load(const Preferences &store);

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QList<QString> streamUrls() const;
    // The saved seconds of a URL, 0 when none.
    int secondsFor(const QString &streamUrl) const;
    bool operator==(const VodProgress &o) const { return m_entries == o.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<QString, int> m_indexByUrl;
};
