// Triggers, markers and track layouts as runtime instances: the placement read
// from the fixed layout once at construction. The trigger's world volume and
// icons come with the trigger code.
#pragma once
#include "gameplay/objects/runtime_instance.h"

// A collection's placement in simulation axes: the stored render position as
// (-y, z, x); the facing (0, 0, 1) turned about Y by minus the stored degrees.
void GetGameplayPlacement(const Attrib::Gen::gameplay& collection, UMath::Vector3& position,
                          UMath::Vector3& direction);

class GMarker : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_Marker;
    explicit GMarker(Attrib::Key collectionKey);
    GameplayObjType GetType() const override { return kType; }
    const UMath::Vector3& GetPosition() const { return mPosition; }
    const UMath::Vector3& GetDirection() const { return mDirection; }

private:
    UMath::Vector3 mPosition;  // simulation axes
    UMath::Vector3 mDirection; // unit
};

class GTrigger : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_Trigger;
    explicit GTrigger(Attrib::Key collectionKey);
    GameplayObjType GetType() const override { return kType; }
    const UMath::Vector3& GetPosition() const { return mPosition; }
    const UMath::Vector3& GetDirection() const { return mDirection; }

private:
    UMath::Vector3 mPosition;  // simulation axes
    UMath::Vector3 mDirection; // unit
};

class GTrackLayout : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_TrackLayout;
    explicit GTrackLayout(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }
};
