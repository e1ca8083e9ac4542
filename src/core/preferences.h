#pragma once
// The key-value preferences store: one JSON file of strings, integers, booleans
// and string lists. Keys are kept exactly as given (URLs inside keys survive),
// every write replaces the file atomically, and an unreadable file is moved
// aside (".broken") instead of being overwritten.
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class Preferences : public QObject
{
    Q_OBJECT
public:
    explicit Preferences(const QString &filePath, QObject *parent = nullptr);

    // The process-wide store under the per-user data location.
    static Preferences &instance();
    // Tests point the process-wide store at their own file (or back to the default with an empty path).
    static void resetInstance(const QString &filePath = QString());
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }
    bool contains(const QString &key) const;
    QStringList allKeys() const;

    // Typed reads answer nothing when the key is missing or holds another type.
    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    QJsonValue rawValue(const QString &key) const;

    // Writes answer false when the file could not be written (the value is kept in memory).
    bool setString(const QString &key, const QString &value);
    bool setInt(const QString &key, qint64 value);
    bool setBool(const QString &key, bool value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);
    bool clear();

    // Re-reads the file (tests; another process wrote it).
    void reload();

signals:
    void changed(const QString &key);

private:
    bool setValue(const QString &key, const QJsonValue &value);
    void load();
    bool save();

    QString m_filePath;
    QHash<QString, QJsonValue> m_values;
};
