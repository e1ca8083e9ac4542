/*
 * Asks the portal for its configuration, checks the reply step by step and logs the socket address
 * it finds; nothing is stored or handed back to the caller. A failed request or unreadable JSON is
 * logged too, while another status, a missing success flag or an absent address just ends the
 * probe.
 */
#include "core/config_probe.h"

#include "core/app_config.h"
#include "core/log.h"
#include "core/net/http_client.h"
#include "core/portal_reply_caps.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ConfigProbe {

QCoro::Task<> run(int timeoutMs)
{
    const QUrl url(AppConfig::portalBaseUrl() + QStringLiteral("/api/config"));
    const HttpResponse response = co_await HttpClient::get(url, timeoutMs, PortalReplyCaps::kConfigBytes);
    if (!response.completed()) {
        Log::console(QStringLiteral("[Sockets] Failed to fetch dynamic config: ") + response.errorString);
        co_return;
    }
    if (response.status != 200)
        co_return;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        Log::console(QStringLiteral("[Sockets] Failed to fetch dynamic config: FormatException: ")
                     + (err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not a JSON object")));
        co_return;
    }
    const QJsonObject obj = doc.object();
    // The comparison includes the JSON type: only the boolean true passes, not "true" or 1, and an
    // absent key does not either.
    if (obj.value(QStringLiteral("success")) != QJsonValue(true))
        co_return;
    const QJsonValue socketUrl = obj.value(QStringLiteral("socketUrl"));
    if (socketUrl.isUndefined() || socketUrl.isNull())
        co_return;
    // A value that is not a string, such as a number, is written out as text for the log.
    const QString text = socketUrl.isString() ? socketUrl.toString() : socketUrl.toVariant().toString();
    if (text.isEmpty())
        co_return;
    Log::console(QStringLiteral("[Sockets] Dynamically loaded configuration from Next.js server: ") + text);
}

} // namespace ConfigProbe
