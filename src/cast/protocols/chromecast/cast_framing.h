#pragma once
// Cast V2 frames: a 4-byte big-endian length followed by one encoded CastMessage.
// The reader is pure (no sockets) so that it can be fed arbitrary bytes by tests and the fuzzer.
#include "cast/protocols/chromecast/cast_channel.pb.h"

#include <QByteArray>
#include <QList>
#include <QString>

using CastMessage = extensions::api::cast_channel::CastMessage;

namespace CastFraming {

// Receivers never send messages this large; a bigger length means a broken or hostile peer,
// and refusing it keeps a bogus length from making us buffer gigabytes.
inline constexpr quint32 kMaxMessageLength = 64 * 1024;

QByteArray writeLength(quint32 length);
QByteArray frameMessage(const CastMessage &message);

// A message addressed from "sender-0" with a text payload, all required fields set.
CastMessage makeTextMessage(const QString &destinationId, const QString &ns, const QByteArray &utf8Payload);

} // namespace CastFraming

class CastFrameReader
{
public:
    // Appends a chunk and decodes every frame it completes, in order, into `out`.
    // Returns false when the byte stream is broken (oversized length or undecodable message);
    // the reader then stays failed and ignores further chunks.
    bool append(const QByteArray &chunk, QList<CastMessage> &out);

    bool failed() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    qsizetype bufferedBytes() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    QString m_error;
};
