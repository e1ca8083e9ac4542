#pragma once
// The parental gate: locked categories, the stored PIN and the PIN dialog's keypad. Every
// way of starting a channel and every category choice asks it first.
#include "core/ui/dialog_answer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class PlayerScreenShell;
class QTimer;

class ParentalGateController : public QObject
{
    Q_OBJECT
    // The PIN dialog is asked for by the gate and answered by its QML view.
    Q_PROPERTY(bool isPinDialogOpen READ isPinDialogOpen NOTIFY pinDialogChanged)
    Q_PROPERTY(QString pinDialogCategory READ pinDialogCategory NOTIFY pinDialogChanged)
    // What the open dialog asks the PIN for (a category, or the parental settings).
    Q_PROPERTY(QString pinDialogPrompt READ pinDialogPrompt NOTIFY pinDialogChanged)
    Q_PROPERTY(int pinDigitCount READ pinDigitCount NOTIFY pinEntryChanged)
    Q_PROPERTY(bool pinErrorVisible READ pinErrorVisible NOTIFY pinEntryChanged)

public:
    explicit ParentalGateController(PlayerScreenShell &shell, QObject *parent = nullptr);

    QCoro::Task<void> _loadParentalSettings();
    QCoro::Task<bool> _checkParentalPin(QString category);
    // Before the parental settings open: true at once when no PIN is set, else the PIN dialog's
    // answer (a right PIN unlocks nothing else; the next opening asks again).
    QCoro::Task<bool> askPinForSettings();
    // The PIN dialog's keypad: digits, backspace, cancel (Back cancels too).
    Q_INVOKABLE void pinKeyDigit(int digit);
    Q_INVOKABLE void pinKeyBackspace();
    Q_INVOKABLE void pinCancel();
    // Whether four entered digits match the stored form (SHA-256 hex, or four plain digits).
    static bool pinMatches(const QString &entered, const QString &stored);

    // The locked categories in the order they were locked ("Otros" stands for no category).
    const QStringList &lockedCategories() const { return _lockedCategories; }
    // Locks or unlocks one category at once and stores the list in its order.
    void setCategoryLocked(const QString &category, bool locked);
    const QSet<QString> &sessionUnlockedCategories() const { return _sessionUnlockedCategories; }
    // Unlocks only grow while the screen lives; tests start over with this.
    void forgetSessionUnlocksForTesting() { _sessionUnlockedCategories.clear(); }

    bool isPinDialogOpen() const { return m_pinDialogOpen; }
    // The category the open dialog unlocks; empty when it asks for the settings.
    QString pinDialogCategory() const { return m_pinUnlocks.value_or(QString()); }
    QString pinDialogPrompt() const;
    int pinDigitCount() const { return int(m_pinEntry.size()); }
    bool pinErrorVisible() const { return m_pinErrorVisible; }

signals:
    void pinDialogChanged();
    void pinEntryChanged();
    // The view opens and closes its dialog on these.
    void pinDialogRequested(const QString &category);
    void pinDialogClosed(bool allowed);

private:
    // Opens the PIN dialog; a right PIN unlocks `unlocks` for the screen's life when given.
    QCoro::Task<bool> askPin(std::optional<QString> unlocks);
    void answerPin(bool allowed);
    static QString storedPin();

    PlayerScreenShell &m_shell;
    QStringList _lockedCategories;
    QSet<QString> _sessionUnlockedCategories;

    QPointer<DialogAnswer> m_pinAnswer;
    bool m_pinDialogOpen = false;
    std::optional<QString> m_pinUnlocks;
    QString m_pinEntry;
    bool m_pinErrorVisible = false;
    QTimer *m_pinErrorTimer = nullptr;
    bool m_parentalSettingsLoaded = false;
};
