// Feeds arbitrary bytes to the Cast V2 frame reader, split into two chunks at a point taken
// from the input, and reads every decoded message the way the Chromecast session does.
#include "cast/protocols/chromecast/cast_framing.h"
#include "cast/protocols/chromecast/cast_media_channel.h"
#include "cast/protocols/chromecast/cast_receiver_channel.h"

#include <QJsonDocument>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray all(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = all.isEmpty() ? 0 : qsizetype(data[0]) % (all.size() + 1);

    CastFrameReader reader;
    QList<CastMessage> messages;
    reader.append(all.left(split), messages);
    reader.append(all.mid(split), messages);
    if (reader.bufferedBytes() > qsizetype(CastFraming::kMaxMessageLength) + 4)
        __builtin_trap(); // the reader must never hold more than one frame

    for (const CastMessage &m : messages) {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(m.payload_utf8()));
        if (!doc.isObject())
            continue;
        CastReceiverChannel::parseReceiverStatus(doc.object());
        CastMediaChannel::parseMediaStatus(doc.object());
        // Re-framing what was read must give a frame the reader accepts again.
        CastFrameReader again;
        QList<CastMessage> out;
        if (!again.append(CastFraming::frameMessage(m), out) || out.size() != 1)
            __builtin_trap();
    }
    return 0;
}
