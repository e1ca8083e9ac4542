/*
 * Splits a channel list once into row lists by type and by category, so that later lookups need no
 * pass over the entries. The constructor walks the list a single time and hands each row to the
 * builder for the whole list and, when its type is known, to that type's builder; finish() then
 * turns each builder into an immutable view. The work can be started early on a worker thread with
 * prepare() and collected with take(), which share a single static slot.
 */
#include "apps/iptv_player/screens/player_screen_channel_index.h"

#include <algorithm>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>

namespace {
const QString kOther = QStringLiteral("Otros");

// The number is the position in m_types. The constructor and typeView() both rely on this mapping,
// and -1 marks a type that has no view of its own.
int typeSlot(const QString &type)
{
    if (type == IptvChannelModel::kTypeLive)
        return 0;
    if (type == IptvChannelModel::kTypeMovies)
        return 1;
    if (type == IptvChannelModel::kTypeSeries)
        return 2;
    if (type == IptvChannelModel::kTypeRadios)
        return 3;
    return -1;
}

struct ViewBuilder
{
    explicit ViewBuilder(qsizetype categoryKeys) : slotOfKey(size_t(categoryKeys), -1) {}

    QVector<int> all;
    QHash<QString, int> slotOf; // category -> its slot in rows
    std::vector<QVector<int>> rows;
    QStringList names;
    std::vector<int> slotOfKey; // the list's category key -> slot: no text compared once known

    int slot(const QString &category)
    {
        const auto it = slotOf.constFind(category);
        if (it != slotOf.cend())
            return it.value();
        const int s = int(rows.size());
        slotOf.insert(category, s);
        rows.emplace_back();
        names.append(category);
        return s;
    }

    // The first row with a given key looks its category up by text and remembers the slot; later
    // rows with that key skip the hash. A negative key cannot index slotOfKey, so those rows are
    // looked up by text each time.
    void add(int row, const QString &category, qsizetype categoryKey)
    {
        all.append(row);
        int s;
        if (categoryKey >= 0) {
            // A reference, so that the assignment below fills the table itself.
            int &known = slotOfKey[size_t(categoryKey)];
            if (known < 0)
                known = slot(category);
            s = known;
        } else {
            s = slot(category);
        }
        rows[size_t(s)].append(row);
    }

    PlayerScreenChannelIndex::View finish()
    {
        PlayerScreenChannelIndex::View view;
        view.all = std::make_shared<const QVector<int>>(std::move(all));
        bool hasOther = false;
        for (size_t s = 0; s < rows.size(); ++s) {
            const QString &name = names.at(qsizetype(s));
            if (name == kOther)
                hasOther = true;
            else if (!name.isEmpty())
                view.categories.append(name);
            // Rows with an empty category stay reachable here under the empty key, though that
            // name is left out of the categories. The vector is moved out, so finish() can be
            // called only once per builder.
            view.byCategory.insert(name, std::make_shared<const QVector<int>>(std::move(rows[s])));
        }
        // Plain code-unit order: upper case before lower case.
        std::sort(view.categories.begin(), view.categories.end(),
                  [](const QString &a, const QString &b) { return a < b; });
        if (hasOther)
            view.categories.append(kOther);
        return view;
    }
};
} // namespace

namespace {
struct PreparedIndex
{
    IptvChannelList channels;
    QFuture<std::shared_ptr<const PlayerScreenChannelIndex>> index;
};
// There is room for one prepared list: another prepare() replaces the one before it.
std::optional<PreparedIndex> &preparedIndex()
{
    static std::optional<PreparedIndex> prepared;
    return prepared;
}
} // namespace

void PlayerScreenChannelIndex::prepare(const IptvChannelList &channels)
{
    // The list is shared, never changed: the worker reads its own copy.
    preparedIndex() = PreparedIndex{channels, QtConcurrent::run([channels] {
                                        return std::make_shared<const PlayerScreenChannelIndex>(channels);
                                    })};
}

std::shared_ptr<const PlayerScreenChannelIndex> PlayerScreenChannelIndex::take(const IptvChannelList &channels)
{
    std::optional<PreparedIndex> &prepared = preparedIndex();
    // On a mismatch the slot is left as it is, so the list it was prepared for can still be taken
    // later.
    if (!prepared || !prepared->channels.isSharedWith(channels))
        return nullptr;
    std::shared_ptr<const PlayerScreenChannelIndex> index = prepared->index.result();
    prepared.reset();
    return index;
}

RowList PlayerScreenChannelIndex::emptyRows()
{
    // Callers share one object, so two empty lists from here also compare equal as pointers.
    static const RowList empty = std::make_shared<const QVector<int>>();
    return empty;
}

PlayerScreenChannelIndex::PlayerScreenChannelIndex(IptvChannelList channels)
    : m_channels(std::move(channels))
{
    const int n = int(m_channels.size());
    m_lowerNames.resize(n);
    const qsizetype keys = m_channels.categoryKeyCount();
    ViewBuilder types[4] = {ViewBuilder(keys), ViewBuilder(keys), ViewBuilder(keys), ViewBuilder(keys)};
    ViewBuilder all(keys);
    m_channels.forEachRow([&](IptvChannelList::RowSummary r) {
        const int row = int(r.row);
        m_lowerNames[row] = std::move(r.name).toLower(); // in place
        all.add(row, *r.category, r.categoryKey);
        // An entry of an unknown type is still counted in the view of all entries.
        const int slot = typeSlot(*r.type);
        if (slot >= 0)
            types[slot].add(row, *r.category, r.categoryKey);
    });
    for (int i = 0; i < 4; ++i)
        m_types[i] = types[i].finish();
    m_all = all.finish();
    // hasType() dereferences this pointer for unknown types, so it must not stay null.
    m_empty.all = emptyRows();
}

const PlayerScreenChannelIndex::View &PlayerScreenChannelIndex::typeView(const QString &type) const
{
    const int slot = typeSlot(type);
    return slot < 0 ? m_empty : m_types[slot];
}

QVector<int> PlayerScreenChannelIndex::filter(const QVector<int> &rows, const QString &lowerQuery) const
{
    QVector<int> out;
    for (int row : rows) {
        // An empty query is contained in every name, so it keeps all rows; the order of the input
        // is preserved.
        if (m_lowerNames.at(row).contains(lowerQuery))
            out.append(row);
    }
    return out;
}
