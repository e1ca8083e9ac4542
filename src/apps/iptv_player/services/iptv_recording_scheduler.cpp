/*
 * Keeps the list of programmes to record in memory, mirrors it to the preferences as a list of
 * JSON texts, and drives the recorder from a repeating timer. init() loads the list and starts the
 * timer; each tick runs _checkSchedules(), which starts entries inside their window and stops and
 * drops those past their end. Adding and removing change the list at once, save it and emit
 * changed. A check suspends while the recorder starts, so the list can change under it, and
 * entries are looked up again by id afterwards.
 */
#include "apps/iptv_player/services/iptv_recording_scheduler.h"

#include "apps/iptv_player/services/iptv_recorder.h"
#include "core/log.h"
#include "core/preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>

namespace {
const QString kTag = QStringLiteral("[IPTV Recording Scheduler] ");
const QString kKey = PreferenceKeys::scheduledRecordings;

void log(const QString &line)
{
    Log::console(kTag + line);
}
} // namespace

IptvRecordingScheduler::IptvRecordingScheduler(IptvRecorder *recorder, IptvRecordingSchedulerSettings settings,
                                               QObject *parent)
    : QObject(parent), m_recorder(recorder ? recorder : &IptvRecorder::instance()), m_settings(std::move(settings))
{
    // The check is a coroutine whose task is not kept: it runs on by itself, so a later tick can
    // begin while an earlier check still waits for the recorder. The timer stays idle until
    // init().
    connect(&m_ticker, &QTimer::timeout, this, [this] { _checkSchedules(); });
}

IptvRecordingScheduler &IptvRecordingScheduler::instance()
{
    static IptvRecordingScheduler *scheduler = new IptvRecordingScheduler();
    return *scheduler;
}

QDateTime IptvRecordingScheduler::now() const
{
    return m_settings.now ? m_settings.now() : QDateTime::currentDateTime();
}

void IptvRecordingScheduler::init()
{
    if (_initialized)
        return;
    _initialized = true;
    _loadFromPrefs();
    // A schedule marked started in an earlier run has no recording behind it now: start it again while its window is open.
    for (ScheduledRecording &s : _schedules)
        if (s.isRecordingStarted && !recorderRecords(s.channelName))
            s.isRecordingStarted = false;
    // The first check comes one full interval after this call, 10 s with the default settings.
    m_ticker.start(m_settings.tickIntervalMs);
    log(QStringLiteral("Initialized. Active schedules: ") + QString::number(_schedules.size()));
}

// A bad entry is logged and skipped, and the others still load.
void IptvRecordingScheduler::_loadFromPrefs()
{
    Preferences &prefs = Preferences::instance();
    if (!prefs.contains(kKey))
        return;
    const QJsonValue stored = prefs.rawValue(kKey);
    if (!stored.isArray()) {
        log(QStringLiteral("Error loading from prefs: the stored value is not a list of texts"));
        return;
    }
    // Cleared only once the stored value has proved to be an array; before that, a malformed value
    // leaves the list as it was.
    _schedules.clear();
    for (const QJsonValue &item : stored.toArray()) {
        if (!item.isString()) {
            log(QStringLiteral("Error parsing item: not a text"));
            continue;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(item.toString().toUtf8(), &parseError);
        // False for text that does not parse and also for valid JSON of another shape, such as an
        // array; the message below tells the two apart.
        if (!doc.isObject()) {
            log(QStringLiteral("Error parsing item: ")
                + (parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("not a JSON object")));
            continue;
        }
        QString error;
        const auto schedule = ScheduledRecording::fromJson(doc.object(), &error);
        if (!schedule) {
            log(QStringLiteral("Error parsing item: ") + error);
            continue;
        }
        _schedules.append(*schedule);
    }
}

// Writes the whole list each time. A failed write is only logged, so the list in memory can be
// ahead of the stored one.
void IptvRecordingScheduler::_saveToPrefs()
{
    QStringList texts;
    for (const ScheduledRecording &s : _schedules)
        texts << QString::fromUtf8(s.toJsonText());
    if (!Preferences::instance().setStringList(kKey, texts))
        log(QStringLiteral("Error saving to prefs: cannot write ") + Preferences::instance().filePath());
}

int IptvRecordingScheduler::indexOf(const QString &id) const
{
    for (int i = 0; i < _schedules.size(); ++i)
        if (_schedules[i].id == id)
            return i;
    return -1;
}

// Loading does not compare ids, so several entries can match and all of them go. The result tells
// callers whether there is anything to save.
bool IptvRecordingScheduler::removeAllWithId(const QString &id)
{
    return _schedules.removeIf([&id](const ScheduledRecording &s) { return s.id == id; }) > 0;
}

// The recorder is given no schedule id, so the channel name is the link between its recording and
// a schedule.
bool IptvRecordingScheduler::recorderRecords(const QString &channelName) const
{
    return m_recorder->isRecording() && m_recorder->currentChannelName() == channelName;
}

void IptvRecordingScheduler::addSchedule(const ScheduledRecording &schedule)
{
    if (indexOf(schedule.id) >= 0)
        return;
    _schedules.append(schedule);
    _saveToPrefs();
    emit changed();
    log(QStringLiteral("Added schedule: ") + schedule.programTitle + QStringLiteral(" on ") + schedule.channelName);
}

void IptvRecordingScheduler::removeSchedule(const QString &id)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    // A copy, because stopping the recorder can reach listeners that change the list while this
    // entry is still in use.
    const ScheduledRecording schedule = _schedules[index];
    // An entry whose start is still awaited is not marked started yet, so nothing stops here; the
    // waiting check finds it gone and stops the recording itself.
    if (schedule.isRecordingStarted && recorderRecords(schedule.channelName))
        m_recorder->stopRecording();
    removeAllWithId(id);
    _saveToPrefs();
    emit changed();
    log(QStringLiteral("Removed schedule with ID: ") + id);
}

bool IptvRecordingScheduler::isScheduled(const QString &channelName, const QString &programTitle,
                                         const QDateTime &start) const
{
    return indexOf(ScheduledRecording::makeId(channelName, programTitle, start)) >= 0;
}

// One pass over all entries. With a window from 20:00 to 21:00, a tick at 20:00:05 starts the
// recorder, and a tick at 21:00:03 stops it and drops the entry.
QCoro::Task<void> IptvRecordingScheduler::_checkSchedules()
{
    QPointer<IptvRecordingScheduler> self(this);
    const QDateTime current = now();
    // The loop walks a copy, since adding or removing during the wait below would invalidate
    // iterators into the live list.
    const QList<ScheduledRecording> snapshot = _schedules;
    bool dirty = false;

    for (const ScheduledRecording &seen : snapshot) {
        // An earlier check is still starting it; that check decides.
        if (m_starting.contains(seen.id))
            continue;
        const int index = indexOf(seen.id);
        if (index < 0)
            continue;
        const ScheduledRecording schedule = _schedules[index];

        // Both comparisons are strict: an entry whose start equals the current time waits for the
        // next tick.
        if (schedule.startTime < current && !schedule.isRecordingStarted) {
            if (current < schedule.endTime) {
                // The recorder handles one stream at a time. The entry stays unstarted, so later
                // ticks try again until its window closes.
                if (m_recorder->isRecording()) {
                    log(QStringLiteral("Conflict: Cannot start recording for ") + schedule.programTitle
                        + QStringLiteral(" because another recording is currently active."));
                } else {
                    log(QStringLiteral("Starting scheduled recording for: ") + schedule.programTitle);
                    // Marked before the wait; otherwise the next tick would see an unstarted entry
                    // and start it a second time.
                    m_starting.insert(schedule.id);
                    QPointer<IptvRecorder> recorder(m_recorder);
                    const bool started = co_await m_recorder->startRecording(schedule.channelName, schedule.streamUrl);
                    if (!self)
                        co_return;
                    // Cleared after a failure too, which lets the next tick try again.
                    m_starting.remove(schedule.id);
                    if (started) {
                        const int live = indexOf(schedule.id);
                        if (live >= 0) {
                            _schedules[live].isRecordingStarted = true;
                            dirty = true;
                        } else if (recorder && recorderRecords(schedule.channelName)) {
                            // Cancelled while its recording was starting: nothing would ever stop it.
                            log(QStringLiteral("Stopping scheduled recording for: ") + schedule.programTitle);
                            m_recorder->stopRecording();
                        }
                    }
                }
            } else {
                // The window closed before the entry ever started, for example because the
                // application was not running; it is dropped without a recording.
                dirty |= removeAllWithId(schedule.id);
            }
        }

        if (schedule.endTime < current) {
            const int live = indexOf(schedule.id);
            // An entry dropped just above has no live copy any more, so the flag of the earlier
            // copy decides; it is false there and nothing is stopped.
            const bool wasStarted = live >= 0 ? _schedules[live].isRecordingStarted : schedule.isRecordingStarted;
            if (wasStarted && recorderRecords(schedule.channelName)) {
                log(QStringLiteral("Stopping scheduled recording for: ") + schedule.programTitle);
                m_recorder->stopRecording();
            }
            dirty |= removeAllWithId(schedule.id);
        }
    }

    // Several changes in one pass lead to one write and one signal.
    if (dirty) {
        _saveToPrefs();
        emit changed();
    }
}
