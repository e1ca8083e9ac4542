#include "core/net/plain_http_upstream.h"

#include "core/net/http_headers.h"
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
// A chunk-size line or a trailer line longer than this is malformed.
constexpr qint64 kMaxLineBytes = 8 * 1024;
// Body bytes are read from the socket in blocks of this size, into reused buffers: the same
// few warm pages carry the whole stream (fresh memory per block costs a page fault per 4 KiB).
constexpr qint64 kBlockBytes = 512 * 1024;
// Buffers in flight at most (handed to the client socket, not yet sent); beyond that, fresh ones.
constexpr int kPoolSize = 8;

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
        if (m_pending.size() > maxBytes || !fillPending(kMaxLineBytes))
            return false;
        end = m_pending.indexOf('\n');
    }
    line = m_pending.left(end);
    m_pending.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

QByteArray PlainHttpUpstream::takeBody(qint64 maxBytes)
{
    if (!m_pending.isEmpty()) {
        QByteArray out = m_pending.left(maxBytes);
        m_pending.remove(0, out.size());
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
    const qint64 want = qMin(maxBytes, kBlockBytes);
    buffer->resize(want);
    const qint64 got = m_socket->read(buffer->data(), want);
    buffer->resize(qMax<qint64>(got, 0));
    if (got < 0)
        markSocketEnded();
    return got > 0 ? *buffer : QByteArray();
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
        if (m_status == 0) {
            // "HTTP/1.1 200 OK"; the reason phrase may be empty.
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            const int status = parts.value(1).toInt(&ok);
            if (!line.startsWith("HTTP/1.") || parts.size() < 2 || parts[1].size() != 3 || !ok || status < 100) {
                fail(QStringLiteral("Malformed status line from upstream"));
                return;
            }
            m_status = status;
        } else if (line.isEmpty()) {
            if (m_status >= 100 && m_status < 200 && m_status != 101) {
                m_status = 0; // an interim answer ("100 Continue"); the real one follows
                m_headers.clear();
                continue;
            }
            headComplete();
            return;
        } else if ((line.startsWith(' ') || line.startsWith('\t')) && !m_headers.isEmpty()) {
            m_headers.last().second += ' ' + line.trimmed(); // an obsolete folded continuation line
        } else {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                fail(QStringLiteral("Malformed header line from upstream"));
                return;
            }
            m_headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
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

    const bool noBody = m_request.method == "HEAD" || m_status < 200 || m_status == 204 || m_status == 304;
    const QByteArray transferEncoding = joinedHeaderValue(m_headers, "transfer-encoding");
    const QByteArray contentLength = joinedHeaderValue(m_headers, "content-length");
    if (noBody) {
        m_framing = Framing::None;
    } else if (!transferEncoding.isEmpty()) {
        // Chunked when it is the last coding; any other coding runs until the close.
        m_framing = transferEncoding.split(',').last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0
                        ? Framing::Chunked
                        : Framing::UntilClose;
        m_chunkStep = ChunkStep::Size;
        // A length beside a transfer coding does not describe the bytes we pass on.
        m_headers.removeIf([](const auto &h) { return h.first.compare("content-length", Qt::CaseInsensitive) == 0; });
    } else if (!contentLength.isEmpty()) {
        // Repeated lengths must agree, or the body's end is anyone's guess.
        qint64 length = -1;
        for (const QByteArray &v : contentLength.split(',')) {
            bool ok = false;
            const qint64 n = v.trimmed().toLongLong(&ok);
            if (!ok || n < 0 || (length >= 0 && n != length)) {
                fail(QStringLiteral("Invalid Content-Length from upstream"));
                return;
            }
            length = n;
        }
        m_framing = Framing::Length;
        m_remaining = length;
    } else {
        m_framing = Framing::UntilClose;
    }
    m_haveHead = true;
    m_phase = Phase::Body;
    if (m_framing == Framing::None || (m_framing == Framing::Length && m_remaining == 0))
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
    if (m_phase != Phase::Body || maxBytes <= 0)
        return {};
    switch (m_framing) {
    case Framing::Length: {
        QByteArray data = takeBody(qMin(maxBytes, m_remaining));
        m_remaining -= data.size();
        if (m_remaining == 0)
            finishBody();
        else if (data.isEmpty())
            bodyStarved();
        return data;
    }
    case Framing::UntilClose: {
        QByteArray data = takeBody(maxBytes);
        if (data.isEmpty())
            bodyStarved();
        return data;
    }
    case Framing::Chunked:
        return readChunked(maxBytes);
    case Framing::None:
        break;
    }
    return {};
}

QByteArray PlainHttpUpstream::readChunked(qint64 maxBytes)
{
    QByteArray line;
    while (m_phase == Phase::Body) {
        switch (m_chunkStep) {
        case ChunkStep::Size: {
            if (!takeLine(line, kMaxLineBytes)) {
                if (m_pending.size() > kMaxLineBytes)
                    fail(QStringLiteral("Malformed chunk size from upstream"));
                else
                    bodyStarved();
                return {};
            }
            // "1a2b;name=value": the size in hex, then extensions we have no use for.
            const qsizetype semicolon = line.indexOf(';');
            const QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
            bool ok = false;
            const qint64 size = digits.toLongLong(&ok, 16);
            if (!ok || size < 0 || digits.isEmpty() || digits.size() > 15) {
                fail(QStringLiteral("Malformed chunk size from upstream"));
                return {};
            }
            m_remaining = size;
            m_chunkStep = size == 0 ? ChunkStep::Trailers : ChunkStep::Data;
            break;
        }
        case ChunkStep::Data: {
            QByteArray data = takeBody(qMin(maxBytes, m_remaining));
            if (data.isEmpty()) {
                bodyStarved();
                return {};
            }
            m_remaining -= data.size();
            if (m_remaining == 0)
                m_chunkStep = ChunkStep::DataEnd;
            return data;
        }
        case ChunkStep::DataEnd:
            // The CRLF after the chunk's data; anything else means the size was wrong.
            if (!takeLine(line, 2)) {
                if (m_pending.size() >= 2)
                    fail(QStringLiteral("Malformed chunk from upstream"));
                else
                    bodyStarved();
                return {};
            }
            if (!line.isEmpty()) {
                fail(QStringLiteral("Malformed chunk from upstream"));
                return {};
            }
            m_chunkStep = ChunkStep::Size;
            break;
        case ChunkStep::Trailers:
            // Trailer fields come after the head was passed on: read and dropped.
            if (!takeLine(line, kMaxLineBytes)) {
                if (m_pending.size() > kMaxLineBytes)
                    fail(QStringLiteral("Malformed trailer from upstream"));
                else
                    bodyStarved();
                return {};
            }
            if (line.isEmpty())
                finishBody();
            break;
        }
    }
    return {};
}

void PlainHttpUpstream::bodyStarved()
{
    if (!m_socketEnded || m_phase != Phase::Body)
        return; // more bytes will come
    if (m_framing == Framing::UntilClose && m_socketError.isEmpty())
        finishBody();
    else
        fail(m_socketError.isEmpty() ? QStringLiteral("Upstream closed the connection before the body ended") : m_socketError);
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
