#pragma once
// The application menu bar, reduced to what the window channel touches: the first
// item's title and its submenu's title (the application menu). This desktop has no
// global menu bar, so the titles are kept here and shown as the application's
// display name.
#include <QString>
#include <QVector>

struct ApplicationMenuItem
{
    QString title;
    bool hasSubmenu = false;
    QString submenuTitle;
};

class ApplicationMenu
{
public:
    ApplicationMenu();
    QVector<ApplicationMenuItem> &items() { return m_items; }
    const QVector<ApplicationMenuItem> &items() const { return m_items; }
    // Renames the first item (and its submenu) when there is one.
    void renameApplicationMenu(const QString &title);

private:
    QVector<ApplicationMenuItem> m_items;
};
