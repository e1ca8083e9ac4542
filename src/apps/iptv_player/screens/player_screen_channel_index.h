#pragma once
// What the player screen derives from one list of entries, computed once per list:
// lower-cased names for the search, and for each type (and for the whole list) the
// rows, the sorted categories ("Otros" last) and the rows of each category. Rows are
// indices into the list, which is shared, never copied.
#include "apps/iptv_player/models/iptv_channel_list.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

using RowList = std::shared_ptr<const QVector<int>>;

class PlayerScreenChannelIndex
{
public:
    struct View
    {
        RowList all;
        QStringList categories;             // sorted by code unit, "Otros" last when present
        QHash<QString, RowList> byCategory; // category ("Otros" for none) -> rows
    };

    explicit PlayerScreenChannelIndex(IptvChannelList channels);

    const IptvChannelList &channels() const { return m_channels; }
    // The view of one type ("Live TV", "Movies", "Series", "Radios"); empty for others.
    const View &typeView(const QString &type) const;
    // The view of every entry whatever its type.
    const View &allView() const { return m_all; }
    bool hasType(const QString &type) const { return !typeView(type).all->isEmpty(); }
    const QString &lowerName(int row) const { return m_lowerNames.at(row); }
    // Rows of `rows` whose lower-cased name contains the lower-cased query.
    QVector<int> filter(const QVector<int> &rows, const QString &lowerQuery) const;

    static RowList emptyRows();

    // A list's index built ahead on a worker thread, while the list is not shown yet (the
    // lobby's loading overlay): prepare() starts it; take() hands it over once, waiting when
    // it is still being built, or answers null when nothing was prepared for this list.
    // UI thread only.
    static void prepare(const IptvChannelList &channels);
    static std::shared_ptr<const PlayerScreenChannelIndex> take(const IptvChannelList &channels);

private:
    IptvChannelList m_channels;
    QVector<QString> m_lowerNames;
    View m_types[4];
    View m_all;
    View m_empty;
};
