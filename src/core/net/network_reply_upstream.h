#pragma once
// A QNetworkReply seen as a relay upstream. Qt follows redirects by itself: the head is
// the final answer's (a redirect being followed is not shown). HTTP error statuses are
// answers like any other; only a broken exchange counts as an error.
#include "core/net/relay_upstream.h"

#include <QNetworkReply>
#include <QPointer>

class NetworkReplyUpstream : public RelayUpstream
{
    Q_OBJECT
public:
    // Takes ownership of the reply (aborted when this goes away unfinished).
    explicit NetworkReplyUpstream(QNetworkReply *reply, QObject *parent = nullptr);
    // Sends a relayed request through `nam` with the relay's headers. Qt follows at most
    // `maxRedirects` redirects, never from https to http.
    static NetworkReplyUpstream *send(QNetworkAccessManager *nam, const QByteArray &method, const QUrl &url,
                                      const HttpHeaders &headers, const QByteArray &body, int maxRedirects,
                                      QObject *parent = nullptr);
    ~NetworkReplyUpstream() override;

    bool hasHead() const override;
    int status() const override;
    HttpHeaders headers() const override;
    QByteArray read(qint64 maxBytes) override;
    bool atEnd() const override;
    QString error() const override;
    void setReadBufferSize(qint64 bytes) override;
    void abort() override;

private:
    bool drained() const;
    QPointer<QNetworkReply> m_reply;
};
