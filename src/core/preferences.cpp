/*
 * Holds the store in one map, filled from the file at construction, and answers the typed getters
 * from it after checking the JSON type. The setters meet in setValue, which changes the map, lets
 * markChanged queue one flush, then emits changed. flush hands the map to save only when something
 * is dirty and the file could be read. The queued flush needs a running event loop; without one,
 * changes wait for an explicit flush, aboutToQuit or the destructor.
 */
#include "core/preferences.h"

#include "core/log.h"

#include <QCoreApplication>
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
    // exit() can end the process without running destructors: write before it.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { flush(); });
}

Preferences::~Preferences()
{
    flush();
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

// References taken from an earlier instance() call dangle afterwards, so callers must fetch the
// store again.
void Preferences::resetInstance(const QString &filePath)
{
    // The old store writes what it still holds before the new one reads the file.
    instanceSlot().reset();
    instanceSlot() = std::make_unique<Preferences>(filePath.isEmpty() ? defaultFilePath() : filePath);
}

void Preferences::load()
{
    m_values.clear();
    m_inMemoryOnly = false;
    // A flush queued before a reload still runs; it then finds nothing dirty and writes nothing,
    // unless a newer change came in.
    m_dirty = false;
    const auto runInMemory = [this](const QString &reason) {
        // The user's data stays where it is: no write may replace it during this run.
        m_inMemoryOnly = true;
        Log::dev(QStringLiteral("[Preferences] Cannot read %1 (%2): running on in-memory preferences; the file is left untouched.")
                     .arg(m_filePath, reason));
    };
    // A missing file is no failure: the store starts empty and the first flush creates the file.
    if (!QFileInfo::exists(m_filePath))
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        runInMemory(file.errorString());
        return;
    }
    const QByteArray data = file.readAll();
    // readAll returns the bytes it got even when reading breaks off, so the error is checked
    // before a partial text is parsed.
    if (file.error() != QFileDevice::NoError) {
        runInMemory(file.errorString());
        return;
    }
    file.close();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    // An empty file fails to parse and so counts as unreadable; a text such as [1,2] parses but is
    // refused because its root is not an object.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        runInMemory(err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not a JSON object"));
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
    // QSaveFile writes to a temporary file and commit renames it over the real one; leaving early
    // drops the temporary and keeps the old contents.
    QSaveFile file(m_filePath);
    // Credentials stay here when the system has no secret store: readable by this user only.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        Log::dev(QStringLiteral("[Preferences] Cannot write %1: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    // The result is not checked here because a failed write makes commit return false.
    file.write(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        Log::dev(QStringLiteral("[Preferences] Cannot write %1: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    ++m_fileWrites;
    return true;
}

bool Preferences::flush()
{
    if (m_inMemoryOnly)
        return false;
    if (!m_dirty)
        return true;
    m_lastWriteFailed = !save();
    // A failed write is tried again with the next change or on quit.
    m_dirty = m_lastWriteFailed;
    return !m_lastWriteFailed;
}

bool Preferences::markChanged()
{
    m_dirty = true;
    // Ten changes in one turn queue one flush: the first raises the flag and the other nine only
    // find it set.
    if (!m_flushQueued) {
        m_flushQueued = true;
        // Runs once the current event-loop turn is over: every change of this turn goes in one write.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Lowered before flush so that the next change can queue a write of its own.
                m_flushQueued = false;
                flush();
            },
            Qt::QueuedConnection);
    }
    // The write for this change is still to come, so the answer rests on the last flush: the first
    // change after a disk fills up still gets true, later ones get false until a flush succeeds.
    return !m_inMemoryOnly && !m_lastWriteFailed;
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
    // isDouble holds for any JSON number; one with a fraction, such as 1.5, comes back as 0 here,
    // not as a missing value.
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
        // One element of another type voids the whole list: ["a", 1] answers nothing rather than a
        // list with only "a".
        if (!v.isString())
            return std::nullopt;
        out << v.toString();
    }
    return out;
}

// The old value is not compared: setting an equal one still queues a write and emits changed.
bool Preferences::setValue(const QString &key, const QJsonValue &value)
{
    m_values.insert(key, value);
    const bool ok = markChanged();
    // Emitted once the map holds the new value, so a slot that reads the key gets it although the
    // file may still be old.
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
    // Removing a missing key changes nothing, so it answers true without a write or a signal, even
    // when the store runs in memory.
    if (!m_values.remove(key))
        return true;
    const bool ok = markChanged();
    emit changed(key);
    return ok;
}

// Unlike remove, this emits no changed signal, and it queues a write even when the map was already
// empty.
bool Preferences::clear()
{
    m_values.clear();
    return markChanged();
}
