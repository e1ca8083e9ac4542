#pragma once
// A clock the test advances by hand: timers of the video view fire only in advance().
#include "apps/iptv_player/views/iptv_player_clock.h"

#include <QList>
#include <memory>
#include <vector>

class ManualClock : public IptvPlayerClock
{
public:
    struct Entry
    {
        qint64 due = 0;
        int ms = 0;
        bool periodic = false;
        bool alive = true;
        std::function<void()> fn;
    };

    std::unique_ptr<IptvPlayerTimer> start(int ms, bool periodic, std::function<void()> fn) override
    {
        auto e = std::make_shared<Entry>();
        e->due = m_now + ms;
        e->ms = ms;
        e->periodic = periodic;
        e->fn = std::move(fn);
        m_entries.push_back(e);
        return std::make_unique<Handle>(e);
    }

    // Moves time forward, firing every timer that falls due on the way, in order.
    void advance(qint64 ms)
    {
        const qint64 target = m_now + ms;
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto &e : m_entries)
                if (e->alive && e->due <= target && (!next || e->due < next->due))
                    next = e;
            if (!next)
                break;
            m_now = next->due;
            if (next->periodic)
                next->due += next->ms;
            else
                next->alive = false;
            auto fn = next->fn;
            fn();
        }
        m_now = target;
    }

    // Delays (ms) of the one-shot timers still pending.
    QList<int> pendingOneShots() const
    {
        QList<int> out;
        for (const auto &e : m_entries)
            if (e->alive && !e->periodic)
                out << e->ms;
        return out;
    }
    qint64 now() const { return m_now; }

private:
    struct Handle : IptvPlayerTimer
    {
        explicit Handle(std::shared_ptr<Entry> e) : entry(std::move(e)) {}
        ~Handle() override { entry->alive = false; }
        std::shared_ptr<Entry> entry;
    };
    qint64 m_now = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};
