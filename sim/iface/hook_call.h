// How the simulation calls an entry of a hook table (the tables of this tier,
// one per subsystem above the core): an empty entry is skipped, or gives the
// stated fallback where the caller needs a value.
#pragma once

namespace Sim {

// Calls an entry of a table; nothing when it is empty.
template <class F, class... A>
void Call(F f, A... args) {
    if (f != nullptr) f(args...);
}

// Calls an entry that returns a value; fallback when it is empty.
template <class R, class F, class... A>
R CallOr(R fallback, F f, A... args) {
    return f != nullptr ? f(args...) : fallback;
}

} // namespace Sim
