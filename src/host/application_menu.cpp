/*
 * Keeps a menu list that starts with one item, "Runner", and renames it together with the
 * application's display name.
 */
#include "host/application_menu.h"

#include <QGuiApplication>

ApplicationMenu::ApplicationMenu()
{
    m_items.append({QStringLiteral("Runner"), true, QStringLiteral("Runner")});
}

void ApplicationMenu::renameApplicationMenu(const QString &title)
{
    if (m_items.isEmpty())
        return;
    m_items[0].title = title;
    if (m_items[0].hasSubmenu)
        m_items[0].submenuTitle = title;
    QGuiApplication::setApplicationDisplayName(title);
}
