/*
 * Reads saved resume points from the preference store, either all at once into a sorted list with
 * a hash from URL to list position, or one address at a time straight from the store. Both ways
 * take a missing, zero or negative value as no progress and cap larger ones at the int maximum.
 */
#include "apps/iptv_player/screens/player/vod/vod_progress.h"

#include "core/preferences.h"

#include <algorithm>
#include <limits>

VodProgress VodProgress::load(const Preferences &store)
{
    VodProgress out;
    QStringList keys = store.allKeys();
    // The store's own order may follow a hash; a sorted order is the same at every start.
    std::sort(keys.begin(), keys.end());
    for (const QString &key : std::as_const(keys)) {
        if (!key.startsWith(kKeyPrefix))
            continue;
        const qint64 seconds = store.getInt(key).value_or(0);
        if (seconds <= 0)
            continue;
        const QString url = key.mid(kKeyPrefix.size());
        // The size before the append is the index this entry is about to get, so the insert must
        // come first.
        out.m_indexByUrl.insert(url, int(out.m_entries.size()));
        out.m_entries.append({url, int(std::min<qint64>(seconds, std::numeric_limits<int>::max()))});
    }
    return out;
}

QList<QString> VodProgress::streamUrls() const
{
    QList<QString> urls;
    urls.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        urls.append(e.streamUrl);
    return urls;
}

int VodProgress::secondsFor(const QString &streamUrl) const
{
    const auto it = m_indexByUrl.constFind(streamUrl);
    return it == m_indexByUrl.cend() ? 0 : m_entries.at(*it).seconds;
}

int VodProgress::storedSeconds(const Preferences &store, const QString &streamUrl)
{
    const qint64 seconds = store.getInt(kKeyPrefix + streamUrl).value_or(0);
    return seconds > 0 ? int(std::min<qint64>(seconds, std::numeric_limits<int>::max())) : 0;
}
