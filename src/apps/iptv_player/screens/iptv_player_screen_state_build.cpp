// What build derives on every change: the active channel's URL, the mode fallback, the
// base items, the categories, the category in force and the shown items. Each step is
// cached so that a rebuild that changes nothing costs next to nothing on huge lists.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/category_sidebar_model.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/shown_channels_model.h"

namespace {
bool sameList(const std::shared_ptr<const PlayerScreenChannelIndex> &index, const IptvChannelList &list)
{
    // The index holds a shared copy of its list.
    return index && index->channels().isSharedWith(list);
}

bool containsAny(const QString &lower, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words) {
        if (lower.contains(QStringView(w)))
            return true;
    }
    return false;
}
} // namespace

void IptvPlayerScreenState::build()
{
    if (m_disposed)
        return;
    const IptvState &state = m_notifier->state();
    refreshListIndices(state);

    // One focus node slot per episode of the shown season; the rows fill them in.
    if (_currentMode == kModeSeries && _selectedSeries) {
        const qsizetype episodes = _selectedSeries->getEpisodesForSeason(_selectedSeason).size();
        while (_episodeFocusNodes.size() < episodes)
            _episodeFocusNodes.append(nullptr);
        while (_episodeFocusNodes.size() > episodes)
            _episodeFocusNodes.removeLast();
    }

    if (activeChannelChanged(state)) {
        _lastActiveChannel = state.activeChannel;
        _hasPlaybackError = false;
    }
    _currentPlayableUrl = state.activeChannel ? _getPlayableStreamUrl(state.activeChannel->streamUrl, state.activeChannel->type)
                                              : QString();

    deriveModeFallback(state);
    deriveBase(state);
    deriveCategoryInForce();
    deriveShownItems();
    m_shownModel->setPlayingUrl(state.activeChannel ? state.activeChannel->streamUrl : QString());
    updateSidebarRows();
}

bool IptvPlayerScreenState::activeChannelChanged(const IptvState &state) const
{
    return state.activeChannel != _lastActiveChannel;
}

void IptvPlayerScreenState::refreshListIndices(const IptvState &state)
{
    if (!sameList(m_index, state.channels))
        m_index = std::make_shared<const PlayerScreenChannelIndex>(state.channels);
    if (!sameList(m_favoritesIndex, state.favorites))
        m_favoritesIndex = std::make_shared<const PlayerScreenChannelIndex>(state.favorites);
    if (!sameList(m_recentsIndex, state.recents))
        m_recentsIndex = std::make_shared<const PlayerScreenChannelIndex>(state.recents);
}

void IptvPlayerScreenState::deriveModeFallback(const IptvState &state)
{
    if (state.channels.isEmpty() || state.isLoading || state.isParsing)
        return;
    static const QHash<QString, QStringList> next = {
        {kModeLive, {kModeMovies, kModeSeries, kModeRadios}},
        {kModeMovies, {kModeLive, kModeSeries, kModeRadios}},
        {kModeSeries, {kModeLive, kModeMovies, kModeRadios}},
        {kModeRadios, {kModeLive, kModeMovies, kModeSeries}},
    };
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

void IptvPlayerScreenState::deriveBase(const IptvState &)
{
    // Base items, categories and counts depend only on the mode and the list it reads.
    const std::shared_ptr<const PlayerScreenChannelIndex> &source =
        _currentMode == kModeFavorites ? m_favoritesIndex : _currentMode == kModeRecents ? m_recentsIndex : m_index;
    if (m_lastDerivedMode == _currentMode && m_baseIndex == source && m_baseView)
        return;
    m_lastDerivedMode = _currentMode;
    m_sidebarDirty = true;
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
        if (_currentMode == kModeMovies || _currentMode == kModeSeries)
            m_categories.prepend(kCategoryHome);
    }
}

void IptvPlayerScreenState::deriveCategoryInForce()
{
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

void IptvPlayerScreenState::deriveShownItems()
{
    RowList rows = PlayerScreenChannelIndex::emptyRows();
    const RowList base = m_baseView ? m_baseView->all : PlayerScreenChannelIndex::emptyRows();
    if (!_searchQuery.isEmpty()) {
        const QString lower = _searchQuery.toLower();
        SearchCache &cache = m_searchCache;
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
    m_shownModel->setRows(m_baseIndex, rows);
}

const QStringList &IptvPlayerScreenState::categories() const
{
    return m_categories;
}

QList<IptvChannelModel> IptvPlayerScreenState::shownItems() const
{
    return m_shownModel->items();
}

int IptvPlayerScreenState::shownCount() const
{
    return m_shownModel->count();
}

QList<IptvChannelModel> IptvPlayerScreenState::baseItems() const
{
    QList<IptvChannelModel> out;
    if (!m_baseView)
        return out;
    out.reserve(m_baseView->all->size());
    for (int row : *m_baseView->all)
        out.append(m_baseIndex->channels().at(row));
    return out;
}

int IptvPlayerScreenState::categoryCount(const QString &category) const
{
    if (!m_baseView)
        return 0;
    if (_currentMode == kModeFavorites)
        return int(m_baseView->all->size());
    const RowList rows = m_baseView->byCategory.value(category);
    return rows ? int(rows->size()) : 0;
}
