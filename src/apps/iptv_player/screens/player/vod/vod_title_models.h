#pragma once
// List models of the videoclub: titles over rows of the shared channel list (the film grid
// and each catalogue row), the series grid, the "Continuar Viendo" row and the catalogue's
// rows. They hold rows or shared lists, never copies of the entries; their rows are replaced
// only when what they show changes.
#include "apps/iptv_player/models/grouped_series.h"
#include "apps/iptv_player/providers/iptv_channel_roles.h"
#include "apps/iptv_player/screens/player_screen_channel_index.h"

#include <QAbstractListModel>
#include <memory>

using SeriesList = std::shared_ptr<const QList<GroupedSeries>>;

// Titles over rows of a channel list; a row is selected when it plays.
class VodTitlesModel : public QAbstractListModel, public IptvChannelRoles
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IsSelectedRole = LastSharedRole + 1 };
    explicit VodTitlesModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setRows(std::shared_ptr<const PlayerScreenChannelIndex> index, RowList rows);
    void setSelectedUrl(const QString &streamUrl);
    int count() const { return m_rows ? int(m_rows->size()) : 0; }
    IptvChannelModel at(int row) const;
    int replaceCount() const { return m_replacements; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::shared_ptr<const PlayerScreenChannelIndex> m_index;
    RowList m_rows;
    QString m_selectedUrl;
    int m_replacements = 0;
};

// Series tiles: a shared grouping and the positions shown (a search keeps some of them).
class VodSeriesModel : public QAbstractListModel, public IptvChannelRoles
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IsSelectedRole = LastSharedRole + 1 };
    explicit VodSeriesModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setSeries(SeriesList series, std::shared_ptr<const QVector<int>> shown);
    void setSelectedName(const QString &lowerName);
    int count() const { return m_shown ? int(m_shown->size()) : 0; }
    const GroupedSeries &at(int row) const { return m_series->at(m_shown->at(row)); }
    // The entry a series tile stands for: its name, first episode's address, logo and category.
    static IptvChannelModel tileItem(const GroupedSeries &series);
    int replaceCount() const { return m_replacements; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    SeriesList m_series;
    std::shared_ptr<const QVector<int>> m_shown;
    QString m_selectedLowerName;
    int m_replacements = 0;
};

// "Continuar Viendo": rows of the whole list with their saved seconds.
class ContinueWatchingModel : public QAbstractListModel, public IptvChannelRoles
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { SecondsRole = LastSharedRole + 1, ProgressTextRole };
    struct Card
    {
        int row = 0;
        int seconds = 0;
        bool operator==(const Card &) const = default;
    };
    explicit ContinueWatchingModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setCards(std::shared_ptr<const PlayerScreenChannelIndex> index, QList<Card> cards);
    int count() const { return int(m_cards.size()); }
    const QList<Card> &cards() const { return m_cards; }
    IptvChannelModel at(int row) const { return m_index->channels().at(m_cards.at(row).row); }

    // "Progreso: " + whole minutes (not wrapped into hours) + ":" + two-digit seconds.
    static QString progressText(int seconds);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::shared_ptr<const PlayerScreenChannelIndex> m_index;
    QList<Card> m_cards;
};

// The catalogue's category rows: a heading and a titles model per row, made once per list
// and mode.
class CatalogueRowsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { HeadingRole = Qt::UserRole + 1, TitlesRole };
    struct Row
    {
        QString category;
        RowList rows;
    };
    explicit CatalogueRowsModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // Category rows of `shown` in order of first occurrence; entries without a category or of
    // "Inicio" are in none. Nothing happens when the same rows are shown.
    void setShown(std::shared_ptr<const PlayerScreenChannelIndex> index, RowList shown);
    void setSelectedUrl(const QString &streamUrl);
    int count() const { return int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    VodTitlesModel *titles(int row) const { return m_titles.value(row); }
    int replaceCount() const { return m_replacements; }

    static QList<Row> categoryRows(const PlayerScreenChannelIndex &index, const QVector<int> &shown);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::shared_ptr<const PlayerScreenChannelIndex> m_index;
    RowList m_shown;
    QList<Row> m_rows;
    QList<VodTitlesModel *> m_titles;
    QString m_selectedUrl;
    int m_replacements = 0;
};
