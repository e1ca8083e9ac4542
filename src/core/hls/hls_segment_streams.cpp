/*
 * Walks a transport stream packet by packet to find out which streams it carries. Sections on PID
 * 0 are gathered until one names the PID of the program map table, then sections on that PID until
 * one can be read as a stream list, which ends the walk. A map that comes before the first PAT is
 * therefore passed over, and a later repeat is needed. Sections may span packets, so SectionReader
 * puts them together before the parsing functions index into them.
 */
#include "core/hls/hls_segment_streams.h"

#include <QStringList>

namespace Hls {
namespace {

constexpr int kPacketSize = 188;
constexpr int kMaxSectionSize = 3 + 1021; // a PSI section is at most 1021 bytes after its length field

// Drops the top four bits, which are not part of a length: F0 17 gives 23. Like thirteenBits, it
// needs the caller to make sure that both bytes exist.
int twelveBits(const QByteArray &b, qsizetype at) { return ((uchar(b[at]) & 0x0F) << 8) | uchar(b[at + 1]); }
// Drops the top three bits, as PIDs need: E1 00 gives 256.
int thirteenBits(const QByteArray &b, qsizetype at) { return ((uchar(b[at]) & 0x1F) << 8) | uchar(b[at + 1]); }

// Gathers one table section of a PID from the payloads of its packets.
class SectionReader
{
public:
    // True when `section()` holds a whole section (from its table_id to its CRC).
    bool feed(const char *payload, int size, bool unitStart)
    {
        // A payload that starts a unit begins with a pointer byte, the number of bytes to skip
        // before the new section: pointer 0 in 184 bytes leaves 183. The caller never passes an
        // empty payload, so this byte exists.
        if (unitStart) {
            const int pointer = uchar(payload[0]);
            m_collecting = 1 + pointer < size;
            if (!m_collecting)
                return false;
            m_section = QByteArray(payload + 1 + pointer, size - 1 - pointer);
        } else if (m_collecting) {
            m_section.append(payload, size);
        } else {
            return false;
        }
        // The length sits in bytes 1 and 2; until they have arrived the reader keeps collecting.
        if (m_section.size() < 3)
            return false;
        // The length counts what follows the first three bytes: 13 means a section of 16 bytes.
        const int whole = 3 + twelveBits(m_section, 1);
        if (whole > kMaxSectionSize) {
            m_collecting = false;
            return false;
        }
        if (m_section.size() < whole)
            return false;
        // Cuts off the padding after the section, so that its last four bytes are the CRC, as the
        // parsers assume.
        m_section.truncate(whole);
        m_collecting = false;
        return true;
    }
    const QByteArray &section() const { return m_section; }

private:
    QByteArray m_section;
    bool m_collecting = false;
};

// The first program's PMT PID in a PAT section.
std::optional<int> pmtPidOf(const QByteArray &pat)
{
    if (pat.size() < 12 || uchar(pat[0]) != 0x00)
        return std::nullopt;
    // Entries of four bytes start after the 8-byte header and stop before the CRC: a 16-byte
    // section holds just the one at 8. Program 0 does not name a program map, so it is skipped.
    for (qsizetype entry = 8; entry + 4 <= pat.size() - 4; entry += 4) {
        const int program = (uchar(pat[entry]) << 8) | uchar(pat[entry + 1]);
        if (program != 0)
            return thirteenBits(pat, entry + 2);
    }
    return std::nullopt;
}

// The ISO 639 codes of a descriptor's entries (`step` bytes each, the code first), joined as
// the demuxer joins them.
QString languagesOf(const QByteArray &b, qsizetype from, qsizetype to, int step)
{
    QStringList codes;
    // An incomplete entry at the end is ignored. With step 4, eight bytes holding eng and fra give
    // "eng,fra".
    for (qsizetype at = from; at + step <= to; at += step) {
        QString code;
        for (qsizetype i = at; i < at + 3; ++i) {
            const uchar c = uchar(b[i]);
            if (c < 0x20 || c > 0x7E)
                return QString(); // not a language code: the stream keeps none
            code += QLatin1Char(char(c));
        }
        codes << code;
    }
    const QString joined = codes.join(QLatin1Char(','));
    // Only a lone "und" becomes empty; "und,eng" is kept as it is.
    return joined == QLatin1String("und") ? QString() : joined;
}

// Type 0x06 falls to Other here because it only says private data; readStream settles its kind
// from the descriptors.
SegmentStream::Kind kindOfStreamType(int type)
{
    using K = SegmentStream::Kind;
    switch (type) {
    case 0x01: case 0x02: case 0x10: case 0x1B: case 0x20: case 0x21: case 0x24: case 0x42: case 0xD1: case 0xEA:
        return K::Video;
    case 0x03: case 0x04: case 0x0F: case 0x11: case 0x1C: case 0x81: case 0x87: case 0x8A:
        return K::Audio;
    default:
        return K::Other;
    }
}

SegmentStream readStream(const QByteArray &pmt, qsizetype at, qsizetype descriptorsEnd)
{
    SegmentStream s;
    s.streamType = uchar(pmt[at]);
    s.pid = thirteenBits(pmt, at + 1);
    s.kind = kindOfStreamType(s.streamType);
    QString isoLanguage;
    std::optional<QString> subtitleLanguage;
    // The fixed part of an entry is five bytes (type, PID, descriptor length), so descriptors
    // start at 5, each with a tag and a length byte. One that would run past the entry ends the
    // scan, and what was read before it is kept.
    for (qsizetype d = at + 5; d + 2 <= descriptorsEnd;) {
        const int tag = uchar(pmt[d]);
        const qsizetype bodyFrom = d + 2;
        const qsizetype bodyTo = bodyFrom + uchar(pmt[d + 1]);
        if (bodyTo > descriptorsEnd)
            break;
        switch (tag) {
        case 0x0A: // ISO 639 language: code and audio type
            if (isoLanguage.isEmpty())
                isoLanguage = languagesOf(pmt, bodyFrom, bodyTo, 4);
            break;
        case 0x59: // DVB subtitling: code, type, two page ids
        case 0x56: // teletext: code, type and page
            // Descriptors change the kind only for private data; for other types the stream type
            // has already decided it.
            if (s.streamType == 0x06) {
                s.kind = SegmentStream::Kind::Subtitle;
                subtitleLanguage = languagesOf(pmt, bodyFrom, bodyTo, tag == 0x59 ? 8 : 5);
            }
            break;
        case 0x6A: case 0x7A: case 0x7B: case 0x7C: // AC-3, E-AC-3, DTS, AAC
            if (s.streamType == 0x06)
                s.kind = SegmentStream::Kind::Audio;
            break;
        case 0x05: // registration: a format identifier of four characters
            if (s.streamType == 0x06 && bodyTo - bodyFrom >= 4) {
                static const QByteArrayList audioFormats{"AC-3", "EAC3", "DTS1", "DTS2", "DTS3", "Opus", "BSSD"};
                if (audioFormats.contains(pmt.mid(bodyFrom, 4)))
                    s.kind = SegmentStream::Kind::Audio;
            }
            break;
        default:
            break;
        }
        d = bodyTo;
    }
    // A subtitle descriptor wins over the ISO 639 one even when its own language came out empty,
    // hence the optional. The last subtitle descriptor counts, but the first ISO language that is
    // not empty.
    s.language = subtitleLanguage.value_or(isoLanguage);
    return s;
}

std::optional<QList<SegmentStream>> streamsOf(const QByteArray &pmt)
{
    // Twelve header bytes and a four-byte CRC are the least a map can have; this also makes the
    // length at 10 readable.
    if (pmt.size() < 16 || uchar(pmt[0]) != 0x02)
        return std::nullopt;
    const qsizetype end = pmt.size() - 4; // the CRC
    QList<SegmentStream> streams;
    // Skips the program's own descriptors: with 6 bytes of them the first stream is at 18. A map
    // without streams gives an empty list, not "none".
    for (qsizetype at = 12 + twelveBits(pmt, 10); at + 5 <= end;) {
        // An entry at 12 with 6 descriptor bytes ends at 12 + 5 + 6 = 23, where the next one
        // starts.
        const qsizetype descriptorsEnd = at + 5 + twelveBits(pmt, at + 3);
        if (descriptorsEnd > end)
            break;
        streams << readStream(pmt, at, descriptorsEnd);
        at = descriptorsEnd;
    }
    return streams;
}

} // namespace

std::optional<QList<SegmentStream>> readSegmentStreams(const QByteArray &ts)
{
    SectionReader pat;
    SectionReader pmt;
    std::optional<int> pmtPid;
    // A partial packet at the end is left out, so input may be cut anywhere: 65536 bytes hold 348
    // packets, with 112 bytes unread.
    for (qsizetype at = 0; ts.size() - at >= kPacketSize; at += kPacketSize) {
        if (ts[at] != 0x47)
            return std::nullopt; // not a transport stream, or out of step
        const bool unitStart = uchar(ts[at + 1]) & 0x40;
        const int pid = thirteenBits(ts, at + 1);
        const int control = (uchar(ts[at + 3]) >> 4) & 0x3;
        qsizetype payload = at + 4;
        // An adaptation field comes before the payload, as a length byte and that many bytes:
        // length 7 moves the payload from 4 to 12.
        if (control & 0x2)
            payload += 1 + uchar(ts[at + 4]);
        // Skips packets without a payload, or whose adaptation field leaves no room for one; this
        // is what keeps the size passed to feed above zero.
        if (!(control & 0x1) || payload >= at + kPacketSize)
            continue;
        const char *data = ts.constData() + payload;
        const int size = int(at + kPacketSize - payload);
        if (pid == 0 && !pmtPid && pat.feed(data, size, unitStart))
            pmtPid = pmtPidOf(pat.section());
        else if (pmtPid && pid == *pmtPid && pmt.feed(data, size, unitStart)) {
            // A section on this PID that is not a program map gives no list, and the walk goes on
            // to the next.
            if (auto streams = streamsOf(pmt.section()))
                return streams;
        }
    }
    return std::nullopt;
}

} // namespace Hls
