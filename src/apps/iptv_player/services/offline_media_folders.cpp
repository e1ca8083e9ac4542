/*
 * Asks the download manager and the recorder for their folders at each call, so nothing is cached
 * here.
 */
#include "apps/iptv_player/services/offline_media_folders.h"

#include "apps/iptv_player/services/iptv_download_manager.h"
#include "apps/iptv_player/services/iptv_recorder.h"

namespace OfflineMediaFolders {

QStringList current()
{
    return {IptvDownloadManager::instance().downloadsFolder(), IptvRecorder::instance().recordingsFolder()};
}

} // namespace OfflineMediaFolders
