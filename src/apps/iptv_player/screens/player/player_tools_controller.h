#pragma once
// Home of the player tools: recording, sleep timer, speed test, aspect and track choices, the
// tool rows beside the player. The recording badge reads its state here.
//
// The badge follows the recorder: it is set by our own successful start and cleared as soon as
// the recorder stops or moves to another channel (the stream ended, the programme dialog
// stopped it), so a later Stop never reports a save it did not make nor stops someone else's
// recording.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "core/net/redirect_follower.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <optional>

class IptvRecorder;
class PlayerScreenShell;

// Tick intervals and clocks; tests shorten the ticks and script the speed test's stopwatch.
struct PlayerToolsTiming
{
    int recordingTickMs = 1000;
    int sleepTickMs = 60000;
    // The speed test gives up when no answer arrives, or the body sends nothing, for this long.
    int speedTestHeadersTimeoutMs = 10000;
    int speedTestInactivityMs = 10000;
    // Milliseconds since the speed test's start; empty = a monotonic stopwatch (whole ms).
    std::function<double()> speedTestElapsedMs;
};

class PlayerToolsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recordingChanged)
    Q_PROPERTY(QString recordingElapsed READ recordingElapsed NOTIFY recordingChanged)
    // The tool rows.
    Q_PROPERTY(bool hasActiveChannel READ hasActiveChannel NOTIFY rowsChanged)
    Q_PROPERTY(bool showsRecordButton READ showsRecordButton NOTIFY rowsChanged)
    // The aspect button reads the player area's aspect and the full-screen button the screen's
    // flag, so that their changes are told once, by their owners.
    // The sleep timer: minutes left, -1 when off.
    Q_PROPERTY(int sleepMinutesLeft READ sleepMinutesLeftValue NOTIFY sleepChanged)
    Q_PROPERTY(QString sleepTooltip READ sleepTooltip NOTIFY sleepChanged)
    // The speed test.
    Q_PROPERTY(bool isSpeedTestRunning READ isSpeedTestRunning NOTIFY speedTestChanged)
    Q_PROPERTY(double speedTestMbps READ speedTestMbps NOTIFY speedTestChanged)
    Q_PROPERTY(double speedTestProgress READ speedTestProgress NOTIFY speedTestChanged)
    Q_PROPERTY(QString speedTestMessage READ speedTestMessage NOTIFY speedTestChanged)

public:
    // Where the track dialog puts its first focus.
    enum class TrackDialogFocus { FirstAudioRow, FirstSubtitleRow, AcceptButton };
    Q_ENUM(TrackDialogFocus)

    static inline const QString kRecordingsCategory = QStringLiteral("Grabaciones");
    static inline constexpr qint64 kSpeedTestBytes = 5000000;
    static inline const QList<int> kSleepRows = {0, 15, 30, 45, 60, 120};

    explicit PlayerToolsController(PlayerScreenShell &shell, QObject *parent = nullptr);

    void setTiming(PlayerToolsTiming timing) { m_timing = std::move(timing); }
    // The recorder whose recordings the Record button starts and follows (the app's one by default).
    void setRecorder(IptvRecorder *recorder);

    // ---------------------------------------------------------------- rows
    // The screen's publish: notifies what the rows show when it changed.
    void publish();
    bool hasActiveChannel() const;
    bool showsRecordButton() const;
    QString aspectRatioName() const;
    bool isAspectRatioSet() const;
    bool isNativeFullscreen() const;
    // One press of the aspect button: none, 16:9, 4:3, fill, and round again.
    Q_INVOKABLE void _cycleAspectRatio();
    static std::optional<double> nextAspectRatio(const std::optional<double> &ratio);
    static QString aspectRatioNameOf(const std::optional<double> &ratio);
    // The shown name for the player area's playerAspectRatio (undefined, Infinity or a ratio).
    Q_INVOKABLE QString aspectRatioNameFor(const QVariant &playerAspectRatio) const;
    Q_INVOKABLE void _toggleNativeFullscreen();
    // The cast button: the casting dialogs open once casting is in place.
    Q_INVOKABLE void _castButtonPressed(bool castActive);
    void _showDiscoveryDialog() {}
    void _showCastingActiveDialog() {}

    // ---------------------------------------------------------------- tracks
    Q_INVOKABLE void _showTrackSelectionDialog();
    Q_INVOKABLE int _trackDialogFirstFocus() const;
    Q_INVOKABLE void _chooseAudioTrack(const QString &label);
    Q_INVOKABLE void _chooseSubtitleTrack(const QString &label);

    // ---------------------------------------------------------------- recording
    bool isRecording() const { return _isRecording; }
    QString recordingElapsed() const { return _recordingElapsed; }
    // Starts a recording of the channel, or stops ours; a press while a start is probing is ignored.
    QCoro::Task<void> _toggleRecording(IptvChannelModel channel);
    // The Record button: the active channel.
    Q_INVOKABLE void toggleRecordingOfActiveChannel();
    static QString formatElapsed(int seconds);

    // ---------------------------------------------------------------- sleep timer
    std::optional<int> sleepMinutesLeft() const { return _sleepMinutesLeft; }
    int sleepMinutesLeftValue() const { return _sleepMinutesLeft.value_or(-1); }
    QString sleepTooltip() const;
    Q_INVOKABLE void _showSleepTimerMenu();
    // Whether the menu marks the row of these minutes (none once the countdown has moved on).
    Q_INVOKABLE bool _isSleepRowMarked(int minutes) const;
    Q_INVOKABLE void _startSleepTimer(int minutes);
    void _stopPlaybackAndClose();

    // ---------------------------------------------------------------- speed test
    bool isSpeedTestRunning() const { return _isSpeedTestRunning; }
    double speedTestMbps() const { return _speedTestMbps; }
    double speedTestProgress() const { return _speedTestProgress; }
    QString speedTestMessage() const { return _speedTestMessage; }
    qint64 speedTestReceivedBytes() const { return m_speedReceived; }
    Q_INVOKABLE void _showSpeedTestDialog();
    // Completes when the test has ended or failed (or was abandoned).
    QCoro::Task<void> _runSpeedTest();
    Q_INVOKABLE void startSpeedTest();
    // The dialog closed while the test runs: the download is dropped and the test ends.
    Q_INVOKABLE void _abandonSpeedTest();
    static QString speedTestVerdict(double meanMbps);
    static QUrl speedTestUrl();

    // The screen goes: the tools' timers stop (a recording in progress goes on).
    void dispose();

signals:
    void recordingChanged();
    void rowsChanged();
    void sleepChanged();
    void speedTestChanged();
    // The views open their dialogs on these.
    void trackDialogRequested();
    void sleepTimerMenuRequested();
    void speedTestDialogRequested();

private:
    void onRecorderChanged();
    void stopRecordingTimer();
    void onRecordingTick();
    void onSleepTick();
    void onSpeedTestBody();
    void onSpeedTestFinished();
    void failSpeedTest(const QString &why);
    void endSpeedTest();
    double speedTestElapsedMs() const;
    void notify(const QString &text, const QColor &color = QColor());

    PlayerScreenShell &m_shell;
    PlayerToolsTiming m_timing;
    QPointer<IptvRecorder> m_recorder;

    bool _isRecording = false;
    QString _recordingElapsed = QStringLiteral("00:00");
    QPointer<QTimer> _recordingTimer;
    int m_recordingSeconds = 0;
    QString m_recordingChannel;   // the channel our recording runs on
    bool m_recordingStarting = false;

    QPointer<QTimer> _sleepTimer;
    std::optional<int> _sleepMinutesLeft;
    std::optional<int> m_sleepChosenMinutes;

    bool _isSpeedTestRunning = false;
    double _speedTestMbps = 0.0;
    double _speedTestProgress = 0.0;
    QString _speedTestMessage;
    quint64 m_speedTestRun = 0;    // a newer run or an abandon makes late answers of older runs void
    RedirectFollower::ReplyPtr m_speedReply;
    QElapsedTimer m_speedStopwatch;
    qint64 m_speedExpected = kSpeedTestBytes;
    qint64 m_speedReceived = 0;
    double m_speedSampleSum = 0.0;
    int m_speedSampleCount = 0;

    struct Published
    {
        bool hasActive = false;
        bool showsRecord = false;
    } m_published;
};
