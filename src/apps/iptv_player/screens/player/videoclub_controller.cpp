/*
 * Turns each build of the player screen into the state of the on-demand workspace: derive picks
 * the view and fills the models, and publish compares the result with what was last announced and
 * emits only the signals that moved. Large series lists are grouped on a worker; until it ends the
 * list is pending, and its arrival asks the shell for another rebuild. User actions change the
 * selection, the season or the player flag and then rebuild, while titles picked from a grid, the
 * catalogue, a resume card or an episode row first wait for the parental gate. The panel's
 * download and favourite buttons act on one title, chosen by actionTarget. Resume points are read
 * again from the preferences when the player closes.
 */
#include "apps/iptv_player/screens/player/videoclub_controller.h"

#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/category_language_classifier.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "apps/iptv_player/screens/player/vod/movie_details.h"
#include "apps/iptv_player/screens/player/vod/series_grouping.h"
#include "apps/iptv_player/services/iptv_download_manager.h"
#include "core/preferences.h"
#include "core/ui/snack_bar_service.h"
#include "core/utils/detached_task.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// Compared as whole strings with the mode handed to derive, and the series one also with the type
// of list rows. A mode that equals neither of these nor "Movies" counts as outside the workspace.
const QString kSeries = QStringLiteral("Series");
const QString kRecordings = QStringLiteral("Grabaciones");

// One shape for films and series, so the panel reads the same keys in both modes. A title without
// a category gets an empty chip; the classifier is not asked.
QVariantMap entryMap(const IptvChannelModel &c, const QString &mode)
{
    // The phone player's category chip shows the name without its language prefix.
    const QString chip = c.category ? CategoryLanguageClassifier::classify(*c.category, mode).cleanName : QString();
    return {{QStringLiteral("name"), c.name},
            {QStringLiteral("streamUrl"), c.streamUrl},
            {QStringLiteral("logoUrl"), c.logoUrlText()},
            {QStringLiteral("category"), c.categoryText()},
            {QStringLiteral("categoryChip"), chip},
            {QStringLiteral("type"), c.type}};
}
} // namespace

// The shell is only stored here, not called. The four models are children of the controller and
// are created once, so later builds refill them instead of replacing them.
VideoclubController::VideoclubController(PlayerScreenShell &shell, QObject *parent) : QObject(parent), m_shell(shell)
{
    m_filmGrid = new VodTitlesModel(this);
    m_seriesGrid = new VodSeriesModel(this);
    m_continue = new ContinueWatchingModel(this);
    m_catalogue = new CatalogueRowsModel(this);
}

// Reads the notifier's state at the moment of the call, while derive works on the state it is
// given. The panel getters and publish go through here, so they can see an active title set after
// the last derive.
const IptvState &VideoclubController::state() const
{
    return m_shell.notifier()->state();
}

// ---------------------------------------------------------------- the screen's build

void VideoclubController::derive(const IptvState &state, const BuildInputs &in)
{
    // The title went (the sleep timer, the list's reload): the player mode ends with it, so the
    // next tile opens its detail panel and not a player.
    if (_isVodPlayerOpen && !state.activeChannel)
        assignVodPlayerOpen(false);
    // The workspace shows only in the on-demand modes: elsewhere nothing here changes, so the
    // live side's changes notify nothing of the videoclub.
    m_onDemand = in.mode == QLatin1String("Movies") || in.mode == kSeries || in.mode == kRecordings;
    // The mode, the view and the models keep the values of the last on-demand build. publish tests
    // the same flag before it builds the panel key.
    if (!m_onDemand)
        return;
    m_mode = in.mode;
    m_seriesMode = in.mode == kSeries;
    // Cleared on each on-demand build and set again only in the series branch below; otherwise a
    // grouping left pending would keep isContentEmpty answering "not known yet" after the view
    // moved on.
    m_groupingPending = false;
    m_hasActive = state.activeChannel.has_value();
    m_index = in.index;
    m_shownRows = in.shownRows;
    m_view = VideoclubView::choose({_isVodPlayerOpen, m_hasActive, in.mode, in.selectedCategory, in.searchQuery,
                                    in.isPhone, in.phoneLevel});
    m_heading = VideoclubView::heading(in.mode, in.selectedCategory);
    const QString activeUrl = state.activeChannel ? state.activeChannel->streamUrl : QString();
    const bool onDemandMode = in.mode == QLatin1String("Movies") || m_seriesMode;
    // The recordings mode needs only the view and heading set above. Without an index there are no
    // rows to show, and the grids stay as they were.
    if (!in.index || !onDemandMode)
        return;

    if (m_view == VideoclubView::Kind::HomeCatalogue) {
        m_catalogue->setShown(in.index, in.shownRows);
        m_catalogue->setSelectedUrl(activeUrl);
        // Looking up the rows of the saved addresses is done once per index, not on each build.
        // reloadVodProgress clears the remembered index, so new resume points force a new lookup
        // even when the channel list is the same.
        if (m_urlRowsIndex != in.index) {
            m_urlRows = in.index->channels().firstRowsOfStreamUrls(_vodProgress.streamUrls());
            m_urlRowsIndex = in.index;
        }
        m_continue->setCards(in.index, continueCards(_vodProgress, in.index->channels(), m_urlRows, in.mode));
    }

    // The player, the recordings and the catalogue show before the series list is made.
    const bool listsSeries = m_view != VideoclubView::Kind::Player && m_view != VideoclubView::Kind::Recordings
                             && m_view != VideoclubView::Kind::HomeCatalogue;
    // The other branch also takes series mode when the series are not listed, for example with the
    // player open. The grouped series and the selection are then left untouched, ready for the way
    // back.
    if (m_seriesMode && listsSeries) {
        // A search lists every title of the mode whose name holds the query: group the mode's
        // titles once and keep the series whose own name holds it (a series' name is part of
        // each of its titles' names), so a keystroke only filters names.
        const QString lowerQuery = in.searchQuery.toLower();
        // While a search runs the source is the mode's whole list, whichever category is selected.
        // Going from "bre" to "brea" leaves the source the same, so groupingFor can answer from
        // its cache and only the name filter runs again.
        const RowList source = lowerQuery.isEmpty() ? in.shownRows : in.index->typeView(in.mode).all;
        const SeriesList series = groupingFor(in.index, source);
        // Null means "not grouped yet", which differs from a grouping with no series in it: the
        // first shows as pending, the second as an empty list.
        m_groupingPending = !series;
        if (!series) {
            // The worker is grouping: nothing listed meanwhile, and the open series stays.
            m_series.reset();
            // An empty list rather than a null pointer, since the grid is given it at once.
            // m_series is null now, so the build that receives the finished grouping passes the
            // comparison below and fills the list again.
            m_seriesShown = std::make_shared<const QVector<int>>();
            m_seriesGrid->setSeries(nullptr, m_seriesShown);
            return;
        }
        // The filter runs only when the grouping or the query changed; otherwise the grid gets the
        // same two pointers again. The shown list holds positions in the series list, not copies:
        // if only the third and fifth series match, it is {2, 4}.
        if (series != m_series || lowerQuery != m_seriesQuery || !m_seriesShown) {
            QVector<int> shown;
            shown.reserve(series->size());
            for (int i = 0; i < series->size(); ++i) {
                if (lowerQuery.isEmpty() || series->at(i).name.toLower().contains(lowerQuery))
                    shown.append(i);
            }
            m_series = series;
            m_seriesQuery = lowerQuery;
            m_seriesShown = std::make_shared<const QVector<int>>(std::move(shown));
        }
        // Has to come before the selected name is handed to the grid, because it may replace the
        // selection with the first series shown or clear it.
        fixUpSelectedSeries(*m_series, *m_seriesShown);
        m_seriesGrid->setSeries(m_series, m_seriesShown);
        m_seriesGrid->setSelectedName(_selectedSeries ? _selectedSeries->name.toLower() : QString());
    } else {
        m_filmGrid->setRows(in.index, in.shownRows);
        m_filmGrid->setSelectedUrl(activeUrl);
    }
}

// Returns the series of these rows, or null when a worker has to make them first. Callers must
// treat null as "ask again on a later build": the worker stores its result in the same cache and
// rebuilds, and the next call with the same index and rows finds it here.
SeriesList VideoclubController::groupingFor(const std::shared_ptr<const PlayerScreenChannelIndex> &index, const RowList &rows)
{
    for (const GroupingCache &c : std::as_const(m_groupings)) {
        if (c.index == index && c.rows == rows)
            return c.series;
    }
    // Short lists are grouped at once on the calling thread, so they never pass through the
    // pending state. From kWorkerGroupingRows rows on, the work leaves this thread.
    if (rows->size() >= kWorkerGroupingRows) {
        groupOnWorker(index, rows);
        return nullptr;
    }
    auto series = std::make_shared<const QList<GroupedSeries>>(SeriesGrouping::group(index->channels(), *rows));
    // The mode's whole list and the category in force: two are enough to switch back and forth.
    m_groupings.prepend({index, rows, series});
    // The newest grouping is at the front, so the one made longest ago drops out. A cache hit does
    // not move its entry forward.
    while (m_groupings.size() > 3)
        m_groupings.removeLast();
    return series;
}

namespace {
// The worker's part: plain values in (a copy of the shared list and the rows), series out.
// It already runs on the global pool, so it reads the list in one go.
QList<GroupedSeries> groupRows(const IptvChannelList &list, const QVector<int> &rows)
{
    return SeriesGrouping::group(list, rows, false);
}
} // namespace

void VideoclubController::groupOnWorker(const std::shared_ptr<const PlayerScreenChannelIndex> &index, const RowList &rows)
{
    // A copy of both pointers, captured by the handler below. It keeps the index and the rows
    // alive until the job ends, so their addresses cannot be reused by another list and match this
    // key by accident.
    const std::pair key{index, rows};
    // Each build made during the grouping comes through here again; without this check every one
    // of them would start the same job once more.
    if (m_groupingsInFlight.contains(key))
        return;
    m_groupingsInFlight.append(key);
    auto *watcher = new QFutureWatcher<QList<GroupedSeries>>(this);
    // Connected before setFuture, so a job that ends quickly is not missed. The controller is the
    // context object, which drops the connection if it is destroyed first.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key] {
        // Deferred, because the watcher is still emitting the signal that runs this handler and
        // its result is read further down.
        watcher->deleteLater();
        // Removed before the disposed check, so the key leaves the list whichever way the handler
        // ends.
        m_groupingsInFlight.removeAll(key);
        if (m_shell.isDisposed())
            return;
        auto series = std::make_shared<const QList<GroupedSeries>>(watcher->result());
        m_groupings.prepend({key.first, key.second, std::move(series)});
        while (m_groupings.size() > 3)
            m_groupings.removeLast();
        // Storing the series changes nothing on screen by itself; the rebuild leads to a build
        // that takes them from the cache and ends the pending state.
        m_shell.rebuild();
    });
    watcher->setFuture(QtConcurrent::run(groupRows, index->channels(), *rows));
}

// Keeps the selection valid for the list on show. Names are compared without regard to case. When
// the selected series is filtered out, the first one shown takes its place and the season moves to
// the first of that series; with nothing shown the selection is cleared. Typing a query can
// therefore change the open series.
void VideoclubController::fixUpSelectedSeries(const QList<GroupedSeries> &series, const QVector<int> &shown)
{
    if (shown.isEmpty()) {
        _selectedSeries.reset();
        return;
    }
    if (_selectedSeries) {
        const QString lower = _selectedSeries->name.toLower();
        for (int i : shown) {
            if (series.at(i).name.toLower() == lower)
                return; // still listed: the selection stays the same object
        }
    }
    // The shown list holds positions, so its first value has to go through the series list: with
    // {2, 4} the selection becomes series 2, not series 0.
    _selectedSeries = series.at(shown.first());
    const QList<int> seasons = _selectedSeries->seasons();
    if (!seasons.isEmpty())
        _selectedSeason = seasons.first();
}

// Outside series mode, or with no series selected, the last count stays. It depends on both the
// selected series and the season, so it belongs after the selection has been settled.
void VideoclubController::sizeEpisodeRows(bool seriesMode)
{
    if (seriesMode && _selectedSeries)
        m_episodeRowCount = int(_selectedSeries->getEpisodesForSeason(_selectedSeason).size());
}

// Sends what changed since the last call. Each std::exchange stores the new value and returns the
// one announced before, so the stored value is already current when a handler runs, and a second
// call with nothing changed emits nothing.
void VideoclubController::publish()
{
    if (std::exchange(m_published.playerOpen, _isVodPlayerOpen) != _isVodPlayerOpen)
        emit vodPlayerOpenChanged();
    if (std::exchange(m_published.hasSeries, _selectedSeries.has_value()) != _selectedSeries.has_value())
        emit selectedSeriesChanged();
    const bool empty = isContentEmpty();
    bool viewMoved = std::exchange(m_published.view, int(m_view)) != int(m_view);
    // The exchange stands on the left of || on purpose. With viewMoved first, an earlier change
    // would skip it, the stored value would stay old and the next publish would emit viewChanged
    // again without need.
    viewMoved = (std::exchange(m_published.heading, m_heading) != m_heading) || viewMoved;
    viewMoved = (std::exchange(m_published.seriesMode, m_seriesMode) != m_seriesMode) || viewMoved;
    viewMoved = (std::exchange(m_published.empty, empty) != empty) || viewMoved;
    viewMoved = (std::exchange(m_published.grouping, isGroupingSeries()) != isGroupingSeries()) || viewMoved;
    if (viewMoved)
        emit viewChanged();
    if (!m_onDemand)
        return;
    // The panel follows the subject, the season, the active title, favourites and downloads.
    const auto target = actionTarget();
    // One string stands for all the panel shows, so a single comparison decides. The separator
    // keeps neighbouring parts apart: season 1 with 12 episodes and season 11 with 2 would both
    // read "112" without it. The download label is part of the key, so the panel is told of
    // progress once per whole percent.
    const QString panelKey = QStringList{m_mode,
                                         _selectedSeries ? _selectedSeries->name : QString(),
                                         QString::number(_selectedSeason),
                                         QString::number(_selectedSeries ? _selectedSeries->episodes.size() : 0),
                                         state().activeChannel ? state().activeChannel->streamUrl : QString(),
                                         target ? target->streamUrl : QString(),
                                         QString::number(int(downloadState())),
                                         downloadLabel(),
                                         isTargetFavorite() ? QStringLiteral("fav") : QString()}
                                 .join(QChar(0x1f));
    if (std::exchange(m_published.panelKey, panelKey) != panelKey)
        emit panelChanged();
}

// ---------------------------------------------------------------- state

void VideoclubController::setVodPlayerOpen(bool open)
{
    if (open == _isVodPlayerOpen)
        return;
    assignVodPlayerOpen(open);
    m_shell.rebuild();
}

// Changes the flag without a rebuild, for callers such as derive that are already inside a build
// or trigger one later. Only the step from open to closed reads the resume points again, as
// playback may have moved them.
void VideoclubController::assignVodPlayerOpen(bool open)
{
    if (_isVodPlayerOpen && !open)
        reloadVodProgress();
    _isVodPlayerOpen = open;
}

// The season is not touched here. After an empty value, the next derive that lists series selects
// the first one shown and its first season.
void VideoclubController::setSelectedSeries(std::optional<GroupedSeries> series)
{
    _selectedSeries = std::move(series);
    m_shell.rebuild();
}

// In series mode the filtered series count, not the rows: a search can leave no series while the
// mode still has titles.
bool VideoclubController::isContentEmpty() const
{
    if (m_seriesMode && m_groupingPending)
        return false; // not known yet: the spinner shows
    if (m_seriesMode)
        return !m_seriesShown || m_seriesShown->isEmpty();
    return !m_shownRows || m_shownRows->isEmpty();
}

QString VideoclubController::emptyText() const
{
    return m_seriesMode ? QStringLiteral("Sin series disponibles") : QStringLiteral("Sin películas disponibles");
}

QString VideoclubController::searchHint() const
{
    return m_seriesMode ? QStringLiteral("Buscar series...") : QStringLiteral("Buscar películas...");
}

QString VideoclubController::backLabel() const
{
    if (m_seriesMode)
        return QStringLiteral("Volver a Series");
    if (m_mode == kRecordings)
        return QStringLiteral("Volver a Grabaciones");
    return QStringLiteral("Volver al Videoclub");
}


// ---------------------------------------------------------------- resume points and playback

void VideoclubController::_loadVodProgress()
{
    reloadVodProgress();
    m_shell.rebuild();
}

// Does not rebuild; callers do that themselves or are inside a build. The saved addresses may
// differ from the previous ones, so the row lookup made for them is dropped as well.
void VideoclubController::reloadVodProgress()
{
    VodProgress progress = VodProgress::load(Preferences::instance());
    // A load that ends after the screen went changes nothing.
    if (m_shell.isDisposed())
        return;
    _vodProgress = std::move(progress);
    m_urlRowsIndex.reset(); // other addresses to look up
}

// Starts a title with the player open and the track choice fresh. A negative start is raised to 0,
// so -5 plays from the beginning.
void VideoclubController::_playVod(const IptvChannelModel &title, int startSeconds)
{
    m_shell.startChannel(title, {.freshTracks = true, .startSeconds = std::max(0, startSeconds), .openVodPlayer = true});
}

// Cards keep the order of the progress entries. An entry is left out when its address is not in
// the current list, when its title is of another type than the mode, or when the name is empty; a
// saved film does not appear among the series.
QList<ContinueWatchingModel::Card> VideoclubController::continueCards(const VodProgress &progress, const IptvChannelList &list,
                                                                      const QHash<QString, int> &rowByUrl, const QString &mode)
{
    QList<ContinueWatchingModel::Card> cards;
    for (const VodProgress::Entry &entry : progress.entries()) {
        // -1 marks an address with no row and has to be tested first, before it is used to read
        // the list.
        const int row = rowByUrl.value(entry.streamUrl, -1);
        if (row < 0 || list.typeAt(row) != mode || list.nameAt(row).isEmpty())
            continue;
        cards.append({row, entry.seconds});
    }
    return cards;
}

// ---------------------------------------------------------------- series and metadata

QList<GroupedSeries> VideoclubController::_getGroupedSeries(const QList<IptvChannelModel> &items)
{
    return SeriesGrouping::group(items);
}

QVariantMap VideoclubController::_getMovieDetails(const QString &title)
{
    return MovieDetails::forTitle(title).toMap();
}

// ---------------------------------------------------------------- the views' actions

void VideoclubController::chooseFilmTile(int row)
{
    if (row < 0 || row >= m_filmGrid->count() || m_shell.isDisposed())
        return;
    // The tile asks the parental gate like every other way of starting a title (silent once
    // the category was unlocked): search lists titles of every category.
    runDetached(playBehindGate(m_filmGrid->at(row), std::nullopt));
}

// Selecting a series starts nothing, so the parental gate is not asked here; playEpisode asks it
// when an episode is picked. The season is reset to the first one because the number left from the
// previous series may not exist in this one.
void VideoclubController::chooseSeriesTile(int row)
{
    if (row < 0 || row >= m_seriesGrid->count() || m_shell.isDisposed())
        return;
    _selectedSeries = m_seriesGrid->at(row);
    const QList<int> seasons = _selectedSeries->seasons();
    if (!seasons.isEmpty())
        _selectedSeason = seasons.first();
    if (m_shell.isPhone())
        m_shell.setMobileVodLevel(2);
    m_shell.rebuild();
    m_shell.requestFocusAfterFrame(PlayerFocus::Target::SeasonChip);
}

// The title is taken by value, since the coroutine outlives the call that started it. Episode rows
// open the player directly, whereas film tiles only make the title active and show its panel.
QCoro::Task<void> VideoclubController::playBehindGate(IptvChannelModel title, std::optional<int> episodeRow)
{
    // The controller can be destroyed while the gate waits for an answer. The pointer is tested
    // before m_shell is read, because m_shell is itself a member of the controller.
    QPointer<VideoclubController> self(this);
    const bool allowed = co_await m_shell.checkParentalPin(title.category.value_or(QString()));
    if (!self || !allowed || m_shell.isDisposed())
        co_return;
    if (episodeRow) {
        // An episode row: the player opens at once, at the episode's resume point.
        _lastPlayedEpisodeIndex = *episodeRow;
        m_shell.startChannel(title, {.freshTracks = true, .startSeconds = resumePointFor(title.streamUrl), .openVodPlayer = true});
        m_shell.requestFocusAfterFrame(PlayerFocus::Target::VodPlayerBack);
        co_return;
    }
    // A film tile: the title becomes active and the panel's play button takes focus.
    if (m_shell.isPhone()) {
        // Closed before the title starts, so the phone lands on the detail level and not in a
        // player left open from an earlier title.
        assignVodPlayerOpen(false);
        m_shell.setMobileVodLevel(2);
    }
    m_shell.startChannel(title, {});
    m_shell.requestFocusAfterFrame(PlayerFocus::Target::DetailPlayButton);
}

void VideoclubController::chooseCatalogueTitle(int catalogueRow, int column)
{
    VodTitlesModel *titles = m_catalogue->titles(catalogueRow);
    if (!titles || column < 0 || column >= titles->count() || m_shell.isDisposed())
        return;
    runDetached(chooseCatalogueTitleTask(titles->at(column)));
}

// Like a film tile, but the player flag is cleared and the detail level set on every device, and
// no focus is requested.
QCoro::Task<void> VideoclubController::chooseCatalogueTitleTask(IptvChannelModel title)
{
    QPointer<VideoclubController> self(this);
    const bool allowed = co_await m_shell.checkParentalPin(title.category.value_or(QString()));
    if (!self || !allowed || m_shell.isDisposed())
        co_return;
    assignVodPlayerOpen(false);
    m_shell.setMobileVodLevel(2);
    m_shell.startChannel(title, {});
}

// The seconds are taken from the card now, before the gate waits, because the model can be
// refilled meanwhile and the row would then point at another card.
void VideoclubController::chooseContinueCard(int row)
{
    if (row < 0 || row >= m_continue->count() || m_shell.isDisposed())
        return;
    runDetached(chooseContinueCardTask(m_continue->at(row), m_continue->cards().at(row).seconds));
}

QCoro::Task<void> VideoclubController::chooseContinueCardTask(IptvChannelModel title, int seconds)
{
    QPointer<VideoclubController> self(this);
    const bool allowed = co_await m_shell.checkParentalPin(title.category.value_or(QString()));
    if (!self || !allowed || m_shell.isDisposed())
        co_return;
    // Nothing plays yet: the title and its second are parked until answerResumeDialog, and a
    // filled m_resume is what gives the dialog its text.
    m_resume = PendingResume{std::move(title), seconds};
    emit resumeDialogChanged();
}

QString VideoclubController::resumeDialogText() const
{
    if (!m_resume)
        return QString();
    return QStringLiteral("¿Deseas reanudar \"%1\" desde el segundo %2 o empezar desde el principio?")
        .arg(m_resume->title.name)
        .arg(m_resume->seconds);
}

// 1 plays from the beginning, 2 from the saved second, and other values only close the dialog.
void VideoclubController::answerResumeDialog(int choice)
{
    if (!m_resume)
        return;
    // Taken out and cleared before the signal and the playback, so a second answer finds nothing
    // pending and cannot start the title twice.
    const PendingResume pending = *std::exchange(m_resume, std::nullopt);
    emit resumeDialogChanged();
    if (choice == 1)
        _playVod(pending.title, 0);
    else if (choice == 2)
        _playVod(pending.title, pending.seconds);
}

// Sets the flag directly because the progress has just been read; assignVodPlayerOpen would read
// it a second time. The reading comes before the rebuild so the resume cards can show where
// playback stopped.
void VideoclubController::closePlayer(bool phone)
{
    if (m_shell.isDisposed())
        return;
    reloadVodProgress();
    _isVodPlayerOpen = false;
    m_shell.rebuild();
    if (!phone)
        m_shell.restoreFocusAfterPlayback();
}

void VideoclubController::chooseSeason(int season)
{
    if (season == _selectedSeason)
        return;
    _selectedSeason = season;
    m_shell.rebuild();
}

// The row counts within the selected season, in the order episodes() lists them. Row 0 of season 2
// is that season's first episode, not the first of the series.
void VideoclubController::playEpisode(int row)
{
    if (!_selectedSeries || m_shell.isDisposed())
        return;
    const QList<SeriesEpisode> eps = _selectedSeries->getEpisodesForSeason(_selectedSeason);
    if (row < 0 || row >= eps.size())
        return;
    runDetached(playBehindGate(eps.at(row).channel, row));
}

void VideoclubController::playFromPanel()
{
    const auto &active = state().activeChannel;
    if (!active || m_shell.isDisposed())
        return;
    // The title is already active: the player opens with fresh tracks at its resume point.
    m_shell.forgetPlayerTracks();
    // Position and tracks are prepared before the flag and the rebuild that bring the player up.
    // The channel is not started again here, so the resume point cannot travel with startChannel
    // as it does for an episode row.
    m_shell.setStartPosition(resumePointFor(active->streamUrl));
    _isVodPlayerOpen = true;
    m_shell.rebuild();
    m_shell.requestFocusAfterFrame(PlayerFocus::Target::VodPlayerBack);
}

void VideoclubController::setPhoneLevel(int level)
{
    m_shell.setMobileVodLevel(level);
}

// ---------------------------------------------------------------- the panel

bool VideoclubController::hasSubject() const
{
    return m_seriesMode ? _selectedSeries.has_value() : state().activeChannel.has_value();
}

// A series is turned into a tile item first so it fits the same map as a film, and only then gets
// its season count. An empty map means there is no subject, which details() relies on.
QVariantMap VideoclubController::subject() const
{
    if (m_seriesMode) {
        if (!_selectedSeries)
            return {};
        QVariantMap m = entryMap(VodSeriesModel::tileItem(*_selectedSeries), m_mode);
        m.insert(QStringLiteral("seasonCount"), int(_selectedSeries->seasons().size()));
        return m;
    }
    return state().activeChannel ? entryMap(*state().activeChannel, m_mode) : QVariantMap();
}

QVariantMap VideoclubController::details() const
{
    const QVariantMap s = subject();
    return s.isEmpty() ? QVariantMap() : _getMovieDetails(s.value(QStringLiteral("name")).toString());
}

QVariantList VideoclubController::seasons() const
{
    QVariantList out;
    if (m_seriesMode && _selectedSeries) {
        for (int s : _selectedSeries->seasons())
            out.append(s);
    }
    return out;
}

QVariantList VideoclubController::episodes() const
{
    QVariantList out;
    if (!m_seriesMode || !_selectedSeries)
        return out;
    // With no active title the address is empty, and the test below then keeps an episode without
    // an address from being marked as playing.
    const QString activeUrl = state().activeChannel ? state().activeChannel->streamUrl : QString();
    for (const SeriesEpisode &e : _selectedSeries->getEpisodesForSeason(_selectedSeason)) {
        out.append(QVariantMap{{QStringLiteral("title"), e.title},
                               {QStringLiteral("episode"), e.episode},
                               {QStringLiteral("streamUrl"), e.streamUrl},
                               {QStringLiteral("isPlaying"), !activeUrl.isEmpty() && e.streamUrl == activeUrl}});
    }
    return out;
}

// The single title behind the download and favourite buttons. For a series both act on its first
// listed episode, whatever season is selected; for a film on the active title. Empty when there is
// nothing to act on, which callers check.
std::optional<IptvChannelModel> VideoclubController::actionTarget() const
{
    if (m_seriesMode) {
        if (!_selectedSeries || _selectedSeries->episodes.isEmpty())
            return std::nullopt;
        return _selectedSeries->episodes.first().channel; // first in list order, not the lowest season
    }
    return state().activeChannel;
}

// Finished downloads are checked before running ones, so a title with a stored copy shows as
// downloaded even if the manager is fetching it again.
VideoclubController::DownloadState VideoclubController::downloadState() const
{
    const auto target = actionTarget();
    if (!target)
        return DownloadState::NotDownloaded;
    // A download's entry holds its file as address: it is found by name.
    for (const IptvChannelModel &d : m_shell.downloadedChannels()) {
        if (d.name == target->name)
            return DownloadState::Downloaded;
    }
    if (IptvDownloadManager::instance().isDownloading(target->streamUrl))
        return DownloadState::Downloading;
    return DownloadState::NotDownloaded;
}

QString VideoclubController::downloadLabel() const
{
    switch (downloadState()) {
    case DownloadState::Downloaded:
        return QStringLiteral("Descargado (Ver Offline)");
    case DownloadState::Downloading: {
        // Not tested for empty: downloadState answers Downloading only when there is a target.
        const auto target = actionTarget();
        const double p = IptvDownloadManager::instance().progress().value(target->streamUrl, 0.0);
        // The fraction is cut, not rounded: 0.427 becomes 42. A download with no progress entry
        // yet shows 0.
        return QStringLiteral("Descargando (%1%)").arg(int(p * 100));
    }
    case DownloadState::NotDownloaded:
        break;
    }
    return QStringLiteral("Descargar Película");
}

// One button with three meanings, following the same state as its label: play the stored copy,
// cancel the running download, or start a new one.
void VideoclubController::activateDownloadButton()
{
    const auto target = actionTarget();
    if (!target || m_shell.isDisposed())
        return;
    switch (downloadState()) {
    case DownloadState::Downloaded:
        for (const IptvChannelModel &d : m_shell.downloadedChannels()) {
            if (d.name == target->name) {
                // The local copy plays directly from its file, from the beginning.
                _playVod(d, 0);
                return;
            }
        }
        return;
    case DownloadState::Downloading:
        IptvDownloadManager::instance().cancelDownload(target->streamUrl);
        m_shell.rebuild();
        return;
    case DownloadState::NotDownloaded:
        runDetached(startDownloadTask(*target));
        return;
    }
}

// The manager may answer after the screen has gone, so the controller and the shell are checked
// before the message and the rebuild. The rebuild runs after a failed start too.
QCoro::Task<void> VideoclubController::startDownloadTask(IptvChannelModel title)
{
    QPointer<VideoclubController> self(this);
    const bool started = co_await IptvDownloadManager::instance().startDownload(std::move(title));
    if (!self || m_shell.isDisposed())
        co_return;
    SnackBarService::instance()->show(started ? QStringLiteral("Descarga iniciada...") : QStringLiteral("Error al iniciar la descarga"));
    m_shell.rebuild();
}

// Asks the favourites by address and not the flag inside the title, so the star and
// toggleFavoriteOfTarget work from the same answer.
bool VideoclubController::isTargetFavorite() const
{
    const auto target = actionTarget();
    return target && state().isFavoriteUrl(target->streamUrl);
}

void VideoclubController::toggleFavoriteOfTarget()
{
    const auto target = actionTarget();
    if (!target || m_shell.isDisposed())
        return;
    // A series' episode or a title from the grid carries the flag it had when the list was
    // read: the favourites decide, so a press removes what is there and adds what is not.
    runDetached(m_shell.notifier()->toggleFavorite(target->copyWith(isTargetFavorite())));
}
