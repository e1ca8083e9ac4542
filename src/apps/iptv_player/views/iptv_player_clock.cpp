#include "apps/iptv_player/views/iptv_player_clock.h"

#include <QTimer>

namespace {
class QtTimer : public IptvPlayerTimer
{
public:
    QtTimer(int ms, bool periodic, std::function<void()> fn) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(!periodic);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, [fn = std::move(fn)] { fn(); });
        m_timer->start(ms);
    }
    // The owner may drop the timer from inside its own callback: let the
    // event loop delete the QTimer once that call has returned.
    ~QtTimer() override
    {
        m_timer->stop();
        QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
        m_timer->deleteLater();
    }

private:
    QTimer *m_timer;
};

class SystemClock : public IptvPlayerClock
{
public:
    std::unique_ptr<IptvPlayerTimer> start(int ms, bool periodic, std::function<void()> fn) override
    {
        return std::make_unique<QtTimer>(ms, periodic, std::move(fn));
    }
};
} // namespace

std::shared_ptr<IptvPlayerClock> IptvPlayerClock::system()
{
    static const std::shared_ptr<IptvPlayerClock> clock = std::make_shared<SystemClock>();
    return clock;
}
