#include "core/net/stream_relay.h"

#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"
#include "core/net/network_reply_upstream.h"
#include "core/net/relay_upstream.h"

namespace {
// Large reads keep the number of event-loop rounds per megabyte low.
constexpr qint64 kChunkBytes = 1024 * 1024;
// At most this much per call, so that a fast upstream and a fast client never hold the event loop.
constexpr qint64 kRoundBytes = 4 * 1024 * 1024;
} // namespace

HttpHeaders StreamRelay::forwardableRequestHeaders(const HttpServerRequest &request)
{
    const QByteArray connection = request.header("connection");
    HttpHeaders out;
    bool hasEncoding = false;
    for (const auto &h : request.headers) {
        if (h.first.compare("host", Qt::CaseInsensitive) == 0 || h.first.compare("content-length", Qt::CaseInsensitive) == 0
            || isHopByHopHeader(h.first, connection))
            continue;
        if (h.first.compare("accept-encoding", Qt::CaseInsensitive) == 0)
            hasEncoding = true;
        out.append(h);
    }
    if (!hasEncoding)
        out.emplaceBack("Accept-Encoding", "identity");
    return out;
}

StreamRelay *StreamRelay::start(RelayUpstream *upstream, HttpResponseWriter *writer, Options options)
{
    return new StreamRelay(upstream, writer, std::move(options));
}

StreamRelay *StreamRelay::start(QNetworkReply *reply, HttpResponseWriter *writer, Options options)
{
    return start(new NetworkReplyUpstream(reply), writer, std::move(options));
}

StreamRelay::StreamRelay(RelayUpstream *upstream, HttpResponseWriter *writer, Options options)
    : QObject(writer), m_upstream(upstream), m_writer(writer), m_options(std::move(options))
{
    upstream->setParent(this);
    upstream->setReadBufferSize(m_options.maxPendingBytes);
    connect(upstream, &RelayUpstream::progressed, this, &StreamRelay::pump);
    connect(writer, &HttpResponseWriter::bytesWritten, this, &StreamRelay::pump);
    connect(writer, &HttpResponseWriter::disconnected, this, [this] { fail(HttpResponseWriter::clientClosedError()); });
    if (m_options.headersTimeoutMs > 0) {
        m_headersTimer.setSingleShot(true);
        m_headersTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
        connect(&m_headersTimer, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            fail(QStringLiteral("Upstream did not answer within %1 ms").arg(m_options.headersTimeoutMs));
        });
        m_headersTimer.start(m_options.headersTimeoutMs);
    }
    if (m_options.idleTimeoutMs > 0) {
        m_idleTimer.setSingleShot(true);
        m_idleTimer.setTimerType(Qt::PreciseTimer);
        m_idleTimer.setInterval(m_options.idleTimeoutMs);
        connect(&m_idleTimer, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("Upstream sent nothing for %1 ms").arg(m_options.idleTimeoutMs));
        });
    }
    // The upstream may already be done (a reply that finished before we were handed it).
    QMetaObject::invokeMethod(this, &StreamRelay::pump, Qt::QueuedConnection);
}

StreamRelay::~StreamRelay()
{
    if (m_upstream)
        m_upstream->abort();
}

void StreamRelay::sendHead()
{
    if (!m_writer || m_writer->headersSent())
        return;
    m_headersTimer.stop();
    int status = m_upstream->status();
    HttpHeaders upstreamHeaders = m_upstream->headers();
    const QByteArray connection = joinedHeaderValue(upstreamHeaders, "connection");
    HttpHeaders headers;
    qint64 length = -1;
    for (const auto &h : upstreamHeaders) {
        if (isHopByHopHeader(h.first, connection))
            continue;
        if (h.first.compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 n = h.second.trimmed().toLongLong(&ok);
            if (ok && n >= 0)
                length = n;
            continue;
        }
        headers.append(h);
    }
    // A body that ends before its announced length is a broken exchange, whatever the
    // upstream client makes of it.
    m_upstreamLength = answerCarriesBody(m_writer->isHeadRequest(), status) ? length : -1;
    if (m_options.adjustHeaders)
        m_options.adjustHeaders(status, headers);
    if (m_options.filterChunk || m_options.finishBody)
        length = -1; // a transformed body has a length of its own
    m_writer->writeHead(status, headers, length);
}

void StreamRelay::pump()
{
    if (m_done || m_pumping || !m_upstream || !m_writer)
        return;
    m_pumping = true;
    if (m_upstream->hasHead())
        sendHead();
    if (m_writer && m_writer->headersSent()) {
        qint64 moved = 0;
        bool starved = false; // the client could take more than the upstream had
        while (m_upstream && m_writer && m_writer->pendingBytes() < m_options.maxPendingBytes) {
            if (moved >= kRoundBytes) {
                // Both ends keep up: give the rest of the event loop (the UI) a turn, then go on.
                QMetaObject::invokeMethod(this, &StreamRelay::pump, Qt::QueuedConnection);
                break;
            }
            QByteArray chunk = m_upstream->read(kChunkBytes);
            if (chunk.isEmpty()) {
                starved = true;
                break;
            }
            moved += chunk.size();
            m_upstreamBytes += chunk.size();
            if (m_options.filterChunk)
                chunk = m_options.filterChunk(chunk);
            if (!chunk.isEmpty() && !m_writer->write(chunk))
                break;
            if (m_writer)
                m_writer->flush();
        }
        if (m_options.idleTimeoutMs > 0) {
            // Counts from the last byte, and only while waiting on the upstream.
            if (moved > 0 || !starved)
                m_idleTimer.stop();
            if (starved && !m_idleTimer.isActive())
                m_idleTimer.start();
        }
    }
    m_pumping = false;
    if (!m_upstream || !m_writer)
        return;
    const QString error = m_upstream->error();
    if (!error.isEmpty())
        fail(error);
    else if (m_upstream->atEnd() && !m_writer->headersSent())
        fail(QStringLiteral("No answer from upstream"));
    else if (m_upstream->atEnd() && m_upstreamLength >= 0 && m_upstreamBytes < m_upstreamLength)
        fail(QStringLiteral("Upstream closed after %1 of %2 bytes").arg(m_upstreamBytes).arg(m_upstreamLength));
    else if (m_upstream->atEnd())
        complete();
}

void StreamRelay::complete()
{
    if (m_done)
        return;
    m_done = true;
    m_headersTimer.stop();
    m_idleTimer.stop();
    if (m_options.finishBody) {
        const QByteArray tail = m_options.finishBody();
        if (!tail.isEmpty())
            m_writer->write(tail);
    }
    m_writer->end();
    if (m_options.onFinished)
        m_options.onFinished(true, {});
}

void StreamRelay::fail(const QString &error)
{
    if (m_done)
        return;
    m_done = true;
    m_headersTimer.stop();
    m_idleTimer.stop();
    if (m_upstream)
        m_upstream->abort();
    if (m_writer) {
        if (!m_writer->headersSent()) {
            m_writer->respond(500);
        } else {
            m_writer->flush(); // what was passed on still reaches the client before the drop
            m_writer->abort();
        }
    }
    if (m_options.onFinished)
        m_options.onFinished(false, error);
}
