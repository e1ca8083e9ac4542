#pragma once
// Addresses and namespaces of the Cast V2 protocol.
#include <QString>

namespace CastNamespaces {
inline const QString connection = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");
inline const QString heartbeat = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");
inline const QString receiver = QStringLiteral("urn:x-cast:com.google.cast.receiver");
inline const QString media = QStringLiteral("urn:x-cast:com.google.cast.media");

inline const QString platformReceiverId = QStringLiteral("receiver-0");
inline const QString senderId = QStringLiteral("sender-0");
// The default media receiver application.
inline const QString defaultMediaReceiverAppId = QStringLiteral("CC1AD845");
} // namespace CastNamespaces
