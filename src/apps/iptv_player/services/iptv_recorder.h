#pragma once
// Records one live stream at a time into a ".ts" file: a continuous byte
// stream is copied as it arrives; an HLS stream is recorded by polling its
// playlist and appending each new segment once, starting at the newest one.
// Also lists and deletes the files of the recordings folder. One process-wide
// instance; recordings go on when screens close.
#include "core/net/redirect_follower.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

struct IptvRecorderSettings
{
    std::function<qint64()> nowMs;   // the clock of file names; empty = the system clock
    QString documentsDir;            // empty = the user's documents folder
    int hlsPollIntervalMs = 4000;
    int probeHeadersTimeoutMs = 10000;
    int playlistHeadersTimeoutMs = 10000;
    int segmentHeadersTimeoutMs = 15000;
    // A playlist or segment body that sends nothing for this long fails (and is tried at a later poll).
    int bodyInactivityTimeoutMs = 15000;
};

class IptvRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recordingChanged)
    Q_PROPERTY(QString currentChannelName READ currentChannelName NOTIFY recordingChanged)
public:
    explicit IptvRecorder(IptvRecorderSettings settings = {}, QObject *parent = nullptr);
    ~IptvRecorder() override;

    static IptvRecorder &instance();

    bool isRecording() const { return _recordingActive; }
    // The running recording's channel name; a null text when none runs.
    QString currentChannelName() const { return _currentChannelName; }
    // Whether the running recording writes into this file (any spelling of its path).
    bool isWritingTo(const QString &filePath) const;

    // True when the recording started; false when one already runs or is starting, or the start failed.
    QCoro::Task<bool> startRecording(QString channelName, QString streamUrl);
    // Closes the running recording's file; nothing when none runs.
    void stopRecording();
    // Absolute paths of the ".ts" and ".mp4" files directly inside the recordings folder.
    QStringList getRecordings();
    // The same files of a given folder, without the service (safe on a worker thread); an
    // unreadable folder gives none and says why in `error`.
    static QStringList listRecordingFiles(const QString &folder, QString *error);
    // Deletes a file of the recordings folder; paths elsewhere are refused. The file of the
    // running recording is closed first (the recording stops): nothing writes into a deleted file.
    void deleteRecording(const QString &filePath);

    // The recordings folder, created when missing.
    QString recordingsFolder(QString *error = nullptr) const;
    // "<safe name>_<ms>.ts": the channel name keeps ASCII letters, digits, "_", "-" and white space; blanks become "_".
    static QString recordingFileName(const QString &channelName, qint64 startMs);

signals:
    // A recording started or ended.
    void recordingChanged();

private:
    struct Session;

    // A request made for a recording (owner) is cancelled when that recording stops.
    QCoro::Task<RedirectFollower::Result> _sendWithRedirects(QUrl url, int headersTimeoutMs, int inactivityMs = 0,
                                                             std::weak_ptr<Session> owner = {});
    QCoro::Task<void> _startHlsRecording(std::shared_ptr<Session> session, QUrl url);
    QCoro::Task<void> _downloadHlsSegments(std::shared_ptr<Session> session, QUrl url, bool firstPass, int depth = 0);
    void _startDirectRecording(const std::shared_ptr<Session> &session);
    void _onBodyReadable(const std::shared_ptr<Session> &session);
    void _onBodyFinished(const std::shared_ptr<Session> &session);
    bool _append(const std::shared_ptr<Session> &session, const QByteArray &bytes);
    void _refuseHls(const std::shared_ptr<Session> &session, const QString &why);
    void _cleanup();
    qint64 nowMs() const;

    IptvRecorderSettings m_settings;
    bool _recordingActive = false;
    bool _probing = false;
    QString _currentChannelName;
    bool _isHls = false;
    std::shared_ptr<Session> _session;
};
