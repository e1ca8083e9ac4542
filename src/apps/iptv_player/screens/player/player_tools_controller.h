#pragma once
// Home of the player tools: recording, sleep timer, speed test, aspect and track choices, the
// tool rows beside the player. The recording badge reads its state here.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>

class PlayerToolsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recordingChanged)
    Q_PROPERTY(QString recordingElapsed READ recordingElapsed NOTIFY recordingChanged)

public:
    explicit PlayerToolsController(QObject *parent = nullptr) : QObject(parent) {}

    bool isRecording() const { return _isRecording; }
    QString recordingElapsed() const { return _recordingElapsed; }
    // The screen goes: the tools' timers stop (a recording in progress goes on).
    void dispose();

signals:
    void recordingChanged();

private:
    bool _isRecording = false;
    QString _recordingElapsed = QStringLiteral("00:00");
    QPointer<QTimer> _recordingTimer;
    QPointer<QTimer> _sleepTimer;
    std::optional<int> _sleepMinutesLeft;
    bool _isSpeedTestRunning = false;
    double _speedTestMbps = 0.0;
    double _speedTestProgress = 0.0;
    QString _speedTestMessage;
};
