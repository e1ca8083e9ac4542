// cast-probe session [--protocol chromecast|airplay] --host IP --port N --url URL --type hls|mp4|mkv|mpegTs
//                    [--title TEXT] [--hold SECONDS]
// Connects a ChromecastSession (the default) or an AirPlaySession with its real time limits, loads the media, keeps the session for
// --hold seconds and disconnects. One JSON line per event on stdout; exit 1 when connect or load fails.
#include "cast/core/cast_exception.h"
#include "cast/protocols/airplay/airplay_session.h"
#include "cast/protocols/chromecast/chromecast_session.h"
#include "core/json/ordered_json_writer.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QStringList>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace {

// Parses the options, creates the session for the chosen protocol and drives it through connect,
// load, hold and disconnect, printing JSON lines on the way. The steps run in a coroutine started
// from the event loop, while the session's signals are printed as they arrive. The session, the
// media and the exit code belong to runSessionProbe, which stays in exec() until the coroutine has
// asked the loop to quit, so the pointers handed to it remain valid.
void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Rethrows the stored exception to sort it by type. The last handler covers thrown values that are
// not std::exception, so nothing escapes into the coroutine.
QString errorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EngineError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void printError(const QString &stage, const QString &message)
{
    printLine(OrderedJsonWriter()
                  .beginObject()
                  .key("event").value("error")
                  .key("stage").value(stage)
                  .key("message").value(message)
                  .endObject()
                  .toJson());
}

// {"event":<event>,<key>:<value>}
template <typename T>
void printEvent(const char *event, const char *key, const T &value)
{
    printLine(OrderedJsonWriter().beginObject().key("event").value(event).key(key).value(value).endObject().toJson());
}

// A failed connect ends the run without a disconnect; a failed load still disconnects first.
// Errors from disconnect are swallowed in both places, so they change neither the output nor the
// exit code.
QCoro::Task<void> run(CastSession *session, CastMedia media, int holdSeconds, int *exitCode)
{
    // C++ does not allow co_await inside a catch handler, so the exception is stored and dealt
    // with after it, where the disconnect can be awaited.
    std::exception_ptr failure;
    try {
        co_await session->connect();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        printError("connect", errorMessage(failure));
        *exitCode = 1;
        co_return;
    }
    try {
        co_await session->loadMedia(media);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        printError("load", errorMessage(failure));
        try {
            co_await session->disconnect();
        } catch (...) {
        }
        *exitCode = 1;
        co_return;
    }
    if (holdSeconds > 0)
        co_await QCoro::sleepFor(std::chrono::seconds(holdSeconds));
    try {
        co_await session->disconnect();
    } catch (...) {
    }
    *exitCode = 0;
}

// Nobody awaits this task, so it has to end the event loop itself, whichever way run() came back.
QCoro::Task<void> runAndQuit(CastSession *session, CastMedia media, int holdSeconds, int *exitCode)
{
    co_await run(session, std::move(media), holdSeconds, exitCode);
    // Reports still queued are delivered before the loop ends.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace

int runSessionProbe(const QStringList &args)
{
    QString host, url, type, title, protocol = QStringLiteral("chromecast");
    int port = -1;
    int hold = 0;
    bool ok = true;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // For an option at the end of the list value() gives an empty string instead of reading
        // out of range.
        const QString value = args.value(i + 1);
        if (a == "--protocol") protocol = value;
        else if (a == "--host") host = value;
        else if (a == "--port") port = value.toInt(&ok);
        else if (a == "--url") url = value;
        else if (a == "--type") type = value;
        else if (a == "--title") title = value;
        else if (a == "--hold") hold = value.toInt(&ok);
        else { ok = false; break; }
        // Steps over the value just used. Leaving at the first bad number matters because ok is
        // shared: a later valid number would set it back to true.
        ++i;
        if (!ok)
            break;
    }
    const std::optional<CastMediaType> mediaType = castMediaTypeFromName(type);
    // The starting port of -1 makes a missing --port fail the range check, while a missing --hold
    // stays at 0, which is allowed and means no waiting.
    if (!ok || (protocol != "chromecast" && protocol != "airplay") || host.isEmpty() || port <= 0 || port > 65535 || url.isEmpty() || !mediaType || hold < 0) {
        QTextStream(stderr) << "usage: cast-probe session [--protocol chromecast|airplay] --host IP --port N --url URL --type hls|mp4|mkv|mpegTs"
                               " [--title TEXT] [--hold SECONDS]\n";
        return 2;
    }

    std::unique_ptr<CastSession> owned;
    if (protocol == "airplay")
        owned = std::make_unique<AirPlaySession>(
            CastDevice(QStringLiteral("cast-probe"), host, CastProtocol::airplay, QHostAddress(host), port));
    else
        owned = std::make_unique<ChromecastSession>(
            CastDevice(QStringLiteral("cast-probe"), host, CastProtocol::chromecast, QHostAddress(host), port));
    CastSession &session = *owned;
    // Signals are connected before the coroutine starts, so state changes during connect are
    // printed as well.
    QObject::connect(&session, &CastSession::stateChanged, [](SessionState state) {
        printEvent("state", "state", sessionStateName(state));
    });
    QObject::connect(&session, &CastSession::positionChanged, [](qint64 ms) {
        printEvent("position", "ms", ms);
    });
    QObject::connect(&session, &CastSession::durationChanged, [](qint64 ms) {
        printEvent("duration", "ms", ms);
    });
    QObject::connect(&session, &CastSession::volumeChanged, [](double level) {
        printEvent("volume", "level", level);
    });

    CastMedia media(url, *mediaType, title.isEmpty() ? std::nullopt : std::optional<QString>(title));
    // Starts as a failure and becomes 0 only when run() gets through to its end.
    int exitCode = 1;
    // The zero timer starts the work once the event loop is running. Capturing locals by reference
    // works because exec() keeps this function from returning.
    QTimer::singleShot(0, [&] { runAndQuit(owned.get(), media, hold, &exitCode); });
    QCoreApplication::exec();
    return exitCode;
}
