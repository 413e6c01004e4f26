// The damage attachment system of a car: the one implementation of the
// attachment-system interface, which answers every part, marker, playback
// and saved-data question emptily and keeps the car's overall damage value,
// raised by hard collisions and by rolling over, each rise announced with
// MNotifyCarDamage on "OverallDamage" through event queue 0.
#pragma once
#include "physics/damage/damage_format.h"
#include "physics/damage/overall_damage.h"
#include "physics/physics_startup.h"
#include "sim/attrib/gen_accessor.h"
#include "sim/iface/attachment_system.h"
#include "sim/sim/sim_collision.h"

namespace Attrib::Gen {
class damage_global : public Accessor<kDamageGlobalClass, DamageGlobalLayout> {
public:
    using Accessor::Accessor;
};
class damage_weights : public Accessor<kDamageWeightsClass, NoLayout> {
public:
    using Accessor::Accessor;
    // The weight of record index; 0 when the record is missing.
    float WeightOf(unsigned index) const {
        DamageWeight w{};
        return Read<DamageWeight>(kDamageWeightsKey, w, index) ? w.Weight : 0.0f;
    }
};
} // namespace Attrib::Gen

// What the behaviours' loader holds of an attachment system.
class AttachmentSystemBase : public UCOM::Object {
public:
    AttachmentSystemBase() : UCOM::Object(1) {}
    virtual ~AttachmentSystemBase() = default;
};

class AttachSystemInPhysicsSD : public AttachmentSystemBase,
                                public IAttachmentSystem,
                                public Sim::Collision::IListener,
                                public IDamageReset {
public:
    // The interfaces go to the car's list, where the damage behaviour finds them.
    explicit AttachSystemInPhysicsSD(UCOM::Object* owner);
    ~AttachSystemInPhysicsSD() override;

    virtual void Init() { mDamage.Reset(); }

    // IAttachmentSystem.
    int GetID() const override { return 0; }
    void Update(UMath::Matrix4*, float, UpdateMode*) override {}
    void OnCollision(const Sim::Collision::Info& info) override;
    bool Load() override { return false; }
    bool IsLoaded() const override { return false; }
    void OnResetVehiclePosition() override {}
    int GetChangedFrame(AttachBody*) const override { return 0; }
    void* GetModelFFD(int) override { return nullptr; }
    void* GetModelPartInfo(int) override { return nullptr; }
    int GetModelTransform(int, UMath::Matrix4&) override { return -1; }
    bool IsBodyDetachedForModel(int) const override { return false; }
    bool HasPartDetachmentOccurred() const override { return false; }
    void SetPartDetachmentHandled() override {}
    void SetPaused(bool paused) override { mPaused = paused; }
    void StartPlayback() override {}
    void StopPlayback() override {}
    void ReplayReset() override {}
    bool IsPlayback() const override { return false; }
    int ApplySavedGameData(char*, int, int, unsigned) override { return 0; }
    int GetSavedGameData(char*, int, int, unsigned) override { return 0; }
    int ApplyData(char*, int) override { return 0; }
    int GetData(char*, int) override { return 0; }
    int PostLoadRequest(LoadCallback callback, void* userData) override {
        return callback != nullptr ? callback(userData) : 0;
    }
    int AttachTransform(UMath::Matrix4*) override { return 0; }
    void GetTransform(int, UMath::Matrix4*) override {}
    void InitMarker(unsigned, UMath::Matrix4*) override {}
    int GetMarkerTransform(unsigned, UMath::Matrix4*) override { return 0; }
    int GetMarkerOriginalTransform(int, UMath::Matrix4*) override { return 0; }
    int GetMarkerOriginalTransform(unsigned, UMath::Matrix4*) override { return 0; }
    void ClearMarkers() override {}
    float GetCarDamageValue() const override { return mDamage.GetValue(); }
    const DamageInfo* GetDamageInfo(int) override;
    int LastChanged(AttachBody*) const override { return 0; }
    void GetCollisionGeometryBB(UMath::Vector3*, UMath::Vector3*) override {}
    void SetDamageDisabled(bool disabled) override { mDamageDisabled = disabled; }
    bool IsTotalledInRoll() const override { return false; }

    // IDamageReset.
    void ResetDamage() override;

    virtual bool VoveReCreateSkin() { return false; }
    virtual void SkinCreatedNotify() {}
    virtual void SpawnAllParts() {}

    const OverallDamage& GetRating() const { return mDamage; }

private:
    void Notify(u32 sides) const;

    UCOM::Object* mOwner;
    OverallDamage mDamage; // the value, the part states and their count
    bool mPaused = false;
    bool mDamageDisabled = false;
    // The minimum damaging speed's collection ("default"), bound with the system.
    Attrib::Gen::damage_global mButes;
};
