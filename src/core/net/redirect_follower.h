#pragma once
// Opens a streaming GET and follows redirects by hand, so that every hop is
// checked (only http/https) and counted (at most five requests in all). The
// caller gets the last reply with its headers received and reads the body
// itself; a redirect answer without a location comes back unchanged.
#include "core/net/http_client.h"

#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace RedirectFollower {

inline constexpr int kMaxRequests = 5;

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const;
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

struct Options
{
    HttpHeaders headers = HttpClient::mediaHeaders();
    // Limit until the headers of the final answer arrive, over the whole chain; 0 = none.
    int headersDeadlineMs = 0;
    // Qt's inactivity limit on each request (no bytes for this long fails it); 0 = none.
    int transferTimeoutMs = 0;
    // Told about each redirect before it is followed: its number (1..kMaxRequests), the limit, the next URL.
    std::function<void(int number, int limit, const QUrl &next)> onRedirect;
    // Told about each request as it is sent, so that its owner can cancel it early (abortReply).
    std::function<void(QNetworkReply *)> onRequest;
};

struct Result
{
    ReplyPtr reply;       // the final answer, headers received; null on failure
    QString errorString;  // why there is no reply (no URLs in it)
    bool timedOut = false;

    bool ok() const { return reply != nullptr; }
    int status() const;
};

// The redirect limit's error text.
QString tooManyRedirectsError();
// Why an address is not fetched: "only http and https addresses are fetched (scheme: …)".
QString refusedScheme(const QUrl &url);

QCoro::Task<Result> open(QUrl url, Options options = {});

} // namespace RedirectFollower
