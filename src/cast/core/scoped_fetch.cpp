/*
 * Runs one GET as a coroutine and collects the body in memory. Each turn of the loop drains what
 * has arrived, then looks for an error, the end and the deadline, and sleeps until the upstream
 * progresses or the time is up. The status is filled in only after a whole answer, so a failed
 * result has status 0 and a text in error.
 */
#include "cast/core/scoped_fetch.h"

#include "core/net/plain_http_upstream.h"
#include "core/utils/signal_wake.h"

#include <QElapsedTimer>
#include <memory>

QCoro::Task<ScopedFetchResult> ScopedFetch::get(QUrl url, FetchScopePtr scope, int deadlineMs, qint64 maxBodyBytes)
{
    ScopedFetchResult result;
    if (!HttpClient::isFetchableUrl(url)) {
        result.error = QStringLiteral("Unsupported URL: only http and https are fetched");
        co_return result;
    }
    // The scope travels with the request, and identity asks for an uncompressed body, since
    // nothing is decoded here.
    auto upstream = std::make_unique<PlainHttpUpstream>(
        PlainHttpUpstream::Request{"GET", url, {{"User-Agent", "Mozilla/5.0"}, {"Accept-Encoding", "identity"}}, {}, scope},
        &HttpClient::nam());
    upstream->setReadBufferSize(1024 * 1024);
    SignalWake progressed(upstream.get(), &RelayUpstream::progressed);
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // Draining comes before the end check, so the last bytes are in the body when the loop
        // breaks.
        if (upstream->hasHead()) {
            for (QByteArray chunk = upstream->read(1024 * 1024); !chunk.isEmpty(); chunk = upstream->read(1024 * 1024)) {
                result.body += chunk;
                // A body of exactly maxBodyBytes passes; one byte more ends the fetch and discards
                // what was read.
                if (result.body.size() > maxBodyBytes) {
                    upstream->abort();
                    result.body.clear();
                    result.error = HttpClient::bodyTooLargeError(maxBodyBytes);
                    co_return result;
                }
            }
        }
        if (!upstream->error().isEmpty()) {
            result.error = upstream->error();
            co_return result;
        }
        if (upstream->atEnd()) {
            if (!upstream->hasHead()) {
                result.error = QStringLiteral("No answer from upstream");
                co_return result;
            }
            break;
        }
        // The clock spans the whole request: with a deadline of 5000 ms and 1200 ms gone, the next
        // wait lasts at most 3800 ms, however often data arrives.
        const qint64 left = deadlineMs - clock.elapsed();
        if (left <= 0) {
            upstream->abort();
            result.body.clear();
            result.error = QStringLiteral("No whole answer within %1 ms").arg(deadlineMs);
            co_return result;
        }
        co_await progressed.next(std::chrono::milliseconds(left));
    }
    result.status = upstream->status();
    co_return result;
}
