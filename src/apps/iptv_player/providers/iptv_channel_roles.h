#pragma once
// The roles every list of channel entries offers QML, named as the entry's JSON keys.
// A model adds its own roles after LastSharedRole.
#include <QByteArray>
#include <QHash>

struct IptvChannelRoles
{
    enum SharedRole {
        NameRole = Qt::UserRole + 1,
        StreamUrlRole,
        LogoUrlRole,
        CategoryRole,
        TypeRole,
        IsFavoriteRole,
        LastSharedRole = IsFavoriteRole,
    };

    static QHash<int, QByteArray> sharedRoleNames()
    {
        return {{NameRole, "name"},         {StreamUrlRole, "streamUrl"}, {LogoUrlRole, "logoUrl"},
                {CategoryRole, "category"}, {TypeRole, "type"},           {IsFavoriteRole, "isFavorite"}};
    }
};
