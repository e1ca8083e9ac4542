#pragma once
// The video views show a player's picture through the media layer's render item; QML knows it
// as MpvVideoItem (module Viremo). Named here because the media layer knows nothing of QML modules.
#include "media/mpv_video_item.h"

#include <QtQml/qqml.h>

struct MpvVideoItemQmlType
{
    Q_GADGET
    QML_FOREIGN(MpvVideoItem)
    QML_NAMED_ELEMENT(MpvVideoItem)
};
