#include "apps/iptv_player/services/hls_fetch.h"

#include "core/net/network_reply_abort.h"
#include "core/url_redaction.h"

#include <QNetworkReply>
#include <QPointer>
#include <memory>
#include <utility>
#include <QCoro/QCoroNetworkReply>

namespace HlsFetch {

bool isHlsAnswer(const QUrl &url, const QByteArray &contentType)
{
    const QByteArray type = contentType.toLower();
    return url.toString().toLower().contains(QLatin1String(".m3u8")) || type.contains("mpegurl") || type.contains("m3u8");
}

bool startsLikePlaylist(QByteArrayView firstBytes)
{
    QByteArrayView rest = firstBytes;
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    while (!rest.isEmpty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n'))
        rest = rest.sliced(1);
    return rest.startsWith("#EXTM3U");
}

QCoro::Task<bool> readWholeBody(QNetworkReply *reply, QByteArray *body, QString *error, qint64 maxBytes)
{
    QPointer<QNetworkReply> guard(reply);
    // Taken as it comes, so the limit holds on the bytes read and an endless body ends at it.
    auto read = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    auto take = [guard, read, tooLarge, maxBytes] {
        if (!guard || *tooLarge || guard->bytesAvailable() <= 0)
            return;
        *read += guard->readAll();
        if (maxBytes > 0 && read->size() > maxBytes) {
            *tooLarge = true;
            abortReply(guard);
        }
    };
    const QMetaObject::Connection taking = QObject::connect(reply, &QIODevice::readyRead, reply, take);
    take();
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    if (!guard) {
        *error = QStringLiteral("request cancelled");
        co_return false;
    }
    QObject::disconnect(taking);
    take();
    if (*tooLarge) {
        *error = HttpClient::bodyTooLargeError(maxBytes);
        co_return false;
    }
    // Only 200 answers are read, so any error here is the transfer's (closed early, inactivity).
    if (reply->error() != QNetworkReply::NoError) {
        *error = UrlRedaction::redactText(reply->errorString());
        co_return false;
    }
    *body = std::exchange(*read, QByteArray());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 due = announcedBodyLength("GET", status, reply->rawHeaderPairs());
    if (due >= 0 && body->size() < due) {
        *error = QStringLiteral("Connection closed after %1 of %2 body bytes").arg(body->size()).arg(due);
        body->clear();
        co_return false;
    }
    co_return true;
}

QString unsupportedReason(const HlsPlaylist &playlist)
{
    if (playlist.encrypted)
        return QStringLiteral("Encrypted HLS streams (#EXT-X-KEY)");
    if (playlist.hasInitSection)
        return QStringLiteral("HLS streams with an initialisation section (#EXT-X-MAP)");
    if (playlist.byteRanges)
        return QStringLiteral("HLS streams of byte ranges (#EXT-X-BYTERANGE)");
    return {};
}

QCoro::Task<HttpResponse> fetchSegment(QUrl segment, SegmentLimits limits, QObject *scope)
{
    // Through the app's own HTTP client: it follows the body's framing, so a segment cut
    // short (a chunked body without its last chunk too) is an error, never half a segment.
    HttpRequestOptions options;
    options.headers = HttpClient::mediaHeaders();
    options.headersDeadlineMs = limits.headersTimeoutMs;
    options.inactivityMs = limits.inactivityMs;
    options.maxBodyBytes = kMaxSegmentBytes;
    options.abortWhenGone = scope;
    co_return co_await HttpClient::fetch(std::move(segment), std::move(options));
}

} // namespace HlsFetch
