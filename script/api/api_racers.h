// What the scripts' racer and player calls ask of the layers above scripts:
// a car's AI pursuit target and offset, and the reduced frame a warp runs
// while the world streams in. Installed by the game; an empty entry does
// nothing, so the calls run headless.
#pragma once

class ISimable;
class IVehicleAI;

namespace ScriptApi {

struct RacerCalls {
    // The AI's pursuit target aims at the target car (AITarget::Aquire).
    void (*mAquirePursuitTarget)(IVehicleAI* ai, ISimable* target) = nullptr;
    // The x and z components of the AI's pursuit offset (metres); a driver
    // without one ignores it.
    void (*mSetPursuitOffset)(IVehicleAI* ai, float x, float z) = nullptr;
    // One reduced frame (MiniMainLoop); without it a warp does not wait for
    // the streaming to finish.
    void (*mMiniMainLoop)() = nullptr;
};
inline constinit RacerCalls gRacerCalls;

} // namespace ScriptApi
