#include "apps/iptv_player/services/iptv_epg_service.h"

#include "apps/iptv_player/parsing/epg_name_normalizer.h"
#include "apps/iptv_player/parsing/xmltv_guide_reader.h"
#include "core/app_config.h"

IptvEpgService::Options IptvEpgService::defaultOptions()
{
    Options o;
    o.jsonGuideUrl = QUrl(AppConfig::jsonGuideUrl());
    o.xmltvUrl = QUrl(AppConfig::xmltvUrl());
    return o;
}

IptvEpgService::IptvEpgService(QObject *parent) : IptvEpgService(defaultOptions(), parent) {}
IptvEpgService::IptvEpgService(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_guide(std::make_shared<EpgGuide>())
{
}
IptvEpgService::~IptvEpgService() = default;

QCoro::Task<bool> IptvEpgService::loadEpg() { co_return false; }

QList<IptvEpgProgram> IptvEpgService::getEpgForChannel(const IptvChannelModel &channel) const
{
    return m_guide->getEpgForChannel(channel);
}

JsonGuideResult IptvEpgService::_parseJsonEpgStatic(QByteArrayView utf8) { return JsonGuideReader::_parseJsonEpgStatic(utf8); }
std::shared_ptr<EpgGuide> IptvEpgService::_parseEpgStatic(QByteArray utf8) { return XmltvGuideReader::_parseEpgStatic(std::move(utf8)); }
std::optional<QDateTime> IptvEpgService::_parseXmltvDateStatic(QStringView text) { return XmltvGuideReader::_parseXmltvDateStatic(text); }
QString IptvEpgService::_normalizeName(QStringView text) { return EpgNameNormalizer::_normalizeName(text); }
