#pragma once
// Every key of the preferences store, in one table: the key as the file holds it,
// the type of its value, and what readers assume while it is missing. Code names
// a key only through this table, so a key is spelt once and a reader finds here
// everything the app keeps.
#include <QString>
#include <array>

enum class PreferenceType { String, Int, Bool, StringList };

struct PreferenceKey
{
    const char *name;        // as the file holds it; a prefix key is followed by a stream address
    PreferenceType type;
    const char *whenMissing; // the value readers assume, as JSON; null: they work one out (see the note)
    bool isPrefix = false;
    bool isSecret = false;   // kept in the system's secret store when there is one

    QString key() const { return QString::fromLatin1(name); }
    operator QString() const { return key(); }
};

namespace PreferenceKeys {

// Device identity: made from the hardware id, or at random, on first start.
inline constexpr PreferenceKey deviceId{"iptv_device_id", PreferenceType::String, "null"};
// Issued by the portal for this device; binds its lists to the device.
inline constexpr PreferenceKey deviceKey{"iptv_device_key", PreferenceType::String, "null", false, true};
// The user's lists, favourites and recent channels, each element one JSON object as text.
inline constexpr PreferenceKey localPlaylists{"iptv_local_playlists", PreferenceType::StringList, "[]"};
inline constexpr PreferenceKey localFavorites{"iptv_local_favorites", PreferenceType::StringList, "[]"};
inline constexpr PreferenceKey localRecents{"iptv_local_recents", PreferenceType::StringList, "[]"};
// The list opened last; null: the first list.
inline constexpr PreferenceKey lastActivePlaylistUrl{"iptv_last_active_playlist_url", PreferenceType::String, "null"};
// Followed by a stream address: the resume point in whole seconds; 0 or missing: none.
inline constexpr PreferenceKey vodProgress{"iptv_vod_progress:", PreferenceType::Int, "0", true};
// Programmes to record, each one JSON object as text.
inline constexpr PreferenceKey scheduledRecordings{"iptv_scheduled_recordings", PreferenceType::StringList, "[]"};
// Empty: "iptv_recordings" in the documents folder.
inline constexpr PreferenceKey customRecordingsPath{"iptv_custom_recordings_path", PreferenceType::String, "\"\""};
// Empty: no PIN, locked categories open without asking.
inline constexpr PreferenceKey parentalPin{"iptv_parental_pin", PreferenceType::String, "\"\""};
inline constexpr PreferenceKey lockedCategories{"iptv_locked_categories", PreferenceType::StringList, "[]"};
// The IPTV screens' language; null: the system's.
inline constexpr PreferenceKey language{"iptv_lang", PreferenceType::String, "null"};
// The local media history: one JSON array as text, newest first.
inline constexpr PreferenceKey recentLocalFiles{"iptv_recent_local_files", PreferenceType::String, "\"[]\""};
inline constexpr PreferenceKey globalAudioMuted{"global_audio_muted", PreferenceType::Bool, "false"};
// The session: the bearer token, the signed-in user (JSON object as text), and the accounts
// remembered for a quick switch (JSON array as text, tokens inside).
inline constexpr PreferenceKey authToken{"auth_token", PreferenceType::String, "null", false, true};
inline constexpr PreferenceKey authUser{"auth_user", PreferenceType::String, "null"};
inline constexpr PreferenceKey authSavedAccounts{"auth_saved_accounts", PreferenceType::String, "null", false, true};

inline constexpr std::array all{
    deviceId, deviceKey, localPlaylists, localFavorites, localRecents, lastActivePlaylistUrl,
    vodProgress, scheduledRecordings, customRecordingsPath, parentalPin, lockedCategories, language,
    recentLocalFiles, globalAudioMuted, authToken, authUser, authSavedAccounts,
};

} // namespace PreferenceKeys
