#pragma once
// Home of the programme guide (grid and list): the channels it shows after its search, the
// expanded rows of the phone list, the two linked vertical scrolls of the grid, the keys on its
// cells, the watch step and the programme dialog.
//
// While the guide is shown its window, now line and now cells are recomputed once a minute,
// so an idle guide never shows a finished programme as the current one.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_epg_program.h"
#include "apps/iptv_player/screens/player/guide_grid.h"
#include "apps/iptv_player/screens/player/guide_rows_model.h"
#include "core/ui/scroll_controller.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class IptvRecorder;
class PlayerScreenChannelIndex;
class PlayerScreenShell;

class GuideController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ScrollController *epgChannelScrollController READ epgChannelScrollController CONSTANT)
    Q_PROPERTY(ScrollController *epgGridScrollController READ epgGridScrollController CONSTANT)
    // The guide's search field reports whether it holds focus (Back clears the search then).
    Q_PROPERTY(bool searchFieldHasFocus READ searchFieldHasFocus WRITE setSearchFieldHasFocus NOTIFY searchFieldHasFocusChanged)
    Q_PROPERTY(GuideRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool hasLiveChannels READ hasLiveChannels NOTIFY channelsChanged)
    // The grid's geometry for the view's width, and the window it shows.
    Q_PROPERTY(qreal gridWidth READ gridWidth NOTIFY windowChanged)
    Q_PROPERTY(qreal pixelsPerMinute READ pixelsPerMinute NOTIFY windowChanged)
    Q_PROPERTY(qreal nowLineX READ nowLineX NOTIFY windowChanged)
    Q_PROPERTY(QStringList headerLabels READ headerLabels NOTIFY windowChanged)
    // The sideways scroll: starts with the now line 350 px in, kept across rebuilds, reset when
    // the guide is entered again.
    Q_PROPERTY(qreal horizontalOffset READ horizontalOffset WRITE setHorizontalOffset NOTIFY horizontalOffsetChanged)
    // The programme dialog.
    Q_PROPERTY(QString dialogChannelName READ dialogChannelName NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogChannelLogo READ dialogChannelLogo NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTime READ dialogTime NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogDescription READ dialogDescription NOTIFY dialogChanged)
    Q_PROPERTY(int dialogRecordButton READ dialogRecordButton NOTIFY dialogChanged)
    Q_PROPERTY(bool isProgramDialogOpen READ isProgramDialogOpen NOTIFY programDialogOpenChanged)

public:
    using RecordButton = GuideKinds::RecordButton;

    explicit GuideController(PlayerScreenShell &shell, QObject *parent = nullptr);

    // Each scroll follows the other; the flags stop the two listeners from answering each other.
    void _linkScrollControllers();
    ScrollController *epgChannelScrollController() const { return _epgChannelScrollController; }
    ScrollController *epgGridScrollController() const { return _epgGridScrollController; }

    bool searchFieldHasFocus() const { return m_searchFieldHasFocus; }
    void setSearchFieldHasFocus(bool focused);

    // Clocks and the refresh interval (tests fix the time and shorten the tick).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setRefreshIntervalMs(int ms);
    void setRecorder(IptvRecorder *recorder);

    // ---------------------------------------------------------------- the screen's build
    // The Live TV rows of the index, kept when their lower-cased name holds the query.
    void follow(std::shared_ptr<const PlayerScreenChannelIndex> index, const QString &searchQuery, int guideVersion,
                qreal viewWidth, bool shown);
    GuideRowsModel *rows() const { return m_rows; }
    bool hasLiveChannels() const { return m_hasLive; }
    qreal gridWidth() const { return m_rows->geometry().width; }
    qreal pixelsPerMinute() const { return m_rows->geometry().pixelsPerMinute; }
    qreal nowLineX() const { return m_rows->geometry().nowLineX(); }
    QStringList headerLabels() const;
    qreal horizontalOffset() const { return m_horizontalOffset; }
    void setHorizontalOffset(qreal offset);
    // Recomputes the window for the current time (the minute tick and every build while shown).
    void refreshWindow();
    // The view was resized: the grid, its header, the now line and every cell take the new width at once.
    void followViewWidth(qreal viewWidth);
    // The screen goes: the minute tick stops.
    void dispose();

    // ---------------------------------------------------------------- keys and taps on cells
    // A key-down on a cell; true when handled (the rest goes to directional traversal).
    Q_INVOKABLE bool _cellKey(int kind, int key, int row, int column);
    Q_INVOKABLE void _cellTapped(int kind, int row, int column);
    Q_INVOKABLE void _cellDoubleTapped(int kind, int row);
    // Parental check, then the channel starts in the full-screen layout (never toggled off here).
    QCoro::Task<void> _watch(IptvChannelModel channel);
    Q_INVOKABLE void watchRow(int row);

    // ---------------------------------------------------------------- the phone list
    // A tap on a card's header line opens or closes every card of that channel name.
    Q_INVOKABLE void toggleExpanded(int row);
    bool isExpanded(const QString &channelName) const { return _expandedEpgChannels.contains(channelName); }
    // The card's play button: parental check, then the channel plays in the phone's player
    // (mode "Live TV", detail level).
    Q_INVOKABLE void playFromList(int row);
    QCoro::Task<void> _playFromList(IptvChannelModel channel);
    // A row of a card's inner list: `index` is the programme's place in the channel's list.
    Q_INVOKABLE void openListProgramDialog(int row, int index);

    // ---------------------------------------------------------------- the programme dialog
    void _showEpgProgramDetailsDialog(const IptvChannelModel &channel, const IptvEpgProgram &programme);
    Q_INVOKABLE void openProgramDialog(int row, int column);
    QString dialogChannelName() const { return m_dialogChannel ? m_dialogChannel->name : QString(); }
    QString dialogChannelLogo() const { return m_dialogChannel ? m_dialogChannel->logoUrlText() : QString(); }
    QString dialogTitle() const { return m_dialogProgramme ? m_dialogProgramme->title : QString(); }
    QString dialogTime() const;
    QString dialogDescription() const { return m_dialogProgramme ? m_dialogProgramme->description : QString(); }
    int dialogRecordButton() const { return int(recordButtonNow()); }
    bool isProgramDialogOpen() const { return m_dialogOpen; }
    // The dialog went (a button, Back): it holds nothing of its own.
    Q_INVOKABLE void programDialogClosed();
    RecordButton recordButtonNow() const;
    // "Ver Canal": the dialog closes, then the watch step.
    Q_INVOKABLE void dialogWatch();
    // The one record button's action; the dialog redraws when it has ended.
    QCoro::Task<void> _dialogRecordAction();
    Q_INVOKABLE void dialogRecordAction();

signals:
    void searchFieldHasFocusChanged();
    void channelsChanged();
    void windowChanged();
    void horizontalOffsetChanged();
    void dialogChanged();
    void programDialogRequested();
    void programDialogCloseRequested();
    void programDialogOpenChanged();

private:
    // After the parental check: the channel plays in the full-screen layout, or in the phone's
    // player (mode "Live TV", detail level).
    enum class Then { FullScreen, PhonePlayer };
    QCoro::Task<void> selectBehindPin(IptvChannelModel channel, Then then);
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    QString markerFor(const QString &channelName, const GuideRowsModel::Cell &cell) const;

    PlayerScreenShell &m_shell;
    std::function<QDateTime()> m_clock;
    QPointer<IptvRecorder> m_recorder;
    GuideRowsModel *m_rows = nullptr;
    QTimer *m_refreshTimer = nullptr;
    bool m_shown = false;
    bool m_hasLive = false;
    qreal m_viewWidth = 1280;
    int m_guideVersion = 0;
    qreal m_horizontalOffset = 0;

    std::optional<IptvChannelModel> m_dialogChannel;
    std::optional<IptvEpgProgram> m_dialogProgramme;
    bool m_dialogOpen = false;

    QSet<QString> _expandedEpgChannels;
    ScrollController *_epgChannelScrollController = nullptr;
    ScrollController *_epgGridScrollController = nullptr;
    bool _isSyncingGridScroll = false;
    bool _isSyncingChannelScroll = false;
    bool m_searchFieldHasFocus = false;
};
