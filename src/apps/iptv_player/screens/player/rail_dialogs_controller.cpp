// The rail's dialogs: settings, language, device; the parental settings have their own controller.
#include "apps/iptv_player/screens/player/rail_dialogs_controller.h"

#include "apps/iptv_player/providers/device_identity.h"
#include "apps/iptv_player/providers/iptv_locale_notifier.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "core/app_config.h"
#include "core/log.h"
#include "core/platform/file_picker.h"
#include "core/platform/url_launcher.h"
#include "core/preferences.h"
#include "core/ui/snack_bar_service.h"
#include "core/utils/detached_task.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

// The parental controller is a child of this object, so Qt deletes the two together. The shell is
// only referenced and must outlive this controller.
RailDialogsController::RailDialogsController(PlayerScreenShell &shell, QObject *parent)
    : QObject(parent), m_shell(shell), m_parentalSettings(new ParentalSettingsController(shell, this))
{
}

// Each close call in this class returns at once when its dialog is shut, so signals go out only
// for dialogs that were open. A folder chosen but not saved is not stored.
void RailDialogsController::dispose()
{
    m_parentalSettings->dispose();
    closeSettings();
    closeLanguageDialog();
    closeProfile();
}

// ---------------------------------------------------------------- settings

QCoro::Task<void> RailDialogsController::_showSettingsDialog()
{
    // A missing preference and a stored empty text both end up empty here, which stands for the
    // default folder.
    const QString stored = Preferences::instance().getString(kRecordingsPathKey).value_or(QString());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (m_shell.isDisposed())
        co_return;
    // Only shown to the user: saving stores m_chosenFolder, never this path.
    m_defaultFolder = documents + QStringLiteral("/iptv_recordings");
    m_chosenFolder = stored;
    m_settingsError.clear();
    m_settingsOpen = true;
    emit settingsChanged();
}

void RailDialogsController::settingsFolderChosen(const QUrl &folder)
{
    // The picker can answer after the dialog was closed; such a late answer is dropped.
    if (!m_settingsOpen || folder.isEmpty())
        return;
    // A file URL becomes a plain path. Any other URL stays as text, which probeWritableFolder
    // refuses on saving because it is not an absolute path.
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.toString();
    if (path.isEmpty())
        return;
    m_chosenFolder = path;
    m_settingsError.clear();
    emit settingsChanged();
}

void RailDialogsController::chooseSettingsFolder()
{
    if (m_settingsOpen)
        runDetached(pickSettingsFolder());
}

QCoro::Task<void> RailDialogsController::pickSettingsFolder()
{
    // The controller may be destroyed while the picker is open. The guarded pointer then turns
    // null, and no member is touched after the wait without testing it.
    QPointer<RailDialogsController> self(this);
    const FilePicker::Answer picked = co_await FilePicker::instance()->pick(FilePicker::Folder);
    if (!picked.error.isEmpty())
        Log::console(QStringLiteral("Error picking the recordings folder: ") + picked.error);
    if (self && !picked.path.isEmpty())
        settingsFolderChosen(QUrl::fromLocalFile(picked.path));
}

void RailDialogsController::settingsUseDefaultFolder()
{
    if (!m_settingsOpen)
        return;
    // Empty is also the form in which the default is saved: saveSettings skips the probe for it
    // and stores the empty text.
    m_chosenFolder.clear();
    m_settingsError.clear();
    emit settingsChanged();
}

bool RailDialogsController::probeWritableFolder(const QString &folder)
{
    // Only an absolute folder: a relative one would land wherever the process happens to run.
    if (!QFileInfo(folder).isAbsolute() || !QDir().mkpath(folder))
        return false;
    // The name is fixed, so a file already called this in the folder is overwritten and then
    // removed.
    const QString probe = QDir(folder).filePath(QStringLiteral(".pvr_write_test"));
    // QSaveFile writes to a temporary file and puts it in place on commit, so the probe covers
    // creating, writing and renaming. The 4 is the byte count of "test"; a shorter write fails the
    // probe.
    QSaveFile file(probe);
    if (!file.open(QIODevice::WriteOnly) || file.write("test") != 4 || !file.commit())
        return false;
    return QFile::remove(probe);
}

bool RailDialogsController::saveSettings()
{
    if (!m_settingsOpen)
        return false;
    // On failure the dialog stays open with the choice kept and the old preference untouched.
    if (!m_chosenFolder.isEmpty() && !probeWritableFolder(m_chosenFolder)) {
        m_settingsError = iptvLocaleProvider().tr(QStringLiteral("settings_invalid_path"));
        emit settingsChanged();
        return false;
    }
    // RecordingsController listens for changes of this key and lists its folder again.
    Preferences::instance().setString(kRecordingsPathKey, m_chosenFolder);
    // The value is already stored, so the answer is still true; only the dialog and the snack bar
    // are skipped.
    if (m_shell.isDisposed())
        return true;
    closeSettings();
    SnackBarService::instance()->show(iptvLocaleProvider().tr(QStringLiteral("settings_save_success")), SnackBarService::kOrangeRed);
    return true;
}

void RailDialogsController::closeSettings()
{
    if (!m_settingsOpen)
        return;
    m_settingsOpen = false;
    m_settingsError.clear();
    emit settingsChanged();
}

// ---------------------------------------------------------------- language

QVariantMap RailDialogsController::_buildLanguageOption(const QString &code, const QString &label, const QString &current)
{
    // The mark needs an exact match: with "fr" in force only the French row gets it, while a code
    // outside the list marks no row.
    return {{QStringLiteral("code"), code}, {QStringLiteral("label"), label}, {QStringLiteral("current"), code == current}};
}

void RailDialogsController::_showLanguageSelectionDialog()
{
    if (m_shell.isDisposed())
        return;
    const QString current = iptvLocaleProvider().state();
    // Rebuilt on each opening so that the mark follows the language in force.
    m_languageOptions = {_buildLanguageOption(QStringLiteral("es"), QStringLiteral("Español"), current),
                         _buildLanguageOption(QStringLiteral("en"), QStringLiteral("English"), current),
                         _buildLanguageOption(QStringLiteral("fr"), QStringLiteral("Français"), current),
                         _buildLanguageOption(QStringLiteral("de"), QStringLiteral("Deutsch"), current)};
    m_languageOpen = true;
    emit languageChanged();
}

void RailDialogsController::chooseLanguage(const QString &code)
{
    if (!m_languageOpen)
        return;
    iptvLocaleProvider().setLanguage(code);
    closeLanguageDialog();
}

void RailDialogsController::closeLanguageDialog()
{
    if (!m_languageOpen)
        return;
    m_languageOpen = false;
    emit languageChanged();
}

// ---------------------------------------------------------------- device

void RailDialogsController::_showProfileDialog()
{
    if (m_shell.isDisposed())
        return;
    const IptvState &state = m_shell.notifier()->state();
    // Copies are taken, so the dialog and its link keep the same identity even if the notifier's
    // state changes meanwhile. A missing key becomes empty, shown as "---".
    m_deviceId = state.deviceId;
    m_deviceKey = state.deviceKey.value_or(QString());
    m_profileOpen = true;
    emit profileChanged();
}

QString RailDialogsController::profileLinkText() const
{
    // Display text only; the address that is really opened is built in openUploadLink.
    return AppConfig::portalBaseUrl() + QStringLiteral("/upload");
}

void RailDialogsController::openUploadLink()
{
    if (!m_profileOpen)
        return;
    // The link carries the device key: it goes to the browser only, never to the log.
    UrlLauncher::instance()->launch(QUrl(DeviceIdentity::uploadAddress(m_deviceId, m_deviceKey)));
}

void RailDialogsController::reloadFromProfile()
{
    if (!m_profileOpen)
        return;
    // Closing comes first, so the dialog is gone before the load starts.
    closeProfile();
    runDetached(m_shell.notifier()->loadPlaylistsAndFavorites());
}

void RailDialogsController::closeProfile()
{
    if (!m_profileOpen)
        return;
    m_profileOpen = false;
    emit profileChanged();
}
