// Cameras: the position a view is seen from, its fade colour, and the
// per-frame update of every camera mover and shaker.
#pragma once
#include "foundation/math/bvector.h"

class Camera {
public:
    // Render space.
    const bVector3& GetPosition() const { return mPosition; }
    void SetPosition(const bVector3& position) { mPosition = position; }

    // The colour the view is faded to (alpha 1 opaque, 0 none).
    void SetFadeColor(float red, float green, float blue, float alpha) { mFade = bVector4(red, green, blue, alpha); }
    const bVector4& GetFadeColor() const { return mFade; }

    // The time scale the camera asks the simulation for: 1 normal, below 1
    // slow motion (a replay or a slow-motion camera mode).
    float GetTimeScale() const { return mTimeScale; }
    void SetTimeScale(float scale) { mTimeScale = scale; }

    // Updates every camera mover and camera shaker.
    static void UpdateAll(float time);

private:
    bVector3 mPosition{0.0f, 0.0f, 0.0f};
    bVector4 mFade{0.0f, 0.0f, 0.0f, 0.0f};
    float mTimeScale = 1.0f;
};

// Set while the cop camera idles the simulation (the race activity then holds it).
extern bool TrackCopCameraMover_IdleSim;

namespace CameraAI {
// The simulation subsystem "CameraAI".
void Init();
void Shutdown();
// Keeps a camera director for each player view with a player, then updates them.
void Update(float time);
} // namespace CameraAI
