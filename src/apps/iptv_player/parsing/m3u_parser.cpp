#include "apps/iptv_player/parsing/m3u_parser.h"

#include "apps/iptv_player/parsing/m3u_entry_rules.h"
#include "apps/iptv_player/parsing/m3u_scanner.h"
#include "apps/iptv_player/parsing/utf8_scan.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

// The parse runner: the text cut into pieces at line feeds, each piece checked and read on
// its own (scanner, then rules) side by side on the shared pool, the pieces joined in file
// order; and the same on a background worker.

namespace {

// A run of whole lines of the file, read on its own into its own entries.
struct Piece
{
    const char *begin = nullptr;
    const char *end = nullptr;
    std::ptrdiff_t invalidAt = -1;
};

// Exact stream URLs of the favourites, as UTF-8 bytes, to test entries without decoding them.
class FavoriteUrls
{
public:
    explicit FavoriteUrls(const QSet<QString> &urls)
    {
        m_bytes.reserve(size_t(urls.size()));
        for (const QString &url : urls)
            m_bytes.push_back(url.toUtf8());
        for (const QByteArray &b : m_bytes)
            m_views.emplace(b.constData(), size_t(b.size()));
    }
    bool contains(std::string_view url) const { return !m_views.empty() && m_views.count(url) > 0; }

private:
    std::vector<QByteArray> m_bytes;
    std::unordered_set<std::string_view> m_views;
};

// Reads one piece into its entries: where each text is in the file, the category, the type
// and the favourite flag. Texts are not decoded here; the list does that when they are read.
void readPiece(const Piece &piece, const char *fileBegin, const char *fileEnd, bool isDtt,
               const FavoriteUrls &favorites, IptvChannelList::FilePiece &out)
{
    M3uEntryRules::EntryClassifier classifier(isDtt, out.categories);
    // An entry takes a couple of hundred bytes of the file; the guess only saves regrowing.
    out.entries.reserve(size_t((piece.end - piece.begin) / 160 + 8));
    auto text = [fileBegin](const M3uScanner::Slice &s) {
        return s.present ? IptvChannelList::Text{std::uint32_t(s.b - fileBegin), std::uint32_t(s.size())}
                           : IptvChannelList::Text{};
    };
    M3uScanner::forEachEntry(piece.begin, piece.end, fileEnd, [&](const M3uScanner::RawEntry &entry) {
        const std::optional<M3uEntryRules::EntryClass> kind = classifier.classify(entry);
        if (!kind)
            return;
        out.append(IptvChannelList::FileEntry{
            .name = text(entry.name),
            .streamUrl = text(entry.url),
            .logoUrl = text(entry.logo),
            .tvgId = text(entry.tvgId),
            .tvgName = entry.tvgNameIsName ? IptvChannelList::Text{} : text(entry.tvgName),
            .category = kind->category,
            .type = kind->type,
            .isFavorite = favorites.contains(entry.url.view()),
            .tvgNameIsName = entry.tvgNameIsName,
        }, std::uint32_t(entry.line.b - fileBegin), std::uint32_t(entry.line.size()));
    });
}

// Runs `work` on every piece: the calling thread reads pieces itself, and idle workers of the
// shared pool join in. Waiting on the pool instead could wait forever when every worker is
// busy, for instance with two lists being parsed at once on a two-core machine.
template<typename Work>
void runAll(size_t count, Work work)
{
    std::atomic<size_t> next{0};
    auto drain = [count, &next, &work] {
        for (size_t i; (i = next.fetch_add(1)) < count;)
            work(i);
    };
    QSemaphore finished;
    int helpers = 0;
    QThreadPool *pool = QThreadPool::globalInstance();
    for (size_t h = 1; h < count; ++h) {
        if (!pool->tryStart([&drain, &finished] {
                drain();
                finished.release();
            }))
            break; // no idle worker: the calling thread reads the rest
        ++helpers;
    }
    drain();
    finished.acquire(helpers);
}

} // namespace

namespace M3uParser {

bool DttRules::isProviderList(const std::optional<QString> &playlistUrl) const
{
    return playlistUrl && !domain.isEmpty() && playlistUrl->contains(domain);
}

M3uParseResult _parseM3UStatic(const QByteArray &content, const QStringList &favoriteUrls,
                               const std::optional<QString> &playlistUrl, const DttRules &dtt)
{
    return _parseM3UStatic(content, QSet<QString>(favoriteUrls.begin(), favoriteUrls.end()), playlistUrl, dtt);
}

M3uParseResult _parseM3UStatic(const QByteArray &content, const QSet<QString> &favorites,
                               const std::optional<QString> &playlistUrl, const DttRules &dtt)
{
    // Big lists are read in pieces side by side; below a few hundred kilobytes one piece
    // is quicker than starting workers.
    constexpr qsizetype kMinPieceBytes = 512 * 1024;
    const int workers = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const qsizetype pieces = std::clamp<qsizetype>(content.size() / kMinPieceBytes, 1, workers);
    return _parseM3UInPieces(content, favorites, playlistUrl, (content.size() + pieces - 1) / pieces, dtt);
}

M3uParseResult _parseM3UInPieces(const QByteArray &content, const QSet<QString> &favorites,
                                 const std::optional<QString> &playlistUrl, qsizetype pieceBytes, const DttRules &dtt)
{
    M3uParseResult result;
    const bool isDtt = dtt.isProviderList(playlistUrl);
    // Entries note where their texts are as 32-bit offsets.
    if (content.size() >= qsizetype(IptvChannelList::Text::kAbsent)) {
        result.error = QStringLiteral("Playlist too large: %1 bytes (at most 4 GiB)").arg(content.size());
        return result;
    }

    // Pieces start right after a line feed, so every line belongs to exactly one piece.
    pieceBytes = std::max<qsizetype>(pieceBytes, 1);
    std::vector<Piece> pieces;
    const char *const begin = content.constData();
    const char *const end = begin + content.size();
    for (const char *p = begin; p < end || pieces.empty();) {
        const char *cut = end;
        if (end - p > pieceBytes) {
            const void *nl = std::memchr(p + pieceBytes, '\n', size_t(end - p - pieceBytes));
            cut = nl ? static_cast<const char *>(nl) + 1 : end;
        }
        Piece &piece = pieces.emplace_back();
        piece.begin = p;
        piece.end = cut;
        p = cut;
    }

    // Each piece is checked and read on its own, side by side with the others.
    auto file = std::make_shared<IptvChannelList::FileEntries>();
    // The list reads its texts from these bytes for as long as it lives: bytes the caller only
    // lent (QByteArray::fromRawData, which have no allocation of their own: no capacity) are copied.
    file->file = content.capacity() > 0 ? content : QByteArray(content.constData(), content.size());
    file->pieces.resize(pieces.size());
    const FavoriteUrls favoriteUrls(favorites);
    runAll(pieces.size(), [&](size_t i) {
        Piece &piece = pieces[i];
        piece.invalidAt = Utf8Scan::firstInvalidUtf8(piece.begin, size_t(piece.end - piece.begin));
        if (piece.invalidAt < 0)
            readPiece(piece, begin, end, isDtt, favoriteUrls, file->pieces[i]);
    });
    for (const Piece &piece : pieces) {
        if (piece.invalidAt >= 0) {
            result.error = QStringLiteral("Invalid UTF-8 at byte %1").arg((piece.begin - begin) + piece.invalidAt);
            return result;
        }
    }

    QList<IptvChannelModel> extra;
    if (isDtt && playlistUrl->contains(QLatin1StringView("tv.m3u")))
        extra.append(extraChannel(dtt, favorites.contains(dtt.extraChannelUrl)));
    result.channels = IptvChannelList(std::move(file), std::move(extra));
    return result;
}

QFuture<M3uParseResult> parseInBackground(QByteArray content, QStringList favoriteUrls,
                                          std::optional<QString> playlistUrl, DttRules dtt)
{
    return QtConcurrent::run([content = std::move(content), favoriteUrls = std::move(favoriteUrls),
                              playlistUrl = std::move(playlistUrl), dtt = std::move(dtt)]() {
        return _parseM3UStatic(content, favoriteUrls, playlistUrl, dtt);
    });
}

} // namespace M3uParser
