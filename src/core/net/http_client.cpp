#include "core/net/http_client.h"

#include "core/net/large_buffer_release.h"
#include "core/net/network_reply_abort.h"
#include "core/net/plain_http_upstream.h"
#include "core/utils/signal_wake.h"

#include <QCoro/QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <new>

qint64 announcedBodyLength(QByteArrayView method, int status, const HttpHeaders &headers)
{
    if (!answerCarriesBody(method == "HEAD", status))
        return -1;
    // Qt inflates a compressed body itself; the announced length counts the compressed bytes.
    const QByteArray encoding = joinedHeaderValue(headers, "content-encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return -1;
    const QByteArray length = joinedHeaderValue(headers, "content-length").trimmed();
    if (length.isEmpty())
        return -1;
    bool ok = false;
    const qint64 n = length.toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

namespace {
// Errors of the connection or of the answer's framing, as opposed to the ones Qt derives
// from an HTTP status (those still make a completed exchange).
bool isTransportError(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
           || error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError;
}
} // namespace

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

QString bodyTooLargeError(qint64 maxBytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    const QString limit = maxBytes >= kMiB && maxBytes % kMiB == 0 ? QStringLiteral("%1 MiB").arg(maxBytes / kMiB)
                                                                    : QStringLiteral("%1 bytes").arg(maxBytes);
    return QStringLiteral("Body larger than the limit of %1").arg(limit);
}

bool isFetchableUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

namespace {
// Reading a body holds the event loop at most about this long at a time (a frame): a peer that
// sends without a pause must not freeze the window, nor keep the deadlines from being seen.
constexpr qint64 kReadSliceNs = 8'000'000;

QDeadlineTimer deadlineIn(int ms)
{
    return ms > 0 ? QDeadlineTimer(ms) : QDeadlineTimer(QDeadlineTimer::Forever);
}

// A growing array is copied whole each time it outgrows its room: for a body of hundreds of MiB
// that is a long stall and twice the memory. Once a capped body passes a few MiB, room for all
// of it (its announced length, else the cap) is taken at once; pages count only once bytes land
// in them. Where that much cannot be had, the body grows as usual.
void makeRoom(QByteArray &body, qint64 more, qint64 cap, qint64 announced)
{
    constexpr qint64 kGrowsAsUsual = 4 * 1024 * 1024;
    const qint64 needed = body.size() + more;
    if (cap <= 0 || needed <= body.capacity() || needed <= kGrowsAsUsual)
        return;
    const qint64 room = announced >= needed && announced <= cap ? announced : cap + more;
    if (room <= body.capacity())
        return;
    try {
        body.reserve(room);
    } catch (const std::bad_alloc &) {
    }
}

// Drops a body that will not be used: a large one is given back on a worker thread, in slices.
void dropBody(QByteArray &body)
{
    LargeBufferRelease::releaseInBackground(body);
}

// Plain http goes through our own HTTP/1.1 client: it follows the body's framing itself, so a
// chunked body without its last chunk is an error (Qt's reply may report it as whole).
QCoro::Task<HttpResponse> fetchPlain(QUrl url, HttpRequestOptions options)
{
    HttpResponse result;
    result.finalUrl = url;
    std::unique_ptr<PlainHttpUpstream, void (*)(PlainHttpUpstream *)> upstream(
        new PlainHttpUpstream({options.method, url, options.headers, options.body}, &nam()),
        [](PlainHttpUpstream *u) {
            u->abort();
            u->deleteLater();
        });
    PlainHttpUpstream *raw = upstream.get();
    SignalWake progressed(raw, &RelayUpstream::progressed);

    if (options.abortWhenGone) {
        QObject::connect(options.abortWhenGone, &QObject::destroyed, &progressed, [raw, &progressed] {
            raw->abort();
            progressed.notify();
        });
    }

    const QDeadlineTimer deadline = deadlineIn(options.deadlineMs);
    const QDeadlineTimer headersDeadline = deadlineIn(options.headersDeadlineMs);
    // Started by the headers, restarted by each piece of the body.
    QDeadlineTimer silence = QDeadlineTimer::Forever;
    auto heardFrom = [&] {
        if (options.inactivityMs > 0 && raw->hasHead())
            silence = deadlineIn(options.inactivityMs);
    };
    // The deadline that has passed, in ms (0: none). The headers' one counts only until they came.
    auto passedDeadline = [&]() -> int {
        const bool headersLate = !raw->hasHead() && headersDeadline.hasExpired();
        const bool late = deadline.hasExpired();
        if (headersLate && (!late || headersDeadline.deadlineNSecs() <= deadline.deadlineNSecs()))
            return options.headersDeadlineMs;
        if (late)
            return options.deadlineMs;
        return silence.hasExpired() ? options.inactivityMs : 0;
    };
    auto untilNextDeadline = [&]() -> std::chrono::milliseconds {
        qint64 ms = deadline.remainingTime();
        const qint64 other = raw->hasHead() ? silence.remainingTime() : headersDeadline.remainingTime();
        if (other >= 0 && (ms < 0 || other < ms))
            ms = other;
        return std::chrono::milliseconds(ms);
    };

    int timedOut = 0;
    while (true) {
        // What is there now, for at most a slice; the size cap and the deadlines are checked as
        // the bytes come, so an endless body ends at either.
        QElapsedTimer slice;
        slice.start();
        bool sliceUsed = false;
        const qint64 announced = raw->hasHead() ? announcedBodyLength(options.method, raw->status(), raw->headers()) : -1;
        if (silence.isForever())
            heardFrom();
        for (QByteArray part = raw->read(1 << 20); !part.isEmpty(); part = raw->read(1 << 20)) {
            heardFrom();
            makeRoom(result.body, part.size(), options.maxBodyBytes, announced);
            result.body += part;
            if (options.maxBodyBytes > 0 && result.body.size() > options.maxBodyBytes) {
                raw->abort();
                dropBody(result.body);
                result.tooLarge = true;
                result.errorString = HttpClient::bodyTooLargeError(options.maxBodyBytes);
                co_return result;
            }
            if (slice.nsecsElapsed() > kReadSliceNs) {
                sliceUsed = true;
                break;
            }
        }
        if (!raw->error().isEmpty() || raw->atEnd())
            break;
        if ((timedOut = passedDeadline()) > 0) {
            raw->abort();
            break;
        }
        if (sliceUsed)
            co_await progressed.yieldTurn(); // more is waiting: read on after one turn of the event loop
        else
            co_await progressed.next(untilNextDeadline());
    }

    if (timedOut > 0) {
        dropBody(result.body);
        result.timedOut = true;
        result.errorString = QStringLiteral("TimeoutException after %1 ms").arg(timedOut);
        co_return result;
    }
    result.status = raw->hasHead() ? raw->status() : 0;
    for (const auto &h : raw->headers())
        result.headers.append({h.first.toLower(), h.second});
    if (!raw->error().isEmpty()) {
        result.errorString = raw->error();
        dropBody(result.body);
    } else if (result.body.capacity() - result.body.size() > (1 << 20)) {
        result.body.squeeze(); // the room taken for the cap, given back
    }
    co_return result;
}

// One request through Qt's network access. `closedBeforeAnswer` tells whether the server
// closed the connection before any status line.
QCoro::Task<HttpResponse> fetchByQt(QUrl url, HttpRequestOptions options, bool *closedBeforeAnswer)
{
    HttpResponse result;
    result.finalUrl = url;
    *closedBeforeAnswer = false;
    QNetworkRequest request(url);
    for (const auto &h : options.headers)
        request.setRawHeader(h.first, h.second);
    if (options.inactivityMs > 0)
        request.setTransferTimeout(options.inactivityMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         options.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                 : QNetworkRequest::ManualRedirectPolicy);
    // HEAD goes as such: Qt then expects no body after the headers.
    QNetworkReply *raw = options.body.isEmpty() && options.method == "GET"    ? nam().get(request)
                         : options.body.isEmpty() && options.method == "HEAD" ? nam().head(request)
                                                                             : nam().sendCustomRequest(request, options.method, options.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) { r->deleteLater(); });

    // Which deadline fired, in ms (0: none).
    auto timedOut = std::make_shared<int>(0);
    QTimer deadline;
    QTimer headersDeadline;
    QPointer<QNetworkReply> guard(raw);
    auto abortAfter = [guard, timedOut](int ms) {
        return [guard, timedOut, ms] {
            if (guard && replyCanBeAborted(guard)) {
                *timedOut = ms;
                guard->abort();
            }
        };
    };
    if (options.deadlineMs > 0) {
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
        QObject::connect(&deadline, &QTimer::timeout, abortAfter(options.deadlineMs));
        deadline.start(options.deadlineMs);
    }
    if (options.headersDeadlineMs > 0) {
        headersDeadline.setSingleShot(true);
        headersDeadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&headersDeadline, &QTimer::timeout, abortAfter(options.headersDeadlineMs));
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &headersDeadline, &QTimer::stop);
        headersDeadline.start(options.headersDeadlineMs);
    }

    if (options.abortWhenGone) {
        QObject::connect(options.abortWhenGone, &QObject::destroyed, raw, [guard] {
            if (guard && replyCanBeAborted(guard))
                guard->abort();
        });
    }

    // The body is taken from Qt as it comes and the cap is held on the bytes read: Qt's progress
    // signal is not a cap (a fast answer can arrive whole before it is emitted). An announced
    // length over the cap ends the fetch at its headers.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    // The length the answer owes, read once from its headers (again for each answer of a
    // redirect Qt follows itself, which hands over no body of its own).
    auto announced = std::make_shared<qint64>(-1);
    const qint64 cap = options.maxBodyBytes;
    const bool redirectsByQt = options.followRedirects;
    const QByteArray method = options.method;
    auto endTooLarge = [guard, tooLarge] {
        *tooLarge = true;
        if (replyCanBeAborted(guard))
            guard->abort();
    };
    auto readArrived = [guard, body, tooLarge, cap, announced, endTooLarge] {
        if (!guard || *tooLarge || guard->bytesAvailable() <= 0)
            return;
        makeRoom(*body, guard->bytesAvailable(), cap, *announced);
        *body += guard->readAll();
        if (cap > 0 && body->size() > cap)
            endTooLarge();
    };
    if (cap > 0) {
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [guard, cap, announced, method, redirectsByQt, endTooLarge] {
            if (!guard)
                return;
            const int status = guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool redirectedByQt = redirectsByQt && status >= 300 && status < 400;
            *announced = status == 0 || redirectedByQt ? -1 : announcedBodyLength(method, status, guard->rawHeaderPairs());
            if (*announced > cap)
                endTooLarge();
        });
    }
    QObject::connect(raw, &QIODevice::readyRead, raw, readArrived);

    if (raw->isRunning())
        co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));

    readArrived(); // what came with the end
    result.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.finalUrl = raw->url();
    for (const auto &pair : raw->rawHeaderPairs())
        result.headers.append({pair.first.toLower(), pair.second});
    result.body = std::exchange(*body, QByteArray());
    result.timedOut = *timedOut > 0;
    result.tooLarge = *tooLarge;
    if (result.tooLarge) {
        result.status = 0;
        result.errorString = bodyTooLargeError(options.maxBodyBytes);
    } else if (result.timedOut) {
        result.status = 0;
        result.errorString = QStringLiteral("TimeoutException after %1 ms").arg(*timedOut);
    } else if (raw->error() != QNetworkReply::NoError && (result.status == 0 || isTransportError(raw->error()))) {
        // A connection lost after the status line (a chunked body without its last chunk among
        // them) leaves a partial body: a failure, whatever status came first.
        result.errorString = raw->errorString();
        *closedBeforeAnswer = result.status == 0 && raw->error() == QNetworkReply::RemoteHostClosedError;
    } else if (const qint64 due = announcedBodyLength(options.method, result.status, result.headers);
               due >= 0 && result.body.size() < due) {
        // Qt may end a short body as if it were whole; the announced length decides.
        result.errorString = QStringLiteral("Connection closed after %1 of %2 body bytes").arg(result.body.size()).arg(due);
    }
    if (!result.errorString.isEmpty())
        dropBody(result.body);
    else if (result.body.capacity() - result.body.size() > (1 << 20))
        result.body.squeeze(); // the room taken for the cap, given back
    co_return result;
}

} // namespace

QCoro::Task<HttpResponse> fetch(QUrl url, HttpRequestOptions options)
{
    if (!isFetchableUrl(url)) {
        HttpResponse result;
        result.finalUrl = url;
        result.errorString = QStringLiteral("Unsupported URL: only http and https are fetched");
        co_return result;
    }
    if (options.followRedirects && PlainHttpUpstream::handles(url))
        co_return co_await fetchPlain(std::move(url), std::move(options));
    // Servers close idle kept-alive connections when they like. Qt resends a request that meets
    // such a close, but from a budget per connection that earlier failures use up: a GET or HEAD
    // closed before any answer is sent once more here (it changes nothing on the server).
    bool closedBeforeAnswer = false;
    HttpResponse result = co_await fetchByQt(url, options, &closedBeforeAnswer);
    if (closedBeforeAnswer && options.body.isEmpty() && (options.method == "GET" || options.method == "HEAD"))
        result = co_await fetchByQt(std::move(url), std::move(options), &closedBeforeAnswer);
    co_return result;
}

QCoro::Task<HttpResponse> get(QUrl url, int deadlineMs, qint64 maxBodyBytes, HttpHeaders headers)
{
    HttpRequestOptions options;
    options.deadlineMs = deadlineMs;
    options.maxBodyBytes = maxBodyBytes;
    options.headers = std::move(headers);
    co_return co_await fetch(std::move(url), std::move(options));
}

} // namespace HttpClient
