#pragma once
// Ending a Qt network reply early. A reply that has already reported an error is ending on
// its own (its "finished" follows); aborting it then makes Qt report a second error and warn
// "… this method must only be called once". Deleting such a reply is enough to stop it.
class QNetworkReply;

// True while the transfer runs and has reported no error: only then may it be aborted.
bool replyCanBeAborted(const QNetworkReply *reply);
// Aborts the reply when it can be; answers whether it did.
bool abortReply(QNetworkReply *reply);
