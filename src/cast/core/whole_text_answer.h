#pragma once
// What the media proxy answers for a playlist or a subtitle it read whole: the body decoded
// (Content-Encoding, then strict UTF-8), a subtitle turned into WebVTT, a playlist rewritten so
// that its addresses come back through the proxy. Pure and self-contained, so it runs off the
// window's thread: a playlist at the 8 MiB read cap takes seconds to rewrite.
//
// A rewritten playlist may not pass a fixed length (a multiple of the read cap): beyond it the
// answer is 502 (the source's playlist is of no use to a receiver), never a body of gigabytes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct WholeTextRequest
{
    enum class Kind { playlist, subtitle };
    Kind kind = Kind::playlist;
    QByteArray body;            // as received
    QByteArray contentEncoding; // the source's Content-Encoding
    QString contentType;        // the source's Content-Type (kept for a text that is no playlist)
    QString source;             // the address the body came from
    std::optional<QString> baseUrl; // the proxy's; none while stopped (a playlist passes unchanged)
    QString token;
    qint64 maxBodyBytes = 0;      // the decoded body's cap
    qsizetype maxRewrittenLength = 0; // characters
    int maxUpstreams = 0;         // the latest addresses kept for the route
};

struct WholeTextAnswer
{
    int status = 200;
    QByteArray contentType; // empty: none
    QByteArray body;
    // Absolute addresses written into a rewritten playlist (the latest maxUpstreams, each once,
    // in the order first written).
    QStringList upstreams;
};

WholeTextAnswer answerWholeText(const WholeTextRequest &request);
