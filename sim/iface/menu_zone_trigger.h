// IMenuZoneTrigger: what a HUD that shows free-roam menu zones (safehouse,
// car lot, chop shop gates) offers the zone events and the world scripts.
// No HUD of the game offers it yet; callers find it by a cross-cast from the
// HUD (the events through the HUD hook table) and carry on without it.
#pragma once
#include "platform/os_types.h"

class IMenuZoneTrigger {
public:
    virtual ~IMenuZoneTrigger() = default;
    // What the zone the player stands in opens on the select button: the
    // world map, or the pause flow of kind 1 or kind 2.
    virtual bool OpensWorldMap() const = 0;
    virtual bool OpensMenuKind1() const = 0;
    virtual bool OpensMenuKind2() const = 0;
    // The player entered a zone; the key is the event hash of the race it offers.
    virtual void EnterZone(u32 zoneKey) = 0;
    virtual void RefreshZone() {}
    virtual void ExitZone() = 0;
    virtual void ClearZone() {}
    virtual u32 GetZoneRaceKey() const = 0;

    // The world scripts' gates: whether the player stands in a zone whose
    // menu the HUD offers, and a gate zone entered (its prompt texts) and left.
    virtual bool IsInMenuZone() const { return false; }
    virtual void EnterZone(const char* prompt, const char* detail) = 0;
    virtual void LeaveZone() = 0;
};
