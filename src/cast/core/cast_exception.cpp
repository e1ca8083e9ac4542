/*
 * Builds each error's text once from a fixed prefix and the message; what() and toString() carry
 * the prefix, message() does not.
 */
#include "cast/core/cast_exception.h"

EngineError::EngineError(const QString &prefix, const QString &message)
    : std::runtime_error((prefix + message).toStdString()), m_message(message), m_text(prefix + message)
{
}

// Subclasses that inherit this constructor show the same "CastException: " prefix, not their own
// names.
CastException::CastException(const QString &message) : EngineError(QStringLiteral("CastException: "), message) {}

AirPlayClientException::AirPlayClientException(const QString &message)
    : EngineError(QStringLiteral("AirPlayClientException: "), message)
{
}

StateError::StateError(const QString &message) : EngineError(QStringLiteral("Bad state: "), message) {}

TimeoutError::TimeoutError(const QString &message) : EngineError(QStringLiteral("TimeoutException: "), message) {}
