// The driving camera: the bumper, hood and chase views of a player's car. It
// turns the anchor's motion and the reactions of its camera attributes into
// an eye, a look point, an up vector and a field of view, smooths each with a
// cubic blend and keeps the view clear of walls and cars.
#pragma once
#include "camera/camera_mover.h"
#include "camera/movers/camera_format.h"
#include "camera/movers/driving_behaviors.h"
#include "camera/movers/driving_cubic.h"
#include "camera/movers/driving_reactions.h"
#include "sim/attrib/gen_accessor.h"

#include <memory>

namespace Attrib::Gen {
class camera : public Accessor<kCameraClass, CameraLayout> {
public:
    using Accessor::Accessor;
    // Copies up to max elements of a reaction array (none when absent); the count copied.
    template <class Record>
    unsigned ReadRecords(Key key, Record* out, unsigned max) const {
        const unsigned n = NumOf(key);
        unsigned copied = 0;
        for (unsigned i = 0; i < n && copied < max; ++i)
            if (const void* p = GetAttributePointer(key, i)) out[copied++] = *static_cast<const Record*>(p);
        return copied;
    }
    // A reference attribute of the collection (a behaviour's class); null when absent.
    const RefSpec* Ref(Key key) const { return static_cast<const RefSpec*>(GetAttributePointer(key, 0)); }
    // A float attribute; 0 when absent.
    float Float(Key key) const {
        float v = 0.0f;
        return Read(key, v) ? v : 0.0f;
    }
    float LookYaw() const {
        float degrees = 0.0f;
        return Read(CameraKeys::LOOK_YAW, degrees) ? degrees : 0.0f;
    }
};

class ecar : public Accessor<kECarClass, ECarLayout> {
public:
    using Accessor::Accessor;
    // The camera reference of a point-of-view key; null when the car has none.
    const RefSpec* Pov(Key key) const { return static_cast<const RefSpec*>(GetAttributePointer(key, 0)); }
    const RefSpec* HoodPov() const { return static_cast<const RefSpec*>(GetLayoutPointer()); }
};
} // namespace Attrib::Gen

enum POVTypes {
    POV_BUMPER = 0,
    POV_HOOD = 1,
    POV_OUTSIDE_CLOSE = 2,
    POV_OUTSIDE_FAR = 3,
    POV_OUTSIDE_TUNING = 8,
};

// Switches (development settings): the shake and the gap keeping of the driving camera.
extern bool Tweak_CameraShakeEnable;
extern bool Tweak_DoMinGap;

class DrivingCameraMover : public CameraMover {
public:
    // anchor: not owned, may be null (the mover then does nothing). blendIn: start
    // from the camera's present state when its eye is within 50 m of the car.
    DrivingCameraMover(int view, CameraAnchor* anchor, u32 carKey, int pov, bool blendIn);
    ~DrivingCameraMover() override;

    void Update(float dt) override;
    CameraAnchor* GetAnchor() const override { return mAnchor; }
    void SetLookBack(bool lookBack) override;
    void SetPovType(int pov) override;
    int GetPOVType() const override { return mPovType; }
    bool IsHoodPOV() const override { return Layout().Hood && !mLookBack; }
    bool IsOutsidePOV() const override { return !Layout().Hood && !Layout().SecondInside; }
    bool IsRenderCarPOV() const override { return IsOutsidePOV() || Layout().Hood; }
    bool IsLookBackPOV() const override { return mLookBack; }
    void ResetState() override;
    // The speed and terrain vibration: sets the camera's noise and applies it to matrix.
    void TerrainVelocityNoise(bMatrix4* matrix, Camera* camera) const;

    void SetSnapNext() { mSnapNext = true; }
    void SetECar(u32 key);

    const Attrib::Gen::camera& GetCameraAttributes() const { return mCameraAttr; }
    float GetSmoothedRired() const { return mSmoothedRired; }
    bool GetSnapNext() const { return mSnapNext; }
    const DC::Cubic3D& GetEyeCubic() const { return mEyeCubic; }
    const DC::Cubic3D& GetDirectionCubic() const { return mDirectionCubic; }
    const DC::Cubic3D& GetLookCubic() const { return mLookCubic; }
    const DC::Cubic1D& GetFovCubic() const { return mFovCubic; }

    // The reactions of the current camera collection.
    float CalculateReactions(Attrib::Key name) const;
    float CalculateRiredReaction(Attrib::Key name) const;

    static constexpr unsigned kMaxReactionRecords = 32; // a longer array is read to here

private:
    const Attrib::Gen::CameraLayout& Layout() const { return mCameraAttr.GetLayout(); }
    bool UseAnchorFrame() const { return !IsOutsidePOV() || mPovType == 6; }
    void UpdateAverages();
    void SetForward();
    bMatrix4 MakeSpace() const;
    void SetEyeLook(const bMatrix4& inverse);
    void ClearCameraExtras();
    unsigned Now() const;

    CameraAnchor* mAnchor; // not owned
    tAverage<bVector3> mAccelAverage{15};
    tAverage<bVector3> mVelocityAverage{5};
    float mSmoothedRired = 0.0f;
    DC::Cubic1D mFovCubic{0, 0.0f};
    DC::Cubic3D mDirectionCubic{0, 0.0f};
    DC::Cubic3D mUpCubic{0, 0.0f};
    DC::Cubic3D mEyeCubic{0, 0.0f};
    DC::Cubic3D mLookCubic{0, 0.0f};
    bool mSnapNext = false;
    bool mLookBack = false;
    int mReactionColumn = 0;
    bool mPovForce = true;
    int mPovType = POV_OUTSIDE_CLOSE;
    float mHoldTime = 0.5f; // seconds; averages, shake and gaps wait while above 0
    unsigned mGroundTime = 0; // world timer ticks (1/4000 s) of the last ground contact
    Attrib::Gen::ecar mCar;
    Attrib::Gen::camera mCameraAttr;
    // Run in this order.
    static constexpr int kNumBehaviors = 9;
    std::unique_ptr<DCBehavior> mBehaviors[kNumBehaviors];
};
