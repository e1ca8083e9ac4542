/*
 * Feeds a list view with ready-made rows, group headers and categories alike, and announces each
 * difference between two lists as a change at the tail plus a refresh of the rest. setRows takes a
 * complete new list and drops it when its comparison finds nothing new. The selection is kept by
 * category name, apart from the rows, so it outlasts a new list, and data compares the two
 * whenever a view asks.
 */
#include "apps/iptv_player/screens/category_sidebar_model.h"

namespace {
bool sameRows(const QList<CategorySidebarModel::Row> &a, const QList<CategorySidebarModel::Row> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto &x = a.at(i);
        const auto &y = b.at(i);
        if (x.isGroup != y.isGroup || x.name != y.name || x.count != y.count || x.expanded != y.expanded
            || x.cleanName != y.cleanName || x.indented != y.indented)
            return false;
    }
    return true;
}
} // namespace

CategorySidebarModel::CategorySidebarModel(QObject *parent) : QAbstractListModel(parent) {}

void CategorySidebarModel::setRows(QList<Row> rows, bool grouped)
{
    if (grouped == m_grouped && sameRows(rows, m_rows))
        return;
    // Rows present before and after change in place; only the tail is inserted or removed.
    const int before = count();
    const int after = int(rows.size());
    ++m_replacements;
    // Going from 10 rows to 7 announces the removal of rows 7 to 9. The new list has to be stored
    // between the begin and end calls, because views may read the model again at the end call.
    if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        m_rows = std::move(rows);
        m_grouped = grouped;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        m_rows = std::move(rows);
        m_grouped = grouped;
        endInsertRows();
    } else {
        m_rows = std::move(rows);
        m_grouped = grouped;
    }
    // With 10 rows before and 7 after, rows 0 to 6 are refreshed.
    const int common = std::min(before, after);
    if (common > 0)
        emit dataChanged(index(0), index(common - 1));
    // Sent at equal size too, because grouped shares this signal.
    emit countChanged();
}

void CategorySidebarModel::setSelected(const QString &category)
{
    if (category == m_selected)
        return;
    const QString previous = m_selected;
    // Stored before either signal, so a view that reads SelectedRole gets the new answer for both
    // rows.
    m_selected = category;
    emitSelected(previous);
    emitSelected(category);
}

// Scans to the end, so repeated names are all refreshed and an absent one changes nothing.
void CategorySidebarModel::emitSelected(const QString &category)
{
    for (int i = 0; i < count(); ++i) {
        if (!m_rows.at(i).isGroup && m_rows.at(i).name == category) {
            const QModelIndex idx = index(i);
            emit dataChanged(idx, idx, {SelectedRole});
        }
    }
}

int CategorySidebarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CategorySidebarModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid() || idx.row() < 0 || idx.row() >= count())
        return {};
    const Row &r = m_rows.at(idx.row());
    switch (role) {
    case KindRole: return r.isGroup ? QStringLiteral("group") : QStringLiteral("category");
    case Qt::DisplayRole:
    case NameRole: return r.name;
    case CleanNameRole: return r.cleanName;
    case FlagRole: return r.flag;
    case CountRole: return r.count;
    case ExpandedRole: return r.expanded;
    case SelectedRole: return !r.isGroup && r.name == m_selected;
    case IndentedRole: return r.indented;
    default: return {};
    }
}

QHash<int, QByteArray> CategorySidebarModel::roleNames() const
{
    return {{KindRole, "kind"},   {NameRole, "name"},         {CleanNameRole, "cleanName"},
            {FlagRole, "flag"},   {CountRole, "count"},       {ExpandedRole, "expanded"},
            {SelectedRole, "selected"}, {IndentedRole, "indented"}};
}
