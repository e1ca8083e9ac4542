#pragma once
// Keeps the programmes the user asked to record, stores them in the
// preferences, and on every tick starts the recorder when a window opens and
// stops it when the window closes. One process-wide instance; listeners hear
// every change through `changed`.
#include "apps/iptv_player/models/scheduled_recording.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <functional>

class IptvRecorder;

struct IptvRecordingSchedulerSettings
{
    std::function<QDateTime()> now;   // empty = the system clock
    int tickIntervalMs = 10000;
};

class IptvRecordingScheduler : public QObject
{
    Q_OBJECT
public:
    // recorder: null = IptvRecorder::instance().
    explicit IptvRecordingScheduler(IptvRecorder *recorder = nullptr, IptvRecordingSchedulerSettings settings = {},
                                    QObject *parent = nullptr);

    static IptvRecordingScheduler &instance();
    // The clock and tick of the process-wide instance (tests set them before init()).
    void setSettings(IptvRecordingSchedulerSettings settings) { m_settings = std::move(settings); }

    // Loads the stored schedules and starts the ticks; only the first call does anything.
    void init();
    QList<ScheduledRecording> schedules() const { return _schedules; }
    // Ignored when a schedule with the same id exists.
    void addSchedule(const ScheduledRecording &schedule);
    // Stops the recorder first when it is recording this started schedule's channel.
    void removeSchedule(const QString &id);
    bool isScheduled(const QString &channelName, const QString &programTitle, const QDateTime &start) const;

signals:
    void changed();

private:
    void _loadFromPrefs();
    void _saveToPrefs();
    QCoro::Task<void> _checkSchedules();
    int indexOf(const QString &id) const;
    bool removeAllWithId(const QString &id);
    bool recorderRecords(const QString &channelName) const;
    QDateTime now() const;

    IptvRecorder *m_recorder;
    IptvRecordingSchedulerSettings m_settings;
    QList<ScheduledRecording> _schedules;
    bool _initialized = false;
    QTimer m_ticker;
    // Schedules whose start an earlier, still running check is waiting for.
    QSet<QString> m_starting;
};
