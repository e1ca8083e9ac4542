#include "core/net/plain_http_upstream.h"

#include "core/net/http_headers.h"
#include "core/net/http_response_head.h"
#include "core/net/network_reply_upstream.h"
#include "core/net/redirect_follower.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

namespace {

// Status line plus headers; a longer head is refused rather than buffered.
constexpr qint64 kMaxHeadBytes = 64 * 1024;
// The head is read from the socket in pieces of this size.
constexpr qint64 kHeadPieceBytes = 8 * 1024;
// Body bytes are read from the socket in blocks of this size, into reused buffers: the same
// few warm pages carry the whole stream (fresh memory per block costs a page fault per 4 KiB).
constexpr qint64 kBlockBytes = 512 * 1024;
// Buffers in flight at most (handed to the client socket, not yet sent); beyond that, fresh ones.
constexpr int kPoolSize = 8;
// Socket reads in one read() that carry only framing (chunk sizes, trailers) before it returns
// nothing for now: readyRead comes again for the rest.
constexpr int kMaxFramingReads = 16;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString refusedRedirect(const QUrl &url)
{
    return QStringLiteral("Redirect refused: ") + RedirectFollower::refusedScheme(url);
}

} // namespace

PlainHttpUpstream::PlainHttpUpstream(Request request, QNetworkAccessManager *fallback, QObject *parent)
    : RelayUpstream(parent), m_request(std::move(request)), m_fallback(fallback)
{
    QMetaObject::invokeMethod(this, [this] {
        if (m_phase == Phase::Idle)
            startRequest(m_request.url);
    }, Qt::QueuedConnection);
}

PlainHttpUpstream::~PlainHttpUpstream()
{
    abort();
}

bool PlainHttpUpstream::handles(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}

void PlainHttpUpstream::startRequest(const QUrl &url)
{
    dropSocket();
    ++m_requests;
    ++m_hop;
    m_url = url;
    m_phase = Phase::Head;
    m_status = 0;
    m_headers.clear();
    m_head = HttpResponseHead();
    m_headBytes = 0;
    m_socketEnded = false;
    m_socketError.clear();
    m_pending.clear();
    if (m_request.scope && HttpClient::isFetchableUrl(url)) {
        resolveInScope(url);
        return;
    }
    if (!handles(url)) {
        fail(QStringLiteral("Unsupported URL: only http and https addresses are fetched"));
        return;
    }
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &PlainHttpUpstream::sendRequest);
    connect(m_socket, &QTcpSocket::readyRead, this, &PlainHttpUpstream::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &PlainHttpUpstream::onSocketEnded);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &PlainHttpUpstream::onSocketEnded);
    // Unbuffered: bytes stay in the kernel until we take them (that is the back-pressure), and
    // body blocks are read straight into our own buffers instead of through Qt's read buffer.
    m_socket->connectToHost(url.host(), quint16(url.port(80)), QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void PlainHttpUpstream::resolveInScope(const QUrl &url)
{
    const FetchScopePtr scope = m_request.scope;
    const int hop = m_hop;
    auto checkHop = [this, scope, url, hop] {
        QHostInfo::lookupHost(url.host(), this, [this, scope, url, hop](const QHostInfo &info) {
            if (hop != m_hop || m_phase != Phase::Head)
                return; // dropped or moved on meanwhile
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
                fail(info.errorString());
                return;
            }
            for (const QHostAddress &address : info.addresses()) {
                if (scope->allows(address)) {
                    connectTo(url, address);
                    return;
                }
            }
            fail(scope->refusal(info.addresses().first()));
        });
    };
    if (scope->originKind()) {
        checkHop();
        return;
    }
    QHostInfo::lookupHost(scope->originHost(), this, [this, scope, hop, checkHop](const QHostInfo &info) {
        if (hop != m_hop || m_phase != Phase::Head)
            return;
        if (!scope->originKind()) {
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
                scope->setOriginUnresolvable();
            else
                scope->setOriginAddress(info.addresses().first()); // the one a connection would use
        }
        checkHop();
    });
}

void PlainHttpUpstream::connectTo(const QUrl &url, const QHostAddress &address)
{
    if (!handles(url)) {
        sendThroughFallback(url, address);
        return;
    }
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &PlainHttpUpstream::sendRequest);
    connect(m_socket, &QTcpSocket::readyRead, this, &PlainHttpUpstream::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &PlainHttpUpstream::onSocketEnded);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &PlainHttpUpstream::onSocketEnded);
    m_socket->connectToHost(address, quint16(url.port(80)), QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void PlainHttpUpstream::sendThroughFallback(const QUrl &url, const QHostAddress &address)
{
    if (!m_fallback) {
        fail(refusedRedirect(url));
        return;
    }
    // Qt connects to the checked address; the name still serves the certificate check, SNI and
    // "Host". HTTP/2 would announce the address instead of the name, so it stays off here.
    QUrl direct = url;
    direct.setHost(address.toString());
    QNetworkRequest request(direct);
    setRequestHeaders(request, m_request.headers);
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort)
        host += ':' + QByteArray::number(url.port());
    request.setRawHeader("Host", host);
    request.setPeerVerifyName(url.host());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray &method = m_request.method;
    QNetworkReply *reply = method == "GET"    ? m_fallback->get(request)
                           : method == "HEAD" ? m_fallback->head(request)
                                              : m_fallback->sendCustomRequest(request, method, m_request.body);
    m_delegate = new NetworkReplyUpstream(reply, this);
    if (m_readBufferSize > 0)
        m_delegate->setReadBufferSize(m_readBufferSize);
    connect(m_delegate, &RelayUpstream::progressed, this, &PlainHttpUpstream::onDelegateProgressed);
}

bool PlainHttpUpstream::delegateIsRedirect() const
{
    return m_request.scope && m_delegate && m_delegate->hasHead() && isRedirect(m_delegate->status())
        && !joinedHeaderValue(m_delegate->headers(), "location").trimmed().isEmpty();
}

void PlainHttpUpstream::onDelegateProgressed()
{
    if (delegateIsRedirect()) {
        const QByteArray location = joinedHeaderValue(m_delegate->headers(), "location").trimmed();
        m_delegate->abort();
        m_delegate->deleteLater();
        m_delegate = nullptr;
        followRedirect(m_url.resolved(QUrl::fromEncoded(location)));
        return;
    }
    emit progressed();
}

void PlainHttpUpstream::followRedirect(const QUrl &next)
{
    if (m_requests >= RedirectFollower::kMaxRequests)
        fail(RedirectFollower::tooManyRedirectsError());
    else if (!HttpClient::isFetchableUrl(next))
        fail(refusedRedirect(next));
    else if (handles(next) || m_request.scope)
        startRequest(next); // a scoped chain checks every hop itself
    else
        handOver(next);
}

void PlainHttpUpstream::sendRequest()
{
    QByteArray target = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/'); // "http://host" and "http://host?q" have an empty path
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (m_url.port() != -1 && m_url.port() != 80)
        host += ':' + QByteArray::number(m_url.port());

    QByteArray out;
    out.reserve(512 + m_request.body.size());
    out += m_request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &h : std::as_const(m_request.headers)) {
        // The framing and the connection are this client's business.
        if (h.first.compare("host", Qt::CaseInsensitive) == 0 || h.first.compare("content-length", Qt::CaseInsensitive) == 0
            || isHopByHopHeader(h.first))
            continue;
        out += h.first + ": " + h.second + "\r\n";
    }
    if (!m_request.body.isEmpty())
        out += "Content-Length: " + QByteArray::number(m_request.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += m_request.body;
    m_socket->write(out);
}

void PlainHttpUpstream::onReadyRead()
{
    if (m_phase == Phase::Head)
        parseHead(); // reads only as far as the head goes (the body stays in the kernel until asked for)
    if (m_phase == Phase::Body)
        emit progressed();
}

void PlainHttpUpstream::markSocketEnded()
{
    if (m_socketEnded || !m_socket)
        return;
    m_socketEnded = true;
    const QAbstractSocket::SocketError e = m_socket->error();
    if (m_socketError.isEmpty() && e != QAbstractSocket::RemoteHostClosedError && e != QAbstractSocket::UnknownSocketError)
        m_socketError = m_socket->errorString();
}

void PlainHttpUpstream::onSocketEnded()
{
    if (m_socketEnded || !m_socket)
        return;
    markSocketEnded();
    if (m_phase == Phase::Head)
        parseHead(); // the last bytes may complete the head; else it fails
    else if (m_phase == Phase::Body)
        emit progressed(); // the relay reads what is left, then learns how the body ended
}

bool PlainHttpUpstream::fillPending(qint64 maxBytes)
{
    if (!m_socket || m_socketEnded)
        return false;
    const qsizetype had = m_pending.size();
    m_pending.resize(had + maxBytes);
    const qint64 got = m_socket->read(m_pending.data() + had, maxBytes);
    m_pending.resize(had + qMax<qint64>(got, 0));
    if (got < 0)
        markSocketEnded(); // an unbuffered socket reports the peer's close (or a failure) here
    return got > 0;
}

bool PlainHttpUpstream::takeLine(QByteArray &line, qint64 maxBytes)
{
    qsizetype end = m_pending.indexOf('\n');
    while (end < 0) {
        if (m_pending.size() > maxBytes || !fillPending(kHeadPieceBytes))
            return false;
        end = m_pending.indexOf('\n');
    }
    line = m_pending.left(end);
    m_pending.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

QByteArray PlainHttpUpstream::takeBody(qint64 maxBytes, bool *received)
{
    *received = false;
    if (!m_pending.isEmpty()) {
        QByteArray out = m_pending.left(maxBytes);
        m_pending.remove(0, out.size());
        *received = true;
        out.resize(m_body.decodeInPlace(out.data(), out.size()));
        return out;
    }
    if (!m_socket || m_socketEnded)
        return {};
    // A buffer the client socket has finished with (ours alone again), else a new one.
    QByteArray *buffer = nullptr;
    for (QByteArray &b : m_pool) {
        if (b.isDetached() || b.isNull()) {
            buffer = &b;
            break;
        }
    }
    QByteArray fresh;
    if (!buffer && m_pool.size() < kPoolSize)
        buffer = &m_pool.emplace_back();
    if (!buffer)
        buffer = &fresh;
    if (buffer->capacity() < kBlockBytes)
        buffer->reserve(kBlockBytes);
    // Never past a body of known length: nothing after it is ours to read.
    const qint64 due = m_body.bytesLeftAtMost();
    const qint64 want = due > 0 ? qMin(qMin(maxBytes, kBlockBytes), due) : qMin(maxBytes, kBlockBytes);
    buffer->resize(want);
    const qint64 got = m_socket->read(buffer->data(), want);
    if (got < 0)
        markSocketEnded();
    *received = got > 0;
    // The body's bytes move to the front of the same buffer: no copy for plain body data.
    buffer->resize(got > 0 ? m_body.decodeInPlace(buffer->data(), got) : 0);
    return buffer->isEmpty() ? QByteArray() : *buffer;
}

void PlainHttpUpstream::parseHead()
{
    QByteArray line;
    while (m_phase == Phase::Head && takeLine(line, kMaxHeadBytes - m_headBytes)) {
        m_headBytes += line.size() + 2;
        if (m_headBytes > kMaxHeadBytes) {
            fail(QStringLiteral("Upstream answer headers are too large"));
            return;
        }
        const HttpResponseHead::Step step = m_head.addLine(line);
        m_status = m_head.status();
        if (step == HttpResponseHead::Step::failed) {
            fail(m_head.error());
            return;
        }
        if (step == HttpResponseHead::Step::complete) {
            m_headers = m_head.headers();
            headComplete();
            return;
        }
    }
    if (m_phase != Phase::Head)
        return;
    if (m_headBytes + m_pending.size() > kMaxHeadBytes)
        fail(QStringLiteral("Upstream answer headers are too large"));
    else if (m_socketEnded)
        fail(m_socketError.isEmpty() ? QStringLiteral("Upstream closed the connection before the answer's headers ended")
                                     : m_socketError);
}

void PlainHttpUpstream::headComplete()
{
    const QByteArray location = joinedHeaderValue(m_headers, "location").trimmed();
    if (isRedirect(m_status) && !location.isEmpty()) {
        followRedirect(m_url.resolved(QUrl::fromEncoded(location)));
        return;
    }

    const std::optional<HttpResponseBody::Plan> plan = HttpResponseBody::plan(m_request.method, m_status, m_headers);
    if (!plan) {
        fail(QStringLiteral("Invalid Content-Length from upstream"));
        return;
    }
    m_body = HttpBodyReader(*plan);
    if (plan->dropContentLength)
        m_headers.removeIf([](const auto &h) { return h.first.compare("content-length", Qt::CaseInsensitive) == 0; });
    m_haveHead = true;
    m_phase = Phase::Body;
    if (m_body.state() == HttpBodyReader::State::done)
        finishBody();
    emit progressed();
}

void PlainHttpUpstream::handOver(const QUrl &url)
{
    dropSocket();
    if (!m_fallback) {
        fail(refusedRedirect(url));
        return;
    }
    ++m_requests;
    m_delegate = NetworkReplyUpstream::send(m_fallback, m_request.method, url, m_request.headers, m_request.body,
                                            RedirectFollower::kMaxRequests - m_requests, this);
    if (m_readBufferSize > 0)
        m_delegate->setReadBufferSize(m_readBufferSize);
    connect(m_delegate, &RelayUpstream::progressed, this, &RelayUpstream::progressed);
}

QByteArray PlainHttpUpstream::read(qint64 maxBytes)
{
    if (m_delegate)
        return m_delegate->read(maxBytes);
    int framingReads = 0;
    while (m_phase == Phase::Body && maxBytes > 0) {
        const bool fromPending = !m_pending.isEmpty();
        bool received = false;
        const QByteArray body = takeBody(maxBytes, &received);
        settleBody();
        if (!body.isEmpty())
            return body;
        if (!received) {
            if (m_socketEnded && m_phase == Phase::Body) {
                // No more bytes will come: a body that runs until the close ends here, any other
                // fails (a broken connection fails every body).
                if (m_socketError.isEmpty())
                    m_body.endOfInput();
                else
                    fail(m_socketError);
                settleBody();
            }
            return {};
        }
        if (!fromPending && ++framingReads >= kMaxFramingReads)
            break;
    }
    return {};
}

void PlainHttpUpstream::settleBody()
{
    if (m_phase != Phase::Body)
        return;
    if (m_body.state() == HttpBodyReader::State::done)
        finishBody();
    else if (m_body.state() == HttpBodyReader::State::failed)
        fail(m_body.error());
}

void PlainHttpUpstream::finishBody()
{
    m_phase = Phase::Done;
    dropSocket(); // one request per connection: nothing else will come on it
}

void PlainHttpUpstream::fail(const QString &error)
{
    if (m_phase == Phase::Failed || m_phase == Phase::Done)
        return;
    m_phase = Phase::Failed;
    m_error = error;
    dropSocket();
    // Told from the event loop: this may run inside the relay's own read.
    QMetaObject::invokeMethod(this, &RelayUpstream::progressed, Qt::QueuedConnection);
}

void PlainHttpUpstream::dropSocket()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

bool PlainHttpUpstream::hasHead() const
{
    return m_delegate ? m_delegate->hasHead() && !delegateIsRedirect() : m_haveHead;
}

int PlainHttpUpstream::status() const
{
    return m_delegate ? m_delegate->status() : m_status;
}

HttpHeaders PlainHttpUpstream::headers() const
{
    return m_delegate ? m_delegate->headers() : m_headers;
}

bool PlainHttpUpstream::atEnd() const
{
    return m_delegate ? m_delegate->atEnd() : m_phase == Phase::Done;
}

QString PlainHttpUpstream::error() const
{
    if (m_delegate)
        return m_delegate->error();
    return m_phase == Phase::Failed ? m_error : QString();
}

void PlainHttpUpstream::setReadBufferSize(qint64 bytes)
{
    // Our own socket is unbuffered (the kernel holds what we have not read); only a
    // handed-over reply buffers in memory.
    m_readBufferSize = bytes;
    if (m_delegate)
        m_delegate->setReadBufferSize(bytes);
}

void PlainHttpUpstream::abort()
{
    ++m_hop; // a name lookup still under way is ignored
    dropSocket();
    if (m_delegate)
        m_delegate->abort();
    if (m_phase != Phase::Done)
        m_phase = Phase::Failed;
    if (m_error.isEmpty())
        m_error = QStringLiteral("Upstream request was dropped");
}
