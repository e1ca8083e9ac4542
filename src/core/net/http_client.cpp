#include "core/net/http_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>

QByteArray joinedHeaderValue(const HttpHeaders &headers, QByteArrayView name)
{
    QByteArray joined;
    for (const auto &h : headers) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            joined += (joined.isEmpty() ? "" : ",") + h.second;
    }
    return joined;
}

QByteArray HttpResponse::header(const QByteArray &lowerName) const
{
    for (const auto &h : headers)
        if (h.first == lowerName)
            return h.second;
    return {};
}

namespace HttpClient {

QNetworkAccessManager &nam()
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager();
    return *manager;
}

HttpHeaders mediaHeaders()
{
    return {{"User-Agent", kMediaUserAgent}, {"Accept", "*/*"}};
}

bool isFetchableUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QCoro::Task<HttpResponse> fetch(QUrl url, HttpRequestOptions options)
{
    HttpResponse result;
    result.finalUrl = url;
    if (!isFetchableUrl(url)) {
        result.errorString = QStringLiteral("Unsupported URL: only http and https are fetched");
        co_return result;
    }
    QNetworkRequest request(url);
    for (const auto &h : options.headers)
        request.setRawHeader(h.first, h.second);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         options.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                 : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *raw = options.body.isEmpty() && options.method == "GET"
                             ? nam().get(request)
                             : nam().sendCustomRequest(request, options.method, options.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) { r->deleteLater(); });

    // Which deadline fired, in ms (0: none).
    auto timedOut = std::make_shared<int>(0);
    QTimer deadline;
    QTimer headersDeadline;
    QPointer<QNetworkReply> guard(raw);
    auto abortAfter = [guard, timedOut](int ms) {
        return [guard, timedOut, ms] {
            if (guard && guard->isRunning()) {
                *timedOut = ms;
                guard->abort();
            }
        };
    };
    if (options.deadlineMs > 0) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, abortAfter(options.deadlineMs));
        deadline.start(options.deadlineMs);
    }
    if (options.headersDeadlineMs > 0) {
        headersDeadline.setSingleShot(true);
        QObject::connect(&headersDeadline, &QTimer::timeout, abortAfter(options.headersDeadlineMs));
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &headersDeadline, &QTimer::stop);
        headersDeadline.start(options.headersDeadlineMs);
    }

    auto tooLarge = std::make_shared<bool>(false);
    if (options.maxBodyBytes > 0) {
        const qint64 limit = options.maxBodyBytes;
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [guard, tooLarge, limit](qint64 received, qint64 total) {
            if (guard && guard->isRunning() && (received > limit || total > limit)) {
                *tooLarge = true;
                guard->abort();
            }
        });
    }

    if (raw->isRunning())
        co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));

    result.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.finalUrl = raw->url();
    for (const auto &pair : raw->rawHeaderPairs())
        result.headers.append({pair.first.toLower(), pair.second});
    result.body = raw->readAll();
    result.timedOut = *timedOut > 0;
    result.tooLarge = *tooLarge;
    if (result.tooLarge) {
        result.status = 0;
        result.body.clear();
        result.errorString = QStringLiteral("Body larger than %1 bytes").arg(options.maxBodyBytes);
    } else if (result.timedOut) {
        result.status = 0;
        result.body.clear();
        result.errorString = QStringLiteral("TimeoutException after %1 ms").arg(*timedOut);
    } else if (raw->error() != QNetworkReply::NoError && result.status == 0) {
        result.errorString = raw->errorString();
    }
    co_return result;
}

QCoro::Task<HttpResponse> get(QUrl url, int deadlineMs, HttpHeaders headers)
{
    HttpRequestOptions options;
    options.deadlineMs = deadlineMs;
    options.headers = std::move(headers);
    co_return co_await fetch(std::move(url), std::move(options));
}

} // namespace HttpClient
