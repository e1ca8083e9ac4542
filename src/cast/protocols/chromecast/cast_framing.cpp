/*
 * Turns Cast messages into length-prefixed frames and cuts an incoming byte stream back into
 * messages. Sending keeps no state: a text payload becomes a CastMessage, which becomes one block
 * of bytes. Receiving keeps the unfinished tail of the stream between calls, so chunks may split
 * or join frames at any byte. After a bad frame the start of the next one is unknown, so the
 * reader gives up for good.
 */
#include "cast/protocols/chromecast/cast_framing.h"

#include <string>

namespace CastFraming {

QByteArray writeLength(quint32 length)
{
    QByteArray out(4, '\0');
    // Most significant byte first: 300 (0x012C) becomes 00 00 01 2C.
    out[0] = char((length >> 24) & 0xff);
    out[1] = char((length >> 16) & 0xff);
    out[2] = char((length >> 8) & 0xff);
    out[3] = char(length & 0xff);
    return out;
}

QByteArray frameMessage(const CastMessage &message)
{
    // SerializePartial: the required enums hold 0 and are still written (proto2 has presence).
    const std::string encoded = message.SerializePartialAsString();
    QByteArray frame = writeLength(quint32(encoded.size()));
    frame.append(encoded.data(), qsizetype(encoded.size()));
    return frame;
}

CastMessage makeTextMessage(const QString &destinationId, const QString &ns, const QByteArray &utf8Payload)
{
    CastMessage m;
    m.set_protocol_version(CastMessage::CASTV2_1_0);
    m.set_source_id("sender-0");
    m.set_destination_id(destinationId.toStdString());
    m.set_namespace_(ns.toStdString());
    m.set_payload_type(CastMessage::STRING);
    m.set_payload_utf8(utf8Payload.toStdString());
    return m;
}

} // namespace CastFraming

bool CastFrameReader::append(const QByteArray &chunk, QList<CastMessage> &out)
{
    if (failed())
        return false;
    m_buffer.append(chunk);
    qsizetype pos = 0;
    while (m_buffer.size() - pos >= 4) {
        // Read as unsigned bytes; a signed char of 0x80 or more would extend its sign into the
        // higher bits of the length.
        const auto *p = reinterpret_cast<const uchar *>(m_buffer.constData() + pos);
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        // Tested before waiting for the body, so an oversized frame fails as soon as its four
        // length bytes are in.
        if (length > CastFraming::kMaxMessageLength) {
            m_error = QStringLiteral("frame length %1 exceeds the limit of %2 bytes")
                          .arg(length)
                          .arg(CastFraming::kMaxMessageLength);
            m_buffer.clear();
            return false;
        }
        // The body is incomplete, so pos stays on the length prefix and the next chunk reads this
        // frame again from its start.
        if (m_buffer.size() - pos - 4 < qsizetype(length))
            break;
        CastMessage message;
        // Partial parse: a zero-length message is valid and reads as all defaults.
        if (!message.ParsePartialFromArray(m_buffer.constData() + pos + 4, int(length))) {
            // Messages decoded earlier in this call stay in `out`, although the call returns
            // false.
            m_error = QStringLiteral("undecodable Cast message of %1 bytes").arg(length);
            m_buffer.clear();
            return false;
        }
        out.append(std::move(message));
        pos += 4 + qsizetype(length);
    }
    // Finished frames are removed once, after the loop, which saves moving the remaining bytes for
    // each frame.
    if (pos > 0)
        m_buffer.remove(0, pos);
    return true;
}
