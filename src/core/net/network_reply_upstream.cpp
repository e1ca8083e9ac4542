/*
 * Turns the reply's metadata, data and finish signals into one progressed signal, after which the
 * owner asks for the head, bytes, end or error. Those answers are worked out from the reply on
 * each call, so a deleted reply shows status 0 and an error. While the reply exists, its end or
 * error shows only once it has finished and its buffered bytes are read, so the owner must keep
 * reading to learn how it ended.
 */
#include "core/net/network_reply_upstream.h"

#include "core/net/network_reply_abort.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace {

bool isRedirectBeingFollowed(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 300 || status > 399 || !reply->hasRawHeader("Location"))
        return false;
    // An unset policy counts as following, which is Qt 6's default. Under the manual policy a 302
    // with a Location is itself the final head.
    const auto policy = reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute);
    return !policy.isValid() || policy.toInt() != QNetworkRequest::ManualRedirectPolicy;
}

// Network-level failures (the exchange broke); HTTP error statuses come with an answer and are relayed.
bool isTransportError(QNetworkReply::NetworkError e)
{
    // A 404 (ContentNotFoundError) falls between the two ranges and is relayed; a refused
    // connection or too many redirects falls in the first.
    return (e > QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied)
        || (e >= QNetworkReply::ProtocolUnknownError && e <= QNetworkReply::ProtocolFailure);
}

} // namespace

NetworkReplyUpstream::NetworkReplyUpstream(QNetworkReply *reply, QObject *parent)
    : RelayUpstream(parent), m_reply(reply)
{
    reply->setParent(this);
    connect(reply, &QNetworkReply::metaDataChanged, this, &RelayUpstream::progressed);
    connect(reply, &QNetworkReply::readyRead, this, &RelayUpstream::progressed);
    connect(reply, &QNetworkReply::finished, this, &RelayUpstream::progressed);
    // A finished reply sends no more signals; the queued call lets the creator connect first.
    if (reply->isFinished())
        QMetaObject::invokeMethod(this, &RelayUpstream::progressed, Qt::QueuedConnection);
}

NetworkReplyUpstream *NetworkReplyUpstream::send(QNetworkAccessManager *nam, const QByteArray &method, const QUrl &url,
                                                 const HttpHeaders &headers, const QByteArray &body, int maxRedirects,
                                                 QObject *parent)
{
    QNetworkRequest request(url);
    setRequestHeaders(request, headers);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    QNetworkReply *reply = method == "GET"    ? nam->get(request)
                           : method == "HEAD" ? nam->head(request)
                                              : nam->sendCustomRequest(request, method, body);
    return new NetworkReplyUpstream(reply, parent);
}

NetworkReplyUpstream::~NetworkReplyUpstream()
{
    abort();
}

int NetworkReplyUpstream::status() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

bool NetworkReplyUpstream::hasHead() const
{
    // Status is 0 without a reply, so the redirect test never gets a null pointer.
    return status() > 0 && !isRedirectBeingFollowed(m_reply);
}

HttpHeaders NetworkReplyUpstream::headers() const
{
    HttpHeaders out;
    if (!m_reply)
        return out;
    for (const auto &h : m_reply->rawHeaderPairs()) {
        // Qt joins repeated headers with ", " (Set-Cookie with "\n"): give each cookie its own line again.
        if (h.first.compare("set-cookie", Qt::CaseInsensitive) == 0) {
            // For example, "a=1\nb=2" becomes two Set-Cookie entries.
            for (const QByteArray &v : h.second.split('\n'))
                out.emplaceBack(h.first, v);
        } else {
            out.append(h);
        }
    }
    return out;
}

QByteArray NetworkReplyUpstream::read(qint64 maxBytes)
{
    return m_reply ? m_reply->read(maxBytes) : QByteArray();
}

bool NetworkReplyUpstream::drained() const
{
    return m_reply && m_reply->isFinished() && m_reply->bytesAvailable() == 0;
}

bool NetworkReplyUpstream::atEnd() const
{
    // A drained reply is either at its end or in error: error() tests the same two conditions the
    // other way round.
    return drained() && !isTransportError(m_reply->error()) && status() > 0;
}

QString NetworkReplyUpstream::error() const
{
    if (!m_reply)
        return QStringLiteral("Upstream request was dropped");
    if (!drained())
        return {};
    if (isTransportError(m_reply->error()))
        return m_reply->errorString();
    if (status() == 0)
        return m_reply->errorString().isEmpty() ? QStringLiteral("No answer from upstream") : m_reply->errorString();
    return {};
}

void NetworkReplyUpstream::setReadBufferSize(qint64 bytes)
{
    if (m_reply)
        m_reply->setReadBufferSize(bytes);
}

void NetworkReplyUpstream::abort()
{
    if (!m_reply)
        return;
    // Disconnected first because Qt's abort() emits finished at once, which would call back into
    // the owner during its own abort or destruction.
    m_reply->disconnect(this);
    abortReply(m_reply);
}
