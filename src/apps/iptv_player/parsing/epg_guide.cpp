#include "apps/iptv_player/parsing/epg_guide.h"

struct EpgGuide::Fuzzy {};

EpgGuide::EpgGuide() = default;
EpgGuide::~EpgGuide() = default;
int EpgGuide::programmeCountForKey(int keyIndex) const { return int(m_keys[size_t(keyIndex)].programmes.size()); }
const EpgGuide::Programme &EpgGuide::programmeAt(int keyIndex, int i) const { return m_keys[size_t(keyIndex)].programmes[size_t(i)]; }
QString EpgGuide::programmeTitle(const Programme &) const { return {}; }
QString EpgGuide::programmeDescription(const Programme &) const { return {}; }
QString EpgGuide::keyForLookupName(const QString &) const { return {}; }
QList<IptvEpgProgram> EpgGuide::programsForKey(const QString &) const { return {}; }
QList<IptvEpgProgram> EpgGuide::getEpgForChannel(const IptvChannelModel &) const { return {}; }
int EpgGuide::matchKeyIndex(const IptvChannelModel &) const { return -1; }

EpgGuide::Builder::Builder() : m_guide(std::make_shared<EpgGuide>()) {}
QByteArray &EpgGuide::Builder::text() { return m_guide->m_text; }
void EpgGuide::Builder::setText(QByteArray text) { m_guide->m_text = std::move(text); }
int EpgGuide::Builder::keyFor(const QString &) { return 0; }
void EpgGuide::Builder::setProgrammes(int, std::vector<Programme>) {}
void EpgGuide::Builder::addProgramme(int, const Programme &) {}
void EpgGuide::Builder::setLookupName(const QString &, const QString &) {}
int EpgGuide::Builder::lookupNameCount() const { return 0; }
std::shared_ptr<EpgGuide> EpgGuide::Builder::finish() { return m_guide; }
