#pragma once
// The programme guide grid's arithmetic and rules, free of any view: the eight-hour window
// (two hours back, six ahead), the cell spans, what a key does on a cell and which record
// button the programme dialog offers.
#include "apps/iptv_player/models/iptv_epg_program.h"
#include "apps/iptv_player/screens/player/guide_kinds.h"
#include "apps/iptv_player/screens/player/player_focus.h"

#include <QDateTime>
#include <QList>
#include <algorithm>
#include <optional>

namespace GuideGrid {

inline constexpr int kWindowMinutes = 480;
inline constexpr int kMinutesBeforeNow = 120;
inline constexpr qreal kChannelColumnWidth = 240;
inline constexpr qreal kRowHeight = 70;
inline constexpr qreal kHeaderHeight = 48;
inline constexpr int kHeaderCells = 16;
inline constexpr qreal kMinCellWidth = 5;
inline constexpr qreal kNowLineVisibleAt = 350;

struct Geometry
{
    qreal width = 1440;          // W: the programme area
    qreal pixelsPerMinute = 3;   // P
    qreal nowLineX() const { return kMinutesBeforeNow * pixelsPerMinute; }
    // The sideways offset that shows the now line 350 px from the visible left edge.
    qreal initialOffset() const { return nowLineX() - kNowLineVisibleAt; }
};

inline Geometry geometryFor(qreal screenWidth)
{
    const qreal free = screenWidth - 96 - kChannelColumnWidth;
    Geometry g;
    g.width = free > 1440 ? free : 1440;
    g.pixelsPerMinute = g.width / kWindowMinutes;
    return g;
}

inline QDateTime windowStartAt(const QDateTime &now) { return now.addSecs(-kMinutesBeforeNow * 60); }
inline QDateTime windowEndOf(const QDateTime &windowStart) { return windowStart.addSecs(kWindowMinutes * 60); }

// A programme's start and stop in milliseconds since the epoch. The rules below work on these:
// Qt 6.4 turns a local time into an instant with a time-zone look-up (tzset, mktime) at every
// comparison, which made a row of 5-minute programmes cost several milliseconds.
struct Times
{
    qint64 start = 0;
    qint64 stop = 0;
    static Times of(const IptvEpgProgram &p) { return {p.start.toMSecsSinceEpoch(), p.stop.toMSecsSinceEpoch()}; }
};

// Strict on both ends: a programme ending at the window start or starting at its end is outside.
inline bool inWindow(const Times &t, qint64 windowStart, qint64 windowEnd) { return t.stop > windowStart && t.start < windowEnd; }
inline bool inWindow(const IptvEpgProgram &p, const QDateTime &windowStart, const QDateTime &windowEnd)
{
    return inWindow(Times::of(p), windowStart.toMSecsSinceEpoch(), windowEnd.toMSecsSinceEpoch());
}

inline bool isNow(const Times &t, qint64 now) { return t.start < now && now < t.stop; }
inline bool isNow(const IptvEpgProgram &p, const QDateTime &now) { return isNow(Times::of(p), now.toMSecsSinceEpoch()); }

struct Span
{
    qreal left = 0;
    qreal width = 0;
};

// Whole seconds from the window start (truncated), clamped to the area; narrower than 5 px: none.
inline std::optional<Span> cellSpan(const Times &t, qint64 windowStart, const Geometry &g)
{
    const qint64 startSecs = (t.start - windowStart) / 1000;
    const qint64 stopSecs = (t.stop - windowStart) / 1000;
    const qreal left = std::max<qreal>(0, qreal(startSecs) / 60 * g.pixelsPerMinute);
    const qreal right = std::min<qreal>(g.width, qreal(stopSecs) / 60 * g.pixelsPerMinute);
    const qreal width = right - left;
    if (width < kMinCellWidth)
        return std::nullopt;
    return Span{left, width};
}
inline std::optional<Span> cellSpan(const IptvEpgProgram &p, const QDateTime &windowStart, const Geometry &g)
{
    return cellSpan(Times::of(p), windowStart.toMSecsSinceEpoch(), g);
}

// ---- keys on the cells

using CellKind = GuideKinds::Cell;
enum class CellAction { None, Watch, OpenDialog };

struct KeyAnswer
{
    bool handled = false;
    CellAction action = CellAction::None;
    std::optional<PlayerFocus::Target> focus;
    int row = 0;
    int column = 0;
};

// What a key-down does on a cell. `column` is the programme's place among the row's programmes
// in the window; `firstCellShown` says whether the row's first programme in the window (or its
// placeholder) has a cell to take focus. Keys that pass on go to directional traversal.
inline KeyAnswer answerKey(CellKind kind, int key, int row, int column, bool firstCellShown)
{
    KeyAnswer a;
    a.row = row;
    const bool activate = key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (activate) {
        a.handled = true;
        a.action = kind == CellKind::Program ? CellAction::OpenDialog : CellAction::Watch;
        return a;
    }
    if (key == Qt::Key_Up) {
        if (row == 0) {
            a.handled = true;
            a.focus = PlayerFocus::Target::GuideSearchField;
        }
        return a;
    }
    if (key == Qt::Key_Left) {
        if (kind == CellKind::Placeholder || (kind == CellKind::Program && column == 0)) {
            a.handled = true;
            a.focus = PlayerFocus::Target::GuideChannelCell;
        }
        return a;
    }
    if (key == Qt::Key_Right && kind == CellKind::Channel) {
        // Handled either way: a first programme without a cell keeps the focus where it is.
        a.handled = true;
        if (firstCellShown)
            a.focus = PlayerFocus::Target::GuideProgramCell;
        return a;
    }
    return a;
}

// ---- the programme dialog's record button

using RecordButton = GuideKinds::RecordButton;

inline RecordButton recordButtonFor(const IptvEpgProgram &p, const QDateTime &now, bool scheduled, bool recordingThisChannel)
{
    if (p.start > now)
        return scheduled ? RecordButton::CancelSchedule : RecordButton::Schedule;
    if (p.start < now && p.stop > now)
        return recordingThisChannel ? RecordButton::StopRecording : RecordButton::RecordNow;
    return RecordButton::None;
}

// ---- the phone list's card

struct ListCard
{
    int current = -1; // the last programme in list order with start < now < stop
    int next = -1;    // the earliest start after now; the first in list order on ties
    double progress = 0; // of the current programme, in whole seconds, 0..1
};

// Unlike the live pane's card, a programme starting exactly now is neither current nor next.
inline ListCard listCardFor(const QList<Times> &times, qint64 now)
{
    ListCard card;
    for (int i = 0; i < times.size(); ++i) {
        const Times &t = times[i];
        if (isNow(t, now))
            card.current = i;
        if (t.start > now && (card.next < 0 || t.start < times[card.next].start))
            card.next = i;
    }
    if (card.current >= 0) {
        const Times &c = times[card.current];
        const qint64 length = (c.stop - c.start) / 1000;
        if (length >= 1)
            card.progress = std::clamp(double((now - c.start) / 1000) / double(length), 0.0, 1.0);
    }
    return card;
}
inline ListCard listCardFor(const QList<IptvEpgProgram> &programmes, const QDateTime &now)
{
    QList<Times> times;
    times.reserve(programmes.size());
    for (const IptvEpgProgram &p : programmes)
        times << Times::of(p);
    return listCardFor(times, now.toMSecsSinceEpoch());
}

enum class ProgrammeTime { Over, Running, Future };

// A programme starting exactly now is neither running nor still to come: it shows as over.
inline ProgrammeTime programmeTimeAt(const Times &t, qint64 now)
{
    if (isNow(t, now))
        return ProgrammeTime::Running;
    return t.start > now ? ProgrammeTime::Future : ProgrammeTime::Over;
}

} // namespace GuideGrid
