#pragma once
// The type and group rules of M3U entries: what an entry's address, group title and name say
// about its type ("Live TV", "Movies", "Series", "Radios"), which category it lands in, and
// which groups the DTT provider's lists drop (foreign-language ones). Read in place over the
// UTF-8 bytes the scanner found; a group title is worked out once per piece.
#include "apps/iptv_player/models/iptv_channel_list.h"
#include "apps/iptv_player/parsing/m3u_scanner.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace M3uEntryRules {

// What the address, group title and name each say about an entry's type.
struct TypeHints
{
    bool radio = false;
    bool series = false;
    bool movie = false;
};

// What a group title says, worked out once per distinct title: group titles repeat across
// thousands of entries.
struct GroupFacts
{
    bool foreign = false; // dropped from the DTT provider's lists
    TypeHints hints;
    std::uint32_t category = 0; // index in the piece's table of titles
};

// The category of entries that name the extra channel's region, and of the extra channel.
const QString &valencianaCategory();

struct EntryClass
{
    std::uint32_t category = 0; // index in the piece's table of titles
    IptvChannelList::Type type = IptvChannelList::Live;
};

// Classifies the entries of one piece, filling the piece's table of category names in the
// order the categories first appear.
class EntryClassifier
{
public:
    EntryClassifier(bool isDtt, QStringList &categories) : m_isDtt(isDtt), m_categories(categories) {}
    // None when the entry is dropped (a foreign group of the DTT provider's lists).
    std::optional<EntryClass> classify(const M3uScanner::RawEntry &entry);

private:
    const GroupFacts &facts(const M3uScanner::Slice &group);
    std::uint32_t fixed(const QString &name, std::optional<std::uint32_t> &slot);

    bool m_isDtt;
    QStringList &m_categories;
    // The categories that no group title gives: entries without one, and the extra channel's region.
    std::optional<std::uint32_t> m_otros, m_valenciana;
    std::unordered_map<std::string_view, GroupFacts> m_facts;
};

} // namespace M3uEntryRules
