/*
 * Feeds the videoclub's grids and rows from row numbers into a shared channel index, or from a
 * shared list of grouped series. A setter first returns if nothing changed, then swaps the data
 * inside a model reset and emits countChanged only when the size differs. Selection is kept apart
 * from the rows, so moving it sends dataChanged for IsSelectedRole and leaves the rows in place.
 * The catalogue model groups its rows by category and owns one titles model per group, to which it
 * passes the index, the rows and the selected address.
 */
#include "apps/iptv_player/screens/player/vod/vod_title_models.h"

#include <QHash>

namespace {
// Answers the roles that the title, series and continue-watching models have in common; a role it
// does not know gives an invalid QVariant, so each model handles its own roles before falling back
// to this.
QVariant sharedRole(const IptvChannelModel &c, int role)
{
    switch (role) {
    case IptvChannelRoles::NameRole: return c.name;
    case IptvChannelRoles::StreamUrlRole: return c.streamUrl;
    case IptvChannelRoles::LogoUrlRole: return c.logoUrlText();
    case IptvChannelRoles::CategoryRole: return c.categoryText();
    case IptvChannelRoles::TypeRole: return c.type;
    case IptvChannelRoles::IsFavoriteRole: return c.isFavorite;
    default: return {};
    }
}

const QString kHome = QStringLiteral("Inicio");
const QString kOther = QStringLiteral("Otros");
} // namespace

// ---------------------------------------------------------------- titles

void VodTitlesModel::setRows(std::shared_ptr<const PlayerScreenChannelIndex> index, RowList rows)
{
    // Both are shared pointers, so this compares identity, not content: a new vector with the same
    // numbers still resets the model. A non-empty row list must come with its index, because
    // count() looks only at m_rows while data() and at() dereference m_index.
    if (index == m_index && rows == m_rows)
        return;
    const int before = count();
    beginResetModel();
    m_index = std::move(index);
    m_rows = std::move(rows);
    ++m_replacements;
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void VodTitlesModel::setSelectedUrl(const QString &streamUrl)
{
    if (streamUrl == m_selectedUrl)
        return;
    const QString old = std::exchange(m_selectedUrl, streamUrl);
    // Only the rows of the two addresses change.
    for (int i = 0; i < count(); ++i) {
        // An address that occurs in several rows is signalled for each of them, which is why the
        // loop does not stop at the first match.
        const QString url = m_index->channels().streamUrlAt(m_rows->at(i));
        if (url == old || url == streamUrl)
            emit dataChanged(index(i), index(i), {IsSelectedRole});
    }
}

IptvChannelModel VodTitlesModel::at(int row) const
{
    return m_index->channels().at(m_rows->at(row));
}

int VodTitlesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant VodTitlesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const int row = m_rows->at(index.row());
    const IptvChannelList &list = m_index->channels();
    switch (role) {
    // Name and address are read on their own; the remaining shared roles go through the whole
    // entry.
    case NameRole: return list.nameAt(row);
    case StreamUrlRole: return list.streamUrlAt(row);
    // An empty selection means nothing plays, so it must not match an entry whose address is
    // empty.
    case IsSelectedRole: return !m_selectedUrl.isEmpty() && list.streamUrlAt(row) == m_selectedUrl;
    default: return sharedRole(list.at(row), role);
    }
}

QHash<int, QByteArray> VodTitlesModel::roleNames() const
{
    QHash<int, QByteArray> names = sharedRoleNames();
    names.insert(IsSelectedRole, "isSelected");
    return names;
}

// ---------------------------------------------------------------- series

IptvChannelModel VodSeriesModel::tileItem(const GroupedSeries &series)
{
    IptvChannelModel item;
    item.name = series.name;
    // A series without episodes still gets a tile, with an empty address.
    item.streamUrl = series.episodes.isEmpty() ? QString() : series.episodes.first().streamUrl;
    item.logoUrl = series.logoUrl;
    item.category = series.category;
    item.type = IptvChannelModel::kTypeSeries;
    return item;
}

void VodSeriesModel::setSeries(SeriesList series, std::shared_ptr<const QVector<int>> shown)
{
    if (series == m_series && shown == m_shown)
        return;
    const int before = count();
    beginResetModel();
    m_series = std::move(series);
    m_shown = std::move(shown);
    ++m_replacements;
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void VodSeriesModel::setSelectedName(const QString &lowerName)
{
    if (lowerName == m_selectedLowerName)
        return;
    m_selectedLowerName = lowerName;
    // One series was left and another may be entered, but their positions are not known here, so
    // the whole range is signalled. The guard keeps an empty model from sending invalid indexes.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {IsSelectedRole});
}

int VodSeriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant VodSeriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const GroupedSeries &s = at(index.row());
    // A null name means no selection, while an empty but non-null one is compared like any other.
    // The caller must pass the name already lower-cased, since only the series' side is lowered
    // here.
    if (role == IsSelectedRole)
        return !m_selectedLowerName.isNull() && s.name.toLower() == m_selectedLowerName;
    return sharedRole(tileItem(s), role);
}

QHash<int, QByteArray> VodSeriesModel::roleNames() const
{
    QHash<int, QByteArray> names = sharedRoleNames();
    names.insert(IsSelectedRole, "isSelected");
    return names;
}

// ---------------------------------------------------------------- continue watching

QString ContinueWatchingModel::progressText(int seconds)
{
    // 3725 seconds give 62 and 5, shown as "Progreso: 62:05".
    return QStringLiteral("Progreso: %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ContinueWatchingModel::setCards(std::shared_ptr<const PlayerScreenChannelIndex> index, QList<Card> cards)
{
    // The cards are compared by value, row and seconds, so a freshly built but equal list causes
    // no reset, while a change in saved seconds does.
    if (index == m_index && cards == m_cards)
        return;
    const int before = count();
    beginResetModel();
    m_index = std::move(index);
    m_cards = std::move(cards);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

int ContinueWatchingModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ContinueWatchingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Card &card = m_cards.at(index.row());
    if (role == SecondsRole)
        return card.seconds;
    if (role == ProgressTextRole)
        return progressText(card.seconds);
    return sharedRole(m_index->channels().at(card.row), role);
}

QHash<int, QByteArray> ContinueWatchingModel::roleNames() const
{
    QHash<int, QByteArray> names = sharedRoleNames();
    names.insert(SecondsRole, "seconds");
    names.insert(ProgressTextRole, "progressText");
    return names;
}

// ---------------------------------------------------------------- catalogue rows

QList<CatalogueRowsModel::Row> CatalogueRowsModel::categoryRows(const PlayerScreenChannelIndex &index, const QVector<int> &shown)
{
    const IptvChannelList &list = index.channels();
    // Maps a category to its position in both rows and names, which grow together. If the shown
    // rows 4, 7, 9 have the categories A, B, A, the result is A with 4 and 9, then B with 7.
    QHash<QString, int> byCategory;
    QList<QVector<int>> rows;
    QStringList names;
    for (int row : shown) {
        const QString category = list.categoryAt(row);
        // "Otros" stands for no category too: only a real one gets a row.
        if (category == kHome || category.isEmpty() || (category == kOther && list.at(row).categoryText().isEmpty()))
            continue;
        auto it = byCategory.find(category);
        if (it == byCategory.end()) {
            it = byCategory.insert(category, int(rows.size()));
            rows.append(QVector<int>());
            names.append(category);
        }
        rows[*it].append(row);
    }
    QList<Row> out;
    out.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        out.append({names.at(i), std::make_shared<const QVector<int>>(std::move(rows[i]))});
    return out;
}

void CatalogueRowsModel::setShown(std::shared_ptr<const PlayerScreenChannelIndex> index, RowList shown)
{
    if (index == m_index && shown == m_shown)
        return;
    const int before = count();
    beginResetModel();
    // The old titles models are deleted at once, so a pointer obtained from titles() or TitlesRole
    // must not be kept across a reset.
    qDeleteAll(m_titles);
    m_titles.clear();
    m_index = std::move(index);
    m_shown = std::move(shown);
    // A null index or a null list gives no rows rather than a crash.
    m_rows = m_index && m_shown ? categoryRows(*m_index, *m_shown) : QList<Row>();
    for (const Row &row : std::as_const(m_rows)) {
        auto *titles = new VodTitlesModel(this);
        titles->setRows(m_index, row.rows);
        // setSelectedUrl() reaches only models that exist at the time of the call, so each new one
        // is given the remembered address here. Appending in the order of m_rows keeps
        // m_titles.at(i) paired with m_rows.at(i).
        titles->setSelectedUrl(m_selectedUrl);
        m_titles.append(titles);
    }
    ++m_replacements;
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void CatalogueRowsModel::setSelectedUrl(const QString &streamUrl)
{
    m_selectedUrl = streamUrl;
    for (VodTitlesModel *titles : std::as_const(m_titles))
        titles->setSelectedUrl(streamUrl);
}

int CatalogueRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CatalogueRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == HeadingRole)
        return m_rows.at(index.row()).category;
    // The model is this object's child, so it has a parent and the QML engine does not take
    // ownership of it.
    if (role == TitlesRole)
        return QVariant::fromValue<QObject *>(m_titles.at(index.row()));
    return {};
}

QHash<int, QByteArray> CatalogueRowsModel::roleNames() const
{
    return {{HeadingRole, "heading"}, {TitlesRole, "titles"}};
}
