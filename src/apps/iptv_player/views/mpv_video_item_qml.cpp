// The video views show a player's picture through the media layer's render item.
#include "core/qml_registry.h"
#include "media/mpv_video_item.h"

#include <QtQml>

namespace {
const bool registered = QmlRegistry::add([] { qmlRegisterType<MpvVideoItem>("Viremo", 1, 0, "MpvVideoItem"); });
}
