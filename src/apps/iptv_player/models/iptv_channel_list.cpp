/*
 * Keeps playlist entries as offsets into the file's bytes and makes their QStrings when a row is
 * read. Rows below m_fileCount come from the file's pieces, later rows from m_records. A read
 * first asks heldRecord, which gives the record of a later or replaced row; otherwise where()
 * finds the piece and the index in it, and the entry is read from there. Copies share the file
 * data, so a replacement goes into the copy's own m_replaced and leaves the shared data alone.
 */
#include "apps/iptv_player/models/iptv_channel_list.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {
const QString kNoName = QStringLiteral("Canal sin nombre");

// Returns a reference because RowSummary keeps the address of the result. A value outside the enum
// reads as live.
const QString &typeText(IptvChannelList::Type type)
{
    switch (type) {
    case IptvChannelList::Movies:
        return IptvChannelModel::kTypeMovies;
    case IptvChannelList::Series:
        return IptvChannelModel::kTypeSeries;
    case IptvChannelList::Radios:
        return IptvChannelModel::kTypeRadios;
    case IptvChannelList::Live:
        break;
    }
    return IptvChannelModel::kTypeLive;
}
} // namespace

void IptvChannelList::FilePiece::append(const FileEntry &e, std::uint32_t lineOffset, std::uint32_t lineSize)
{
    // This order is the index order of offsets and sizes; entry() reads them back with the same
    // numbers.
    const Text inLine[4] = {e.name, e.logoUrl, e.tvgId, e.tvgName};
    // The comparisons are strict because 0xffff marks an absent text: a line of 65,534 bytes fits,
    // one of 65,535 goes aside. The four texts lie inside the line, so its bound covers their
    // offsets and sizes too. An absent address has size 0xffffffff and also sends the entry aside.
    const bool fits = lineSize < CompactEntry::kAbsent && e.streamUrl.size < CompactEntry::kAbsent
                      && e.category < CompactEntry::kAbsent;
    CompactEntry c;
    // Flags and type are set for an entry kept aside too, since typeAt and isFavoriteAt read them
    // from the compact entry without looking there.
    c.flags = std::uint8_t((e.isFavorite ? CompactEntry::Favorite : 0) | (e.tvgNameIsName ? CompactEntry::TvgNameIsName : 0));
    c.type = e.type;
    if (!fits) {
        c.flags |= CompactEntry::Aside;
        // The index is taken before the push, so it is that of the entry being added. The compact
        // entry is still appended, which keeps one element in entries per row.
        c.line = std::uint32_t(aside.size());
        aside.push_back(e);
        entries.push_back(c);
        return;
    }
    c.line = lineOffset;
    c.streamUrl = e.streamUrl.offset;
    c.streamUrlSize = std::uint16_t(e.streamUrl.size);
    c.category = std::uint16_t(e.category);
    for (int i = 0; i < 4; ++i) {
        if (inLine[i].present()) {
            Q_ASSERT(inLine[i].offset >= lineOffset && inLine[i].offset + inLine[i].size <= lineOffset + lineSize);
            // A line at 1000 with its name at 1040 stores 40; entry() adds the line's start again.
            c.offsets[i] = std::uint16_t(inLine[i].offset - lineOffset);
            c.sizes[i] = std::uint16_t(inLine[i].size);
        }
    }
    entries.push_back(c);
}

IptvChannelList::FileEntry IptvChannelList::FilePiece::entry(size_t k) const
{
    const CompactEntry &c = entries[k];
    if (c.flags & CompactEntry::Aside)
        return aside[c.line];
    // Size 0xffff turns back into an absent Text. A text of size 0 is present and empty, which is
    // not the same.
    auto inLine = [&c](int i) {
        return c.sizes[i] == CompactEntry::kAbsent ? Text{} : Text{c.line + c.offsets[i], c.sizes[i]};
    };
    return FileEntry{.name = inLine(0),
                     .streamUrl = Text{c.streamUrl, c.streamUrlSize},
                     .logoUrl = inLine(1),
                     .tvgId = inLine(2),
                     .tvgName = inLine(3),
                     .category = c.category,
                     .type = Type(c.type),
                     .isFavorite = (c.flags & CompactEntry::Favorite) != 0,
                     .tvgNameIsName = (c.flags & CompactEntry::TvgNameIsName) != 0};
}

// Gives the address without building the whole entry, for searches that go through many rows.
IptvChannelList::Text IptvChannelList::FilePiece::streamUrl(size_t k) const
{
    const CompactEntry &c = entries[k];
    return (c.flags & CompactEntry::Aside) ? aside[c.line].streamUrl : Text{c.streamUrl, c.streamUrlSize};
}

IptvChannelList::IptvChannelList(QList<IptvChannelModel> records) : m_records(std::move(records)) {}

IptvChannelList::IptvChannelList(std::initializer_list<IptvChannelModel> records) : m_records(records) {}

IptvChannelList::IptvChannelList(std::shared_ptr<FileEntries> file, QList<IptvChannelModel> records)
    : m_records(std::move(records))
{
    if (!file)
        return;
    // Starts are filled in here, while the data can still be changed: m_file points to it as
    // const. Pieces of 3, 0 and 2 entries give starts 0, 3, 3 and an m_fileCount of 5.
    file->pieceStarts.clear();
    for (const FilePiece &piece : file->pieces) {
        file->pieceStarts.push_back(m_fileCount);
        m_fileCount += qsizetype(piece.entries.size());
    }
    m_file = std::move(file);
}

// Needs 0 <= i < m_fileCount; the step back from upper_bound relies on the first start being 0.
// With starts 0, 3, 3, row 4 falls in the third piece at index 1.
std::pair<const IptvChannelList::FilePiece *, size_t> IptvChannelList::where(qsizetype i) const
{
    const auto &starts = m_file->pieceStarts;
    // The last piece starting at or before i; empty pieces share their start with the next.
    const auto at = std::upper_bound(starts.begin(), starts.end(), i) - 1;
    return {&m_file->pieces[size_t(at - starts.begin())], size_t(i - *at)};
}

IptvChannelList::Located IptvChannelList::locate(qsizetype i) const
{
    const auto [piece, k] = where(i);
    return {piece, piece->entry(k)};
}

const IptvChannelModel *IptvChannelList::heldRecord(qsizetype i) const
{
    if (i >= m_fileCount)
        return &m_records.at(i - m_fileCount);
    // Spares a hash lookup per row in a list with nothing replaced.
    if (m_replaced.isEmpty())
        return nullptr;
    const auto it = m_replaced.constFind(i);
    return it == m_replaced.cend() ? nullptr : &it.value();
}

// One static string, because forEachRow hands out its address in RowSummary.
const QString &IptvChannelList::otros()
{
    static const QString kOtros = QStringLiteral("Otros");
    return kOtros;
}

// categoryBase counts the titles of the pieces before this one: after a piece with 4 titles, title
// 1 of the next gets key 5. The same title in two pieces therefore has two keys.
IptvChannelList::RowSummary IptvChannelList::summary(const FilePiece &piece, size_t k, qsizetype row,
                                                     qsizetype categoryBase) const
{
    const FileEntry e = piece.entry(k);
    return RowSummary{row, nameText(e.name), &piece.categories.at(e.category), categoryBase + e.category,
                      &typeText(e.type)};
}

qsizetype IptvChannelList::categoryKeyCount() const
{
    qsizetype n = 0;
    if (m_file)
        for (const FilePiece &piece : m_file->pieces)
            n += piece.categories.size();
    return n;
}

// Decodes anew on each call. The text must be present, as an absent size would be taken for a
// length; callers test the optional ones first.
QString IptvChannelList::text(const Text &t) const
{
    return QString::fromUtf8(m_file->file.constData() + t.offset, qsizetype(t.size));
}

QString IptvChannelList::nameText(const Text &name) const
{
    return name.present() ? text(name) : kNoName;
}

const IptvChannelModel IptvChannelList::at(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    if (const IptvChannelModel *r = heldRecord(i))
        return *r;
    const auto [piece, e] = locate(i);
    IptvChannelModel m;
    m.name = nameText(e.name);
    m.streamUrl = text(e.streamUrl);
    if (e.logoUrl.present())
        m.logoUrl = text(e.logoUrl);
    m.category = piece->categories.at(e.category);
    m.type = typeText(e.type);
    m.isFavorite = e.isFavorite;
    if (e.tvgId.present())
        m.tvgId = text(e.tvgId);
    // Assigning the QString shares its data, so both fields use one string. If the name is absent,
    // both read as the placeholder.
    if (e.tvgNameIsName)
        m.tvgName = m.name;
    else if (e.tvgName.present())
        m.tvgName = text(e.tvgName);
    return m;
}

QString IptvChannelList::nameAt(qsizetype i) const
{
    if (const IptvChannelModel *r = heldRecord(i))
        return r->name;
    return nameText(locate(i).entry.name);
}

QString IptvChannelList::streamUrlAt(qsizetype i) const
{
    if (const IptvChannelModel *r = heldRecord(i))
        return r->streamUrl;
    const auto [piece, k] = where(i);
    return text(piece->streamUrl(k));
}

QString IptvChannelList::categoryAt(qsizetype i) const
{
    // A parsed row has an index into its piece's titles, so only a held record needs the fallback.
    if (const IptvChannelModel *r = heldRecord(i))
        return r->category.value_or(otros());
    const auto [piece, e] = locate(i);
    return piece->categories.at(e.category);
}

const QString &IptvChannelList::typeAt(qsizetype i) const
{
    if (const IptvChannelModel *r = heldRecord(i))
        return r->type;
    const auto [piece, k] = where(i);
    return typeText(Type(piece->entries[k].type));
}

bool IptvChannelList::isFavoriteAt(qsizetype i) const
{
    if (const IptvChannelModel *r = heldRecord(i))
        return r->isFavorite;
    const auto [piece, k] = where(i);
    return (piece->entries[k].flags & CompactEntry::Favorite) != 0;
}

qsizetype IptvChannelList::indexOfStreamUrl(const QString &url, qsizetype from) const
{
    from = std::max<qsizetype>(from, 0);
    if (from < m_fileCount) {
        const QByteArray utf8 = url.toUtf8();
        const char *file = m_file->file.constData();
        for (size_t p = 0; p < m_file->pieces.size(); ++p) {
            const qsizetype start = m_file->pieceStarts[p];
            const FilePiece &piece = m_file->pieces[p];
            // A piece that ends before from starts with k past its size and is skipped: from 5 in
            // a piece of 3 entries starting at 0 gives k = 5.
            for (qsizetype k = std::max<qsizetype>(0, from - start); k < qsizetype(piece.entries.size()); ++k) {
                const qsizetype row = start + k;
                if (const IptvChannelModel *r = heldRecord(row)) {
                    if (r->streamUrl == url)
                        return row;
                    continue;
                }
                const Text t = piece.streamUrl(size_t(k));
                // Equal UTF-8 bytes; the decoded text confirms it (a URL holding a lone
                // surrogate has no exact UTF-8 form).
                if (qsizetype(t.size) == utf8.size() && std::memcmp(file + t.offset, utf8.constData(), t.size) == 0
                    && text(t) == url)
                    return row;
            }
        }
    }
    // With 5 parsed rows and from 7, the search starts at record 2.
    for (qsizetype k = std::max<qsizetype>(0, from - m_fileCount); k < m_records.size(); ++k)
        if (m_records[k].streamUrl == url)
            return m_fileCount + k;
    return -1;
}

QHash<QString, int> IptvChannelList::firstRowsOfStreamUrls(const QList<QString> &urls) const
{
    QHash<QString, int> rows;
    if (urls.isEmpty())
        return rows;
    // Wanted addresses by their UTF-8 bytes; a length seen in none of them rules a row out at once.
    std::unordered_map<std::string_view, QString> wanted;
    // Owns the bytes that the keys of wanted point at, so it has to live as long as the map is
    // used.
    QList<QByteArray> utf8;
    utf8.reserve(urls.size());
    // Indexed by byte length: for addresses of 20 and 35 bytes it has 36 elements, true at 20 and
    // 35 only.
    std::vector<bool> lengths;
    for (const QString &url : urls) {
        utf8.append(url.toUtf8());
        wanted.emplace(std::string_view(utf8.last().constData(), size_t(utf8.last().size())), url);
        if (size_t(utf8.last().size()) >= lengths.size())
            lengths.resize(size_t(utf8.last().size()) + 1, false);
        lengths[size_t(utf8.last().size())] = true;
    }
    // Rows are visited in ascending order, so keeping the first insert gives the first row of a
    // repeated address.
    auto found = [&](const QString &url, qsizetype row) {
        if (!rows.contains(url))
            rows.insert(url, int(row));
    };
    const char *file = m_fileCount > 0 ? m_file->file.constData() : nullptr;
    for (size_t p = 0; m_fileCount > 0 && p < m_file->pieces.size(); ++p) {
        const qsizetype start = m_file->pieceStarts[p];
        const FilePiece &piece = m_file->pieces[p];
        for (qsizetype k = 0; k < qsizetype(piece.entries.size()); ++k) {
            const qsizetype row = start + k;
            if (const IptvChannelModel *r = heldRecord(row)) {
                if (urls.contains(r->streamUrl))
                    found(r->streamUrl, row);
                continue;
            }
            const Text t = piece.streamUrl(size_t(k));
            if (t.size >= lengths.size() || !lengths[t.size])
                continue;
            const auto it = wanted.find(std::string_view(file + t.offset, t.size));
            // Equal UTF-8 bytes; the decoded text confirms it (a URL holding a lone surrogate has
            // no exact UTF-8 form).
            if (it != wanted.end() && text(t) == it->second)
                found(it->second, row);
        }
    }
    for (qsizetype k = 0; k < m_records.size(); ++k)
        if (urls.contains(m_records[k].streamUrl))
            found(m_records[k].streamUrl, m_fileCount + k);
    return rows;
}

IptvChannelList IptvChannelList::replaced(const IptvChannelModel &entry) const
{
    IptvChannelList out = *this;
    bool any = false;
    // The search runs on this list while the changes go to out, and i + 1 steps past each match
    // until -1 ends the loop.
    for (qsizetype i = indexOfStreamUrl(entry.streamUrl); i >= 0; i = indexOfStreamUrl(entry.streamUrl, i + 1)) {
        if (i < m_fileCount)
            out.m_replaced.insert(i, entry);
        else
            out.m_records[i - m_fileCount] = entry; // detaches on the first match only
        any = true;
    }
    return any ? out : *this;
}

QList<IptvChannelModel> IptvChannelList::toList() const
{
    // With records only, the held list is returned as it is, sharing its data instead of making
    // each entry again.
    if (m_fileCount == 0)
        return m_records;
    QList<IptvChannelModel> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

bool IptvChannelList::sharesEntriesWith(const IptvChannelList &other) const
{
    return m_file == other.m_file && m_fileCount == other.m_fileCount;
}

QList<qsizetype> IptvChannelList::rowsThatMayDifferFrom(const IptvChannelList &other) const
{
    QList<qsizetype> rows;
    const qsizetype n = std::max(size(), other.size());
    // Without a common file, a row number says nothing about the entry being the same, so all rows
    // up to the longer list's end are given.
    if (!sharesEntriesWith(other)) {
        rows.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            rows.append(i);
        return rows;
    }
    for (auto it = m_replaced.cbegin(); it != m_replaced.cend(); ++it)
        rows.append(it.key());
    // Rows replaced in both lists were added by the loop above; the test keeps them from appearing
    // twice.
    for (auto it = other.m_replaced.cbegin(); it != other.m_replaced.cend(); ++it)
        if (!m_replaced.contains(it.key()))
            rows.append(it.key());
    // A QHash has no set order, hence the sort; record rows are all higher and follow in order.
    // With 5 parsed rows, rows 3 and 1 replaced and sizes 7 and 6, the result is 1, 3, 5, 6.
    std::sort(rows.begin(), rows.end());
    for (qsizetype i = m_fileCount; i < n; ++i)
        rows.append(i);
    return rows;
}

bool IptvChannelList::operator==(const IptvChannelList &other) const
{
    if (size() != other.size())
        return false;
    // With the same file and nothing replaced the parsed rows are equal, so comparing the records
    // is enough and no text is decoded.
    if (sharesEntriesWith(other) && m_replaced.isEmpty() && other.m_replaced.isEmpty())
        return m_records == other.m_records;
    // Lists from different files can still be equal, so here each row is built in full on both
    // sides until one differs.
    for (qsizetype i = 0; i < size(); ++i)
        if (!(at(i) == other.at(i)))
            return false;
    return true;
}
