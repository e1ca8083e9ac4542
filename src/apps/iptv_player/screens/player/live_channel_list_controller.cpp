// The live channel list: what build derives on every change (mode fallback, base items,
// categories, category in force, shown items), the category sidebar's rows, the search
// field, and starting a channel behind the parental gate. Each derivation step is cached so
// that a rebuild that changes nothing costs next to nothing on huge lists.
#include "apps/iptv_player/screens/player/live_channel_list_controller.h"

#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/category_language_classifier.h"
#include "apps/iptv_player/screens/category_sidebar_model.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "apps/iptv_player/screens/shown_channels_model.h"
#include "core/app_config.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "core/ui/text_editing_controller.h"
#include "core/utils/detached_task.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>

namespace {
// A null index counts as different, so the first derive builds an index for each of the three
// lists.
bool sameList(const std::shared_ptr<const PlayerScreenChannelIndex> &index, const IptvChannelList &list)
{
    // The index holds a shared copy of its list.
    return index && index->channels().isSharedWith(list);
}

// The text must already be lower case and so must the words, because the comparison itself is
// case-sensitive.
bool containsAny(const QString &lower, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words) {
        if (lower.contains(QStringView(w)))
            return true;
    }
    return false;
}

bool isDttList(const QString &playlistUrl)
{
    // Every string contains the empty string, so without the isEmpty check an unset domain would
    // turn every playlist into a DTT list and flatten its sidebar.
    const QString domain = AppConfig::dttDomain();
    return !domain.isEmpty() && playlistUrl.contains(domain);
}
} // namespace

// The field and both models are children of this controller and are deleted with it. The listener
// compares trimmed text, so going from "news" to "news " changes the field but not the query, and
// causes no rebuild.
LiveChannelListController::LiveChannelListController(PlayerScreenShell &shell, QObject *parent)
    : QObject(parent), m_shell(shell)
{
    _searchController = new TextEditingController(this);
    m_shownModel = new ShownChannelsModel(this);
    m_categoryModel = new CategorySidebarModel(this);
    connect(_searchController, &TextEditingController::textChanged, this, [this](const QString &text) {
        const QString query = text.trimmed();
        if (query != _searchQuery) {
            _searchQuery = query;
            m_shell.rebuild();
        }
    });
}

void LiveChannelListController::dispose()
{
    // The listener was connected with this object as its context, so this removes it. The field
    // itself lives on as a child, but later edits no longer change the query or ask the shell to
    // rebuild.
    _searchController->disconnect(this);
}

// ---------------------------------------------------------------- derivation

void LiveChannelListController::derive(const IptvState &state)
{
    // The order matters. The mode fallback reads m_index, the base depends on the resulting mode,
    // the category in force is checked against the base's categories, and the shown items need
    // both base and category. The sidebar comes last because it shows the counts and the
    // selection.
    refreshListIndices(state);
    deriveModeFallback(state);
    deriveBase();
    deriveCategoryInForce();
    deriveShownItems();
    m_shownModel->setPlayingUrl(state.activeChannel ? state.activeChannel->streamUrl : QString());
    updateSidebarRows(state);
    // A newly built list: its first row asks for focus, as when it is first shown.
    if (m_shownModel->replaceCount() != m_shownReplacements) {
        m_shownReplacements = m_shownModel->replaceCount();
        if (m_shownModel->count() > 0)
            m_shell.requestFocusAfterFrame(PlayerFocus::Target::FirstChannelRow);
    }
}

// Compares a snapshot of the visible state with the one from the previous call and emits a signal
// for each part that differs. It belongs after derive, which may still move the mode and the
// category.
void LiveChannelListController::publish()
{
    Published now{_currentMode, _selectedCategory, _searchQuery, _isSearchVisible, m_categories, presentTypes()};
    // The new snapshot is stored before any signal goes out, so a handler that leads back here
    // compares with the current values and does not repeat the same signals.
    Published before = std::exchange(m_published, now);
    if (now.mode != before.mode)
        emit currentModeChanged();
    if (now.category != before.category)
        emit selectedCategoryChanged();
    if (now.query != before.query)
        emit searchQueryChanged();
    if (now.searchVisible != before.searchVisible)
        emit searchVisibleChanged();
    if (now.categories != before.categories)
        emit categoriesChanged();
    if (now.presentTypes != before.presentTypes)
        emit presentTypesChanged();
}

void LiveChannelListController::refreshListIndices(const IptvState &state)
{
    // An index is replaced only when its list is another one, so its pointer also serves as a
    // version: deriveBase compares these pointers to learn whether its own results still hold.
    if (!sameList(m_index, state.channels)) {
        m_index = PlayerScreenChannelIndex::take(state.channels); // built while the list loaded
        if (!m_index)
            m_index = std::make_shared<const PlayerScreenChannelIndex>(state.channels);
    }
    if (!sameList(m_favoritesIndex, state.favorites))
        m_favoritesIndex = std::make_shared<const PlayerScreenChannelIndex>(state.favorites);
    if (!sameList(m_recentsIndex, state.recents))
        m_recentsIndex = std::make_shared<const PlayerScreenChannelIndex>(state.recents);
}

void LiveChannelListController::deriveModeFallback(const IptvState &state)
{
    // Until the list is complete, a missing type proves nothing. Falling back now would move the
    // viewer out of a mode whose entries may still arrive.
    if (state.channels.isEmpty() || state.isLoading || state.isParsing)
        return;
    static const QHash<QString, QStringList> next = {
        {kModeLive, {kModeMovies, kModeSeries, kModeRadios}},
        {kModeMovies, {kModeLive, kModeSeries, kModeRadios}},
        {kModeSeries, {kModeLive, kModeMovies, kModeRadios}},
        {kModeRadios, {kModeLive, kModeMovies, kModeSeries}},
    };
    // Favorites and recents have no entry in the table, so they stay in force even when empty. For
    // the others the first type present wins: in movies mode, a list holding only series and
    // radios has no live entries and so moves to series. If none of the alternatives is present
    // either, the mode stays.
    const auto it = next.constFind(_currentMode);
    if (it == next.constEnd() || m_index->hasType(_currentMode))
        return;
    for (const QString &mode : *it) {
        if (m_index->hasType(mode)) {
            _currentMode = mode;
            return;
        }
    }
}

void LiveChannelListController::deriveBase()
{
    // Base items, categories and counts depend only on the mode and the list it reads.
    const std::shared_ptr<const PlayerScreenChannelIndex> &source =
        _currentMode == kModeFavorites ? m_favoritesIndex : _currentMode == kModeRecents ? m_recentsIndex : m_index;
    // Both parts of the key are needed: live, movies, series and radios share m_index and differ
    // only by mode, while a reloaded list changes the index under the same mode.
    if (m_lastDerivedMode == _currentMode && m_baseIndex == source && m_baseView)
        return;
    m_lastDerivedMode = _currentMode;
    m_sidebarDirty = true;
    // m_baseView is a plain pointer into the index, so this shared pointer is what keeps it valid.
    // The two must be changed together.
    m_baseIndex = source;
    if (_currentMode == kModeFavorites) {
        m_baseView = &source->allView();
        m_categories = {kCategoryFavorites};
    } else if (_currentMode == kModeRecents) {
        m_baseView = &source->allView();
        m_categories = {kCategoryRecents};
    } else {
        m_baseView = &source->typeView(_currentMode);
        m_categories = m_baseView->categories;
        // Home is put in front of the categories found in the list. It has no rows of its own, and
        // deriveShownItems gives it the whole base.
        if (_currentMode == kModeMovies || _currentMode == kModeSeries)
            m_categories.prepend(kCategoryHome);
    }
}

void LiveChannelListController::deriveCategoryInForce()
{
    // A choice survives mode changes and reloads as long as the new categories still contain it.
    // The defaults below apply only when it is unset or gone.
    if (_selectedCategory && m_categories.contains(*_selectedCategory))
        return;
    if (m_categories.isEmpty()) {
        _selectedCategory.reset();
        return;
    }
    if (_currentMode == kModeMovies || _currentMode == kModeSeries) {
        _selectedCategory = kCategoryHome;
        return;
    }
    // Live mode prefers a culture category and the remaining modes an action one. With "Deportes"
    // and "Cultura General" in live mode, the second is chosen although it is not first. Without a
    // match the first category is taken.
    const bool live = _currentMode == kModeLive;
    for (const QString &category : std::as_const(m_categories)) {
        const QString lower = category.toLower();
        if (live ? containsAny(lower, {u"cultura", u"culture"}) : containsAny(lower, {u"acción", u"accion", u"action"})) {
            _selectedCategory = category;
            return;
        }
    }
    _selectedCategory = m_categories.first();
}

void LiveChannelListController::deriveShownItems()
{
    RowList rows = PlayerScreenChannelIndex::emptyRows();
    const RowList base = m_baseView ? m_baseView->all : PlayerScreenChannelIndex::emptyRows();
    // A search runs over the whole base of the mode and ignores the selected category, which comes
    // back into force once the query is empty.
    if (!_searchQuery.isEmpty()) {
        const QString lower = _searchQuery.toLower();
        SearchCache &cache = m_searchCache;
        // The base is compared by pointer, not by content. The cache holds a reference to it, so
        // its address cannot be reused by another list while the entry exists.
        if (cache.base == base && cache.lowerQuery == lower) {
            rows = cache.rows;
        } else {
            // A longer query only narrows the previous matches.
            const bool narrows = cache.base == base && cache.rows && !cache.lowerQuery.isEmpty() && lower.contains(cache.lowerQuery);
            rows = std::make_shared<const QVector<int>>(m_baseIndex->filter(narrows ? *cache.rows : *base, lower));
            cache = {base, lower, rows};
        }
    } else if (!_selectedCategory) {
        rows = PlayerScreenChannelIndex::emptyRows();
    } else if (_currentMode == kModeFavorites || _currentMode == kModeRecents || *_selectedCategory == kCategoryHome) {
        rows = base;
    } else {
        rows = m_baseView->byCategory.value(*_selectedCategory, PlayerScreenChannelIndex::emptyRows());
    }
    // Rows are positions in the channel list of m_baseIndex, so the two are handed over together;
    // with another index the same numbers would name other channels.
    m_shownModel->setRows(m_baseIndex, rows);
}

QList<IptvChannelModel> LiveChannelListController::shownItems() const
{
    return m_shownModel->items();
}

int LiveChannelListController::shownCount() const
{
    return m_shownModel->count();
}

QList<IptvChannelModel> LiveChannelListController::baseItems() const
{
    QList<IptvChannelModel> out;
    if (!m_baseView)
        return out;
    // Builds a full list of entries on each call, unlike the shown rows, which are only positions.
    // The cost grows with the size of the base.
    out.reserve(m_baseView->all->size());
    for (int row : *m_baseView->all)
        out.append(m_baseIndex->channels().at(row));
    return out;
}

int LiveChannelListController::categoryCount(const QString &category) const
{
    if (!m_baseView)
        return 0;
    // In favorites the argument is ignored, since the single category there stands for the whole
    // list.
    if (_currentMode == kModeFavorites)
        return int(m_baseView->all->size());
    // A category without rows yields a null pointer here, which counts as zero.
    const RowList rows = m_baseView->byCategory.value(category);
    return rows ? int(rows->size()) : 0;
}

bool LiveChannelListController::_isTypePresent(const QString &type) const
{
    const IptvState &state = m_shell.notifier()->state();
    // While the list is empty or loading every type is reported present, so the rail keeps all its
    // entries instead of losing them and getting them back.
    if (state.channels.isEmpty() || state.isLoading || state.isParsing)
        return true;
    // Between a change of state and the next derive, m_index may still describe the previous list.
    // It is used only if it belongs to the current one; otherwise the entries are scanned up to
    // the first match.
    if (m_index && m_index->channels().isSharedWith(state.channels))
        return m_index->hasType(type);
    for (qsizetype i = 0; i < state.channels.size(); ++i)
        if (state.channels.typeAt(i) == type)
            return true;
    return false;
}

QStringList LiveChannelListController::presentTypes() const
{
    QStringList out;
    for (const QString &type : {kModeLive, kModeMovies, kModeSeries, kModeRadios})
        if (_isTypePresent(type))
            out.append(type);
    return out;
}

// ---------------------------------------------------------------- mode, category, search

void LiveChannelListController::setCurrentMode(const QString &mode)
{
    if (mode == _currentMode)
        return;
    // The selected category is left alone here. The derivation decides whether it also exists in
    // the new mode or gives way to a default.
    _currentMode = mode;
    m_shell.rebuild();
}

void LiveChannelListController::setSearchVisible(bool visible)
{
    if (visible == _isSearchVisible)
        return;
    _isSearchVisible = visible;
    m_shell.rebuild();
}

void LiveChannelListController::setSearchText(const QString &text)
{
    // The controller notifies; its listener sets the trimmed query and rebuilds.
    _searchController->setText(text);
}

void LiveChannelListController::clearSearch()
{
    _searchController->clear();
    // When the listener has already emptied the query and rebuilt, this does nothing and a second
    // rebuild is avoided. It still does the work if the listener did not run, as after dispose.
    if (!_searchQuery.isEmpty()) {
        _searchQuery.clear();
        m_shell.rebuild();
    }
}

QObject *LiveChannelListController::searchControllerObject() const { return _searchController; }
QObject *LiveChannelListController::shownItemsModel() const { return m_shownModel; }
QObject *LiveChannelListController::categoryModelObject() const { return m_categoryModel; }

// ---------------------------------------------------------------- category sidebar

QVariantMap LiveChannelListController::_parseCategoryLanguage(const QString &name) const
{
    const auto r = CategoryLanguageClassifier::classify(name, _currentMode);
    return {{QStringLiteral("language"), r.language}, {QStringLiteral("flag"), r.flag}, {QStringLiteral("cleanName"), r.cleanName}};
}

QList<LiveChannelListController::LanguageGroup> LiveChannelListController::_groupCategoriesByLanguage(const QStringList &names) const
{
    QHash<QString, QStringList> byLanguage;
    for (const QString &name : names)
        byLanguage[CategoryLanguageClassifier::classify(name, _currentMode).language].append(name);
    QList<LanguageGroup> groups;
    // Groups follow the classifier's language order, not the order of the names, and a language
    // without names gets no group. Inside a group the names keep the order they came in.
    for (const QString &language : CategoryLanguageClassifier::languageOrder()) {
        const auto it = byLanguage.constFind(language);
        if (it != byLanguage.constEnd())
            groups.append({language, CategoryLanguageClassifier::flagOf(language), *it});
    }
    return groups;
}

bool LiveChannelListController::isCategorySidebarFlat() const
{
    // The two cheap tests come first, because the last one classifies every category. No
    // categories at all gives zero groups, which also counts as flat.
    const auto &playlist = m_shell.notifier()->state().activePlaylist;
    if (playlist && isDttList(playlist->url))
        return true;
    if (_currentMode == kModeRadios)
        return true;
    return _groupCategoriesByLanguage(m_categories).size() < 2;
}

void LiveChannelListController::updateSidebarRows(const IptvState &state)
{
    // The rows are made again only when the categories, the expanded groups or the list change;
    // a tick or a keystroke only moves the selection.
    const QString playlistUrl = state.activePlaylist ? state.activePlaylist->url : QString();
    // The active category's group shows open. It is opened once each time the active category
    // changes, so the viewer can still close it.
    const QString active = _selectedCategory.value_or(QString());
    if (active != m_groupOpenedFor) {
        m_groupOpenedFor = active;
        // A flat sidebar has no groups to open. m_groupOpenedFor is updated even then, so the same
        // category does not open its group later just because the layout changed.
        if (!active.isEmpty() && !isCategorySidebarFlat()) {
            const QString language = CategoryLanguageClassifier::classify(active, _currentMode).language;
            if (!_expandedLanguageGroups.contains(language)) {
                _expandedLanguageGroups.insert(language);
                m_sidebarDirty = true;
            }
        }
    }
    // The address is part of the check because a DTT list is shown flat: another playlist can
    // change the layout even when the categories stay the same.
    if (m_sidebarDirty || playlistUrl != m_sidebarPlaylistUrl) {
        m_sidebarDirty = false;
        m_sidebarPlaylistUrl = playlistUrl;
        const bool flat = isCategorySidebarFlat();
        QList<CategorySidebarModel::Row> rows;
        const auto categoryRow = [this](const QString &name, bool indented) {
            CategorySidebarModel::Row row;
            row.name = name;
            row.cleanName = CategoryLanguageClassifier::classify(name, _currentMode).cleanName;
            row.count = categoryCount(name);
            row.indented = indented;
            return row;
        };
        if (flat) {
            for (const QString &name : std::as_const(m_categories))
                rows.append(categoryRow(name, false));
        } else {
            for (const LanguageGroup &group : _groupCategoriesByLanguage(m_categories)) {
                CategorySidebarModel::Row header;
                header.isGroup = true;
                header.name = group.language;
                header.cleanName = group.language.toUpper();
                header.flag = group.flag;
                header.expanded = _expandedLanguageGroups.contains(group.language);
                // The children are built for a closed group too, since the header shows their sum:
                // categories with 12 and 30 items give a header of 42, whether or not the rows
                // below it are added.
                QList<CategorySidebarModel::Row> children;
                for (const QString &name : group.categories) {
                    children.append(categoryRow(name, true));
                    header.count += children.last().count;
                }
                rows.append(header);
                if (header.expanded)
                    rows.append(children);
            }
        }
        m_categoryModel->setRows(std::move(rows), !flat);
    }
    // This stays outside the block above, so a new selection reaches the model without the rows
    // being made again.
    m_categoryModel->setSelected(_selectedCategory.value_or(QString()));
}

void LiveChannelListController::chooseCategory(const QString &category, bool byTap)
{
    runDetached(_chooseCategory(category, byTap));
}

// The name is taken by value because the coroutine can wait for the PIN long after the caller's
// string is gone. It returns true only if the category was actually applied.
QCoro::Task<bool> LiveChannelListController::_chooseCategory(QString category, bool byTap)
{
    QPointer<LiveChannelListController> self(this);
    const bool allowed = co_await m_shell.checkParentalPin(category);
    // The controller may be destroyed during the wait, so self is tested before m_shell, which is
    // a member. A refused PIN leaves the previous category in force.
    if (!allowed || !self || m_shell.isDisposed())
        co_return false;
    _selectedCategory = category;
    m_shell.categoryChosen(byTap);
    co_return true;
}

void LiveChannelListController::toggleLanguageGroup(const QString &language)
{
    // QSet::remove returns false when the language was not in the set, which means the group was
    // closed and is now to be opened.
    if (!_expandedLanguageGroups.remove(language))
        _expandedLanguageGroups.insert(language);
    // Opening or closing a group changes neither the category nor the playlist, so without this
    // flag the rebuild would keep the old rows.
    m_sidebarDirty = true;
    m_shell.rebuild();
}

void LiveChannelListController::_categorySidebarBack()
{
    Navigator *navigator = Navigator::navigatorKey();
    // At depth 1 there is no screen underneath to return to, so the lobby takes this one's place.
    if (navigator->depth() > 1) {
        navigator->pop();
        return;
    }
    navigator->pushReplacement(QmlModules::lobbyScreen(),
                               {{QStringLiteral("fromMenu"), true}, {QStringLiteral("returnToPlayer"), false}});
}

// ---------------------------------------------------------------- starting a channel

void LiveChannelListController::_selectChannel(const IptvChannelModel &channel)
{
    // Starts the channel at once with default options. The PIN question is asked in
    // _selectParentalChannel, which the row and entry paths below use.
    m_shell.startChannel(channel, {});
}

QCoro::Task<void> LiveChannelListController::_selectParentalChannel(IptvChannelModel channel)
{
    QPointer<LiveChannelListController> self(this);
    // A channel without a category is passed to the gate with an empty name, so the gate is still
    // asked.
    const bool allowed = co_await m_shell.checkParentalPin(channel.category.value_or(QString()));
    if (!allowed || !self || m_shell.isDisposed())
        co_return;
    m_shell.startChannel(channel, {.freshTracks = true});
}

void LiveChannelListController::activateShownRow(int row)
{
    if (row < 0 || row >= m_shownModel->count())
        return;
    // The channel is copied into the coroutine before the wait, so the one that was activated
    // starts even if the list is filtered or reloaded while the PIN is being entered.
    runDetached(_selectParentalChannel(m_shownModel->at(row)));
}

void LiveChannelListController::selectParentalEntry(const QVariantMap &entry)
{
    // A map that does not give a valid channel is ignored. The favorite flag is read from the map
    // separately because fromJson takes it as its own argument.
    const auto channel = IptvChannelModel::fromJson(QJsonObject::fromVariantMap(entry), entry.value(QStringLiteral("isFavorite")).toBool());
    if (channel)
        runDetached(_selectParentalChannel(*channel));
}

bool LiveChannelListController::focusPlayerControls()
{
    // False means that focus was not moved, either because nothing plays or because the controls
    // cannot take it now.
    if (!m_shell.notifier()->state().activeChannel || !m_shell.canTakeFocus(PlayerFocus::Target::PlayerControls))
        return false;
    m_shell.requestFocus(PlayerFocus::Target::PlayerControls);
    return true;
}
