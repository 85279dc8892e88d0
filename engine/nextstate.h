// Which state follows an interval: the follower at the next gate command
// and the events of the circuit itself that end an interval before it, one
// table for both rectifier states.
#pragma once

#include "circuit.h"
#include "extended.h"
#include "interval.h"
#include "switchstate.h"

#include <array>
#include <cstddef>
#include <optional>

namespace srccalc {

// What ends an interval before its gate command.
enum class TEndEvent {
    RectifierChange,  // an open rectifier starts to conduct, a conducting one stops
    Q1DiodeOff,       // Q1's body diode current (i_1 < 0) rises to 0
    Q2DiodeOff,       // Q2's body diode current (i_1 > 0) falls to 0
    MidpointAtZero,   // the floating midpoint reaches 0: Q2's body diode takes over
    MidpointAtVin,    // the floating midpoint reaches Vin: Q1's body diode takes over
};

// The follower of State at the gate command Action, the rectifier as it
// is; none where the command leaves State as it is.
std::optional<TSwitchState> AfterGateCommand(TSwitchState State, TSwitchAction Action);

// The follower of State when Event ends it.
TSwitchState AfterEvent(TSwitchState State, TEndEvent Event);

// The events that can end an interval in State, in the order they are
// tested: on a tie the one tested first wins. A conducting rectifier's end
// is tested before the switches' events, an open rectifier's onset after.
struct TEndEvents {
    std::array<TEndEvent, 3> Events{};
    std::size_t Count = 0;

    const TEndEvent* begin() const { return Events.data(); }
    const TEndEvent* end() const { return Events.data() + Count; }
};
TEndEvents EndEventsOf(TSwitchState State);

// Sets Of's end and follower: the gate command Action at the end found so
// far, then every event of its state that comes strictly earlier.
// TimeOf(event) gives the event's time after TStart, searched over what is
// left of the interval, (0, TEnd - TStart], so that a later event only has
// to be looked for before an earlier one.
template <class TTimeOf>
void EndAtFirstEvent(Interval& Of, TSwitchAction Action, const TTimeOf& TimeOf)
{
    if (const std::optional<TSwitchState> next = AfterGateCommand(Of.State, Action))
        Of.NextState = *next;
    for (const TEndEvent event : EndEventsOf(Of.State)) {
        const Extended tau = TimeOf(event);
        if (tau < Of.TEnd - Of.TStart) {
            Of.NextState = AfterEvent(Of.State, event);
            Of.TEnd = Of.TStart + tau;
        }
    }
}

}  // namespace srccalc
