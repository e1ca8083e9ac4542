#include "core/net/stream_relay.h"

#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"

#include <QNetworkRequest>

namespace {
constexpr qint64 kChunkBytes = 64 * 1024;

bool upstreamReplyIsRedirectBeingFollowed(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 300 || status > 399 || !reply->hasRawHeader("Location"))
        return false;
    const auto policy = reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute);
    return !policy.isValid() || policy.toInt() != QNetworkRequest::ManualRedirectPolicy;
}

// Network-level failures (the exchange broke); HTTP error statuses come with an answer and are relayed.
bool isTransportError(QNetworkReply::NetworkError e)
{
    return (e > QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied)
        || (e >= QNetworkReply::ProtocolUnknownError && e <= QNetworkReply::ProtocolFailure);
}
} // namespace

bool StreamRelay::isHopByHop(const QByteArray &name, const QByteArray &connectionHeader)
{
    static const char *const names[] = {"connection", "keep-alive", "proxy-authenticate", "proxy-authorization",
                                        "proxy-connection", "te", "trailer", "trailers", "transfer-encoding", "upgrade"};
    for (const char *n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    if (!connectionHeader.isEmpty()) {
        for (const QByteArray &token : connectionHeader.split(','))
            if (name.compare(token.trimmed(), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

HttpHeaders StreamRelay::forwardableRequestHeaders(const HttpServerRequest &request)
{
    const QByteArray connection = request.header("connection");
    HttpHeaders out;
    bool hasEncoding = false;
    for (const auto &h : request.headers) {
        if (h.first.compare("host", Qt::CaseInsensitive) == 0 || h.first.compare("content-length", Qt::CaseInsensitive) == 0
            || isHopByHop(h.first, connection))
            continue;
        if (h.first.compare("accept-encoding", Qt::CaseInsensitive) == 0)
            hasEncoding = true;
        out.append(h);
    }
    if (!hasEncoding)
        out.emplaceBack("Accept-Encoding", "identity");
    return out;
}

void StreamRelay::applyRequestHeaders(QNetworkRequest &request, const HttpHeaders &headers)
{
    // Repeated names are joined, as HTTP allows for list-valued headers.
    QList<QByteArray> order;
    QHash<QByteArray, QByteArray> values;
    for (const auto &h : headers) {
        const QByteArray key = h.first.toLower();
        if (!values.contains(key)) {
            order.append(h.first);
            values.insert(key, h.second);
        } else {
            values[key] += ", " + h.second;
        }
    }
    for (const QByteArray &name : order)
        request.setRawHeader(name, values.value(name.toLower()));
}

StreamRelay *StreamRelay::start(QNetworkReply *reply, HttpResponseWriter *writer, Options options)
{
    return new StreamRelay(reply, writer, std::move(options));
}

StreamRelay::StreamRelay(QNetworkReply *reply, HttpResponseWriter *writer, Options options)
    : QObject(writer), m_reply(reply), m_writer(writer), m_options(std::move(options))
{
    reply->setParent(this);
    reply->setReadBufferSize(m_options.maxPendingBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, &StreamRelay::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &StreamRelay::pump);
    connect(reply, &QNetworkReply::finished, this, &StreamRelay::pump);
    connect(writer, &HttpResponseWriter::bytesWritten, this, &StreamRelay::pump);
    connect(writer, &HttpResponseWriter::disconnected, this, [this] { fail(HttpResponseWriter::clientClosedError()); });
    if (m_options.headersTimeoutMs > 0) {
        m_headersTimer.setSingleShot(true);
        connect(&m_headersTimer, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            fail(QStringLiteral("Upstream did not answer within %1 ms").arg(m_options.headersTimeoutMs));
        });
        m_headersTimer.start(m_options.headersTimeoutMs);
    }
    if (reply->isFinished())
        QMetaObject::invokeMethod(this, &StreamRelay::pump, Qt::QueuedConnection);
}

StreamRelay::~StreamRelay()
{
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void StreamRelay::onMetaData()
{
    if (m_done || !m_reply || upstreamReplyIsRedirectBeingFollowed(m_reply))
        return;
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0)
        sendHead();
}

void StreamRelay::sendHead()
{
    if (!m_writer || m_writer->headersSent())
        return;
    m_headersTimer.stop();
    int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray connection = m_reply->rawHeader("Connection");
    HttpHeaders headers;
    qint64 length = -1;
    for (const auto &h : m_reply->rawHeaderPairs()) {
        if (isHopByHop(h.first, connection))
            continue;
        if (h.first.compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 n = h.second.trimmed().toLongLong(&ok);
            if (ok && n >= 0)
                length = n;
            continue;
        }
        // Qt joins repeated headers with ", " (Set-Cookie with "\n"): send each value on its own line again.
        const QList<QByteArray> values = h.first.compare("set-cookie", Qt::CaseInsensitive) == 0
                                             ? h.second.split('\n')
                                             : QList<QByteArray>{h.second};
        for (const QByteArray &v : values)
            headers.emplaceBack(h.first, v);
    }
    if (m_options.adjustHeaders)
        m_options.adjustHeaders(status, headers);
    if (m_options.filterChunk || m_options.finishBody)
        length = -1; // a transformed body has a length of its own
    m_writer->writeHead(status, headers, length);
}

void StreamRelay::pump()
{
    if (m_done || m_pumping || !m_reply || !m_writer)
        return;
    m_pumping = true;
    const bool hasAnswer = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0;
    if (m_reply->isFinished() && isTransportError(m_reply->error()) && m_reply->bytesAvailable() == 0) {
        m_pumping = false;
        fail(m_reply->errorString());
        return;
    }
    if (hasAnswer && !upstreamReplyIsRedirectBeingFollowed(m_reply))
        sendHead();
    if (m_writer && m_writer->headersSent()) {
        while (m_reply && m_writer && m_reply->bytesAvailable() > 0
               && m_writer->pendingBytes() < m_options.maxPendingBytes) {
            QByteArray chunk = m_reply->read(kChunkBytes);
            if (m_options.filterChunk)
                chunk = m_options.filterChunk(chunk);
            if (!chunk.isEmpty() && !m_writer->write(chunk))
                break;
        }
    }
    m_pumping = false;
    if (!m_reply || !m_writer)
        return;
    if (m_reply->isFinished() && m_reply->bytesAvailable() == 0) {
        if (isTransportError(m_reply->error()))
            fail(m_reply->errorString());
        else if (!hasAnswer)
            fail(m_reply->errorString().isEmpty() ? QStringLiteral("No answer from upstream") : m_reply->errorString());
        else
            complete();
    }
}

void StreamRelay::complete()
{
    if (m_done)
        return;
    m_done = true;
    m_headersTimer.stop();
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
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
    if (m_writer) {
        if (!m_writer->headersSent())
            m_writer->respond(500);
        else
            m_writer->abort();
    }
    if (m_options.onFinished)
        m_options.onFinished(false, error);
}
