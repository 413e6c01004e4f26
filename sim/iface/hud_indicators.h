// What gameplay raises on a player's HUD beside the flashers: the arrow of
// the next turn of the road and the time-bonus messages of races against a
// time limit. Found on the HUD through QueryInterface.
#pragma once
#include "foundation/ucom/ucom.h"

class IPlayer;

// The arrow kinds, from the gentlest bend to the chicane. Any int is a value
// of the type (a kind outside 0-6 from the data shows nothing).
enum eTURN_INDICATORS : int {
    TURN_INDICATOR_GENTLE = 0,
    TURN_INDICATOR_EASY = 1,
    TURN_INDICATOR_SHARP = 2,
    TURN_INDICATOR_SHARPER = 3, // between sharp and hairpin
    TURN_INDICATOR_HAIRPIN = 4,
    TURN_INDICATOR_S_BEND = 5,
    TURN_INDICATOR_CHICANE = 6,
    NUM_TURN_INDICATORS = 7,
};

class ITurnIndicator : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ITurnIndicator"; }
    explicit ITurnIndicator(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ITurnIndicator() override {}
    // left: a left turn (the arrow slides in from that side).
    virtual void ShowIndicator(eTURN_INDICATORS kind, bool left) = 0;
    virtual void HideIndicator() = 0;
};

class ITimeExtension : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ITimeExtension"; }
    explicit ITimeExtension(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ITimeExtension() override {}
    // A checkpoint gave bonus seconds: the bonus and the time left, on the first local player's HUD.
    virtual void RequestTimeExtensionMessage(IPlayer* player, float bonus) = 0;
};
