// IAttachmentSystem: a car's loose body parts, markers, playback and saved
// data, and its overall damage value (0 intact, 3.0 wrecked) with the damage
// record others read; IDamageReset: puts a car's damage back to none.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "platform/os_types.h"

// Declares two abstract interfaces that a car's components offer through a UCOM owner object. One
// covers the whole life of the attachments: loading, the update with its transforms, collisions,
// playback, saved data and damage queries. The other holds a single call that clears damage, so a
// caller can ask for that alone. Nothing is implemented here beyond the constructors, which hand
// the owner and the interface's identity to the base.
class AttachBody;
namespace Sim::Collision {
struct Info;
}

class IAttachmentSystem : public UCOM::IUnknown {
public:
    // The constructor passes this function's address, not its text, to the base as the interface's
    // identity.
    static const char* _IIDName() { return "IAttachmentSystem"; }
    explicit IAttachmentSystem(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IAttachmentSystem() override {}

    // Has no named values, but the fixed int type lets it hold any int.
    enum UpdateMode : int {};
    // The shared damage record GetDamageInfo answers with.
    struct DamageInfo {
        u8 mByte0;
        u8 mByte1;
        // Signed, so that -1 can mark a record not yet asked for.
        s16 mState; // -1 until first asked
        float mValue0;
        float mValue1;
        UMath::Vector3 mPoint;
    };
    // A plain function pointer can't carry state, so whatever the callback needs goes through
    // userData.
    typedef int (*LoadCallback)(void* userData);

    virtual int GetID() const = 0;
    virtual void Update(UMath::Matrix4* transforms, float dT, UpdateMode* mode) = 0;
    virtual void OnCollision(const Sim::Collision::Info& info) = 0;
    virtual bool Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void OnResetVehiclePosition() = 0;
    virtual int GetChangedFrame(AttachBody* body) const = 0;
    virtual void* GetModelFFD(int index) = 0;
    virtual void* GetModelPartInfo(int index) = 0;
    virtual int GetModelTransform(int index, UMath::Matrix4& out) = 0;
    virtual bool IsBodyDetachedForModel(int index) const = 0;
    virtual bool HasPartDetachmentOccurred() const = 0;
    virtual void SetPartDetachmentHandled() = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void StartPlayback() = 0;
    virtual void StopPlayback() = 0;
    virtual void ReplayReset() = 0;
    virtual bool IsPlayback() const = 0;
    virtual int ApplySavedGameData(char* data, int size, int index, unsigned flags) = 0;
    virtual int GetSavedGameData(char* data, int size, int index, unsigned flags) = 0;
    virtual int ApplyData(char* data, int size) = 0;
    virtual int GetData(char* data, int size) = 0;
    virtual int PostLoadRequest(LoadCallback callback, void* userData) = 0;
    virtual int AttachTransform(UMath::Matrix4* transform) = 0;
    virtual void GetTransform(int index, UMath::Matrix4* out) = 0;
    virtual void InitMarker(unsigned marker, UMath::Matrix4* transform) = 0;
    virtual int GetMarkerTransform(unsigned marker, UMath::Matrix4* out) = 0;
    // This overload and the next differ only in int against unsigned, so the argument's type picks
    // the meaning: 3 is taken as an index, 3u as a marker. Cast with care.
    virtual int GetMarkerOriginalTransform(int index, UMath::Matrix4* out) = 0;
    virtual int GetMarkerOriginalTransform(unsigned marker, UMath::Matrix4* out) = 0;
    virtual void ClearMarkers() = 0;
    virtual float GetCarDamageValue() const = 0;
    virtual const DamageInfo* GetDamageInfo(int index) = 0;
    virtual int LastChanged(AttachBody* body) const = 0;
    virtual void GetCollisionGeometryBB(UMath::Vector3* low, UMath::Vector3* high) = 0;
    virtual void SetDamageDisabled(bool disabled) = 0;
    virtual bool IsTotalledInRoll() const = 0;
};

class IDamageReset : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IDamageReset"; }
    explicit IDamageReset(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IDamageReset() override {}

    virtual void ResetDamage() = 0;
};
