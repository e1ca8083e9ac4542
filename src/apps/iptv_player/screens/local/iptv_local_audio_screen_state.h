#pragma once
// The local music screen: one audio file played on the audio-only libmpv player,
// with a seek bar, back and forward 10 s, and play/pause. Playback starts by itself
// once the file is open and ends the moment the screen closes.
//
// States: opening (!isReady, spinner) -> ready on the player's first state event.
// A file the player cannot open: a log line, a red notice with the reason, and the
// screen closes (once, and only while it is still the top route).
#include "providers/audio/local_audio_player.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <memory>
#include <QtQml/qqmlregistration.h>

class IptvLocalAudioScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // Milliseconds.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playerStateChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY playerStateChanged)
public:
    static inline const QString kErrorNotice = QStringLiteral("Error al reproducir audio: ");
    static constexpr int kSkipSeconds = 10;

    explicit IptvLocalAudioScreenState(QObject *parent = nullptr);
    ~IptvLocalAudioScreenState() override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString name() const { return m_name; }
    void setName(const QString &name);
    double position() const { return double(_position); }
    double duration() const { return double(_duration); }
    bool isPlaying() const { return _isPlaying; }
    bool isReady() const { return _isReady; }
    bool hasPlayer() const { return bool(_audioPlayer); }
    LocalAudioPlayer *player() const { return _audioPlayer.get(); }

    void classBegin() override {}
    void componentComplete() override { _initAudio(); }
    void _initAudio();
    // Stops the sound and frees the player; the view calls it as its page leaves.
    Q_INVOKABLE void dispose();

    // Seeks by whole seconds from the player's current position, within 0 and the length.
    Q_INVOKABLE void _skip(int seconds);
    Q_INVOKABLE void togglePlay();
    // The seek bar: whole milliseconds.
    Q_INVOKABLE void seekTo(double ms);
    // "mm:ss": minutes within the hour, seconds within the minute (1 h 5 min 30 s -> "05:30").
    Q_INVOKABLE static QString _formatDuration(qint64 ms);
    // The spot a skip lands on: negative -> 0, beyond the length -> the length.
    static qint64 skipTarget(qint64 positionMs, int seconds, qint64 durationMs);

signals:
    void pathChanged();
    void nameChanged();
    void positionChanged();
    void durationChanged();
    void playerStateChanged();

private:
    void fail(const QString &error);

    QString m_path;
    QString m_name;
    std::unique_ptr<LocalAudioPlayer> _audioPlayer;
    qint64 _position = 0;
    qint64 _duration = 0;
    bool _isPlaying = false;
    bool _isReady = false;
    bool m_started = false;
    bool m_disposed = false;
    bool m_failed = false;
    int m_routeDepth = 0;
};
