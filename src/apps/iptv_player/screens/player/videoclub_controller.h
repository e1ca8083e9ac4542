#pragma once
// Home of the videoclub, its home catalogue and the series detail panel: the on-demand
// player's state, the open series and season, resume points, the view the workspace shows
// and its list models.
//
// Derivations are cached per (list, mode): the series grouping of a list's rows is made once
// and a search keystroke only filters the series names; the catalogue's category rows are
// made once per list and mode. Models hold rows of the shared list, never copies.
#include "apps/iptv_player/models/grouped_series.h"
#include "apps/iptv_player/models/iptv_state.h"
#include "apps/iptv_player/screens/player/vod/videoclub_view.h"
#include "apps/iptv_player/screens/player/vod/vod_progress.h"
#include "apps/iptv_player/screens/player/vod/vod_title_models.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class PlayerScreenShell;

class VideoclubController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isVodPlayerOpen READ isVodPlayerOpen WRITE setVodPlayerOpen NOTIFY vodPlayerOpenChanged)
    Q_PROPERTY(int viewKind READ viewKindValue NOTIFY viewChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY viewChanged)
    Q_PROPERTY(bool isSeriesMode READ isSeriesMode NOTIFY viewChanged)
    Q_PROPERTY(bool isContentEmpty READ isContentEmpty NOTIFY viewChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY viewChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY viewChanged)
    Q_PROPERTY(QString backLabel READ backLabel NOTIFY viewChanged)
    // A long list's first series grouping runs on a worker; the grid shows a spinner meanwhile.
    Q_PROPERTY(bool isGroupingSeries READ isGroupingSeries NOTIFY viewChanged)
    Q_PROPERTY(VodTitlesModel *filmGrid READ filmGrid CONSTANT)
    Q_PROPERTY(VodSeriesModel *seriesGrid READ seriesGrid CONSTANT)
    Q_PROPERTY(ContinueWatchingModel *continueWatching READ continueWatching CONSTANT)
    Q_PROPERTY(CatalogueRowsModel *catalogueRows READ catalogueRows CONSTANT)
    // The detail panel's subject and its series part.
    Q_PROPERTY(bool hasSubject READ hasSubject NOTIFY panelChanged)
    Q_PROPERTY(QVariantMap subject READ subject NOTIFY panelChanged)
    Q_PROPERTY(QVariantMap details READ details NOTIFY panelChanged)
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY panelChanged)
    Q_PROPERTY(int selectedSeason READ selectedSeason NOTIFY panelChanged)
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY panelChanged)
    Q_PROPERTY(int downloadState READ downloadStateValue NOTIFY panelChanged)
    Q_PROPERTY(QString downloadLabel READ downloadLabel NOTIFY panelChanged)
    // Whether the favourites hold the target of the panel's buttons (its favourite button's label).
    Q_PROPERTY(bool isTargetFavorite READ isTargetFavorite NOTIFY panelChanged)
    // The resume dialog of a continue-watching card.
    Q_PROPERTY(bool isResumeDialogOpen READ isResumeDialogOpen NOTIFY resumeDialogChanged)
    Q_PROPERTY(QString resumeDialogText READ resumeDialogText NOTIFY resumeDialogChanged)

public:
    enum class DownloadState { NotDownloaded, Downloading, Downloaded };
    Q_ENUM(DownloadState)

    explicit VideoclubController(PlayerScreenShell &shell, QObject *parent = nullptr);

    // ---------------------------------------------------------------- the screen's build
    struct BuildInputs
    {
        std::shared_ptr<const PlayerScreenChannelIndex> index; // the active list
        RowList shownRows;                                     // the shown titles (category or search)
        QString mode;
        std::optional<QString> selectedCategory;
        QString searchQuery;
        bool isPhone = false;
        int phoneLevel = 0;
    };
    // Chooses the view, fixes up the open series (never in a view binding) and feeds the models.
    void derive(const IptvState &state, const BuildInputs &in);
    // In "Series" with an open series, one episode row per episode of the shown season.
    void sizeEpisodeRows(bool seriesMode);
    // Notifies what changed since the last call.
    void publish();

    // ---------------------------------------------------------------- state
    bool isVodPlayerOpen() const { return _isVodPlayerOpen; }
    void setVodPlayerOpen(bool open);
    const std::optional<GroupedSeries> &selectedSeries() const { return _selectedSeries; }
    void setSelectedSeries(std::optional<GroupedSeries> series);
    int selectedSeason() const { return _selectedSeason; }
    std::optional<int> lastPlayedEpisodeIndex() const { return _lastPlayedEpisodeIndex; }
    int episodeRowCount() const { return m_episodeRowCount; }
    const VodProgress &vodProgress() const { return _vodProgress; }
    // The caller rebuilds after these. Every way out of the player (its back buttons, Back, the
    // rail, the title going away) reads the resume points again: the player saved them as it played.
    void assignVodPlayerOpen(bool open);
    void assignSelectedSeries(std::optional<GroupedSeries> series) { _selectedSeries = std::move(series); }

    VideoclubView::Kind viewKind() const { return m_view; }
    int viewKindValue() const { return int(m_view); }
    QString heading() const { return m_heading; }
    bool isSeriesMode() const { return m_seriesMode; }
    bool isContentEmpty() const;
    QString emptyText() const;
    QString searchHint() const;
    QString backLabel() const;
    bool isGroupingSeries() const { return m_seriesMode && m_groupingPending; }
    // Lists with at least this many rows are grouped on a worker the first time.
    static constexpr qsizetype kWorkerGroupingRows = 5000;
    VodTitlesModel *filmGrid() const { return m_filmGrid; }
    VodSeriesModel *seriesGrid() const { return m_seriesGrid; }
    ContinueWatchingModel *continueWatching() const { return m_continue; }
    CatalogueRowsModel *catalogueRows() const { return m_catalogue; }

    // ---------------------------------------------------------------- resume points and playback
    // Reads the saved resume points again (at start and whenever the player closes) and rebuilds.
    void _loadVodProgress();
    // Opens the player on a title from `startSeconds` (0: the beginning), with fresh tracks.
    void _playVod(const IptvChannelModel &title, int startSeconds);
    // The resume point of an address, 0 when none.
    int resumePointFor(const QString &streamUrl) const { return _vodProgress.secondsFor(streamUrl); }
    // Continue-watching cards for resume points over the whole list, of the mode's type;
    // `rowByUrl` gives the first row of each saved address (IptvChannelList::firstRowsOfStreamUrls).
    static QList<ContinueWatchingModel::Card> continueCards(const VodProgress &progress, const IptvChannelList &list,
                                                            const QHash<QString, int> &rowByUrl, const QString &mode);

    // ---------------------------------------------------------------- series and metadata
    static QList<GroupedSeries> _getGroupedSeries(const QList<IptvChannelModel> &items);
    static QVariantMap _getMovieDetails(const QString &title);

    // ---------------------------------------------------------------- the views' actions
    // A grid tile was chosen (tap or activation key through the card).
    Q_INVOKABLE void chooseFilmTile(int row);
    Q_INVOKABLE void chooseSeriesTile(int row);
    // A catalogue card: behind the parental gate, the title becomes active and the phone shows its detail.
    Q_INVOKABLE void chooseCatalogueTitle(int catalogueRow, int column);
    // A continue-watching card: behind the parental gate, the resume dialog.
    Q_INVOKABLE void chooseContinueCard(int row);
    Q_INVOKABLE void answerResumeDialog(int choice); // 0 dismissed, 1 from the start, 2 resume
    // The desktop back button (focus goes back to the panel) and the phone's "Volver".
    Q_INVOKABLE void closePlayer(bool phone);
    // The panel.
    Q_INVOKABLE void chooseSeason(int season);
    Q_INVOKABLE void playEpisode(int row);
    Q_INVOKABLE void playFromPanel();
    Q_INVOKABLE void toggleFavoriteOfTarget();
    Q_INVOKABLE void activateDownloadButton();
    Q_INVOKABLE void setPhoneLevel(int level);
    Q_INVOKABLE QVariantMap movieDetails(const QString &title) const { return _getMovieDetails(title); }

    // The panel: the subject (series or active channel) and the target of its buttons.
    bool hasSubject() const;
    QVariantMap subject() const;
    QVariantMap details() const;
    QVariantList seasons() const;
    QVariantList episodes() const;
    std::optional<IptvChannelModel> actionTarget() const;
    bool isTargetFavorite() const;
    DownloadState downloadState() const;
    int downloadStateValue() const { return int(downloadState()); }
    QString downloadLabel() const;
    bool isResumeDialogOpen() const { return m_resume.has_value(); }
    QString resumeDialogText() const;

signals:
    void vodPlayerOpenChanged();
    void selectedSeriesChanged();
    void viewChanged();
    void panelChanged();
    void resumeDialogChanged();

private:
    QCoro::Task<void> chooseCatalogueTitleTask(IptvChannelModel title);
    QCoro::Task<void> chooseContinueCardTask(IptvChannelModel title, int seconds);
    QCoro::Task<void> playBehindGate(IptvChannelModel title, std::optional<int> episodeRow);
    QCoro::Task<void> startDownloadTask(IptvChannelModel title);
    // The grouping of the rows, or null while a worker makes it (the screen rebuilds when it is done).
    SeriesList groupingFor(const std::shared_ptr<const PlayerScreenChannelIndex> &index, const RowList &rows);
    void groupOnWorker(const std::shared_ptr<const PlayerScreenChannelIndex> &index, const RowList &rows);
    void fixUpSelectedSeries(const QList<GroupedSeries> &series, const QVector<int> &shown);
    // `_loadVodProgress` without the rebuild.
    void reloadVodProgress();
    const IptvState &state() const;

    PlayerScreenShell &m_shell;
    bool _isVodPlayerOpen = false;
    std::optional<GroupedSeries> _selectedSeries;
    int _selectedSeason = 1;
    std::optional<int> _lastPlayedEpisodeIndex;
    VodProgress _vodProgress;
    int m_episodeRowCount = 0;

    // Derived by the build.
    VideoclubView::Kind m_view = VideoclubView::Kind::DesktopGrid;
    QString m_heading;
    QString m_mode;
    bool m_onDemand = false;
    bool m_seriesMode = false;
    bool m_hasActive = false;
    std::shared_ptr<const PlayerScreenChannelIndex> m_index;
    RowList m_shownRows;
    // The first row of each saved resume point's address, for this list and these resume points.
    std::shared_ptr<const PlayerScreenChannelIndex> m_urlRowsIndex;
    QHash<QString, int> m_urlRows;
    // The grouping of each rows vector seen lately (the category's and the mode's), by identity.
    struct GroupingCache
    {
        std::shared_ptr<const PlayerScreenChannelIndex> index;
        RowList rows;
        SeriesList series;
    };
    QList<GroupingCache> m_groupings;
    QList<std::pair<std::shared_ptr<const PlayerScreenChannelIndex>, RowList>> m_groupingsInFlight;
    bool m_groupingPending = false;
    SeriesList m_series;
    QString m_seriesQuery;
    std::shared_ptr<const QVector<int>> m_seriesShown;
    VodTitlesModel *m_filmGrid = nullptr;
    VodSeriesModel *m_seriesGrid = nullptr;
    ContinueWatchingModel *m_continue = nullptr;
    CatalogueRowsModel *m_catalogue = nullptr;

    struct PendingResume
    {
        IptvChannelModel title;
        int seconds = 0;
    };
    std::optional<PendingResume> m_resume;

    struct Published
    {
        bool playerOpen = false;
        bool hasSeries = false;
        int view = -1;
        QString heading;
        bool seriesMode = false;
        bool empty = false;
        bool grouping = false;
        QString panelKey;
    } m_published;
};
