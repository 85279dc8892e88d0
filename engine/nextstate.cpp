/*
 * Works out which switch state follows another, after a gate command or after an event of the
 * circuit, and which events can end a state. BridgeOf reduces the two switch modes to one case of
 * the bridge. AfterGateCommand and EndEventsOf branch on that case. The rectifier flag passes
 * through every transition unchanged, except at RectifierChange.
 */
#include "nextstate.h"

namespace srccalc {

namespace {

using enum TSwitchMode;
using enum TSwitchAction;

// The conduction of the switches, by which the table is read; a switch that
// conducts ties the midpoint to its rail, so the other one is off.
enum class TBridge { Q1Closed, Q2Closed, Q1Diode, Q2Diode, Floating };

// Closed is tested before Diode and Q1 before Q2, so a state with one switch closed counts as
// closed whatever the other's mode is.
TBridge BridgeOf(TSwitchState State)
{
    if (State.Q1 == Closed)
        return TBridge::Q1Closed;
    if (State.Q2 == Closed)
        return TBridge::Q2Closed;
    if (State.Q1 == Diode)
        return TBridge::Q1Diode;
    if (State.Q2 == Diode)
        return TBridge::Q2Diode;
    return TBridge::Floating;
}

}  // namespace

// Any command that does not change the bridge returns nullopt, so EndAtFirstEvent leaves NextState
// as it was. Examples are Q1Close while Q1 is closed and Q2Open while Q1 is closed.
std::optional<TSwitchState> AfterGateCommand(TSwitchState State, TSwitchAction Action)
{
    const bool rectifier = State.Rectifier;
    const auto to = [rectifier](TSwitchMode Q1, TSwitchMode Q2) {
        return std::optional<TSwitchState>(TSwitchState{Q1, Q2, rectifier});
    };
    // A closed switch opens into the dead time; a body diode that conducts
    // keeps conducting when its own gate opens, and gives way when either
    // gate closes.
    switch (BridgeOf(State)) {
    case TBridge::Q1Closed:
        if (Action == Q1Open)
            return to(Off, Off);
        break;
    case TBridge::Q2Closed:
        if (Action == Q2Open)
            return to(Off, Off);
        break;
    case TBridge::Q1Diode:
        // The result has Q2 off even where the state had both switches in diode mode, since
        // BridgeOf classed that state as Q1Diode.
        if (Action == Q1Open)
            return to(Diode, Off);
        if (Action == Q1Close)
            return to(Closed, Off);
        if (Action == Q2Close)
            return to(Off, Closed);
        break;
    case TBridge::Q2Diode:
        if (Action == Q2Open)
            return to(Off, Diode);
        if (Action == Q2Close)
            return to(Off, Closed);
        if (Action == Q1Close)
            return to(Closed, Off);
        break;
    case TBridge::Floating:
        if (Action == Q1Close)
            return to(Closed, Off);
        if (Action == Q2Close)
            return to(Off, Closed);
        break;
    }
    return std::nullopt;
}

TSwitchState AfterEvent(TSwitchState State, TEndEvent Event)
{
    const bool rectifier = State.Rectifier;
    switch (Event) {
    case TEndEvent::RectifierChange:
        // Only the rectifier flips; both switch modes are kept.
        return {State.Q1, State.Q2, !rectifier};
    case TEndEvent::Q1DiodeOff:
    case TEndEvent::Q2DiodeOff:
        // A body diode whose current reaches zero leaves the midpoint floating, with both switches
        // off.
        return {Off, Off, rectifier};
    case TEndEvent::MidpointAtZero:
        return {Off, Diode, rectifier};
    case TEndEvent::MidpointAtVin:
        return {Diode, Off, rectifier};
    }
    // Reached only for a value outside the enumerators; the state is then returned unchanged.
    return State;
}

TEndEvents EndEventsOf(TSwitchState State)
{
    TEndEvents events;
    // Count stays within the array of three. A state has at most two bridge events and exactly one
    // RectifierChange, because only one of the two rectifier tests can hold.
    const auto add = [&events](TEndEvent Event) { events.Events[events.Count++] = Event; };
    if (State.Rectifier)
        add(TEndEvent::RectifierChange);
    switch (BridgeOf(State)) {
    case TBridge::Q1Closed:
    case TBridge::Q2Closed:
        break;
    case TBridge::Q1Diode:
        add(TEndEvent::Q1DiodeOff);
        break;
    case TBridge::Q2Diode:
        add(TEndEvent::Q2DiodeOff);
        break;
    case TBridge::Floating:
        add(TEndEvent::MidpointAtZero);
        add(TEndEvent::MidpointAtVin);
        break;
    }
    if (!State.Rectifier)
        add(TEndEvent::RectifierChange);
    return events;
}

}  // namespace srccalc
