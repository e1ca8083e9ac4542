#pragma once
// Sorts IPTV category names into language or country groups by their prefix
// ("MX | Noticias" -> México, "Noticias") for the grouped category sidebar.
#include <QString>
#include <QStringList>

namespace CategoryLanguageClassifier {

struct Result
{
    QString language;
    QString flag;
    QString cleanName;
};

// `mode` decides whether "ES -" means Spain (live TV and radio) or Latin America.
Result classify(const QString &name, const QString &mode);
// The group names in their fixed order ("Otros" last) and the flag of each.
const QStringList &languageOrder();
QString flagOf(const QString &language);

} // namespace CategoryLanguageClassifier
