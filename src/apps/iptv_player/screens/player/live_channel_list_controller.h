#pragma once
// The live channel list and its category sidebar: the mode and the category in force, the
// search field, the items shown and the sidebar's rows; starting a channel from a row or from
// any entry, always behind the parental gate.
//
// Derivations are cached per (channels version, mode) so that a list of 100,000 entries stays
// fluid: the shown items and categories are index vectors into the state's channel list,
// never copies, and the list models are reset only when what they show changes.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_state.h"
#include "apps/iptv_player/screens/player/player_screen_modes.h"
#include "apps/iptv_player/screens/player_screen_channel_index.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

class CategorySidebarModel;
class PlayerScreenShell;
class ShownChannelsModel;
class TextEditingController;

class LiveChannelListController : public QObject, public PlayerScreenModes
{
    Q_OBJECT
    Q_PROPERTY(QString currentMode READ currentMode WRITE setCurrentMode NOTIFY currentModeChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategoryText NOTIFY selectedCategoryChanged)
    Q_PROPERTY(bool hasSelectedCategory READ hasSelectedCategory NOTIFY selectedCategoryChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool isSearchVisible READ isSearchVisible WRITE setSearchVisible NOTIFY searchVisibleChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
    // The types the rail offers (every type while a list loads or when it is empty).
    Q_PROPERTY(QStringList presentTypes READ presentTypes NOTIFY presentTypesChanged)
    Q_PROPERTY(QObject *searchController READ searchControllerObject CONSTANT)
    Q_PROPERTY(QObject *shownItems READ shownItemsModel CONSTANT)
    Q_PROPERTY(QObject *categoryModel READ categoryModelObject CONSTANT)

public:
    explicit LiveChannelListController(PlayerScreenShell &shell, QObject *parent = nullptr);

    // ---------------------------------------------------------------- derivation (the screen's build)
    // Mode fallback, base items, categories, category in force, shown items and sidebar rows.
    // Cheap when nothing relevant changed.
    void derive(const IptvState &state);
    // Notifies what changed since the last call.
    void publish();
    void dispose();

    const QStringList &categories() const { return m_categories; }
    QList<IptvChannelModel> shownItems() const;
    QList<IptvChannelModel> baseItems() const;
    int shownCount() const;
    // Items of the base list under a category ("Otros" for none); in "Favoritos" all of them.
    int categoryCount(const QString &category) const;
    // Whether a type counts as present: every type while a list loads or when it is empty.
    Q_INVOKABLE bool _isTypePresent(const QString &type) const;
    QStringList presentTypes() const;

    // ---------------------------------------------------------------- mode, category, search
    QString currentMode() const { return _currentMode; }
    void setCurrentMode(const QString &mode);
    const std::optional<QString> &selectedCategory() const { return _selectedCategory; }
    QString selectedCategoryText() const { return _selectedCategory.value_or(QString()); }
    bool hasSelectedCategory() const { return _selectedCategory.has_value(); }
    QString searchQuery() const { return _searchQuery; }
    bool isSearchVisible() const { return _isSearchVisible; }
    void setSearchVisible(bool visible);
    Q_INVOKABLE void setSearchText(const QString &text);
    // The caller rebuilds after these.
    void assignMode(const QString &mode) { _currentMode = mode; }
    void assignSelectedCategory(std::optional<QString> category) { _selectedCategory = std::move(category); }
    void assignSearchVisible(bool visible) { _isSearchVisible = visible; }
    // Empties the search field and the query.
    void clearSearch();

    TextEditingController *searchController() const { return _searchController; }
    // The index of the loaded list (the guide reads its Live TV rows).
    std::shared_ptr<const PlayerScreenChannelIndex> channelIndex() const { return m_index; }
    ShownChannelsModel *shownModel() const { return m_shownModel; }
    CategorySidebarModel *categoryModel() const { return m_categoryModel; }
    QObject *searchControllerObject() const;
    QObject *shownItemsModel() const;
    QObject *categoryModelObject() const;

    // ---------------------------------------------------------------- category sidebar
    // The classifier: "language", "flag", "cleanName".
    QVariantMap _parseCategoryLanguage(const QString &name) const;
    struct LanguageGroup
    {
        QString language;
        QString flag;
        QStringList categories;
    };
    QList<LanguageGroup> _groupCategoriesByLanguage(const QStringList &names) const;
    // Whether the sidebar shows one flat list (DTT list, fewer than 2 groups, radio mode).
    bool isCategorySidebarFlat() const;
    const QSet<QString> &expandedLanguageGroups() const { return _expandedLanguageGroups; }
    // A row chose a category: tap (also sets the phone level and, in a drawer, closes it
    // through the view) or activation key (only the category).
    Q_INVOKABLE void chooseCategory(const QString &category, bool byTap);
    QCoro::Task<bool> _chooseCategory(QString category, bool byTap);
    Q_INVOKABLE void toggleLanguageGroup(const QString &language);
    // The full-width sidebar's back arrow outside a drawer: closes the screen without asking,
    // or, when it is the only route, replaces it with the playlist lobby.
    Q_INVOKABLE void _categorySidebarBack();

    // ---------------------------------------------------------------- starting a channel
    void _selectChannel(const IptvChannelModel &channel);
    QCoro::Task<void> _selectParentalChannel(IptvChannelModel channel);
    // A row of the shown list was activated (tap or key).
    Q_INVOKABLE void activateShownRow(int row);
    // Any start path that has an entry as a map (the guide, the recents, the phone rows).
    Q_INVOKABLE void selectParentalEntry(const QVariantMap &entry);
    // ArrowRight on a row: to the first player control when a channel plays and it can take focus.
    Q_INVOKABLE bool focusPlayerControls();

signals:
    void currentModeChanged();
    void selectedCategoryChanged();
    void searchQueryChanged();
    void searchVisibleChanged();
    void categoriesChanged();
    void presentTypesChanged();

private:
    void refreshListIndices(const IptvState &state);
    void deriveModeFallback(const IptvState &state);
    void deriveBase();
    void deriveCategoryInForce();
    void deriveShownItems();
    void updateSidebarRows(const IptvState &state);

    PlayerScreenShell &m_shell;

    // Fields, in declaration order.
    QString _currentMode;                                  // set by the screen's initState
    std::optional<QString> _selectedCategory;
    QString _searchQuery;
    TextEditingController *_searchController = nullptr;
    bool _isSearchVisible = false;
    QSet<QString> _expandedLanguageGroups;

    // Derivation caches (per list and mode).
    std::shared_ptr<const PlayerScreenChannelIndex> m_index;          // the channels
    std::shared_ptr<const PlayerScreenChannelIndex> m_favoritesIndex;
    std::shared_ptr<const PlayerScreenChannelIndex> m_recentsIndex;
    std::shared_ptr<const PlayerScreenChannelIndex> m_baseIndex;      // the list the base items live in
    const PlayerScreenChannelIndex::View *m_baseView = nullptr;       // base items of the mode
    QStringList m_categories;
    struct SearchCache
    {
        std::shared_ptr<const QVector<int>> base;
        QString lowerQuery;
        std::shared_ptr<const QVector<int>> rows;
    } m_searchCache;
    bool m_sidebarDirty = true;
    QString m_sidebarPlaylistUrl;
    QString m_groupOpenedFor; // the active category whose group was last opened for it
    ShownChannelsModel *m_shownModel = nullptr;
    CategorySidebarModel *m_categoryModel = nullptr;
    QString m_lastDerivedMode;
    int m_shownReplacements = 0;

    // What the last publish told the views.
    struct Published
    {
        QString mode;
        std::optional<QString> category;
        QString query;
        bool searchVisible = false;
        QStringList categories;
        QStringList presentTypes;
    } m_published;
};
