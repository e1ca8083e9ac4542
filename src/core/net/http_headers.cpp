/*
 * Joins, classifies and passes on HTTP header lists, matching names without regard to case. The
 * functions share no state, and a name that occurs more than once has its values combined rather
 * than replaced.
 */
#include "core/net/http_headers.h"

#include <QHash>
#include <QNetworkRequest>

QByteArray joinedHeaderValue(const HttpHeaders &headers, QByteArrayView name)
{
    QByteArray joined;
    for (const auto &h : headers) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            joined += (joined.isEmpty() ? "" : ",") + h.second;
    }
    return joined;
}

bool answerCarriesBody(bool headRequest, int status)
{
    return !headRequest && status >= 200 && status != 204 && status != 304;
}

bool isHopByHopHeader(const QByteArray &name, const QByteArray &connectionHeader)
{
    static const char *const names[] = {"connection", "keep-alive", "proxy-authenticate", "proxy-authorization",
                                        "proxy-connection", "te", "trailer", "trailers", "transfer-encoding", "upgrade"};
    for (const char *n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    // Names the message lists itself, as in "close, X-Foo"; trimming keeps the space after a comma
    // from spoiling the match.
    if (!connectionHeader.isEmpty()) {
        for (const QByteArray &token : connectionHeader.split(','))
            if (name.compare(token.trimmed(), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

void setRequestHeaders(QNetworkRequest &request, const HttpHeaders &headers)
{
    // The list keeps the first spelling and the order, the hash the joined values by lower-case
    // name: "Accept: a" and "accept: b" go out as "Accept: a, b".
    QList<QByteArray> order;
    QHash<QByteArray, QByteArray> values;
    for (const auto &h : headers) {
        const QByteArray key = h.first.toLower();
        if (!values.contains(key)) {
            order.append(h.first);
            values.insert(key, h.second);
        } else {
            values[key] += ", " + h.second;
        }
    }
    for (const QByteArray &name : order)
        request.setRawHeader(name, values.value(name.toLower()));
}
