// IMenuZoneTrigger: what a HUD that shows free-roam menu zones (safehouse,
// car lot, chop shop gates) offers the world scripts. No HUD of the game
// offers it yet; callers find it by a cross-cast from the HUD and carry on
// without it.
#pragma once

class IMenuZoneTrigger {
public:
    virtual ~IMenuZoneTrigger() = default;
    // Whether the player stands in a zone whose menu the HUD offers.
    virtual bool IsInMenuZone() const = 0;
    // The player entered a gate zone: the zone's prompt texts.
    virtual void EnterZone(const char* prompt, const char* detail) = 0;
    virtual void LeaveZone() = 0;
};
