#pragma once
// A small HTTP/1.1 client for relaying plain-http upstreams: one request per connection
// ("Connection: close") on a QTcpSocket in the caller's thread, so body bytes go from the
// upstream socket to the client socket in large blocks without a thread hop.
//
// - The request: the method, the target, "Host", the given headers and the body.
// - The answer: status line and headers (interim 1xx answers skipped), then the body by
//   Content-Length, chunked transfer coding (extensions and trailers dropped) or until the
//   upstream closes, read through HttpBodyReader. HEAD answers and 204/304 have no body.
// - Redirects (301, 302, 303, 307, 308 with a Location) are followed here: at most
//   RedirectFollower::kMaxRequests requests in all, every hop http or https. A hop this
//   client cannot make (https, or an address with credentials) is handed to `fallback`
//   (a QNetworkAccessManager) with the remaining redirect budget.
// - A body that ends before its length or its last chunk is an error once the bytes that
//   did arrive have been read.
// - With a FetchScope, every request of the chain (the first included, http or https) goes
//   only to a resolved address the scope allows, and the connection is made to that checked
//   address: https hops go through `fallback` to the address itself (the name kept for the
//   certificate, SNI and "Host") with Qt's own redirects turned off, so each hop is checked here.
//
//   PlainHttpUpstream::Request r{"GET", QUrl("http://host/live.ts"), headers, {}};
//   StreamRelay::start(new PlainHttpUpstream(r, &nam), writer, {});
#include "core/net/address_class.h"
#include "core/net/http_body_reader.h"
#include "core/net/http_response_head.h"
#include "core/net/relay_upstream.h"

#include <QHostAddress>
#include <QPointer>
#include <QUrl>
#include <vector>

class NetworkReplyUpstream;
class QNetworkAccessManager;
class QTcpSocket;

class PlainHttpUpstream : public RelayUpstream
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method = "GET";
        QUrl url;
        HttpHeaders headers; // without Host, Content-Length and hop-by-hop names
        QByteArray body;
        FetchScopePtr scope; // when set, the addresses every request may go to
    };

    // The request starts from the event loop, so signals can be connected first.
    PlainHttpUpstream(Request request, QNetworkAccessManager *fallback, QObject *parent = nullptr);
    ~PlainHttpUpstream() override;

    // Addresses this client fetches itself: http with a host and no credentials.
    static bool handles(const QUrl &url);

    bool hasHead() const override;
    int status() const override;
    HttpHeaders headers() const override;
    QByteArray read(qint64 maxBytes) override;
    bool atEnd() const override;
    QString error() const override;
    void setReadBufferSize(qint64 bytes) override;
    void abort() override;

    // Requests sent so far over the chain (by this client and by the fallback's first hop).
    int requestCount() const { return m_requests; }

private:
    enum class Phase { Idle, Head, Body, Done, Failed };

    void startRequest(const QUrl &url);
    // Looks up the request's host (and the scope's origin, once), then connects to an allowed address.
    void resolveInScope(const QUrl &url);
    void connectTo(const QUrl &url, const QHostAddress &address);
    void sendThroughFallback(const QUrl &url, const QHostAddress &address);
    void onDelegateProgressed();
    bool delegateIsRedirect() const;
    void followRedirect(const QUrl &next);
    void sendRequest();
    void onReadyRead();
    void onSocketEnded();   // the socket said it closed or failed
    void markSocketEnded(); // no more bytes will come; remembers a failure's text
    void parseHead();
    void headComplete();
    void handOver(const QUrl &url);
    // Appends what the socket has now (at most maxBytes) to m_pending; false when nothing came.
    bool fillPending(qint64 maxBytes);
    // The next line from m_pending (reading more as needed), without its line end; false while
    // incomplete or when longer than maxBytes.
    bool takeLine(QByteArray &line, qint64 maxBytes);
    // Body bytes out of at most maxBytes received: what is left in m_pending first, then straight
    // from the socket into a reused buffer. `received` tells whether any bytes came (they may all
    // have been framing).
    QByteArray takeBody(qint64 maxBytes, bool *received);
    // Ends or fails the body once its reader says so.
    void settleBody();
    void finishBody();
    void fail(const QString &error);
    void dropSocket();

    Request m_request;
    QPointer<QNetworkAccessManager> m_fallback;
    QUrl m_url;
    int m_requests = 0;
    QTcpSocket *m_socket = nullptr;
    NetworkReplyUpstream *m_delegate = nullptr;
    int m_hop = 0; // tells a name lookup's answer for an earlier request from the current one
    qint64 m_readBufferSize = 0;
    QByteArray m_pending;         // read from the socket, not yet parsed or passed on
    std::vector<QByteArray> m_pool; // body buffers, reused once the client socket let go of them

    Phase m_phase = Phase::Idle;
    bool m_haveHead = false;
    int m_status = 0;
    HttpHeaders m_headers;
    HttpResponseHead m_head;
    qint64 m_headBytes = 0;
    HttpBodyReader m_body;
    bool m_socketEnded = false;
    QString m_socketError; // set when the connection broke rather than closed
    QString m_error;
};
