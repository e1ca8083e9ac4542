#pragma once
// HTTP header lists as sent and received (names as written, one entry per line, order
// kept) and the few rules every part of the network layer applies to them.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

class QNetworkRequest;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Every value of header `name` (in any case) joined with ",", as one header line would carry them.
QByteArray joinedHeaderValue(const HttpHeaders &headers, QByteArrayView name);

// Connection, Keep-Alive, Proxy-*, TE, Trailer, Transfer-Encoding, Upgrade and every name
// listed in the message's own "Connection" header: they describe one hop and are never relayed.
bool isHopByHopHeader(const QByteArray &name, const QByteArray &connectionHeader = {});

// Whether an answer carries a body: never to a HEAD request, nor with a 1xx, 204 or 304 status.
bool answerCarriesBody(bool headRequest, int status);

// Sets the headers on a Qt request. Repeated names are joined, as HTTP allows for
// list-valued headers (Qt would keep only the last).
void setRequestHeaders(QNetworkRequest &request, const HttpHeaders &headers);
