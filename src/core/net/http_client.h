#pragma once
// One QNetworkAccessManager for the app and the few ways the app fetches:
// a whole-answer deadline and a time-to-headers deadline (Qt's transfer timeout
// only measures inactivity), and a guard that only http/https addresses that
// come from outside are ever fetched (Qt would also open file:, data:, qrc:).
// Plain http is read by our own HTTP/1.1 client (it checks the body's framing);
// https goes through Qt, with the announced length checked here. Either way a body cap holds on
// the bytes read and ends the fetch as soon as they pass it.
#include "core/net/http_headers.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

// The body length an answer announces and owes (Content-Length), or -1 when none is due:
// no length given, a HEAD request, 1xx/204/304, or a body the network layer inflated.
qint64 announcedBodyLength(QByteArrayView method, int status, const HttpHeaders &headers);

struct HttpRequestOptions
{
    QByteArray method = "GET";
    HttpHeaders headers;
    QByteArray body;
    int deadlineMs = 0;        // whole answer; 0 = none
    int headersDeadlineMs = 0; // until the status line and headers arrive; 0 = none
    bool followRedirects = true;
    qint64 maxBodyBytes = 0;   // a longer body ends the fetch with an error; 0 = no limit
    int inactivityMs = 0;      // longest silence while the body comes (through Qt: the whole exchange); 0 = none
    // The caller's way to end the fetch early: when this object is destroyed the request is
    // dropped at once (its connection closes) and the fetch answers with an error.
    QPointer<QObject> abortWhenGone;
};

struct HttpResponse
{
    int status = 0;             // 0 when no HTTP answer came
    QByteArray body;
    HttpHeaders headers;        // names lower-cased
    QUrl finalUrl;
    QString errorString;        // empty when the exchange completed (any status) with its whole body
    bool timedOut = false;
    bool tooLarge = false;      // the body went past maxBodyBytes

    bool completed() const { return errorString.isEmpty(); }
    bool isSuccess() const { return completed() && status >= 200 && status < 300; }
    QByteArray header(const QByteArray &lowerName) const;
};

namespace HttpClient {

QNetworkAccessManager &nam();

// The fixed headers of media requests (player, recorder, download manager).
HttpHeaders mediaHeaders();
inline constexpr const char *kMediaUserAgent = "IPTVSmarters";

// The error of a body that went past `maxBytes`: "Body larger than the limit of 512 MiB".
QString bodyTooLargeError(qint64 maxBytes);

// True for http and https URLs with a host: the only addresses fetched when they come from outside.
bool isFetchableUrl(const QUrl &url);

// Fetches the URL. A URL that is not fetchable answers at once with an error.
QCoro::Task<HttpResponse> fetch(QUrl url, HttpRequestOptions options = {});
// A GET read up to `maxBodyBytes` (a cap fitting what the answer holds; longer is an error).
QCoro::Task<HttpResponse> get(QUrl url, int deadlineMs, qint64 maxBodyBytes, HttpHeaders headers = {});

} // namespace HttpClient
