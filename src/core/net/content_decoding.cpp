/*
 * Runs the body through one decoder per listed coding, each taking the previous result as its
 * input. The inflating helper grows its output step by step and gives up as soon as the size limit
 * is passed, so a small body cannot expand without bound.
 */
#include "core/net/content_decoding.h"

#include <QList>
#include <zlib.h>

namespace ContentDecoding {

namespace {

// windowBits: 15 + 32 reads gzip or zlib framing, -15 raw deflate (sent by some servers as "deflate").
std::optional<QByteArray> inflateWith(const QByteArray &in, int windowBits, qint64 maxBytes)
{
    // Zeroed fields make zlib use its own allocator.
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return std::nullopt;
    QByteArray out;
    constexpr qsizetype kStep = 64 * 1024;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = uInt(in.size());
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        const qsizetype had = out.size();
        out.resize(had + kStep);
        // Taken anew in each round, because the resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + had);
        stream.avail_out = uInt(kStep);
        result = inflate(&stream, Z_NO_FLUSH);
        // Cuts the unused tail: with 1000 bytes left free, 64536 of the 65536 are kept.
        out.resize(had + (kStep - qsizetype(stream.avail_out)));
        if (out.size() > maxBytes || (result != Z_OK && result != Z_STREAM_END)) {
            inflateEnd(&stream);
            return std::nullopt;
        }
        // Spare output room with no input left proves truncation. A full output buffer proves
        // nothing, as zlib may still hold data for the next round.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            inflateEnd(&stream); // the data stops before its end
            return std::nullopt;
        }
    }
    inflateEnd(&stream);
    return out;
}

} // namespace

std::optional<QByteArray> decode(const QByteArray &body, QByteArrayView contentEncoding, qint64 maxBytes)
{
    QByteArray data = body;
    const QList<QByteArray> codings = contentEncoding.toByteArray().split(',');
    // "deflate, gzip" means gzip was applied last, so it is undone first.
    for (auto it = codings.crbegin(); it != codings.crend(); ++it) {
        const QByteArray coding = it->trimmed().toLower();
        std::optional<QByteArray> decoded;
        if (coding.isEmpty() || coding == "identity")
            decoded = data;
        else if (coding == "gzip" || coding == "x-gzip")
            decoded = inflateWith(data, 15 + 32, maxBytes);
        else if (coding == "deflate") {
            decoded = inflateWith(data, 15, maxBytes);
            if (!decoded)
                decoded = inflateWith(data, -15, maxBytes);
        }
        // An unknown coding leaves decoded empty and fails here. The size test also covers
        // identity, which never passes through inflateWith.
        if (!decoded || decoded->size() > maxBytes)
            return std::nullopt;
        data = std::move(*decoded);
    }
    return data;
}

} // namespace ContentDecoding
