// Placement of triggers and markers, read once from the fixed layout.
#include "gameplay/objects/triggers.h"

void GetGameplayPlacement(const Attrib::Gen::gameplay& collection, UMath::Vector3& position,
                          UMath::Vector3& direction) {
    const float* p = collection.Position();
    position = UMath::Vector3{-p[1], p[2], p[0]};
    UMath::Matrix4 turn;
    UMath::fpu::MultYRot(UMath::Matrix4::kIdentity, -collection.Rotation() / 360.0f, turn);
    UMath::fpu::Rotate(UMath::Vector3{0.0f, 0.0f, 1.0f}, turn, direction);
}

GMarker::GMarker(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {
    GetGameplayPlacement(*this, mPosition, mDirection);
}

GTrigger::GTrigger(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {
    GetGameplayPlacement(*this, mPosition, mDirection);
}
