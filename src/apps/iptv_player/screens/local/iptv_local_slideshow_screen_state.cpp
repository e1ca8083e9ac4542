/*
 * Runs the slideshow as a loop between this state and the page view. The timer or a button emits
 * pageRequested with a target page, and the current index moves only when the view reports back
 * through _onPageChanged. The timer exists only while the screen is open and playing, and the base
 * class starts and stops it through onMount and onDispose.
 */
#include "apps/iptv_player/screens/local/iptv_local_slideshow_screen_state.h"

#include "apps/iptv_player/screens/local/local_screen_clock.h"

IptvLocalSlideshowScreenState::IptvLocalSlideshowScreenState(QObject *parent)
    : LocalFullScreenState(true, parent), m_clock(LocalScreenClock::current())
{
}

// Must dispose here: in the base destructor a virtual call no longer reaches this class's
// onDispose, which stops the timer.
IptvLocalSlideshowScreenState::~IptvLocalSlideshowScreenState() { dispose(); }

void IptvLocalSlideshowScreenState::setImagePaths(const QStringList &paths)
{
    if (m_imagePaths == paths)
        return;
    m_imagePaths = paths;
    emit imagePathsChanged();
    emit counterTextChanged();
}

void IptvLocalSlideshowScreenState::setFolderName(const QString &name)
{
    if (m_folderName == name)
        return;
    m_folderName = name;
    emit folderNameChanged();
    emit counterTextChanged();
}

QString IptvLocalSlideshowScreenState::counterText() const
{
    return QStringLiteral("Carpeta: ") + m_folderName + QStringLiteral(" (") + QString::number(_currentIndex + 1)
           + QStringLiteral(" / ") + QString::number(m_imagePaths.size()) + QStringLiteral(")");
}

int IptvLocalSlideshowScreenState::nextIndex() const
{
    const int n = int(m_imagePaths.size());
    // The empty case comes first because a remainder by zero is undefined. With 5 pictures, index
    // 4 gives 5 % 5 = 0.
    return n == 0 ? 0 : (_currentIndex + 1) % n;
}

int IptvLocalSlideshowScreenState::previousIndex() const
{
    const int n = int(m_imagePaths.size());
    // Adding n keeps the left side from going negative: at index 0 of 5 this is 4 % 5 = 4, where
    // -1 % 5 would give -1.
    return n == 0 ? 0 : (_currentIndex + n - 1) % n;
}

bool IptvLocalSlideshowScreenState::isNearShown(int index, int shown) const
{
    const int n = int(m_imagePaths.size());
    if (n == 0 || index < 0 || index >= n)
        return false;
    const int d = qAbs(index - shown);
    // A distance of n - 1 joins the two ends: with 10 pictures, pages 9 and 0 are 9 apart and
    // count as neighbours.
    return d <= 1 || d == n - 1;
}

QUrl IptvLocalSlideshowScreenState::pictureUrl(int index) const
{
    if (index < 0 || index >= m_imagePaths.size())
        return QUrl();
    return QUrl::fromLocalFile(m_imagePaths.at(index));
}

void IptvLocalSlideshowScreenState::onMount() { _startTimer(); }

void IptvLocalSlideshowScreenState::onDispose() { _stopTimer(); }

void IptvLocalSlideshowScreenState::_startTimer()
{
    // The old timer goes before the check, so a closed screen is left with none.
    _slideTimer.reset();
    if (!isOpen())
        return;
    _slideTimer = m_clock->start(_intervalSeconds * 1000, true, [this] { advance(); });
}

void IptvLocalSlideshowScreenState::_stopTimer() { _slideTimer.reset(); }

void IptvLocalSlideshowScreenState::advance()
{
    if (!isOpen() || !_isPlaying || m_imagePaths.isEmpty())
        return;
    emit pageRequested(nextIndex(), kAutoAdvanceMs, int(QEasingCurve::InOutCubic));
}

void IptvLocalSlideshowScreenState::_togglePlay()
{
    _isPlaying = !_isPlaying;
    emit isPlayingChanged();
    if (_isPlaying)
        _startTimer();
    else
        _stopTimer();
}

void IptvLocalSlideshowScreenState::_setSpeed(int seconds)
{
    // A value that is not among the offered choices is dropped without a signal.
    if (!intervalChoices().contains(seconds))
        return;
    if (_intervalSeconds != seconds) {
        _intervalSeconds = seconds;
        emit intervalSecondsChanged();
    }
    // Choosing the current interval again also restarts the wait; while paused, the new value is
    // kept for the next resume.
    if (_isPlaying)
        _startTimer();
}

void IptvLocalSlideshowScreenState::_onPageChanged(int index)
{
    // A report of the page already shown is ignored, so the signals mean a real change.
    if (index < 0 || index >= m_imagePaths.size() || index == _currentIndex)
        return;
    _currentIndex = index;
    emit currentIndexChanged();
    emit counterTextChanged();
}

void IptvLocalSlideshowScreenState::next()
{
    if (!m_imagePaths.isEmpty())
        emit pageRequested(nextIndex(), kStepMs, int(QEasingCurve::OutCubic));
}

void IptvLocalSlideshowScreenState::previous()
{
    if (!m_imagePaths.isEmpty())
        emit pageRequested(previousIndex(), kStepMs, int(QEasingCurve::OutCubic));
}
