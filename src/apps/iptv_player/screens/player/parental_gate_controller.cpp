// The parental gate: locked categories, the stored PIN and the PIN dialog's keypad.
#include "apps/iptv_player/screens/player/parental_gate_controller.h"

#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "core/preference_keys.h"
#include "core/preferences.h"
#include "core/ui/snack_bar_service.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QTimer>

ParentalGateController::ParentalGateController(PlayerScreenShell &shell, QObject *parent) : QObject(parent), m_shell(shell)
{
    m_pinErrorTimer = new QTimer(this);
    m_pinErrorTimer->setSingleShot(true);
    m_pinErrorTimer->setInterval(1000);
    connect(m_pinErrorTimer, &QTimer::timeout, this, [this] {
        m_pinErrorVisible = false;
        emit pinEntryChanged();
    });
}

QCoro::Task<void> ParentalGateController::_loadParentalSettings()
{
    // Read at once (the store is in memory), so the gate is armed before any channel can start.
    const QStringList locked =
        Preferences::instance().getStringList(PreferenceKeys::lockedCategories).value_or(QStringList());
    if (!m_shell.isDisposed()) {
        // Order kept, repeats dropped: the stored list is written back in this order.
        _lockedCategories.clear();
        for (const QString &category : locked)
            if (!_lockedCategories.contains(category))
                _lockedCategories.append(category);
        m_parentalSettingsLoaded = true;
        m_shell.rebuild();
    }
    co_return;
}

QCoro::Task<bool> ParentalGateController::_checkParentalPin(QString category)
{
    if (!m_parentalSettingsLoaded)
        co_await _loadParentalSettings();
    // Entries without a category are locked under the name the lock dialog shows for them.
    if (category.isEmpty())
        category = QStringLiteral("Otros");
    if (!_lockedCategories.contains(category) || _sessionUnlockedCategories.contains(category))
        co_return true;
    if (storedPin().isEmpty())
        co_return true;
    co_return co_await askPin(category);
}

QCoro::Task<bool> ParentalGateController::askPinForSettings()
{
    // Without a PIN anyone may set one, as before; with one, only who knows it changes the locks.
    if (storedPin().isEmpty())
        co_return !m_shell.isDisposed();
    co_return co_await askPin(std::nullopt);
}

QCoro::Task<bool> ParentalGateController::askPin(std::optional<QString> unlocks)
{
    if (m_shell.isDisposed())
        co_return false;
    // One PIN dialog at a time: a second request while one is open is refused.
    if (m_pinDialogOpen)
        co_return false;
    QPointer<ParentalGateController> self(this);
    m_pinDialogOpen = true;
    m_pinUnlocks = std::move(unlocks);
    const auto answer = std::make_unique<DialogAnswer>();
    m_pinAnswer = answer.get();
    m_pinEntry.clear();
    m_pinErrorVisible = false;
    emit pinDialogChanged();
    emit pinEntryChanged();
    emit pinDialogRequested(pinDialogCategory());
    const bool allowed = co_await qCoro(answer.get(), &DialogAnswer::answered);
    co_return allowed && self && !m_shell.isDisposed();
}

QString ParentalGateController::storedPin()
{
    return Preferences::instance().getString(PreferenceKeys::parentalPin).value_or(QString());
}

QString ParentalGateController::pinDialogPrompt() const
{
    if (!m_pinDialogOpen)
        return QString();
    if (!m_pinUnlocks)
        return QStringLiteral("Introduce el PIN para abrir los ajustes de control parental");
    return QStringLiteral("Introduce el PIN para desbloquear la categoría \"") + *m_pinUnlocks + QLatin1Char('"');
}

void ParentalGateController::setCategoryLocked(const QString &category, bool locked)
{
    if (locked == _lockedCategories.contains(category))
        return;
    if (locked)
        _lockedCategories.append(category);
    else
        _lockedCategories.removeAll(category);
    Preferences::instance().setStringList(PreferenceKeys::lockedCategories, _lockedCategories);
}

bool ParentalGateController::pinMatches(const QString &entered, const QString &stored)
{
    if (entered.size() != 4 || stored.isEmpty())
        return false;
    const QByteArray digest = QCryptographicHash::hash(entered.toUtf8(), QCryptographicHash::Sha256).toHex();
    if (QString::fromLatin1(digest) == stored)
        return true;
    // Stores written before the digest form hold the four digits themselves.
    const bool fourDigits = stored.size() == 4 && std::all_of(stored.begin(), stored.end(), [](QChar c) {
                                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                            });
    return fourDigits && stored == entered;
}

void ParentalGateController::pinKeyDigit(int digit)
{
    if (!m_pinDialogOpen || digit < 0 || digit > 9 || m_pinEntry.size() >= 4)
        return;
    m_pinEntry.append(QChar(u'0' + digit));
    emit pinEntryChanged();
    if (m_pinEntry.size() < 4)
        return;
    if (pinMatches(m_pinEntry, storedPin())) {
        if (m_pinUnlocks)
            _sessionUnlockedCategories.insert(*m_pinUnlocks);
        answerPin(true);
        return;
    }
    m_pinEntry.clear();
    m_pinErrorVisible = true;
    m_pinErrorTimer->start();
    emit pinEntryChanged();
    // The floating red notice, above the dialog, for 1 s.
    SnackBarService::instance()->show(QStringLiteral("PIN Incorrecto"), SnackBarService::kRed, 1000);
}

void ParentalGateController::pinKeyBackspace()
{
    if (!m_pinDialogOpen || m_pinEntry.isEmpty())
        return;
    m_pinEntry.chop(1);
    emit pinEntryChanged();
}

void ParentalGateController::pinCancel()
{
    if (m_pinDialogOpen)
        answerPin(false);
}

void ParentalGateController::answerPin(bool allowed)
{
    m_pinDialogOpen = false;
    m_pinUnlocks.reset();
    m_pinEntry.clear();
    m_pinErrorVisible = false;
    m_pinErrorTimer->stop();
    emit pinDialogChanged();
    emit pinEntryChanged();
    emit pinDialogClosed(allowed);
    if (m_pinAnswer)
        m_pinAnswer->answer(allowed);
}
