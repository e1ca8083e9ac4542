/*
 * Sends one HTTP request per call and turns the outcome into a body or an exception. The four
 * public calls go through request(), which builds the address and headers, awaits the fetch and
 * sorts the failures by type. The two queries then pass the body to PlistCodec and rethrow its
 * errors as this client's own, while play and stop drop the body. The session id is sent with each
 * request and replaced once a stop has succeeded.
 */
#include "cast/protocols/airplay/airplay_client.h"

#include "cast/core/cast_exception.h"
#include "core/net/http_client.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>

AirPlayClient::AirPlayClient(QString host, int port, AirPlayTimeouts timeouts, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_port(port), m_timeouts(timeouts), m_sessionId(_generateUuid())
{
}

QString AirPlayClient::_generateUuid()
{
    quint8 b[16];
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(b), 4);
    // Byte 6 gets the version and byte 8 the variant: 0xAB becomes 0x4B and 0xFF becomes 0xBF, so
    // the third group starts with 4 and the fourth with 8, 9, a or b.
    b[6] = quint8((b[6] & 0x0F) | 0x40);
    b[8] = quint8((b[8] & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(b), 16).toHex());
    return hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20, 12);
}

// The parameters are taken by value because the coroutine suspends: its frame then owns them, and
// `operation` and `deadline` are still needed for the messages after the wait.
QCoro::Task<QByteArray> AirPlayClient::request(QString operation, QByteArray method, QString path, QByteArray contentType,
                                               QByteArray body, std::chrono::milliseconds deadline)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(path);
    HttpRequestOptions options;
    options.method = method;
    options.headers = {{"User-Agent", "MediaControl/1.0"}, {"X-Apple-Session-ID", m_sessionId.toLatin1()}};
    if (!contentType.isEmpty())
        options.headers.append({"Content-Type", contentType});
    options.body = body;
    options.deadlineMs = int(deadline.count());
    options.followRedirects = false;
    options.maxBodyBytes = kMaxReplyBytes;
    // Nothing of this client is touched after the wait: it may be gone by then.
    const HttpResponse response = co_await HttpClient::fetch(url, std::move(options));
    // The order of these checks decides the exception type: the deadline first, then a failure
    // before a status arrived, then a status other than 200. A 500 whose body broke off is
    // therefore reported as a status.
    if (response.timedOut)
        throw TimeoutError(QStringLiteral("AirPlay %1 timed out after %2 seconds").arg(operation).arg(deadline.count() / 1000.0));
    if (!response.completed() && response.status == 0)
        throw CastException(QStringLiteral("AirPlay %1: %2").arg(operation, response.errorString));
    if (response.status != 200)
        throw AirPlayClientException(QStringLiteral("AirPlay %1 failed with status %2").arg(operation).arg(response.status));
    // Here the status was 200 but the body did not arrive whole, so it must not reach the parser.
    if (!response.completed())
        throw CastException(QStringLiteral("AirPlay %1: %2").arg(operation, response.errorString));
    co_return response.body;
}

QCoro::Task<ServerInfo> AirPlayClient::getServerInfo()
{
    const QByteArray body = co_await request(QStringLiteral("server-info"), "GET", QStringLiteral("/server-info"), {}, {},
                                             m_timeouts.serverInfo);
    try {
        co_return PlistCodec::parseServerInfo(PlistCodec::parseReply(body));
    } catch (const PlistUnreadable &e) {
        throw CastException(QStringLiteral("AirPlay server-info reply unreadable: %1").arg(QString::fromUtf8(e.what())));
    } catch (const PlistFormatError &e) {
        throw AirPlayClientException(QStringLiteral("AirPlay server-info reply unreadable: %1").arg(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> AirPlayClient::play(QString url)
{
    // The parameters are plain "Name: value" lines, and playback starts from the beginning.
    const QByteArray body = "Content-Location: " + url.toUtf8() + "\nStart-Position: 0.0\n";
    co_await request(QStringLiteral("play"), "POST", QStringLiteral("/play"), "text/parameters", body, m_timeouts.play);
}

QCoro::Task<PlaybackInfo> AirPlayClient::getPlaybackInfo()
{
    const QByteArray body = co_await request(QStringLiteral("playback-info"), "GET", QStringLiteral("/playback-info"), {},
                                             {}, m_timeouts.playbackInfo);
    try {
        co_return PlistCodec::parsePlaybackInfo(PlistCodec::parseReply(body));
    } catch (const PlistUnreadable &e) {
        throw CastException(QStringLiteral("AirPlay playback-info reply unreadable: %1").arg(QString::fromUtf8(e.what())));
    } catch (const PlistFormatError &e) {
        throw AirPlayClientException(QStringLiteral("AirPlay playback-info reply unreadable: %1").arg(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> AirPlayClient::stop()
{
    // The client may be destroyed during the wait. A failed request throws past the assignment
    // below, so the old id stays in use.
    QPointer<AirPlayClient> self(this);
    co_await request(QStringLiteral("stop"), "POST", QStringLiteral("/stop"), {}, {}, m_timeouts.stop);
    if (self)
        self->m_sessionId = _generateUuid();
}
