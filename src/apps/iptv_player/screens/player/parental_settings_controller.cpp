// The parental settings behind the rail: menu sheet, lock dialog and PIN dialog.
#include "apps/iptv_player/screens/player/parental_settings_controller.h"

#include "apps/iptv_player/models/iptv_channel_list.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "core/preference_keys.h"
#include "core/preferences.h"
#include "core/ui/snack_bar_service.h"
#include "core/utils/detached_task.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <algorithm>

namespace {
// Stands for a missing or empty category. The parental gate checks such entries under the same
// text, so a lock set here only works while both spellings agree.
const QString kOtros = QStringLiteral("Otros");
// The home category is never offered for locking.
const QString kHome = QStringLiteral("Inicio");
} // namespace

ParentalSettingsController::ParentalSettingsController(PlayerScreenShell &shell, QObject *parent)
    : QObject(parent), m_shell(shell)
{
}

void ParentalSettingsController::_showParentalSettingsMenu()
{
    // The PIN may be typed much later, so the menu can open after this call has returned.
    runDetached(openMenuBehindPin());
}

QCoro::Task<void> ParentalSettingsController::openMenuBehindPin()
{
    if (m_shell.isDisposed() || m_menuOpen)
        co_return;
    // Whoever can open the settings can clear the PIN and every lock: a set PIN guards them.
    QPointer<ParentalSettingsController> self(this);
    const bool allowed = co_await m_shell.checkPinForParentalSettings();
    // The controller may be gone after the wait, so self is tested before m_shell, which is a
    // member, is touched.
    if (!self || !allowed || m_shell.isDisposed())
        co_return;
    const IptvChannelList &channels = m_shell.notifier()->state().channels;
    // The set drops repeats but has no order, hence the sort below.
    QSet<QString> seen;
    channels.forEachRow([&](const IptvChannelList::RowSummary &row) {
        const QString &category = row.category && !row.category->isEmpty() ? *row.category : kOtros;
        seen.insert(category);
    });
    m_menuCategories = QStringList(seen.begin(), seen.end());
    // QString's ordering compares UTF-16 code units.
    std::sort(m_menuCategories.begin(), m_menuCategories.end());
    // The categories are gathered once per opening; channels that arrive while the menu is open do
    // not change them.
    m_menuOpen = true;
    emit menuChanged();
}

void ParentalSettingsController::closeMenu()
{
    if (!m_menuOpen)
        return;
    m_menuOpen = false;
    emit menuChanged();
}

void ParentalSettingsController::chooseMenuRow(int row)
{
    if (!m_menuOpen)
        return;
    // closeMenu leaves m_menuCategories filled, so the list can still be handed to the lock dialog
    // afterwards. Rows other than 0 and 1 just close the menu.
    closeMenu();
    if (row == 0)
        runDetached(_showParentalSettingsDialog());
    else if (row == 1)
        runDetached(_showParentalCategoriesDialog(m_menuCategories));
}

QCoro::Task<void> ParentalSettingsController::_showParentalCategoriesDialog(QStringList categories)
{
    // The preferences store is in memory; only a screen that has gone stops here.
    if (m_shell.isDisposed())
        co_return;
    categories.removeAll(kHome);
    m_dialogCategories = std::move(categories);
    m_categoriesOpen = true;
    emit categoriesChanged();
}

QVariantList ParentalSettingsController::categoryRows() const
{
    // The locks are read from the shell on each call and not kept here, so categoriesChanged is
    // enough to refresh the rows.
    const QStringList locked = m_shell.lockedCategories();
    QVariantList rows;
    rows.reserve(m_dialogCategories.size());
    for (const QString &category : m_dialogCategories)
        rows.append(QVariantMap{{QStringLiteral("name"), category}, {QStringLiteral("locked"), locked.contains(category)}});
    return rows;
}

void ParentalSettingsController::setCategoryLocked(const QString &category, bool locked)
{
    // Only names offered by the open dialog are accepted, which also keeps the home category from
    // being locked this way.
    if (!m_categoriesOpen || !m_dialogCategories.contains(category))
        return;
    m_shell.setCategoryLocked(category, locked);
    emit categoriesChanged();
}

void ParentalSettingsController::closeCategoriesDialog()
{
    if (!m_categoriesOpen)
        return;
    m_categoriesOpen = false;
    m_dialogCategories.clear();
    emit categoriesChanged();
}

QCoro::Task<void> ParentalSettingsController::_showParentalSettingsDialog()
{
    // The stored value is never shown: the field starts empty and untouched.
    if (m_shell.isDisposed())
        co_return;
    // No value means the field was not touched, and saving then keeps the stored PIN. An empty
    // value means it was edited to nothing, and saving then clears the PIN.
    m_pinEntry.reset();
    m_pinSettingsOpen = true;
    emit pinSettingsChanged();
}

void ParentalSettingsController::pinSettingsEdited(const QString &text)
{
    // Typing " 1234 " yields "1234", while a field of spaces counts as empty.
    if (m_pinSettingsOpen)
        m_pinEntry = text.trimmed();
}

bool ParentalSettingsController::isFourAsciiDigits(const QString &entry)
{
    // QChar::isDigit would also accept digits of other scripts, which the gate's keypad cannot
    // enter.
    return entry.size() == 4 && std::all_of(entry.begin(), entry.end(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

QString ParentalSettingsController::pinDigestOf(const QString &pin)
{
    // Has to give the same lower-case hex text that the gate's pinMatches builds. That one hashes
    // UTF-8, but for ASCII digits the Latin-1 bytes are identical.
    return QString::fromLatin1(QCryptographicHash::hash(pin.toLatin1(), QCryptographicHash::Sha256).toHex());
}

bool ParentalSettingsController::savePinSettings()
{
    if (!m_pinSettingsOpen)
        return false;
    if (m_pinEntry) {
        if (m_pinEntry->isEmpty()) {
            Preferences::instance().setString(PreferenceKeys::parentalPin, QString());
        } else if (isFourAsciiDigits(*m_pinEntry)) {
            Preferences::instance().setString(PreferenceKeys::parentalPin, pinDigestOf(*m_pinEntry));
        } else {
            SnackBarService::instance()->show(kPinLengthNotice);
            // An entry such as "123" or "12a4" stores nothing, and the dialog stays open with the
            // entry kept for correction.
            return false;
        }
    }
    // An untouched field gets here too: nothing was written, yet the dialog closes and the saved
    // notice appears.
    m_shell.reloadParentalSettings();
    // Serves as the common way to close; the PIN is already stored, so dropping the entry loses
    // nothing.
    cancelPinSettings();
    SnackBarService::instance()->show(kPinSavedNotice);
    return true;
}

void ParentalSettingsController::cancelPinSettings()
{
    if (!m_pinSettingsOpen)
        return;
    m_pinSettingsOpen = false;
    m_pinEntry.reset();
    emit pinSettingsChanged();
}

void ParentalSettingsController::dispose()
{
    // Each of the three returns early when its part is not open, so a second call emits nothing.
    closeMenu();
    closeCategoriesDialog();
    cancelPinSettings();
}
