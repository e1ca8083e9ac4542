#pragma once
// The upstream side of a StreamRelay: one HTTP answer whose status, headers and body
// arrive over time. Two kinds exist: NetworkReplyUpstream (a QNetworkReply, used for
// https) and PlainHttpUpstream (our own HTTP/1.1 client on a socket in this thread,
// used for plain http because it moves bulk bytes with fewer copies and no thread hop).
//
// The relay polls: it reads while its client can take more, then asks whether the
// answer has failed or ended. Signals tell it when polling is worth doing again.
#include "core/net/http_headers.h"

#include <QObject>

class RelayUpstream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The final answer's status and headers are known (redirects already followed).
    virtual bool hasHead() const = 0;
    virtual int status() const = 0;
    // Every header as received; a repeated name comes once per value.
    virtual HttpHeaders headers() const = 0;
    // Body bytes ready now, at most maxBytes; empty when none are.
    virtual QByteArray read(qint64 maxBytes) = 0;
    // The body ended completely and everything has been read.
    virtual bool atEnd() const = 0;
    // Non-empty once the exchange broke and no more readable bytes are left.
    virtual QString error() const = 0;
    // Bounds what is buffered but not yet read (back-pressure towards the upstream).
    virtual void setReadBufferSize(qint64 bytes) = 0;
    // Drops the exchange; no signal follows.
    virtual void abort() = 0;

signals:
    // Something changed: the head arrived, bytes arrived, or the answer ended or failed.
    void progressed();
};
