// Characters as runtime instances: so far the kind; spawning and the car a
// character drives come with the character code.
#pragma once
#include "gameplay/objects/runtime_instance.h"

class GCharacter : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_Character;
    explicit GCharacter(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }
};
