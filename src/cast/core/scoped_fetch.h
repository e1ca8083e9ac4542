#pragma once
// Fetches a whole body for the media proxy's own use (playlists and segments it reads before
// answering), within a route's reach (FetchScope), with a whole-request deadline and a size cap.
#include "core/net/address_class.h"
#include "core/net/http_client.h"

#include <QCoro/QCoroTask>
#include <QUrl>

struct ScopedFetchResult
{
    int status = 0;
    QByteArray body;
    QString error; // empty when a whole answer came (any status)

    bool isSuccess() const { return error.isEmpty() && status >= 200 && status < 300; }
};

namespace ScopedFetch {
QCoro::Task<ScopedFetchResult> get(QUrl url, FetchScopePtr scope, int deadlineMs, qint64 maxBodyBytes);
} // namespace ScopedFetch
