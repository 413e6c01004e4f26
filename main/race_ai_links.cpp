// What the race status asks of each racer's AI: where its drive-to navigator
// stands on the race's roads (the racer's completion follows it), the path
// left to drive, whether a player's car faces the wrong way and how hard the
// bend ahead is.
#include "ai/ai_vehicle.h"
#include "foundation/math/bmath.h"
#include "gameplay/race/race_status.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle_ai.h"
#include "world/roads/road_nav.h"

namespace {

// Every car of the game that offers IVehicleAI drives through an AIVehicle.
AIVehicle* RaceAIOf(ISimable* car) {
    return car != nullptr ? static_cast<AIVehicle*>(UCOM::QueryInterface<IVehicleAI>(car)) : nullptr;
}

bool DriveToNavCookie(ISimable* car, unsigned short& segmentWord, unsigned short& parameter) {
    const AIVehicle* ai = RaceAIOf(car);
    const WRoadNav* nav = ai != nullptr ? ai->GetDriveToNav() : nullptr;
    if (nav == nullptr || !nav->fValid || nav->fSegmentInd < 0) return false;
    // The navigator itself runs up to the AI's look-ahead in front of the
    // car; the cookie the car has reached on its trail is where the car is.
    // Measured at the head, a racer would count a checkpoint as passed
    // before its car got there, and its completion would jump back a lap.
    if (nav->fCookieTrailOn && nav->GetCookieTrail() != nullptr && nav->GetCookieTrail()->Count() > 0) {
        segmentWord = nav->fOccludedCookie.fSegmentAndEnd;
        parameter = nav->fOccludedCookie.fSegmentParam;
        return true;
    }
    // As a cookie keeps it: the segment with the end it heads for, and the
    // place along the segment the way it is driven.
    segmentWord = static_cast<unsigned short>((unsigned(nav->fSegmentInd) << 1) | (unsigned(nav->fHeadingEnd) & 1u));
    parameter = static_cast<unsigned short>(bClamp(nav->fSegmentParam, 0.0f, 1.0f) * 65535.0f + 0.5f);
    return true;
}

float PathDistanceRemaining(ISimable* car) {
    const AIVehicle* ai = RaceAIOf(car);
    return ai != nullptr ? ai->GetPathDistanceRemaining() : -1.0f;
}

bool IsFacingWrongWay(ISimable* car) {
    const IHumanAI* human = car != nullptr ? UCOM::QueryInterface<IHumanAI>(car) : nullptr;
    return human != nullptr && human->IsFacingWrongWay();
}

bool TurnIndicatorLevel(ISimable* car, int& level) {
    AIVehicle* ai = RaceAIOf(car);
    if (ai == nullptr) return false;
    level = ai->GetTurnIndicatorLevel();
    return true;
}

const bool sRaceAiLinksInstalled = [] {
    gRaceAICalls.mTurnIndicatorLevel = &TurnIndicatorLevel;
    gRaceAICalls.mDriveToNavCookie = &DriveToNavCookie;
    gRaceAICalls.mPathDistanceRemaining = &PathDistanceRemaining;
    gRaceAICalls.mIsFacingWrongWay = &IsFacingWrongWay;
    return true;
}();

} // namespace
