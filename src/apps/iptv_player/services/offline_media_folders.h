#pragma once
// The folders whose files the player may open through the LAN proxy: the downloads folder
// and the recorder's current recordings folder. Start-up hands `current` to the proxy, which
// asks again at every request (the recordings folder can change).
#include <QStringList>

namespace OfflineMediaFolders {

QStringList current();

} // namespace OfflineMediaFolders
