#pragma once
// Loads the programme guide once and answers, for any channel entry, its programmes.
// Source order: the DTT provider's JSON guide (15 s for the whole answer), then the XMLTV
// file as fallback (20 s). Both are parsed on a background worker; the loaded guide replaces
// the previous one as a whole, so lookups on the UI thread never see a half-built table.
//
// IptvNotifier owns one instance and forwards to it:
//   IptvNotifier::loadEpg()            -> co_await loadEpg(); when it answers true, raise
//                                         IptvState::epgVersion by one and publish.
//   IptvNotifier::getEpgForChannel(ch) -> getEpgForChannel(ch)
//   IptvNotifier::_parseJsonEpgStatic / _parseEpgStatic / _parseXmltvDateStatic /
//   _normalizeName                     -> the statics below (same names).
// All log lines go to the developer log.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_epg_program.h"
#include "apps/iptv_player/parsing/epg_guide.h"
#include "apps/iptv_player/parsing/json_guide_reader.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

class IptvEpgService : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QUrl jsonGuideUrl;   // AppConfig::jsonGuideUrl()
        QUrl xmltvUrl;       // AppConfig::xmltvUrl()
        int jsonTimeoutMs = 15000;
        int xmltvTimeoutMs = 20000;
        // A larger guide download ends with an error. Far above real guides; the readers work on
        // the whole file in memory, so this also bounds what a guide can take.
        qint64 maxGuideBytes = qint64(1024) * 1024 * 1024;
    };
    static Options defaultOptions();

    explicit IptvEpgService(QObject *parent = nullptr);
    explicit IptvEpgService(Options options, QObject *parent = nullptr);
    ~IptvEpgService() override;

    // JSON guide, else XMLTV. Answers true when a guide was loaded (also an empty or partial
    // one from a JSON guide that answered 200 with bad content); false when nothing was.
    QCoro::Task<bool> loadEpg();

    // The entry's programmes sorted by start, or an empty list. Synchronous; UI thread.
    QList<IptvEpgProgram> getEpgForChannel(const IptvChannelModel &channel) const;

    // The guide loaded last (never null; empty until a load succeeds).
    std::shared_ptr<const EpgGuide> guide() const { return m_guide; }

    // The guide readers, for callers that keep the original names.
    static JsonGuideResult _parseJsonEpgStatic(QByteArrayView utf8);
    static std::shared_ptr<EpgGuide> _parseEpgStatic(QByteArray utf8);
    static std::optional<QDateTime> _parseXmltvDateStatic(QStringView text);
    static QString _normalizeName(QStringView text);

signals:
    // After every successful load.
    void epgLoaded();

private:
    Options m_options;
    std::shared_ptr<EpgGuide> m_guide;
};
