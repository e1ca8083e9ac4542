#include "core/preferences.h"

#include "core/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <memory>

namespace {
std::unique_ptr<Preferences> &instanceSlot()
{
    static std::unique_ptr<Preferences> slot;
    return slot;
}
} // namespace

Preferences::Preferences(const QString &filePath, QObject *parent)
    : QObject(parent), m_filePath(filePath)
{
    load();
}

QString Preferences::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json");
}

Preferences &Preferences::instance()
{
    auto &slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<Preferences>(defaultFilePath());
    return *slot;
}

void Preferences::resetInstance(const QString &filePath)
{
    instanceSlot() = std::make_unique<Preferences>(filePath.isEmpty() ? defaultFilePath() : filePath);
}

void Preferences::load()
{
    m_values.clear();
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        Log::dev(QStringLiteral("[Preferences] Cannot read %1: %2").arg(m_filePath, file.errorString()));
        return;
    }
    const QByteArray data = file.readAll();
    file.close();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the user's data: move the file aside so that the next write cannot destroy it.
        QString aside = m_filePath + QStringLiteral(".broken");
        if (QFile::exists(aside))
            aside += QLatin1Char('.') + QString::number(QDateTime::currentMSecsSinceEpoch());
        QFile::rename(m_filePath, aside);
        Log::dev(QStringLiteral("[Preferences] Unreadable preferences file (%1); moved aside to %2")
                     .arg(err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not an object"), aside));
        return;
    }
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        m_values.insert(it.key(), it.value());
}

void Preferences::reload() { load(); }

bool Preferences::save()
{
    QJsonObject obj;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        obj.insert(it.key(), it.value());
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::dev(QStringLiteral("[Preferences] Cannot write %1: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    file.write(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        Log::dev(QStringLiteral("[Preferences] Cannot write %1: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    return true;
}

bool Preferences::contains(const QString &key) const { return m_values.contains(key); }

QStringList Preferences::allKeys() const { return m_values.keys(); }

QJsonValue Preferences::rawValue(const QString &key) const { return m_values.value(key, QJsonValue(QJsonValue::Undefined)); }

std::optional<QString> Preferences::getString(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !it->isString())
        return std::nullopt;
    return it->toString();
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !it->isDouble())
        return std::nullopt;
    return it->toInteger();
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !it->isBool())
        return std::nullopt;
    return it->toBool();
}

std::optional<QStringList> Preferences::getStringList(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !it->isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &v : it->toArray()) {
        if (!v.isString())
            return std::nullopt;
        out << v.toString();
    }
    return out;
}

bool Preferences::setValue(const QString &key, const QJsonValue &value)
{
    m_values.insert(key, value);
    const bool ok = save();
    emit changed(key);
    return ok;
}

bool Preferences::setString(const QString &key, const QString &value) { return setValue(key, value); }
bool Preferences::setInt(const QString &key, qint64 value) { return setValue(key, QJsonValue(value)); }
bool Preferences::setBool(const QString &key, bool value) { return setValue(key, value); }
bool Preferences::setStringList(const QString &key, const QStringList &value)
{
    return setValue(key, QJsonArray::fromStringList(value));
}

bool Preferences::remove(const QString &key)
{
    if (!m_values.remove(key))
        return true;
    const bool ok = save();
    emit changed(key);
    return ok;
}

bool Preferences::clear()
{
    m_values.clear();
    return save();
}
