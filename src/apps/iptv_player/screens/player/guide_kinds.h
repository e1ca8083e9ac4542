#pragma once
// The guide's kinds, one definition for the grid's rules, the controller and the views
// (GuideKinds.Program, GuideKinds.RecordNow, ...): the kinds of cell a key or a tap comes
// from, and the record button the programme dialog offers.
#include <QObject>

namespace GuideKinds {
Q_NAMESPACE

enum class Cell { Channel, Program, Placeholder };
Q_ENUM_NS(Cell)

enum class RecordButton { None, Schedule, CancelSchedule, RecordNow, StopRecording };
Q_ENUM_NS(RecordButton)

} // namespace GuideKinds
