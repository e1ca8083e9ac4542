#pragma once
// The photo slideshow: the pictures of one folder, one page each, advancing by
// itself every 3, 5, 8 or 12 s (5 at first); pause and resume, step forward and
// back (both wrap around), swipe. The page view belongs to the QML view: this state
// asks it to animate to a page (pageRequested) and hears back which page shows
// (_onPageChanged).
//
// Timing: the advance timer restarts on resume and on a new interval, so the next
// advance comes one full interval later; the next and previous buttons leave it alone.
#include "apps/iptv_player/screens/local/local_full_screen_state.h"

#include <QEasingCurve>
#include <QStringList>
#include <QUrl>
#include <memory>

class IptvLocalSlideshowScreenState : public LocalFullScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList imagePaths READ imagePaths WRITE setImagePaths NOTIFY imagePathsChanged)
    Q_PROPERTY(QString folderName READ folderName WRITE setFolderName NOTIFY folderNameChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(int intervalSeconds READ intervalSeconds NOTIFY intervalSecondsChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY counterTextChanged)
    Q_PROPERTY(QList<int> intervalChoices READ intervalChoices CONSTANT)
public:
    static constexpr int kDefaultIntervalSeconds = 5;
    static constexpr int kAutoAdvanceMs = 1200;
    static constexpr int kStepMs = 800;

    explicit IptvLocalSlideshowScreenState(QObject *parent = nullptr);
    ~IptvLocalSlideshowScreenState() override;

    QStringList imagePaths() const { return m_imagePaths; }
    void setImagePaths(const QStringList &paths);
    QString folderName() const { return m_folderName; }
    void setFolderName(const QString &name);
    int currentIndex() const { return _currentIndex; }
    bool isPlaying() const { return _isPlaying; }
    int intervalSeconds() const { return _intervalSeconds; }
    QList<int> intervalChoices() const { return {3, 5, 8, 12}; }
    bool isSlideTimerRunning() const { return bool(_slideTimer); }
    // "Carpeta: <folder> (<shown> / <count>)"
    QString counterText() const;

    int nextIndex() const;
    int previousIndex() const;
    // Whether the page at index should hold its decoded picture while `shown` is on
    // screen: the shown page and its two neighbours (wrapping around).
    Q_INVOKABLE bool isNearShown(int index, int shown) const;
    // The picture of a page as a file URL ("#", "?" and "%" stay part of the name).
    Q_INVOKABLE QUrl pictureUrl(int index) const;

    Q_INVOKABLE void _startTimer();
    Q_INVOKABLE void _stopTimer();
    Q_INVOKABLE void _togglePlay();
    Q_INVOKABLE void _setSpeed(int seconds);
    Q_INVOKABLE void _onPageChanged(int index);
    // The buttons: one step, never touching the advance timer.
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();

signals:
    void imagePathsChanged();
    void folderNameChanged();
    void currentIndexChanged();
    void isPlayingChanged();
    void intervalSecondsChanged();
    void counterTextChanged();
    // The page view animates to index over durationMs with that curve (a QEasingCurve::Type,
    // the same numbers as QML's Easing).
    void pageRequested(int index, int durationMs, int easing);

protected:
    void onMount() override;
    void onDispose() override;

private:
    void advance();

    std::shared_ptr<IptvPlayerClock> m_clock;
    QStringList m_imagePaths;
    QString m_folderName;
    int _currentIndex = 0;
    bool _isPlaying = true;
    int _intervalSeconds = kDefaultIntervalSeconds;
    std::unique_ptr<IptvPlayerTimer> _slideTimer;
};
