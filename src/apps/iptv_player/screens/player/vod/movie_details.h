#pragma once
// The information the title panel and the phone player show for a title: a small built-in
// table of known films, found by a fragment of the lower-cased title, and a default for
// every other title (its year taken from "(yyyy)" in the title).
#include <QString>
#include <QVariantMap>

namespace MovieDetails {

struct Record
{
    QString year;
    QString duration;
    QString rating;
    QString genres;
    QString description;

    // The keys "year", "duration", "rating", "genres", "description".
    QVariantMap toMap() const;
};

Record forTitle(const QString &title);

} // namespace MovieDetails
