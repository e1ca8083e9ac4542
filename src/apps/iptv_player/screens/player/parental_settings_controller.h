#pragma once
// The parental settings behind the rail: the menu sheet, the dialog that chooses the locked
// categories and the dialog that sets or clears the PIN. The gate reads what these write.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class PlayerScreenShell;

class ParentalSettingsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMenuOpen READ isMenuOpen NOTIFY menuChanged)
    Q_PROPERTY(bool isCategoriesDialogOpen READ isCategoriesDialogOpen NOTIFY categoriesChanged)
    // One row per category of the opened list: {name, locked}.
    Q_PROPERTY(QVariantList categoryRows READ categoryRows NOTIFY categoriesChanged)
    Q_PROPERTY(bool isPinSettingsOpen READ isPinSettingsOpen NOTIFY pinSettingsChanged)

public:
    static inline const QString kPinLengthNotice = QStringLiteral("El PIN debe tener 4 dígitos");
    static inline const QString kPinSavedNotice = QStringLiteral("PIN guardado con éxito");

    explicit ParentalSettingsController(PlayerScreenShell &shell, QObject *parent = nullptr);

    // When a PIN is set, asks for it first; then reads the categories of every entry of the
    // list ("Otros" for none), sorted by code unit, and opens the menu sheet.
    void _showParentalSettingsMenu();
    // The menu's rows: 0 the PIN dialog, 1 the lock dialog; both close the sheet first.
    Q_INVOKABLE void chooseMenuRow(int row);
    Q_INVOKABLE void closeMenu();
    QStringList menuCategories() const { return m_menuCategories; }

    QCoro::Task<void> _showParentalCategoriesDialog(QStringList categories);
    // A box changed: the lock takes effect and is stored at once.
    Q_INVOKABLE void setCategoryLocked(const QString &category, bool locked);
    Q_INVOKABLE void closeCategoriesDialog();

    QCoro::Task<void> _showParentalSettingsDialog();
    // Every edit of the field; the dialog keeps the trimmed text.
    Q_INVOKABLE void pinSettingsEdited(const QString &text);
    // "Guardar": false (and the length notice) when the entry is neither empty nor four digits.
    Q_INVOKABLE bool savePinSettings();
    Q_INVOKABLE void cancelPinSettings();
    // Only ASCII 0-9 make a PIN: other scripts' digits are refused.
    static bool isFourAsciiDigits(const QString &entry);
    static QString pinDigestOf(const QString &pin);

    // The screen goes: open dialogs close.
    void dispose();

    bool isMenuOpen() const { return m_menuOpen; }
    bool isCategoriesDialogOpen() const { return m_categoriesOpen; }
    QVariantList categoryRows() const;
    bool isPinSettingsOpen() const { return m_pinSettingsOpen; }

signals:
    void menuChanged();
    void categoriesChanged();
    void pinSettingsChanged();

private:
    QCoro::Task<void> openMenuBehindPin();

    PlayerScreenShell &m_shell;

    bool m_menuOpen = false;
    QStringList m_menuCategories;

    bool m_categoriesOpen = false;
    QStringList m_dialogCategories;

    bool m_pinSettingsOpen = false;
    // Unset until the field is edited.
    std::optional<QString> m_pinEntry;
};
