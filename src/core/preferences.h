#pragma once
// The key-value preferences store: one JSON file of strings, integers, booleans
// and string lists. Keys are kept exactly as given (URLs inside keys survive).
//
// Values are read and changed in memory at once; the file is written once the
// current event-loop turn ends, so a burst of changes costs one atomic write, and
// pending changes are written on quit. A crash loses at most the last turn's
// changes, never the file. A file that exists but cannot be read is never
// written: the store then runs in memory for this run and says so.
#include "core/preference_keys.h"

#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class Preferences : public QObject
{
    Q_OBJECT
public:
    explicit Preferences(const QString &filePath, QObject *parent = nullptr);
    // Writes what is still pending.
    ~Preferences() override;

    // The process-wide store under the per-user data location.
    static Preferences &instance();
    // Tests point the process-wide store at their own file (or back to the default with an empty path).
    static void resetInstance(const QString &filePath = QString());
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }
    bool contains(const QString &key) const;
    // Sorted, the order the file holds them in.
    QStringList allKeys() const;

    // Typed reads answer nothing when the key is missing or holds another type.
    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    QJsonValue rawValue(const QString &key) const;

    // Writes answer false when the change cannot reach the file (the store runs in memory, or
    // the last write failed); the value is kept in memory either way.
    bool setString(const QString &key, const QString &value);
    bool setInt(const QString &key, qint64 value);
    bool setBool(const QString &key, bool value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);
    bool clear();

    // Writes pending changes now. False when they could not be written.
    bool flush();
    // The file exists but could not be read: nothing is ever written to it during this run.
    bool isInMemoryOnly() const { return m_inMemoryOnly; }
    // How many times the file was written (lets tests count coalesced writes).
    int fileWrites() const { return m_fileWrites; }

    // Re-reads the file, dropping pending changes (tests; another process wrote it).
    void reload();

signals:
    void changed(const QString &key);

private:
    bool setValue(const QString &key, const QJsonValue &value);
    bool markChanged();
    void load();
    bool save();

    QString m_filePath;
    QMap<QString, QJsonValue> m_values; // sorted like the file
    bool m_inMemoryOnly = false;
    bool m_dirty = false;
    bool m_flushQueued = false;
    bool m_lastWriteFailed = false;
    int m_fileWrites = 0;
};
