/*
 * Fetches the programme guide from one address, falls back to a second when the first gives
 * nothing usable, and swaps the result in for lookups. loadEpg() runs the whole path: download,
 * parse on a worker thread, replacement of the shared guide pointer, then the signal. After every
 * wait it checks that the service still exists before it touches a member. A load that fails at
 * both sources leaves the previous guide in place and emits nothing. The static functions at the
 * end only forward to the parsing classes.
 */
#include "apps/iptv_player/services/iptv_epg_service.h"

#include "apps/iptv_player/parsing/epg_name_normalizer.h"
#include "apps/iptv_player/parsing/xmltv_guide_reader.h"
#include "core/app_config.h"
#include "core/log.h"
#include "core/net/http_client.h"
#include "core/platform/process_memory.h"
#include "core/url_redaction.h"

#include <utility>

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

namespace {
// The worker tasks are made outside the coroutine: moving a frame variable into a lambda
// capture inside a coroutine body is miscompiled by some compilers (double free).
QFuture<JsonGuideResult> readJsonGuideInBackground(QByteArray body)
{
    return QtConcurrent::run([body = std::move(body)]() { return JsonGuideReader::_parseJsonEpgStatic(body); });
}

QFuture<std::shared_ptr<EpgGuide>> readXmltvInBackground(QByteArray body)
{
    return QtConcurrent::run(
        [body = std::move(body)]() mutable { return XmltvGuideReader::_parseEpgStatic(std::move(body)); });
}

// The address is taken by value because the coroutine outlives the call expression: a reference to
// a caller's temporary could dangle once the fetch suspends.
QCoro::Task<HttpResponse> fetchGuide(QUrl url, int deadlineMs, qint64 maxBytes)
{
    HttpRequestOptions request;
    request.deadlineMs = deadlineMs;
    request.maxBodyBytes = maxBytes;
    co_return co_await HttpClient::fetch(std::move(url), std::move(request));
}
} // namespace

IptvEpgService::Options IptvEpgService::defaultOptions()
{
    Options o;
    o.jsonGuideUrl = QUrl(AppConfig::jsonGuideUrl());
    o.xmltvUrl = QUrl(AppConfig::xmltvUrl());
    return o;
}

IptvEpgService::IptvEpgService(QObject *parent) : IptvEpgService(defaultOptions(), parent) {}

// Starting with an empty guide lets lookups dereference the pointer without a null check before
// the first load.
IptvEpgService::IptvEpgService(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_guide(std::make_shared<EpgGuide>())
{
}

IptvEpgService::~IptvEpgService() = default;

QCoro::Task<bool> IptvEpgService::loadEpg()
{
    // The service may be destroyed while a download or parse is pending.
    QPointer<IptvEpgService> self(this);
    // A copy in the coroutine's own frame, so the fallback's address and limits do not depend on a
    // member read after a wait.
    const Options options = m_options;

    Log::dev(QStringLiteral("[IPTV Provider] Cargando guía EPG en tiempo real (JSON)..."));
    HttpResponse json = co_await fetchGuide(options.jsonGuideUrl, options.jsonTimeoutMs, options.maxGuideBytes);
    if (!self)
        co_return false;
    // Only a finished 200 with a non-empty body settles on this source. A 404 or an empty 200 goes
    // on to the XMLTV file, while a 200 whose JSON has errors stays here with whatever was parsed.
    if (json.completed() && json.status == 200 && !json.body.isEmpty()) {
        // The exchange leaves an empty array behind, so this frame does not hold on to the
        // downloaded bytes while the worker parses them.
        JsonGuideResult parsed = co_await readJsonGuideInBackground(std::exchange(json.body, QByteArray()));
        if (!self)
            co_return false;
        if (!parsed.error.isEmpty())
            Log::dev(QStringLiteral("[IPTV Provider] Error parseando JSON EPG: ") + parsed.error);
        // Only the pointer changes: whoever still holds the previous guide through guide() keeps a
        // complete, unchanged table.
        m_guide = parsed.guide;
        ProcessMemory::releaseFreedSoon(); // the download, the parse's temporaries, the old guide
        Log::dev(QStringLiteral("[IPTV Provider] Guía EPG cargada con éxito: %1 canales mapeados.")
                     .arg(m_guide->keyCount()));
        emit epgLoaded();
        co_return true;
    }
    // Logs transport failures only; an unwanted status or an empty body reaches the fallback
    // without this line.
    if (!json.completed()) {
        Log::dev(QStringLiteral("[IPTV Provider] Falló descarga primaria JSON EPG: %1. Intentando XMLTV fallback...")
                     .arg(UrlRedaction::redactText(json.errorString)));
    }

    HttpResponse xml = co_await fetchGuide(options.xmltvUrl, options.xmltvTimeoutMs, options.maxGuideBytes);
    if (!self)
        co_return false;
    if (!xml.completed()) {
        Log::dev(QStringLiteral("[IPTV Provider] Error cargando EPG de respaldo: ") + UrlRedaction::redactText(xml.errorString));
        co_return false;
    }
    // The current guide stays and no signal is sent, as after a failed transfer.
    if (xml.status != 200)
        co_return false;
    std::shared_ptr<EpgGuide> guide = co_await readXmltvInBackground(std::exchange(xml.body, QByteArray()));
    if (!self)
        co_return false;
    m_guide = std::move(guide);
    ProcessMemory::releaseFreedSoon(); // the download, the parse's temporaries, the old guide
    Log::dev(QStringLiteral("[IPTV Provider] Guía EPG XMLTV de respaldo cargada: %1 canales.")
                 .arg(m_guide->lookupNameCount()));
    emit epgLoaded();
    co_return true;
}

QList<IptvEpgProgram> IptvEpgService::getEpgForChannel(const IptvChannelModel &channel) const
{
    return m_guide->getEpgForChannel(channel);
}

JsonGuideResult IptvEpgService::_parseJsonEpgStatic(QByteArrayView utf8) { return JsonGuideReader::_parseJsonEpgStatic(utf8); }

std::shared_ptr<EpgGuide> IptvEpgService::_parseEpgStatic(QByteArray utf8)
{
    return XmltvGuideReader::_parseEpgStatic(std::move(utf8));
}

std::optional<QDateTime> IptvEpgService::_parseXmltvDateStatic(QStringView text)
{
    return XmltvGuideReader::_parseXmltvDateStatic(text);
}

QString IptvEpgService::_normalizeName(QStringView text) { return EpgNameNormalizer::_normalizeName(text); }
