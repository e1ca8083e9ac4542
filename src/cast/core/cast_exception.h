#pragma once
// Failures the casting engine raises. Every kind carries a message and has a text
// form that the casting control shows to the user as it stands. Catch EngineError
// to handle them all; errors of sockets, TLS and HTTP pass through unchanged.
#include <QString>
#include <stdexcept>

class EngineError : public std::runtime_error
{
public:
    const QString &message() const { return m_message; }
    // The text shown to the user, e.g. "CastException: Receiver returned LOAD_FAILED".
    const QString &toString() const { return m_text; }

protected:
    EngineError(const QString &prefix, const QString &message);

private:
    QString m_message;
    QString m_text;
};

// "CastException: " + message.
class CastException : public EngineError
{
public:
    explicit CastException(const QString &message);
};

// An AirPlay receiver asks for pairing (it answered 403).
class NeedsPairingException : public CastException
{
public:
    using CastException::CastException;
};

// One Chromecast load attempt failed.
class MediaLoadFailedException : public CastException
{
public:
    using CastException::CastException;
};

// An AirPlay request answered other than 200: "AirPlayClientException: " + message.
class AirPlayClientException : public EngineError
{
public:
    explicit AirPlayClientException(const QString &message);
};

// Use in the wrong state: "Bad state: " + message.
class StateError : public EngineError
{
public:
    explicit StateError(const QString &message);
};

// A wait that ran out: "TimeoutException: " + message.
class TimeoutError : public EngineError
{
public:
    explicit TimeoutError(const QString &message);
};
