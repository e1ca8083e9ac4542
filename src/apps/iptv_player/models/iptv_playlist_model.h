#pragma once
// One playlist the user can select: identified by id for edits and deletion,
// by url when the portal's lists are merged with the stored ones.
#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

struct IptvPlaylistModel
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(qint64 userId MEMBER userId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
public:
    qint64 id = 0;
    qint64 userId = 0;
    QString name;
    QString url;
    QDateTime createdAt;

    QJsonObject toJson() const;
    QByteArray toJsonText() const;
    // Strict: all five keys with their types ("id"/"userId" whole numbers, "createdAt" parseable ISO-8601).
    static std::optional<IptvPlaylistModel> fromJson(const QJsonObject &json, QString *error = nullptr);

    // ISO-8601 text of a date-time; a local time keeps no zone designator, UTC ends in "Z".
    static QString isoText(const QDateTime &dt);
    // Parses ISO-8601 with or without fractions and zone; invalid QDateTime on failure.
    static QDateTime parseIso(const QString &text);

    bool operator==(const IptvPlaylistModel &o) const = default;
};
Q_DECLARE_METATYPE(IptvPlaylistModel)
