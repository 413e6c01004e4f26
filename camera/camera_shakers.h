// Camera and HUD shakers: four decaying, buzzing displacements that hard hits
// and explosions start, that the driving and mirror cameras rotate their view
// by and the HUD jitters by; and the piecewise-linear envelope they follow.
#pragma once
#include "foundation/math/bvector.h"

// Points (x, y) with x increasing; not owned.
struct tEnvelope {
    struct Point {
        float x, y;
    };
    const Point* mPoints;
    int mCount;

    int GetIndex(float x) const;
    // Below the first point or at or beyond the last.
    bool OutOfRange(float x) const;
    float GetSlope(int i) const; // 0 outside 0..count-2
    float GetValue(float x) const; // 0 out of range
};

extern const tEnvelope ShakeAmplitudeEnvelope;

struct tShaker {
    bVector3 mDirection{0.0f, 0.0f, 0.0f}; // its length is the peak displacement
    const tEnvelope* mEnvelope = nullptr;  // null: idle
    float mTime = 0.0f;                     // 0..1 of the duration
    float mDuration = 1.0f;                 // seconds
    float mFrequency = 11.74265f;           // on/off alternations per unit of mTime

    void Reset() { *this = tShaker(); }
    void StartShaking(const bVector3* v, float duration, float frequency);
    void Update(float dt);
    bool IsShaking() const { return mEnvelope != nullptr; }
    float GetAmplitude() const;
    void GetValue(bVector3* out) const;
};

constexpr int kNumCameraShakers = 4;
// 0 player 1's view (and its mirror), 1 player 2's; 2 and 3 only forced.
extern tShaker CameraShakers[kNumCameraShakers];

void UpdateCameraShakers(float dt);
void ResetCameraShakers();
// Starts a shake from an acceleration (render space) unless a stronger one runs.
void MaybeCameraShake(int shaker, const bVector3* accel);
void ForceCameraShake(int shaker, const bVector3* v);
void ApplyCameraShake(int view, bMatrix4* matrix);
// amount is left as it was for a view without a shaker or in slow motion.
void ApplyHudShake(int view, float& amount);
