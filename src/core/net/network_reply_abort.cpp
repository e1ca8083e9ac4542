/*
 * Guards QNetworkReply::abort(), so that a null, finished or already failed reply is left alone
 * and answered with false.
 */
#include "core/net/network_reply_abort.h"

#include <QNetworkReply>

bool replyCanBeAborted(const QNetworkReply *reply)
{
    return reply && reply->isRunning() && reply->error() == QNetworkReply::NoError;
}

bool abortReply(QNetworkReply *reply)
{
    if (!replyCanBeAborted(reply))
        return false;
    reply->abort();
    return true;
}
