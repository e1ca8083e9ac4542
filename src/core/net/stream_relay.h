#pragma once
// Streams an upstream answer (a RelayUpstream: our own plain-http client or a
// QNetworkReply) to a client through an HttpResponseWriter.
//
// Back-pressure: the upstream's read buffer is bounded and upstream bytes are only taken
// while the client connection has less than `maxPendingBytes` unwritten, so a slow or
// paused client stops the upstream download instead of growing memory. Reading resumes
// as the client drains.
//
// The answer: the upstream status and headers without the hop-by-hop ones (the writer
// sets its own framing: Content-Length when upstream gave one and the body is passed
// unchanged, else "Connection: close"). `adjustHeaders` may change status and headers,
// `filterChunk` may transform each body chunk and `finishBody` may add a tail.
// A failure before the status was sent answers 500 with an empty body; after it the
// connection is dropped. `onFinished` runs once with the outcome.
//
//   QNetworkRequest req(url);
//   setRequestHeaders(req, StreamRelay::forwardableRequestHeaders(clientRequest));
//   StreamRelay::start(nam.get(req), writer, {});
#include "core/net/http_headers.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

struct HttpServerRequest;
class HttpResponseWriter;
class QNetworkReply;
class RelayUpstream;

class StreamRelay : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        qint64 maxPendingBytes = 1024 * 1024;
        int headersTimeoutMs = 0; // until the upstream status and headers arrive; 0 = none
        // Once the head is sent: the longest wait for upstream bytes while the client could take
        // more (a client that stops reading never trips it); 0 = none.
        int idleTimeoutMs = 0;
        std::function<void(int &status, HttpHeaders &headers)> adjustHeaders;
        std::function<QByteArray(const QByteArray &chunk)> filterChunk;
        std::function<QByteArray()> finishBody;
        // ok is false on any failure; error is the reason (upstream error text or time-out).
        std::function<void(bool ok, const QString &error)> onFinished;
    };

    // Takes ownership of the upstream (aborted if the client goes away). The relay lives as
    // a child of the writer.
    static StreamRelay *start(RelayUpstream *upstream, HttpResponseWriter *writer, Options options);
    static StreamRelay *start(QNetworkReply *reply, HttpResponseWriter *writer, Options options);

    // The client's headers minus "Host" and the hop-by-hop ones, plus
    // "Accept-Encoding: identity" when the client named no encoding (so lengths stay exact).
    static HttpHeaders forwardableRequestHeaders(const HttpServerRequest &request);

    ~StreamRelay() override;

private:
    StreamRelay(RelayUpstream *upstream, HttpResponseWriter *writer, Options options);
    void sendHead();
    void pump();
    void fail(const QString &error);
    void complete();

    QPointer<RelayUpstream> m_upstream;
    QPointer<HttpResponseWriter> m_writer;
    Options m_options;
    QTimer m_headersTimer;
    QTimer m_idleTimer;
    bool m_timedOut = false;
    qint64 m_upstreamLength = -1; // body length the upstream announced (-1: none or no body due)
    qint64 m_upstreamBytes = 0;
    bool m_done = false;
    bool m_pumping = false;
};
