// The category sidebar: language groups, the flat-or-grouped choice, its rows and
// choosing a category behind the parental gate.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/category_language_classifier.h"
#include "apps/iptv_player/screens/category_sidebar_model.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "core/app_config.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "core/utils/detached_task.h"

#include <QPointer>

// Gives QML the classifier's result as a map. The current mode takes part, so an answer should not
// be kept across a mode change.
QVariantMap IptvPlayerScreenState::_parseCategoryLanguage(const QString &name) const
{
    const auto r = CategoryLanguageClassifier::classify(name, _currentMode);
    return {{QStringLiteral("language"), r.language}, {QStringLiteral("flag"), r.flag}, {QStringLiteral("cleanName"), r.cleanName}};
}

// Buckets the names by language, then walks languageOrder() so the groups come out in that fixed
// order and not in the hash's arbitrary one. Languages without names give no group, a language
// absent from languageOrder() is left out, and names keep their incoming order within a group.
QList<IptvPlayerScreenState::LanguageGroup> IptvPlayerScreenState::_groupCategoriesByLanguage(const QStringList &names) const
{
    QHash<QString, QStringList> byLanguage;
    for (const QString &name : names)
        byLanguage[CategoryLanguageClassifier::classify(name, _currentMode).language].append(name);
    QList<LanguageGroup> groups;
    for (const QString &language : CategoryLanguageClassifier::languageOrder()) {
        const auto it = byLanguage.constFind(language);
        if (it != byLanguage.constEnd())
            groups.append({language, CategoryLanguageClassifier::flagOf(language), *it});
    }
    return groups;
}

namespace {
bool isDttList(const QString &playlistUrl)
{
    // An empty domain has to be ruled out first: contains() is true for an empty string, so every
    // list would count as DTT.
    const QString domain = AppConfig::dttDomain();
    return !domain.isEmpty() && playlistUrl.contains(domain);
}
} // namespace

bool IptvPlayerScreenState::isCategorySidebarFlat() const
{
    const auto &playlist = m_notifier->state().activePlaylist;
    if (playlist && isDttList(playlist->url))
        return true;
    if (_currentMode == kModeRadios)
        return true;
    // Headers only help with two or more languages: 40 categories in one language make one group
    // and stay flat, as does an empty list.
    return _groupCategoriesByLanguage(m_categories).size() < 2;
}

void IptvPlayerScreenState::updateSidebarRows()
{
    // The rows are made again only when the categories, the expanded groups or the list change;
    // a tick or a keystroke only moves the selection.
    const auto &playlist = m_notifier->state().activePlaylist;
    const QString playlistUrl = playlist ? playlist->url : QString();
    // Only these two conditions rebuild the rows, so any other change that affects what a row
    // shows must set m_sidebarDirty.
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
                QList<CategorySidebarModel::Row> children;
                // The children are built even for a collapsed group, because the header shows
                // their total: counts of 12 and 30 give 42. They are added after the header, and
                // only if it is expanded.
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
    // Runs on each call, rebuilt or not, so the selection follows _selectedCategory; no choice is
    // passed as an empty string.
    m_categoryModel->setSelected(_selectedCategory.value_or(QString()));
}

void IptvPlayerScreenState::chooseCategory(const QString &category, bool byTap)
{
    runDetached(_chooseCategory(category, byTap));
}

// Returns true only once the category has been set. The name is taken by value because the
// coroutine may be suspended at the PIN check after the caller's string has gone.
QCoro::Task<bool> IptvPlayerScreenState::_chooseCategory(QString category, bool byTap)
{
    QPointer<IptvPlayerScreenState> self(this);
    const bool allowed = co_await _checkParentalPin(category);
    // The screen may be destroyed or disposed during the wait, so self is tested before
    // m_disposed, which is a member and needs a living object.
    if (!allowed || !self || m_disposed)
        co_return false;
    setState([&] {
        _selectedCategory = category;
        if (byTap)
            _mobileVodLevel = 1;
    });
    if (byTap)
        emit closeDrawerRequested();
    co_return true;
}

void IptvPlayerScreenState::toggleLanguageGroup(const QString &language)
{
    setState([&] {
        // remove() returns false when the language was not in the set, which means the group was
        // collapsed and now has to be expanded.
        if (!_expandedLanguageGroups.remove(language))
            _expandedLanguageGroups.insert(language);
        // Without the flag, updateSidebarRows() would keep the old rows and the group would not
        // open or close.
        m_sidebarDirty = true;
    });
}

// Pops when a route lies below; as the only route, the player is replaced by the lobby, so the
// stack is not left empty.
void IptvPlayerScreenState::_categorySidebarBack()
{
    Navigator *navigator = Navigator::navigatorKey();
    if (navigator->depth() > 1) {
        navigator->pop();
        return;
    }
    navigator->pushReplacement(QmlModules::lobbyScreen(),
                               {{QStringLiteral("fromMenu"), true}, {QStringLiteral("returnToPlayer"), false}});
}
