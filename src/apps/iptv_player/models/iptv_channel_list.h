#pragma once
// Every entry of one list, in file order. A parsed playlist keeps the file's UTF-8 bytes and,
// per entry, only where its texts are; an entry's texts become QStrings when they are read.
// A list of 100,000 entries is then a few megabytes on top of its file instead of a record
// and five strings per entry, most of which (logos, guide ids, addresses) no screen ever reads.
//
// It is a value, shared on copy like a QList: reading entries never changes it, and an entry
// replaced (a favourite toggled) changes only that copy. Entries made elsewhere (stored lists,
// built-in channels) are held as records, after the parsed ones.
#include "apps/iptv_player/models/iptv_channel_model.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

class IptvChannelList
{
public:
    // Where one text of an entry is in the file.
    struct Text
    {
        static constexpr std::uint32_t kAbsent = 0xffffffffu;
        std::uint32_t offset = 0;
        std::uint32_t size = kAbsent;
        bool present() const { return size != kAbsent; }
    };

    enum Type : std::uint8_t { Live, Movies, Series, Radios };

    // One parsed entry. A name that is absent reads "Canal sin nombre"; the category is an
    // index into the piece's table of distinct group titles.
    struct FileEntry
    {
        Text name, streamUrl, logoUrl, tvgId, tvgName;
        std::uint32_t category = 0;
        Type type = Live;
        bool isFavorite = false;
        bool tvgNameIsName = false; // the guide name is the display name: one string for both
    };

    // The same in 32 bytes, as nearly every entry is kept: the name, logo and guide texts lie in
    // the entry's "#EXTINF:" line and are noted from its start in 16 bits. An entry that does
    // not fit (a line or address of 64 KiB or more, a piece of over 65,534 group titles) is
    // kept whole aside.
    struct CompactEntry
    {
        static constexpr std::uint16_t kAbsent = 0xffff;
        enum Flag : std::uint8_t { Favorite = 1, TvgNameIsName = 2, Aside = 4 };
        std::uint32_t line = 0; // offset of the "#EXTINF:" line; for an entry kept aside, its index there
        std::uint32_t streamUrl = 0;
        std::uint16_t streamUrlSize = 0;
        std::uint16_t category = 0;
        std::uint16_t offsets[4] = {}; // name, logo, guide id, guide name: from the line's start
        std::uint16_t sizes[4] = {kAbsent, kAbsent, kAbsent, kAbsent};
        std::uint8_t type = Live;
        std::uint8_t flags = 0;
    };

    // A run of entries read side by side with the others, with the group titles they use.
    struct FilePiece
    {
        std::vector<CompactEntry> entries;
        std::vector<FileEntry> aside;
        QStringList categories;

        // Keeps an entry whose "#EXTINF:" line is [lineOffset, lineOffset + lineSize) of the file.
        void append(const FileEntry &entry, std::uint32_t lineOffset, std::uint32_t lineSize);
        FileEntry entry(size_t k) const;
        Text streamUrl(size_t k) const;
    };

    // What the parser hands over: the file and its pieces in file order. Never changed once
    // a list holds it.
    struct FileEntries
    {
        QByteArray file;
        std::vector<FilePiece> pieces;
        std::vector<qsizetype> pieceStarts; // first row of each piece, filled by the list
    };

    IptvChannelList() = default;
    IptvChannelList(QList<IptvChannelModel> records);
    IptvChannelList(std::initializer_list<IptvChannelModel> records);
    // The parsed entries of `file`, then `records`.
    explicit IptvChannelList(std::shared_ptr<FileEntries> file, QList<IptvChannelModel> records = {});

    qsizetype size() const { return m_fileCount + m_records.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }

    // The whole entry. Its texts are made on each call: views over a big list read single
    // fields below instead. A const value, so that `list[i].name = ...` (which could only
    // change a copy) does not compile; use replaced().
    const IptvChannelModel at(qsizetype i) const;
    const IptvChannelModel operator[](qsizetype i) const { return at(i); }
    const IptvChannelModel first() const { return at(0); }
    const IptvChannelModel last() const { return at(size() - 1); }

    QString nameAt(qsizetype i) const;
    QString streamUrlAt(qsizetype i) const;
    // The category, "Otros" when the entry has none.
    QString categoryAt(qsizetype i) const;
    const QString &typeAt(qsizetype i) const;
    bool isFavoriteAt(qsizetype i) const;

    // One row as a pass over the whole list sees it.
    struct RowSummary
    {
        qsizetype row = 0;
        QString name;
        const QString *category = nullptr; // "Otros" when none; lives as long as the list
        // The same number for rows that share a parsed category (0, 1, 2, ...), -1 for rows held as
        // records: a pass can group rows without comparing category texts.
        qsizetype categoryKey = -1;
        const QString *type = nullptr;
    };
    // Calls f(RowSummary) for every row in order. Much quicker than the single-field reads
    // for a pass over a whole list. `categoryKeyCount()` bounds the keys.
    template<typename F>
    void forEachRow(F &&f) const;
    qsizetype categoryKeyCount() const;

    // Index of the first entry from `from` on whose stream URL is `url`; -1 when none.
    qsizetype indexOfStreamUrl(const QString &url, qsizetype from = 0) const;
    bool containsStreamUrl(const QString &url) const { return indexOfStreamUrl(url) >= 0; }
    // The first row of each of `urls` the list holds (absent ones are left out), in one pass over
    // the list's bytes that makes no text per row: a few addresses looked up in a long list.
    QHash<QString, int> firstRowsOfStreamUrls(const QList<QString> &urls) const;

    // The list with every entry of `entry.streamUrl` replaced by `entry`; the same list (sharing
    // everything) when none has that URL.
    IptvChannelList replaced(const IptvChannelModel &entry) const;
    void append(const IptvChannelModel &record) { m_records.append(record); }
    void clear() { *this = IptvChannelList(); }

    QList<IptvChannelModel> toList() const;

    // Whether both are one and the same list: copies of each other with nothing replaced since.
    bool isSharedWith(const IptvChannelList &other) const
    {
        return m_file == other.m_file && m_fileCount == other.m_fileCount && m_replaced.isSharedWith(other.m_replaced)
               && m_records.isSharedWith(other.m_records);
    }
    // Whether both lists read the same parsed file: then they differ at most in entries replaced
    // since and in their records. Two lists holding records only count as sharing too (their
    // rows are then compared one by one).
    bool sharesEntriesWith(const IptvChannelList &other) const;
    // Rows that may differ between two lists sharing their entries (replaced in either, or held
    // as records); every row otherwise.
    QList<qsizetype> rowsThatMayDifferFrom(const IptvChannelList &other) const;

    bool operator==(const IptvChannelList &other) const;
    friend bool operator==(const IptvChannelList &a, const QList<IptvChannelModel> &b) { return a == IptvChannelList(b); }

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = IptvChannelModel;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = IptvChannelModel;

        const_iterator() = default;
        const_iterator(const IptvChannelList *list, qsizetype i) : m_list(list), m_i(i) {}
        const IptvChannelModel operator*() const { return m_list->at(m_i); }
        const IptvChannelModel operator[](qsizetype n) const { return m_list->at(m_i + n); }
        const_iterator &operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { auto old = *this; ++m_i; return old; }
        const_iterator &operator--() { --m_i; return *this; }
        const_iterator operator--(int) { auto old = *this; --m_i; return old; }
        const_iterator &operator+=(qsizetype n) { m_i += n; return *this; }
        const_iterator &operator-=(qsizetype n) { m_i -= n; return *this; }
        friend const_iterator operator+(const_iterator it, qsizetype n) { return it += n; }
        friend const_iterator operator+(qsizetype n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, qsizetype n) { return it -= n; }
        friend qsizetype operator-(const const_iterator &a, const const_iterator &b) { return a.m_i - b.m_i; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_i == b.m_i; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.m_i <=> b.m_i; }

    private:
        const IptvChannelList *m_list = nullptr;
        qsizetype m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    struct Located
    {
        const FilePiece *piece = nullptr;
        FileEntry entry;
    };
    // The parsed entry at row i (< m_fileCount), and where it is kept.
    Located locate(qsizetype i) const;
    std::pair<const FilePiece *, size_t> where(qsizetype i) const;
    static const QString &otros();
    // The record of row i when it is held as one (made elsewhere, or replaced); else null.
    const IptvChannelModel *heldRecord(qsizetype i) const;
    QString text(const Text &t) const;
    QString nameText(const Text &name) const; // "Canal sin nombre" when absent

    RowSummary summary(const FilePiece &piece, size_t k, qsizetype row, qsizetype categoryBase) const;

    std::shared_ptr<const FileEntries> m_file;
    qsizetype m_fileCount = 0;
    QHash<qsizetype, IptvChannelModel> m_replaced; // parsed rows replaced since
    QList<IptvChannelModel> m_records;             // after the parsed rows
};

template<typename F>
void IptvChannelList::forEachRow(F &&f) const
{
    qsizetype row = 0;
    qsizetype categoryBase = 0;
    if (m_file) {
        for (const FilePiece &piece : m_file->pieces) {
            for (size_t k = 0; k < piece.entries.size(); ++k, ++row) {
                if (const IptvChannelModel *r = heldRecord(row))
                    f(RowSummary{row, r->name, r->category ? &*r->category : &otros(), -1, &r->type});
                else
                    f(summary(piece, k, row, categoryBase));
            }
            categoryBase += piece.categories.size();
        }
    }
    for (const IptvChannelModel &r : m_records) {
        f(RowSummary{row, r.name, r.category ? &*r.category : &otros(), -1, &r.type});
        ++row;
    }
}
