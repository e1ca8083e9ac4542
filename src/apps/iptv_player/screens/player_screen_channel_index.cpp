#include "apps/iptv_player/screens/player_screen_channel_index.h"

#include <algorithm>

namespace {
const QString kOther = QStringLiteral("Otros");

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
    QVector<int> all;
    QHash<QString, QVector<int>> byCategory;

    void add(int row, const QString &category)
    {
        all.append(row);
        byCategory[category].append(row);
    }

    PlayerScreenChannelIndex::View finish()
    {
        PlayerScreenChannelIndex::View view;
        view.all = std::make_shared<const QVector<int>>(std::move(all));
        bool hasOther = false;
        for (auto it = byCategory.begin(); it != byCategory.end(); ++it) {
            if (it.key() == kOther)
                hasOther = true;
            else if (!it.key().isEmpty())
                view.categories.append(it.key());
            view.byCategory.insert(it.key(), std::make_shared<const QVector<int>>(std::move(it.value())));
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

RowList PlayerScreenChannelIndex::emptyRows()
{
    static const RowList empty = std::make_shared<const QVector<int>>();
    return empty;
}

PlayerScreenChannelIndex::PlayerScreenChannelIndex(IptvChannelList channels)
    : m_channels(std::move(channels))
{
    const int n = int(m_channels.size());
    m_lowerNames.resize(n);
    ViewBuilder types[4];
    ViewBuilder all;
    for (int row = 0; row < n; ++row) {
        m_lowerNames[row] = m_channels.nameAt(row).toLower();
        const QString category = m_channels.categoryAt(row);
        all.add(row, category);
        const int slot = typeSlot(m_channels.typeAt(row));
        if (slot >= 0)
            types[slot].add(row, category);
    }
    for (int i = 0; i < 4; ++i)
        m_types[i] = types[i].finish();
    m_all = all.finish();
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
        if (m_lowerNames.at(row).contains(lowerQuery))
            out.append(row);
    }
    return out;
}
