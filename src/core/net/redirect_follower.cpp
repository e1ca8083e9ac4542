/*
 * Sends GET requests one after another, with Qt's own redirects turned off, until an answer comes
 * that is not a redirect with a location. The open() coroutine suspends only while a HeadersWaiter
 * waits for headers, and one deadline, set before the loop, runs across all hops. Each reply is
 * held by a ReplyPtr: unless it is moved into the Result, it is aborted and scheduled for deletion
 * when its turn of the loop ends. The body of the final answer is left unread for the caller.
 */
#include "core/net/redirect_follower.h"

#include "core/net/network_reply_abort.h"

#include <QDeadlineTimer>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QCoro/QCoroSignal>

namespace RedirectFollower {

namespace {

// Fires once when the reply's headers arrive, the reply ends, or the time runs out.
class HeadersWaiter : public QObject
{
    Q_OBJECT
public:
    // A negative remainingMs means no time limit; 0 lets the timer fire on the next event loop
    // turn, after the caller has begun to wait.
    HeadersWaiter(QNetworkReply *reply, qint64 remainingMs)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &HeadersWaiter::fire);
        connect(reply, &QNetworkReply::finished, this, &HeadersWaiter::fire);
        connect(reply, &QNetworkReply::errorOccurred, this, &HeadersWaiter::fire);
        if (remainingMs >= 0) {
            m_timer.setSingleShot(true);
            m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
            connect(&m_timer, &QTimer::timeout, this, [this] {
                timedOut = true;
                fire();
            });
            m_timer.start(int(qMax<qint64>(remainingMs, 0)));
        }
    }
    bool timedOut = false;
    bool fired = false;

signals:
    void done();

private:
    void fire()
    {
        // A failing reply emits both errorOccurred and finished, so later signals must not emit
        // done() again.
        if (fired)
            return;
        fired = true;
        m_timer.stop();
        emit done();
    }
    QTimer m_timer;
};

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A reply that finished without a status counts too: a failed connection never gets headers, and
// waiting for them would not end.
bool headersArrived(const QNetworkReply *reply)
{
    return statusOf(reply) != 0 || reply->isFinished();
}

} // namespace

QString refusedScheme(const QUrl &url)
{
    const QString scheme = url.scheme().isEmpty() ? QStringLiteral("none") : url.scheme().toLower();
    return QStringLiteral("only http and https addresses are fetched (scheme: %1)").arg(scheme);
}

void ReplyDeleter::operator()(QNetworkReply *reply) const
{
    if (!reply)
        return;
    // Disconnecting first keeps the signals of the abort from reaching listeners. Deletion is
    // deferred because this may run inside one of the reply's own signals.
    reply->disconnect();
    abortReply(reply);
    reply->deleteLater();
}

int Result::status() const
{
    return reply ? statusOf(reply.get()) : 0;
}

QString tooManyRedirectsError()
{
    return QStringLiteral("Too many redirects (%1)").arg(kMaxRequests);
}

QCoro::Task<Result> open(QUrl url, Options options)
{
    Result result;
    if (!HttpClient::isFetchableUrl(url)) {
        result.errorString = QStringLiteral("Unsupported URL: ") + refusedScheme(url);
        co_return result;
    }
    QDeadlineTimer deadline = options.headersDeadlineMs > 0 ? QDeadlineTimer(options.headersDeadlineMs)
                                                            : QDeadlineTimer(QDeadlineTimer::Forever);

    // Servers close idle kept-alive connections when they like; a request that meets such a
    // close before any answer is sent once more (a GET changes nothing), on a new connection.
    bool resentAfterClose = false;
    for (int number = 1; number <= kMaxRequests; ++number) {
        QNetworkRequest request(url);
        for (const auto &h : options.headers)
            request.setRawHeader(h.first, h.second);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (options.transferTimeoutMs > 0)
            request.setTransferTimeout(options.transferTimeoutMs);
        ReplyPtr reply(HttpClient::nam().get(request));
        if (options.onRequest)
            options.onRequest(reply.get());

        // A reply that is already finished would not signal again, so the state is checked before
        // waiting.
        if (!headersArrived(reply.get())) {
            HeadersWaiter waiter(reply.get(), deadline.isForever() ? -1 : deadline.remainingTime());
            co_await qCoro(&waiter, &HeadersWaiter::done);
            // Headers that arrived by the time the coroutine resumes win over the timeout.
            if (waiter.timedOut && !headersArrived(reply.get())) {
                result.timedOut = true;
                result.errorString = QStringLiteral("TimeoutException after %1 ms").arg(options.headersDeadlineMs);
                co_return result;
            }
        }

        const int status = statusOf(reply.get());
        if (status == 0) {
            // Qt ends a transfer that outlived its transfer timeout as "canceled": before any
            // header, that is the server not answering in time, like the deadline above.
            const QNetworkReply::NetworkError error = reply->error();
            if (options.transferTimeoutMs > 0
                && (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)) {
                result.timedOut = true;
                result.errorString = QStringLiteral("TimeoutException after %1 ms").arg(options.transferTimeoutMs);
            } else if (error == QNetworkReply::RemoteHostClosedError && !resentAfterClose) {
                resentAfterClose = true;
                // Cancels the loop's increment, so the resend keeps its number: a close at request
                // 3 sends request 3 again, to the same URL. The flag is never reset, so the whole
                // chain gets one resend.
                --number;
                continue;
            } else {
                result.errorString = reply->errorString();
            }
            co_return result;
        }
        // Error statuses such as 404 are also returned as a reply, with errorString left empty.
        if (status < 300 || status > 399) {
            result.reply = std::move(reply);
            co_return result;
        }
        // Header lookup is case-insensitive: covers "location" and "Location".
        const QByteArray location = reply->rawHeader("location");
        if (location.isEmpty()) {
            result.reply = std::move(reply);
            co_return result;
        }
        const QUrl next = url.resolved(QUrl::fromEncoded(location.trimmed()));
        // At the last request the next address will not be fetched, so its scheme is not checked
        // and the redirect limit is the error reported.
        if (number < kMaxRequests && !HttpClient::isFetchableUrl(next)) {
            result.errorString = QStringLiteral("Redirect refused: ") + refusedScheme(next);
            co_return result;
        }
        if (options.onRedirect)
            options.onRedirect(number, kMaxRequests, next);
        if (number == kMaxRequests)
            break;
        url = next;
    }
    result.errorString = tooManyRedirectsError();
    co_return result;
}

} // namespace RedirectFollower

#include "redirect_follower.moc"
