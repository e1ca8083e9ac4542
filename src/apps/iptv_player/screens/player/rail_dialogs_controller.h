#pragma once
// Home of the rail's dialogs: settings (the recordings folder), language, the device
// dialog and the parental settings. Each opening starts from fresh state.
#include "core/preference_keys.h"
#include "apps/iptv_player/screens/player/parental_settings_controller.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

class PlayerScreenShell;

class RailDialogsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ParentalSettingsController *parentalSettings READ parentalSettings CONSTANT)

    // The settings dialog.
    Q_PROPERTY(bool isSettingsOpen READ isSettingsOpen NOTIFY settingsChanged)
    // The chosen folder; empty means the default one.
    Q_PROPERTY(QString settingsChosenFolder READ settingsChosenFolder NOTIFY settingsChanged)
    Q_PROPERTY(QString settingsDefaultFolder READ settingsDefaultFolder NOTIFY settingsChanged)
    Q_PROPERTY(QString settingsError READ settingsError NOTIFY settingsChanged)

    // The language dialog: rows {code, label, current} in their fixed order.
    Q_PROPERTY(bool isLanguageOpen READ isLanguageOpen NOTIFY languageChanged)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY languageChanged)

    // The device dialog.
    Q_PROPERTY(bool isProfileOpen READ isProfileOpen NOTIFY profileChanged)
    Q_PROPERTY(QString profileDeviceId READ profileDeviceId NOTIFY profileChanged)
    // The device key, or "---" without one.
    Q_PROPERTY(QString profileKeyText READ profileKeyText NOTIFY profileChanged)
    Q_PROPERTY(bool profileHasKey READ profileHasKey NOTIFY profileChanged)
    // What the link row shows (never the key).
    Q_PROPERTY(QString profileLinkText READ profileLinkText NOTIFY profileChanged)

public:
    static inline const QString kRecordingsPathKey = PreferenceKeys::customRecordingsPath;

    explicit RailDialogsController(PlayerScreenShell &shell, QObject *parent = nullptr);

    ParentalSettingsController *parentalSettings() const { return m_parentalSettings; }

    // ---------------------------------------------------------------- settings
    QCoro::Task<void> _showSettingsDialog();
    // The folder picker's answer; an empty answer (cancelled) changes nothing.
    Q_INVOKABLE void settingsFolderChosen(const QUrl &folder);
    // Asks the file picker for a folder; the one chosen becomes the settings' folder.
    Q_INVOKABLE void chooseSettingsFolder();
    Q_INVOKABLE void settingsUseDefaultFolder();
    // Probes a chosen folder (made with its parents, a test file written and removed), then
    // stores it; false with the inline error when the folder cannot be used.
    Q_INVOKABLE bool saveSettings();
    Q_INVOKABLE void closeSettings();
    // Whether a file can be made in `folder`, which is made first when missing.
    static bool probeWritableFolder(const QString &folder);

    // ---------------------------------------------------------------- language
    void _showLanguageSelectionDialog();
    static QVariantMap _buildLanguageOption(const QString &code, const QString &label, const QString &current);
    // Switches even to the language in force (which stores it again), then closes.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    Q_INVOKABLE void closeLanguageDialog();

    // ---------------------------------------------------------------- device
    void _showProfileDialog();
    // Opens the upload page for this device in the browser; a failure is ignored.
    Q_INVOKABLE void openUploadLink();
    // "Recargar Datos": closes, then reloads the lists (not awaited).
    Q_INVOKABLE void reloadFromProfile();
    Q_INVOKABLE void closeProfile();

    // The screen goes: every open dialog closes.
    void dispose();

    bool isSettingsOpen() const { return m_settingsOpen; }
    QString settingsChosenFolder() const { return m_chosenFolder; }
    QString settingsDefaultFolder() const { return m_defaultFolder; }
    QString settingsError() const { return m_settingsError; }
    bool isLanguageOpen() const { return m_languageOpen; }
    QVariantList languageOptions() const { return m_languageOptions; }
    bool isProfileOpen() const { return m_profileOpen; }
    QString profileDeviceId() const { return m_deviceId; }
    QString profileKeyText() const { return m_deviceKey.isEmpty() ? QStringLiteral("---") : m_deviceKey; }
    bool profileHasKey() const { return !m_deviceKey.isEmpty(); }
    QString profileLinkText() const;

    // The rail's parental button.
    void _showParentalSettingsMenu() { m_parentalSettings->_showParentalSettingsMenu(); }

signals:
    void settingsChanged();
    void languageChanged();
    void profileChanged();

private:
    QCoro::Task<void> pickSettingsFolder();

    PlayerScreenShell &m_shell;
    ParentalSettingsController *m_parentalSettings = nullptr;

    bool m_settingsOpen = false;
    QString m_chosenFolder;
    QString m_defaultFolder;
    QString m_settingsError;

    bool m_languageOpen = false;
    QVariantList m_languageOptions;

    bool m_profileOpen = false;
    QString m_deviceId;
    QString m_deviceKey;
};
