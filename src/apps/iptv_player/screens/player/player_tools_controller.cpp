// The player tools: tool rows, track choice, the Record button, the sleep timer and the speed test.
#include "apps/iptv_player/screens/player/player_tools_controller.h"

#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "apps/iptv_player/services/iptv_recorder.h"
#include "core/app_config.h"
#include "core/ui/snack_bar_service.h"
#include "core/utils/detached_task.h"

#include <QNetworkReply>
#include <cmath>
#include <limits>

namespace {
// Rounds to two decimals for display: 12.3456 becomes 1234.56, then 1235, then 12.35.
double roundTo2(double v) { return std::round(v * 100.0) / 100.0; }
} // namespace

PlayerToolsController::PlayerToolsController(PlayerScreenShell &shell, QObject *parent)
    : QObject(parent), m_shell(shell)
{
    setRecorder(&IptvRecorder::instance());
}

// Drops every connection to the previous recorder before linking the new one, so setting the same
// recorder twice does not deliver its signal twice. Null is accepted; the Record button then does
// nothing.
void PlayerToolsController::setRecorder(IptvRecorder *recorder)
{
    if (m_recorder)
        disconnect(m_recorder, nullptr, this, nullptr);
    m_recorder = recorder;
    if (m_recorder)
        connect(m_recorder, &IptvRecorder::recordingChanged, this, &PlayerToolsController::onRecorderChanged);
}

void PlayerToolsController::notify(const QString &text, const QColor &color)
{
    SnackBarService::instance()->show(text, color);
}

// ---- rows

bool PlayerToolsController::hasActiveChannel() const
{
    return m_shell.notifier()->state().activeChannel.has_value();
}

// An entry without a category counts as "" and keeps the button; only entries of the recordings
// category lose it.
bool PlayerToolsController::showsRecordButton() const
{
    const auto &active = m_shell.notifier()->state().activeChannel;
    return active && active->category.value_or(QString()) != kRecordingsCategory;
}

QString PlayerToolsController::aspectRatioName() const { return aspectRatioNameOf(m_shell.aspectRatio()); }
bool PlayerToolsController::isAspectRatioSet() const { return m_shell.aspectRatio().has_value(); }
bool PlayerToolsController::isNativeFullscreen() const { return m_shell.isNativeFullscreen(); }

// Covers just the two flags that depend on the active channel. Recording, sleep and speed test
// state emit their own signals where they change.
void PlayerToolsController::publish()
{
    const Published now{hasActiveChannel(), showsRecordButton()};
    const bool changed = now.hasActive != m_published.hasActive || now.showsRecord != m_published.showsRecord;
    m_published = now;
    if (changed)
        emit rowsChanged();
}

// Steps through unset, 16/9, 4/3, infinity and back to unset. The exact comparisons hold because
// the stored values come from these same expressions; any other ratio returns to unset.
std::optional<double> PlayerToolsController::nextAspectRatio(const std::optional<double> &ratio)
{
    if (!ratio)
        return 16.0 / 9.0;
    if (*ratio == 16.0 / 9.0)
        return 4.0 / 3.0;
    if (*ratio == 4.0 / 3.0)
        return std::numeric_limits<double>::infinity();
    return std::nullopt;
}

QString PlayerToolsController::aspectRatioNameOf(const std::optional<double> &ratio)
{
    if (!ratio)
        return QStringLiteral("Original");
    if (std::isinf(*ratio))
        return QStringLiteral("Ajustar");
    if (*ratio == 4.0 / 3.0)
        return QStringLiteral("4:3");
    return QStringLiteral("16:9");
}

QString PlayerToolsController::aspectRatioNameFor(const QVariant &playerAspectRatio) const
{
    if (!playerAspectRatio.isValid() || playerAspectRatio.isNull())
        return aspectRatioNameOf(std::nullopt);
    return aspectRatioNameOf(playerAspectRatio.toDouble());
}

void PlayerToolsController::_cycleAspectRatio()
{
    m_shell.chooseAspectRatio(nextAspectRatio(m_shell.aspectRatio()));
}

void PlayerToolsController::_toggleNativeFullscreen()
{
    m_shell.toggleNativeFullscreen();
}

void PlayerToolsController::_castButtonPressed(bool castActive)
{
    if (castActive)
        _showCastingActiveDialog();
    else
        _showDiscoveryDialog();
}

// ---- tracks

void PlayerToolsController::_showTrackSelectionDialog()
{
    emit trackDialogRequested();
}

// Picks the first row that exists: audio before subtitles, and the accept button when both lists
// are empty, so the dialog always has something to focus.
int PlayerToolsController::_trackDialogFirstFocus() const
{
    if (!m_shell.audioTracks().isEmpty())
        return int(TrackDialogFocus::FirstAudioRow);
    if (!m_shell.subtitleTracks().isEmpty())
        return int(TrackDialogFocus::FirstSubtitleRow);
    return int(TrackDialogFocus::AcceptButton);
}

void PlayerToolsController::_chooseAudioTrack(const QString &label) { m_shell.chooseTrack(true, label); }
void PlayerToolsController::_chooseSubtitleTrack(const QString &label) { m_shell.chooseTrack(false, label); }

// ---- recording

QString PlayerToolsController::formatElapsed(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void PlayerToolsController::toggleRecordingOfActiveChannel()
{
    const auto &active = m_shell.notifier()->state().activeChannel;
    // The entry is passed by value, so the coroutine keeps its own copy if the active channel
    // changes while the recording is starting.
    if (active)
        runDetached(_toggleRecording(*active));
}

// Stops when a recording of ours is on, otherwise starts one. The badge, its timer and the notice
// appear only after the recorder confirms the start and still reports this channel.
QCoro::Task<void> PlayerToolsController::_toggleRecording(IptvChannelModel channel)
{
    // A start still probing the stream (up to 10 s) answers first; a second press would stop nothing.
    if (m_recordingStarting || !m_recorder)
        co_return;
    if (_isRecording) {
        // Only our own recording: the badge is cleared as soon as the recorder leaves it.
        if (m_recorder->isRecording() && m_recorder->currentChannelName() == m_recordingChannel)
            m_recorder->stopRecording();
        stopRecordingTimer();
        if (!m_shell.isDisposed()) {
            _isRecording = false;
            emit recordingChanged();
            notify(QStringLiteral("Grabación guardada con éxito en local"));
        }
        co_return;
    }

    // This object or the recorder may be destroyed during the wait below, so both are held through
    // pointers that turn null.
    QPointer<PlayerToolsController> self(this);
    QPointer<IptvRecorder> recorder(m_recorder);
    m_recordingStarting = true;
    const bool started = co_await recorder->startRecording(channel.name, channel.streamUrl);
    // Must come before any member is touched, since the controller may be gone by now.
    if (!self)
        co_return;
    // Cleared ahead of every later exit; left set, it would make the button ignore all further
    // presses.
    m_recordingStarting = false;
    if (!started) {
        if (!m_shell.isDisposed())
            notify(QStringLiteral("Error al iniciar grabación. Compruebe la conexión."), SnackBarService::kRed);
        co_return;
    }
    // The recorder may have ended already (a stream that closed at once): the badge follows it.
    if (m_shell.isDisposed() || !recorder || !recorder->isRecording() || recorder->currentChannelName() != channel.name)
        co_return;
    m_recordingChannel = channel.name;
    _isRecording = true;
    _recordingElapsed = QStringLiteral("00:00");
    m_recordingSeconds = 0;
    // Removes a timer that may be left from an earlier recording, so that two do not count into
    // the same seconds.
    stopRecordingTimer();
    _recordingTimer = new QTimer(this);
    _recordingTimer->setInterval(m_timing.recordingTickMs);
    connect(_recordingTimer, &QTimer::timeout, this, &PlayerToolsController::onRecordingTick);
    _recordingTimer->start();
    emit recordingChanged();
    notify(QStringLiteral("Grabación iniciada..."));
}

// Elapsed time is a count of ticks, not a clock reading, so it relies on the tick interval being
// one second.
void PlayerToolsController::onRecordingTick()
{
    ++m_recordingSeconds;
    if (m_shell.isDisposed())
        return;
    _recordingElapsed = formatElapsed(m_recordingSeconds);
    emit recordingChanged();
}

void PlayerToolsController::stopRecordingTimer()
{
    if (_recordingTimer) {
        _recordingTimer->stop();
        delete _recordingTimer.data();
    }
}

// Follows a recording that ended without the button. A recorder now busy with another channel name
// also clears the badge. No notice is shown here, and the recorder is not told to stop.
void PlayerToolsController::onRecorderChanged()
{
    if (!_isRecording || !m_recorder)
        return;
    if (m_recorder->isRecording() && m_recorder->currentChannelName() == m_recordingChannel)
        return;
    stopRecordingTimer();
    _isRecording = false;
    emit recordingChanged();
}

// ---- sleep timer

QString PlayerToolsController::sleepTooltip() const
{
    if (_sleepMinutesLeft)
        return QStringLiteral("Apagado en %1 min").arg(*_sleepMinutesLeft);
    return QStringLiteral("Temporizador de apagado");
}

void PlayerToolsController::_showSleepTimerMenu()
{
    emit sleepTimerMenuRequested();
}

// With no timer, row 0 is marked. Otherwise a row is marked only until the first tick: after
// choosing 30, the count drops to 29 and no row matches; when it later reaches 15, the 15 row
// stays unmarked because 30 was chosen.
bool PlayerToolsController::_isSleepRowMarked(int minutes) const
{
    if (!_sleepMinutesLeft)
        return minutes == 0;
    return minutes == *_sleepMinutesLeft && m_sleepChosenMinutes == _sleepMinutesLeft;
}

// Choosing again replaces the running timer and starts the count afresh; zero or less turns it
// off. The old timer goes first in both cases, so at most one is ticking.
void PlayerToolsController::_startSleepTimer(int minutes)
{
    if (_sleepTimer) {
        _sleepTimer->stop();
        delete _sleepTimer.data();
    }
    if (minutes > 0) {
        _sleepMinutesLeft = minutes;
        m_sleepChosenMinutes = minutes;
        emit sleepChanged();
        notify(QStringLiteral("La reproducción se detendrá en %1 minutos").arg(minutes));
        _sleepTimer = new QTimer(this);
        _sleepTimer->setInterval(m_timing.sleepTickMs);
        connect(_sleepTimer, &QTimer::timeout, this, &PlayerToolsController::onSleepTick);
        _sleepTimer->start();
        return;
    }
    _sleepMinutesLeft.reset();
    m_sleepChosenMinutes.reset();
    emit sleepChanged();
    notify(QStringLiteral("Temporizador de apagado desactivado"));
}

void PlayerToolsController::onSleepTick()
{
    if (m_shell.isDisposed()) {
        if (_sleepTimer)
            _sleepTimer->stop();
        return;
    }
    // The last minute ends here instead of counting down to 0. Starting from 3, the ticks leave 2,
    // then 1, and the third stops playback.
    if (!_sleepMinutesLeft || *_sleepMinutesLeft < 2) {
        _sleepMinutesLeft.reset();
        m_sleepChosenMinutes.reset();
        if (_sleepTimer) {
            _sleepTimer->stop();
            // This slot runs inside the timer's own timeout signal, so the timer is deleted later,
            // once control is back in the event loop.
            _sleepTimer->deleteLater();
        }
        emit sleepChanged();
        // Comes after the timer state is cleared and announced, so the views no longer show a
        // countdown when playback stops.
        _stopPlaybackAndClose();
        return;
    }
    *_sleepMinutesLeft -= 1;
    emit sleepChanged();
}

void PlayerToolsController::_stopPlaybackAndClose()
{
    if (m_shell.isDisposed())
        return;
    m_shell.notifier()->clearActiveChannel();
    // Nothing plays any more: multi-view's players stop too (its slots stay, as after Back).
    m_shell.leaveMultiView();
    notify(QStringLiteral("Temporizador: reproducción detenida por inactividad"));
}

// ---- speed test

QUrl PlayerToolsController::speedTestUrl()
{
    return QUrl(AppConfig::speedTestBaseUrl() + QStringLiteral("/__down?bytes=%1").arg(kSpeedTestBytes));
}

// The lower bounds are inclusive: 25 falls in the top band, 24.99 in the second, 4 in the third
// and 3.99 in the last.
QString PlayerToolsController::speedTestVerdict(double meanMbps)
{
    if (meanMbps >= 25)
        return QStringLiteral("Excelente conexión (Apta para contenido en 4K UHD sin cortes).");
    if (meanMbps >= 10)
        return QStringLiteral("Buena conexión (Apta para contenido Full HD y streaming estable).");
    if (meanMbps >= 4)
        return QStringLiteral("Conexión suficiente (Apta para canales en SD, pueden ocurrir micro-cortes si la red está saturada).");
    return QStringLiteral("Velocidad baja (Muy probable que experimentes buffering constante. Revisa tu red o Wifi).");
}

void PlayerToolsController::_showSpeedTestDialog()
{
    emit speedTestDialogRequested();
}

void PlayerToolsController::startSpeedTest()
{
    runDetached(_runSpeedTest());
}

// The timing settings may supply their own clock; otherwise the stopwatch started with the run is
// read.
double PlayerToolsController::speedTestElapsedMs() const
{
    if (m_timing.speedTestElapsedMs)
        return m_timing.speedTestElapsedMs();
    return double(m_speedStopwatch.elapsed());
}

// Opens the download, then leaves the rest to the reply's signals: onSpeedTestBody() measures each
// chunk and onSpeedTestFinished() gives the verdict. A call during a running test is ignored.
QCoro::Task<void> PlayerToolsController::_runSpeedTest()
{
    if (_isSpeedTestRunning)
        co_return;
    // Each run takes a new number. _abandonSpeedTest() raises it too, so a run still waiting for
    // its headers sees the mismatch afterwards and leaves the newer state alone.
    const quint64 run = ++m_speedTestRun;
    _isSpeedTestRunning = true;
    _speedTestMbps = 0.0;
    _speedTestProgress = 0.0;
    _speedTestMessage = QStringLiteral("Iniciando prueba de conexión...");
    m_speedReceived = 0;
    m_speedSampleSum = 0.0;
    m_speedSampleCount = 0;
    emit speedTestChanged();
    // Started before the request, so the time spent connecting and waiting for headers counts in
    // the measured speed.
    m_speedStopwatch.start();

    QPointer<PlayerToolsController> self(this);
    RedirectFollower::Options options;
    options.headersDeadlineMs = m_timing.speedTestHeadersTimeoutMs;
    options.transferTimeoutMs = m_timing.speedTestInactivityMs;
    RedirectFollower::Result result = co_await RedirectFollower::open(speedTestUrl(), options);
    if (!self || run != m_speedTestRun)
        co_return;
    if (!result.ok()) {
        // Dividing by 1000.0 keeps fractions: 2500 ms reads "2.5 s" and 15000 ms reads "15 s".
        failSpeedTest(result.timedOut ? QStringLiteral("sin respuesta del servidor en %1 s").arg(m_timing.speedTestHeadersTimeoutMs / 1000.0)
                                      : result.errorString);
        co_return;
    }
    const int status = result.status();
    if (status < 200 || status > 299) {
        failSpeedTest(QStringLiteral("el servidor respondió %1").arg(status));
        co_return;
    }
    const qint64 length = result.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // Without a usable length header the requested size stands in, which keeps the progress
    // division below from having a zero divisor.
    m_speedExpected = length > 0 ? length : kSpeedTestBytes;
    m_speedReply = std::move(result.reply);
    QNetworkReply *reply = m_speedReply.get();
    connect(reply, &QIODevice::readyRead, this, &PlayerToolsController::onSpeedTestBody);
    connect(reply, &QNetworkReply::finished, this, &PlayerToolsController::onSpeedTestFinished);
    // Bytes that came with the headers, and a body that ended before we listened.
    onSpeedTestBody();
    // The call above may already have ended the test through a slot on its signal, so the reply is
    // checked again. A reply that finished before the connections were made will not emit finished
    // again and is handled here.
    if (m_speedReply && m_speedReply->isFinished())
        onSpeedTestFinished();
}

// Reads what has arrived and derives the average speed since the start of the run, not the speed
// of this chunk alone.
void PlayerToolsController::onSpeedTestBody()
{
    if (!m_speedReply || !m_speedReply->isOpen())
        return;
    const QByteArray chunk = m_speedReply->readAll();
    if (chunk.isEmpty())
        return;
    // Counted before the time check: bytes that arrive at 0 ms give no sample, but the next
    // chunk's speed includes them.
    m_speedReceived += chunk.size();
    const double elapsedMs = speedTestElapsedMs();
    if (elapsedMs / 1000.0 <= 0)
        return;
    // Bits per second over 1024 × 1024. For example, 5,242,880 bytes after 2 s are 41,943,040 bits
    // over 2,097,152, which gives 20.
    const double speed = double(m_speedReceived) * 8.0 / (elapsedMs / 1000.0 * 1024.0 * 1024.0);
    _speedTestMbps = roundTo2(speed);
    // Clamped because the body can turn out longer than the expected size.
    _speedTestProgress = std::clamp(double(m_speedReceived) / double(m_speedExpected), 0.0, 1.0);
    _speedTestMessage = QStringLiteral("Descargando datos: %1 Mbps").arg(_speedTestMbps, 0, 'f', 1);
    // The sum takes the unrounded speed, so the final mean does not pick up display rounding.
    m_speedSampleSum += speed;
    ++m_speedSampleCount;
    emit speedTestChanged();
}

// Runs once per test: every path below releases the reply, and a later call stops at the null
// check.
void PlayerToolsController::onSpeedTestFinished()
{
    if (!m_speedReply)
        return;
    // Collects the bytes still buffered, so the last part of the body is in the total before the
    // verdict.
    onSpeedTestBody();
    const QNetworkReply::NetworkError error = m_speedReply->error();
    // Copied now because failSpeedTest() releases the reply before it builds its message.
    const QString errorText = m_speedReply->errorString();
    // Qt aborts a transfer that has been idle too long and reports it as cancelled, so both codes
    // are shown as missing data. A test abandoned by the user does not arrive here, as its signals
    // are disconnected first.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        failSpeedTest(QStringLiteral("no llegaron datos en %1 s").arg(m_timing.speedTestInactivityMs / 1000.0));
        return;
    }
    if (error != QNetworkReply::NoError) {
        failSpeedTest(errorText);
        return;
    }
    // A successful reply with no body is reported as a failure, not as a speed of 0 with a
    // verdict.
    if (m_speedReceived == 0) {
        failSpeedTest(QStringLiteral("respuesta vacía"));
        return;
    }
    endSpeedTest();
    // The average of the running averages, one per measured chunk; running values of 10, 20 and 30
    // give 20. With no sample it is 0, which avoids dividing by zero.
    const double mean = m_speedSampleCount > 0 ? m_speedSampleSum / m_speedSampleCount : 0.0;
    _isSpeedTestRunning = false;
    _speedTestMbps = roundTo2(mean);
    _speedTestProgress = 1.0;
    _speedTestMessage = speedTestVerdict(mean);
    emit speedTestChanged();
}

// Leaves the last speed and progress as they were and replaces only the message, so a test broken
// halfway still shows how far it got.
void PlayerToolsController::failSpeedTest(const QString &why)
{
    endSpeedTest();
    _isSpeedTestRunning = false;
    _speedTestMessage = QStringLiteral("Error al realizar el test de velocidad: ") + why;
    emit speedTestChanged();
}

// Disconnects before releasing the reply, so that its teardown cannot call back into the handlers.
// Without a reply it does nothing, which lets failures before the body use it too.
void PlayerToolsController::endSpeedTest()
{
    if (m_speedReply) {
        disconnect(m_speedReply.get(), nullptr, this, nullptr);
        m_speedReply.reset();
    }
}

// Ends the test without an error message. It covers both phases: the raised run number discards a
// pending open, and endSpeedTest() drops a body already arriving.
void PlayerToolsController::_abandonSpeedTest()
{
    if (!_isSpeedTestRunning)
        return;
    ++m_speedTestRun;
    endSpeedTest();
    _isSpeedTestRunning = false;
    emit speedTestChanged();
}

// ---- lifecycle

void PlayerToolsController::dispose()
{
    if (_sleepTimer)
        _sleepTimer->stop();
    delete _sleepTimer.data();
    stopRecordingTimer();
    _abandonSpeedTest();
    if (m_recorder)
        disconnect(m_recorder, nullptr, this, nullptr);
}
