#pragma once
// The player screen's fixed four-language table (es, en, fr, de): rail labels,
// mode names and the settings and language dialogs. Built once, never changed.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace IptvTranslations {

using Table = QHash<QString, QString>;
// Placeholder values in the order they are applied: {"category", "Deportes"} fills "{category}".
using Args = QList<QPair<QString, QString>>;

// The languages the player screen can be shown in.
const QStringList &languages();

// The table of a language: "en", "fr" and "de" have their own, anything else gets "es".
const Table &table(const QString &language);

// Every key the table holds, in the order the table lists them.
const QStringList &keys();

// The text of key in language, the key itself when the table has none, with each
// "{name}" replaced by its value (every occurrence, arguments in order).
QString translate(const QString &language, const QString &key, const Args &args = {});

} // namespace IptvTranslations
