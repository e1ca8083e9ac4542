#pragma once
// The rows of the category sidebar: in a flat list one row per category; grouped, one
// header per language group followed, when the group is expanded, by its category
// rows. The rows change in place only when they differ; a new selection changes two rows.
#include <QAbstractListModel>
#include <QSet>
#include <QStringList>

class CategorySidebarModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool grouped READ grouped NOTIFY countChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "group" or "category"
        NameRole,                    // category name or group language
        CleanNameRole,
        FlagRole,
        CountRole,
        ExpandedRole,
        SelectedRole,
        IndentedRole,
    };

    struct Row
    {
        bool isGroup = false;
        QString name;
        QString cleanName;
        QString flag;
        int count = 0;
        bool expanded = false;
        bool indented = false;
    };

    explicit CategorySidebarModel(QObject *parent = nullptr);

    void setRows(QList<Row> rows, bool grouped);
    void setSelected(const QString &category);

    int count() const { return int(m_rows.size()); }
    bool grouped() const { return m_grouped; }
    const QList<Row> &rowList() const { return m_rows; }
    int replaceCount() const { return m_replacements; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void emitSelected(const QString &category);

    QList<Row> m_rows;
    bool m_grouped = false;
    QString m_selected;
    int m_replacements = 0;
};
