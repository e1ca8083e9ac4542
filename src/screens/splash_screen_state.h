#pragma once
// The splash screen: waits for the stored session and the click warm-up, checks the
// portal for a newer version, then replaces every route with the start-mode screen.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <functional>
#include <QtQml/qqmlregistration.h>

class SplashScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int messageIndex READ messageIndex NOTIFY messageIndexChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY updateChanged)
    Q_PROPERTY(QString downloadUrl READ downloadUrl NOTIFY updateChanged)
public:
    static inline const QString kLocalVersion = QStringLiteral("1.0.1");

    struct Timing
    {
        int initialWaitMs = 4500;
        int pollMs = 100;
        int finalPauseMs = 200;
        int messageMs = 600;
        int progressMs = 250;
        int updateTimeoutMs = 3000;
    };

    explicit SplashScreenState(QObject *parent = nullptr);
    ~SplashScreenState() override;

    // Starts everything (the view calls it once when shown). Probes default to the user
    // session's loading flag and the global audio's warm-up flag.
    Q_INVOKABLE void start();
    void setTiming(const Timing &t) { m_timing = t; }
    void setSessionLoadingProbe(std::function<bool()> probe) { m_sessionLoading = std::move(probe); }
    void setPrecachedProbe(std::function<bool()> probe) { m_precached = std::move(probe); }
    // Replaces the default hand-over (every route replaced by the start-mode screen).
    void setProceedAction(std::function<void()> action) { m_proceed = std::move(action); }

    double progress() const { return _progress; }
    int messageIndex() const { return _messageIndex; }
    QString latestVersion() const { return _latestVersion; }
    QString downloadUrl() const { return _downloadUrl; }

    static bool _isVersionNewer(const QString &remote, const QString &local = kLocalVersion);
    QCoro::Task<> _checkForUpdates();
    QCoro::Task<> _initSplash();
    void _proceedToApp();

signals:
    void progressChanged();
    void messageIndexChanged();
    void updateChanged();
    void proceeded();

private:
    void tickProgress();

    Timing m_timing;
    std::function<bool()> m_sessionLoading;
    std::function<bool()> m_precached;
    std::function<void()> m_proceed;
    bool m_started = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QString _latestVersion;
    QString _downloadUrl;
    double _progress = 0;
    int _messageIndex = 0;
    QTimer _messageTimer;
    QTimer _progressTimer;
};
