// The programme guide: its rows, window, linked scrolls, cell keys, watch step and programme dialog.
#include "apps/iptv_player/screens/player/guide_controller.h"

#include "apps/iptv_player/models/scheduled_recording.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/live_guide_summary.h"
#include "apps/iptv_player/screens/player/player_screen_modes.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "apps/iptv_player/screens/player_screen_channel_index.h"
#include "apps/iptv_player/services/iptv_recorder.h"
#include "apps/iptv_player/services/iptv_recording_scheduler.h"
#include "core/ui/scroll_controller.h"
#include "core/ui/snack_bar_service.h"
#include "core/utils/detached_task.h"

GuideController::GuideController(PlayerScreenShell &shell, QObject *parent)
    : QObject(parent), m_shell(shell), m_rows(new GuideRowsModel(this)), m_refreshTimer(new QTimer(this))
{
    // The rows model holds no link to the shell; it asks for programmes, markers and expansion
    // through these three callbacks, which capture this object and are valid because the model is
    // its child.
    m_rows->setGuideSource([this](const IptvChannelModel &c) { return m_shell.notifier()->getEpgForChannel(c); });
    m_rows->setMarkerSource([this](const QString &name, const GuideRowsModel::Cell &cell) { return markerFor(name, cell); });
    m_rows->setExpandedSource([this](const QString &name) { return isExpanded(name); });
    // One minute, the same step at which refreshWindow reports a moved window. The timer is only
    // configured here; follow starts it when the guide is shown.
    m_refreshTimer->setInterval(60000);
    connect(m_refreshTimer, &QTimer::timeout, this, &GuideController::refreshWindow);
    connect(&IptvRecordingScheduler::instance(), &IptvRecordingScheduler::changed, m_rows, &GuideRowsModel::markersChanged);
    setRecorder(&IptvRecorder::instance());
}

void GuideController::setRecorder(IptvRecorder *recorder)
{
    // The null arguments are wildcards: every connection from the old recorder to the rows model
    // goes, and others stay. A null recorder is accepted, and the code that uses it checks for
    // that.
    if (m_recorder)
        disconnect(m_recorder, nullptr, m_rows, nullptr);
    m_recorder = recorder;
    if (m_recorder)
        connect(m_recorder, &IptvRecorder::recordingChanged, m_rows, &GuideRowsModel::markersChanged);
}

void GuideController::setRefreshIntervalMs(int ms)
{
    m_refreshTimer->setInterval(ms);
}

// Call this once: each call creates a new pair of controllers, and an earlier pair would stay
// alive and linked as children of this object.
void GuideController::_linkScrollControllers()
{
    _epgChannelScrollController = new ScrollController(this);
    _epgGridScrollController = new ScrollController(this);
    connect(_epgChannelScrollController, &ScrollController::offsetChanged, this, [this](qreal offset) {
        if (_isSyncingChannelScroll)
            return;
        // jumpTo makes the other controller report its new offset, and this flag makes that
        // handler return. If the channel list moves to 120, the grid jumps to 120 and its report
        // is ignored; without the flag the two would keep answering each other. The handler below
        // mirrors this with the other flag.
        _isSyncingGridScroll = true;
        if (_epgGridScrollController->hasClients())
            _epgGridScrollController->jumpTo(offset);
        _isSyncingGridScroll = false;
    });
    connect(_epgGridScrollController, &ScrollController::offsetChanged, this, [this](qreal offset) {
        if (_isSyncingGridScroll)
            return;
        _isSyncingChannelScroll = true;
        if (_epgChannelScrollController->hasClients())
            _epgChannelScrollController->jumpTo(offset);
        _isSyncingChannelScroll = false;
    });
}

void GuideController::setSearchFieldHasFocus(bool focused)
{
    if (focused == m_searchFieldHasFocus)
        return;
    m_searchFieldHasFocus = focused;
    emit searchFieldHasFocusChanged();
}

// ---- rows and window

void GuideController::follow(std::shared_ptr<const PlayerScreenChannelIndex> index, const QString &searchQuery,
                             int guideVersion, qreal viewWidth, bool shown)
{
    // Must be read before m_shown is overwritten, as it detects the change from hidden to shown.
    const bool entering = shown && !m_shown;
    m_shown = shown;
    m_viewWidth = viewWidth;
    m_guideVersion = guideVersion;
    // A hidden guide only remembers width and version; its rows and window stay as they were until
    // it is shown again.
    if (!shown) {
        m_refreshTimer->stop();
        return;
    }
    const PlayerScreenChannelIndex::View *live = index ? &index->typeView(PlayerScreenModes::kModeLive) : nullptr;
    // This looks at all live channels, not at the search result: a query without hits gives empty
    // rows but does not report the channels as gone.
    const bool hasLive = live && !live->all->isEmpty();
    QVector<int> rows;
    if (hasLive) {
        const QString query = searchQuery.trimmed().toLower();
        rows = query.isEmpty() ? *live->all : index->filter(*live->all, query);
    }
    // live points into the index, which is moved away here, so it must not be used after this
    // line. The rows were copied out before.
    m_rows->setRows(std::move(index), std::move(rows));
    if (hasLive != m_hasLive) {
        m_hasLive = hasLive;
        emit channelsChanged();
    }
    refreshWindow();
    // Only on entering does the grid jump to its initial offset; later calls, such as for a new
    // search text, keep the user's scroll position. It follows refreshWindow because the offset
    // comes from the geometry set there.
    if (entering) {
        m_refreshTimer->start();
        setHorizontalOffset(m_rows->geometry().initialOffset());
    }
}

void GuideController::refreshWindow()
{
    const GuideGrid::Geometry before = m_rows->geometry();
    const QDateTime startBefore = m_rows->windowStart();
    m_rows->setWindow(now(), GuideGrid::geometryFor(m_viewWidth), m_guideVersion);
    // Starts are compared as whole minutes: 10:01:00 and 10:01:59 count as equal, while 10:01:59
    // and 10:02:00 differ, so calls within one minute do not make the header redraw.
    if (before.width != m_rows->geometry().width || startBefore.toSecsSinceEpoch() / 60 != m_rows->windowStart().toSecsSinceEpoch() / 60)
        emit windowChanged();
}

void GuideController::followViewWidth(qreal viewWidth)
{
    if (viewWidth == m_viewWidth)
        return;
    m_viewWidth = viewWidth;
    if (m_shown)
        refreshWindow();
}

QStringList GuideController::headerLabels() const
{
    QStringList labels;
    // Labels are half an hour apart: i = 2 adds 3600 seconds, one hour after the window's start.
    for (int i = 0; i < GuideGrid::kHeaderCells; ++i)
        labels << LiveGuideSummary::formatTime(m_rows->windowStart().addSecs(i * 30 * 60));
    return labels;
}

void GuideController::setHorizontalOffset(qreal offset)
{
    if (offset == m_horizontalOffset)
        return;
    m_horizontalOffset = offset;
    emit horizontalOffsetChanged();
}

QString GuideController::markerFor(const QString &channelName, const GuideRowsModel::Cell &cell) const
{
    // A running recording wins over a schedule, and only in the cell that is on now, since the
    // recorder is matched by channel name and would otherwise mark the channel's other cells too.
    if (cell.isNow && m_recorder && m_recorder->isRecording() && m_recorder->currentChannelName() == channelName)
        return QStringLiteral("rec");
    if (IptvRecordingScheduler::instance().isScheduled(channelName, cell.program.title, cell.program.start))
        return QStringLiteral("scheduled");
    return QString();
}

// ---- keys and taps

bool GuideController::_cellKey(int kind, int key, int row, int column)
{
    const auto cellKind = GuideGrid::CellKind(kind);
    // The model is asked for the row's current state, because the answer to a key depends on
    // whether the first cell is shown.
    const bool firstShown = m_rows->data(m_rows->index(row), GuideRowsModel::FirstCellShownRole).toBool();
    const GuideGrid::KeyAnswer a = GuideGrid::answerKey(cellKind, key, row, column, firstShown);
    if (a.action == GuideGrid::CellAction::Watch)
        watchRow(row);
    else if (a.action == GuideGrid::CellAction::OpenDialog)
        openProgramDialog(row, column);
    // Focus is independent of the action above: one key press may bring either, both or neither.
    if (a.focus)
        m_shell.requestFocus(*a.focus, a.row, a.column);
    return a.handled;
}

void GuideController::_cellTapped(int kind, int row, int column)
{
    if (GuideGrid::CellKind(kind) == GuideGrid::CellKind::Program)
        openProgramDialog(row, column);
    else
        watchRow(row);
}

void GuideController::_cellDoubleTapped(int kind, int row)
{
    // Other cells need nothing here, because a single tap on them already watches the row.
    if (GuideGrid::CellKind(kind) == GuideGrid::CellKind::Program)
        watchRow(row);
}

void GuideController::watchRow(int row)
{
    // The channel is copied into the task, so the rows may change while the PIN is being asked. A
    // row without a channel does nothing.
    if (const auto ch = m_rows->channelAt(row))
        runDetached(_watch(*ch));
}

QCoro::Task<void> GuideController::_watch(IptvChannelModel channel)
{
    return selectBehindPin(std::move(channel), Then::FullScreen);
}

// The shared path for grid and phone list: the parental check comes first, and a refusal leaves
// the playing channel and the screen untouched. A channel without a category is checked with an
// empty text.
QCoro::Task<void> GuideController::selectBehindPin(IptvChannelModel channel, Then then)
{
    QPointer<GuideController> self(this);
    const bool allowed = co_await m_shell.checkParentalPin(channel.category.value_or(QString()));
    // self is tested first because m_shell is a member and cannot be read once the controller is
    // gone.
    if (!self || !allowed || m_shell.isDisposed())
        co_return;
    m_shell.startChannel(channel, {.freshTracks = true});
    if (then == Then::FullScreen) {
        // The shell only offers a toggle, which would leave full screen if it were already on.
        if (!m_shell.isNativeFullscreen())
            m_shell.toggleNativeFullscreen();
    } else {
        m_shell.setMobileVodLevel(2);
        m_shell.showMode(PlayerScreenModes::kModeLive);
    }
}

// ---- the phone list

void GuideController::toggleExpanded(int row)
{
    const auto ch = m_rows->channelAt(row);
    if (!ch)
        return;
    // remove() tells whether the name was present, so one lookup does the collapse and its failure
    // means expand. Keyed by name, the state survives a search that moves the row, and channels
    // sharing a name expand together.
    if (!_expandedEpgChannels.remove(ch->name))
        _expandedEpgChannels.insert(ch->name);
    m_rows->expandedChanged(ch->name);
}

void GuideController::playFromList(int row)
{
    if (const auto ch = m_rows->channelAt(row))
        runDetached(_playFromList(*ch));
}

QCoro::Task<void> GuideController::_playFromList(IptvChannelModel channel)
{
    return selectBehindPin(std::move(channel), Then::PhonePlayer);
}

void GuideController::openListProgramDialog(int row, int index)
{
    const auto ch = m_rows->channelAt(row);
    // index counts in the row's programme list from programmesAt, whereas openProgramDialog counts
    // in windowProgrammesAt; the two numbers are not interchangeable.
    const QList<IptvEpgProgram> programmes = m_rows->programmesAt(row);
    if (ch && index >= 0 && index < programmes.size())
        _showEpgProgramDetailsDialog(*ch, programmes[index]);
}

// ---- the programme dialog

void GuideController::_showEpgProgramDetailsDialog(const IptvChannelModel &channel, const IptvEpgProgram &programme)
{
    // The contents are set and announced before the dialog is reported open, so a view never opens
    // on the previous programme. The request signal at the end is sent even if the dialog was
    // already open.
    m_dialogChannel = channel;
    m_dialogProgramme = programme;
    emit dialogChanged();
    if (!m_dialogOpen) {
        m_dialogOpen = true;
        emit programDialogOpenChanged();
    }
    emit programDialogRequested();
}

void GuideController::programDialogClosed()
{
    // dialogWatch asks the view to close and then calls this itself; if the view has already
    // reported back, the second call changes nothing.
    if (!m_dialogOpen)
        return;
    m_dialogOpen = false;
    emit programDialogOpenChanged();
}

void GuideController::openProgramDialog(int row, int column)
{
    const auto ch = m_rows->channelAt(row);
    const QList<IptvEpgProgram> programmes = m_rows->windowProgrammesAt(row);
    if (ch && column >= 0 && column < programmes.size())
        _showEpgProgramDetailsDialog(*ch, programmes[column]);
}

QString GuideController::dialogTime() const
{
    if (!m_dialogProgramme)
        return QString();
    return LiveGuideSummary::formatTime(m_dialogProgramme->start) + QStringLiteral(" a ")
           + LiveGuideSummary::formatTime(m_dialogProgramme->stop);
}

// Worked out afresh on each call from scheduler, recorder and clock, so the answer can change
// while the dialog stays open. A schedule must match channel, title and start; a running recording
// is matched by channel name alone.
GuideController::RecordButton GuideController::recordButtonNow() const
{
    if (!m_dialogChannel || !m_dialogProgramme)
        return RecordButton::None;
    const bool scheduled = IptvRecordingScheduler::instance().isScheduled(m_dialogChannel->name, m_dialogProgramme->title,
                                                                           m_dialogProgramme->start);
    const bool recordingThis = m_recorder && m_recorder->isRecording() && m_recorder->currentChannelName() == m_dialogChannel->name;
    return GuideGrid::recordButtonFor(*m_dialogProgramme, now(), scheduled, recordingThis);
}

void GuideController::dialogWatch()
{
    emit programDialogCloseRequested();
    programDialogClosed();
    // Closing only clears the open flag, so the dialog's channel is still available here.
    if (m_dialogChannel)
        runDetached(_watch(*m_dialogChannel));
}

void GuideController::dialogRecordAction()
{
    runDetached(_dialogRecordAction());
}

QCoro::Task<void> GuideController::_dialogRecordAction()
{
    if (!m_dialogChannel || !m_dialogProgramme)
        co_return;
    // Copies are taken because another programme may be put in the dialog while the recording
    // start is awaited.
    const IptvChannelModel channel = *m_dialogChannel;
    const IptvEpgProgram programme = *m_dialogProgramme;
    QPointer<GuideController> self(this);
    auto &scheduler = IptvRecordingScheduler::instance();
    // The button is evaluated at the press rather than taken from what was drawn, so a programme
    // that has begun since is handled by its present state.
    switch (recordButtonNow()) {
    case RecordButton::RecordNow: {
        if (!m_recorder)
            co_return;
        const bool started = co_await m_recorder->startRecording(channel.name, channel.streamUrl);
        if (!self)
            co_return;
        SnackBarService::instance()->show(started ? QStringLiteral("Grabación iniciada en vivo.")
                                                  : QStringLiteral("Error al iniciar grabación."));
        break;
    }
    case RecordButton::StopRecording:
        if (m_recorder)
            m_recorder->stopRecording();
        break;
    case RecordButton::Schedule: {
        ScheduledRecording s;
        // The id is built from channel name, title and start, and the cancel case rebuilds it from
        // the same three; changing one call without the other would leave schedules that cannot be
        // cancelled here.
        s.id = ScheduledRecording::makeId(channel.name, programme.title, programme.start);
        s.channelName = channel.name;
        s.streamUrl = channel.streamUrl;
        s.programTitle = programme.title;
        s.startTime = programme.start;
        s.endTime = programme.stop;
        s.isRecordingStarted = false;
        scheduler.addSchedule(s);
        SnackBarService::instance()->show(QStringLiteral("Grabación programada con éxito."));
        break;
    }
    case RecordButton::CancelSchedule:
        scheduler.removeSchedule(ScheduledRecording::makeId(channel.name, programme.title, programme.start));
        SnackBarService::instance()->show(QStringLiteral("Grabación programada cancelada."));
        break;
    case RecordButton::None:
        co_return;
    }
    // Reached by each case that did not return, a failed recording start included, so that the
    // button and the screen are read again.
    emit dialogChanged();
    m_shell.rebuild();
}

void GuideController::dispose()
{
    m_refreshTimer->stop();
    // Clearing this stops followViewWidth from refreshing and makes a later follow count as
    // entering, which restarts the timer.
    m_shown = false;
    programDialogClosed();
}
