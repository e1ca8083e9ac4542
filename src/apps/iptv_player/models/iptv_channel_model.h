#pragma once
// One playable entry of any kind: live channel, radio station, film, series
// episode, played recording or offline download. Entries are identified by their
// stream URL, compared exactly.
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

struct IptvChannelModel
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString streamUrl MEMBER streamUrl)
    Q_PROPERTY(QString logoUrl READ logoUrlText)
    Q_PROPERTY(QString category READ categoryText)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(bool isFavorite MEMBER isFavorite)
    Q_PROPERTY(QString tvgId READ tvgIdText)
    Q_PROPERTY(QString tvgName READ tvgNameText)
public:
    static inline const QString kTypeLive = QStringLiteral("Live TV");
    static inline const QString kTypeMovies = QStringLiteral("Movies");
    static inline const QString kTypeSeries = QStringLiteral("Series");
    static inline const QString kTypeRadios = QStringLiteral("Radios");

    QString name;
    QString streamUrl;
    std::optional<QString> logoUrl;
    std::optional<QString> category;
    QString type = kTypeLive;
    bool isFavorite = false;
    std::optional<QString> tvgId;
    std::optional<QString> tvgName;

    // The eight keys in order; absent values as null.
    QJsonObject toJson() const;
    // The same object as JSON text with the keys in their fixed order (stored lists).
    QByteArray toJsonText() const;
    // Fails (nullopt, with the reason in *error) when "name"/"streamUrl" are not texts or
    // "isFavorite" is present, not null and not a boolean. The favourite flag is true when
    // isFavorite is true, else the JSON value.
    static std::optional<IptvChannelModel> fromJson(const QJsonObject &json, bool isFavorite = false,
                                                    QString *error = nullptr);
    // A copy in which only the favourite flag is replaced.
    IptvChannelModel copyWith(bool newIsFavorite) const;

    QString logoUrlText() const { return logoUrl.value_or(QString()); }
    QString categoryText() const { return category.value_or(QString()); }
    QString tvgIdText() const { return tvgId.value_or(QString()); }
    QString tvgNameText() const { return tvgName.value_or(QString()); }

    bool operator==(const IptvChannelModel &o) const = default;
};
Q_DECLARE_METATYPE(IptvChannelModel)
