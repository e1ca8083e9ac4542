#pragma once
// The player area: the address the main player is given, what it reports back (failure,
// tracks, progress), the error panel's condition, the video aspect and the now/next cards.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_state.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

class PlayerScreenShell;

class PlayerAreaController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasActiveChannel READ hasActiveChannel NOTIFY activeChannelChanged)
    Q_PROPERTY(QString activeStreamUrl READ activeStreamUrl NOTIFY activeChannelChanged)
    Q_PROPERTY(QString currentPlayableUrl READ currentPlayableUrl NOTIFY streamChanged)
    // What the main player plays: the playable URL, or nothing while the error panel stands in
    // its place or when the active entry's address may not be played.
    Q_PROPERTY(QString playerStreamUrl READ _playerStreamUrl NOTIFY streamChanged)
    Q_PROPERTY(bool hasPlaybackError READ hasPlaybackError WRITE setHasPlaybackError NOTIFY playbackErrorChanged)
    Q_PROPERTY(bool showsPlaybackError READ _showsPlaybackError NOTIFY playbackErrorChanged)
    Q_PROPERTY(int startPositionSeconds READ startPositionSeconds NOTIFY startPositionChanged)
    // What the main player stores the resume point under: a download played through the LAN
    // proxy keeps its file path (the proxy's port and token change at every start); "" for
    // every other address, which is its own key.
    Q_PROPERTY(QString progressKey READ progressKey NOTIFY activeChannelChanged)
    Q_PROPERTY(QStringList audioTracks READ audioTracks NOTIFY tracksChanged)
    Q_PROPERTY(QStringList subtitleTracks READ subtitleTracks NOTIFY tracksChanged)
    // Chosen tracks ("" for none).
    Q_PROPERTY(QString selectedAudioTrack READ _selectedAudioTrackText NOTIFY tracksChanged)
    Q_PROPERTY(QString selectedSubtitleTrack READ _selectedSubtitleTrackText NOTIFY tracksChanged)
    // The aspect of the player boxes (16/9 when natural or stretched) and the player's own:
    // undefined (natural), Infinity (fill) or a ratio.
    Q_PROPERTY(qreal layoutAspectRatio READ _layoutAspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(QVariant playerAspectRatio READ _playerAspectRatio NOTIFY aspectRatioChanged)
    // Now/next cards of the active channel (texts and progress), from the guide at this moment.
    Q_PROPERTY(QVariantMap liveGuide READ _liveGuide NOTIFY liveGuideChanged)

public:
    explicit PlayerAreaController(PlayerScreenShell &shell, QObject *parent = nullptr);

    // The screen's build: follows the active channel (a new one clears the error) and
    // recomputes the playable URL.
    void followActiveChannel(const IptvState &state);
    // Notifies what changed since the last call.
    void publish();

    // The URL handed to the main player for an entry's stream URL and type.
    QString _getPlayableStreamUrl(const QString &streamUrl, const QString &type) const;
    QString _playerStreamUrl() const;
    bool _showsPlaybackError() const;
    QVariantMap _liveGuide() const;
    qreal _layoutAspectRatio() const;
    QVariant _playerAspectRatio() const;

    // The main player's callbacks.
    Q_INVOKABLE void _onPlayerError();
    Q_INVOKABLE void _onPlayerTracksChanged(const QStringList &audioLabels, const QStringList &subtitleLabels);
    Q_INVOKABLE void _onPlayerProgress(const QString &streamUrl, int seconds);

    bool hasActiveChannel() const;
    QString activeStreamUrl() const;
    QString currentPlayableUrl() const { return _currentPlayableUrl; }
    const std::optional<IptvChannelModel> &lastActiveChannel() const { return _lastActiveChannel; }
    bool hasPlaybackError() const { return _hasPlaybackError; }
    void setHasPlaybackError(bool v);
    int startPositionSeconds() const { return _startPositionSeconds; }
    QString progressKey() const;
    QStringList audioTracks() const { return _audioTracks; }
    QStringList subtitleTracks() const { return _subtitleTracks; }
    QString _selectedAudioTrackText() const { return _selectedAudioTrack.value_or(QString()); }
    QString _selectedSubtitleTrackText() const { return _selectedSubtitleTrack.value_or(QString()); }
    const std::optional<double> &aspectRatio() const { return _aspectRatio; }
    void setAspectRatio(std::optional<double> ratio);
    // The caller rebuilds after these.
    void forgetTracks();
    void assignPlaybackError(bool v) { _hasPlaybackError = v; }
    void assignSelectedTrack(bool audio, const QString &label) { (audio ? _selectedAudioTrack : _selectedSubtitleTrack) = label; }
    void assignStartPosition(int seconds) { _startPositionSeconds = seconds; }
    // The clock of the now/next cards (tests set a fixed one).
    void setGuideClock(std::function<QDateTime()> clock) { m_guideClock = std::move(clock); }

signals:
    void activeChannelChanged();
    void streamChanged();
    void playbackErrorChanged();
    void startPositionChanged();
    void tracksChanged();
    void aspectRatioChanged();
    // The guide or the active channel may have moved on.
    void liveGuideChanged();

private:
    PlayerScreenShell &m_shell;

    bool _hasPlaybackError = false;
    QString _currentPlayableUrl;
    std::optional<IptvChannelModel> _lastActiveChannel;
    int _startPositionSeconds = 0;
    QStringList _audioTracks;
    QStringList _subtitleTracks;
    std::optional<QString> _selectedAudioTrack;
    std::optional<QString> _selectedSubtitleTrack;
    std::optional<double> _aspectRatio;
    std::function<QDateTime()> m_guideClock;

    // What the last publish told the views.
    struct Published
    {
        bool hasActive = false;
        QString activeUrl;
        QString playableUrl;
        QString playerUrl;
        bool error = false;
        bool showsError = false;
        int startPosition = 0;
        QStringList audio;
        QStringList subtitles;
        std::optional<QString> selectedAudio;
        std::optional<QString> selectedSubtitle;
        std::optional<double> aspect;
    } m_published;
};
