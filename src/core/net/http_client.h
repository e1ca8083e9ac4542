#pragma once
// One QNetworkAccessManager for the app and the few ways the app fetches:
// a whole-answer deadline and a time-to-headers deadline (Qt's transfer timeout
// only measures inactivity), and a guard that only http/https addresses that
// come from outside are ever fetched (Qt would also open file:, data:, qrc:).
#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Every value of header `name` (in any case) joined with ",", as one header line would carry them.
QByteArray joinedHeaderValue(const HttpHeaders &headers, QByteArrayView name);

struct HttpRequestOptions
{
    QByteArray method = "GET";
    HttpHeaders headers;
    QByteArray body;
    int deadlineMs = 0;        // whole answer; 0 = none
    int headersDeadlineMs = 0; // until the status line and headers arrive; 0 = none
    bool followRedirects = true;
    qint64 maxBodyBytes = 0;   // a longer body ends the fetch with an error; 0 = no limit
};

struct HttpResponse
{
    int status = 0;             // 0 when no HTTP answer came
    QByteArray body;
    HttpHeaders headers;        // names lower-cased
    QUrl finalUrl;
    QString errorString;        // empty when the exchange completed (any status)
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

// True for http and https URLs with a host: the only addresses fetched when they come from outside.
bool isFetchableUrl(const QUrl &url);

// Fetches the URL. A URL that is not fetchable answers at once with an error.
QCoro::Task<HttpResponse> fetch(QUrl url, HttpRequestOptions options = {});
QCoro::Task<HttpResponse> get(QUrl url, int deadlineMs = 0, HttpHeaders headers = {});

} // namespace HttpClient
