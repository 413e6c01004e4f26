// The linear-probing core both attribute-system tables share: lookup bounded
// by the home slot's probe length, the walk to a free slot, and removal with
// chain repair. A table type T supplies the slot access used here:
//   unsigned Slots() const; unsigned Home(u32 key) const;
//   u32 SlotKey(unsigned i) const (0 for a slot not in use); bool InUse(unsigned i) const;
//   unsigned Probe(unsigned i) const; void SetProbe(unsigned i, unsigned n);
//   unsigned MaxProbe() const; void SetMaxProbe(unsigned n);
//   void MoveEntry(unsigned from, unsigned to) (the entry travels, probe lengths stay); void EmptySlot(unsigned i).
#pragma once
#include "platform/os_types.h"

namespace Attrib::Probe {

inline unsigned Wrap(unsigned i, unsigned slots) { return i >= slots ? i - slots : i; }

// Slots needed when a table must grow from n: 1.25 n taken up to a multiple of 4.
constexpr unsigned GrowthSize(unsigned n) { return n == 0 ? 1 : ((n * 20 / 16) + 3) & ~3u; }
static_assert(GrowthSize(0) == 1 && GrowthSize(1) == 4 && GrowthSize(4) == 8 && GrowthSize(8) == 12 &&
              GrowthSize(12) == 16 && GrowthSize(16) == 20 && GrowthSize(20) == 28 && GrowthSize(28) == 36);

// The slot of key, or Slots() when absent. Only the home slot and the probe
// length after it are examined. A key of 0 may answer an empty slot: callers
// check that the slot is in use.
template <class T>
unsigned FindIndex(const T& t, u32 key, unsigned entries) {
    const unsigned slots = t.Slots();
    if (entries == 0 || slots == 0) return slots;
    unsigned i = t.Home(key);
    for (unsigned left = t.Probe(i); t.SlotKey(i) != key && left != 0; --left) i = Wrap(i + 1, slots);
    return t.SlotKey(i) == key ? i : slots;
}

// Walks from the home of key over slots in use. Returns the free slot and its
// distance from the home, or false when the key is already there (or the table
// is full, which callers prevent by growing first).
template <class T>
bool FindFreeSlot(const T& t, u32 key, unsigned& slot, unsigned& steps) {
    const unsigned slots = t.Slots();
    unsigned i = t.Home(key);
    steps = 0;
    while (t.InUse(i)) {
        if (t.SlotKey(i) == key) return false;
        if (++steps >= slots) return false;
        i = Wrap(i + 1, slots);
    }
    slot = i;
    return true;
}

// Records that an entry whose home is `home` was placed `steps` past it.
template <class T>
void NotePlacement(T& t, unsigned home, unsigned steps) {
    if (steps > t.Probe(home)) t.SetProbe(home, steps);
    if (steps > t.MaxProbe()) t.SetMaxProbe(steps);
}

// One repair step after slot `hole` was emptied: pulls the last entry of the
// chain of `home` into the hole. Returns the slot left empty, or Slots() when
// nothing more needs repair.
template <class T>
unsigned Repair(T& t, unsigned home, unsigned hole) {
    const unsigned slots = t.Slots();
    if (home == hole && t.Probe(hole) == 0) {
        // Find the farthest home whose chain reaches over the hole.
        unsigned i = t.MaxProbe();
        if (i >= slots) i = slots - 1;
        unsigned a = Wrap(hole + slots - i, slots);
        while (t.Probe(a) < i && i != 0) {
            a = Wrap(a + 1, slots);
            --i;
        }
        if (i == 0) return slots;
        home = a;
    }
    const unsigned n = t.Probe(home);
    if (n == 0) return slots; // a chain of the home alone: nothing lies beyond the hole
    const unsigned last = Wrap(home + n, slots);
    if (last != hole) {
        t.MoveEntry(last, hole);
        t.EmptySlot(last);
    }
    unsigned shorter = 0;
    for (unsigned k = n - 1; k >= 1; --k) {
        const unsigned at = Wrap(home + k, slots);
        if (t.InUse(at) && t.Home(t.SlotKey(at)) == home) {
            shorter = k;
            break;
        }
    }
    t.SetProbe(home, shorter);
    const unsigned oldMax = t.MaxProbe();
    if (n == oldMax && t.Probe(hole) < oldMax && shorter < n) {
        unsigned most = 0;
        for (unsigned s = 0; s < slots; ++s) {
            if (t.Probe(s) > most) most = t.Probe(s);
            if (most == oldMax) break;
        }
        t.SetMaxProbe(most);
    }
    return last;
}

// Empties slot h (its probe length stays) and repairs the chains over it.
// The caller counts the entry out.
template <class T>
void RemoveWithRepair(T& t, unsigned h) {
    const unsigned slots = t.Slots();
    const u32 key = t.SlotKey(h);
    t.EmptySlot(h);
    unsigned next = Repair(t, t.Home(key), h);
    while (next < slots) next = Repair(t, next, next);
}

} // namespace Attrib::Probe
