// The sample disc's cinematic character: a low-poly flag girl made of boxes
// from a short description, under the model name the race intros' character
// record carries, and the textures it and the characters' effects use.
#pragma once
#include "tools/anim/sample_character_skeleton.h"
#include "tools/render/solid_writer.h"

#include <cstdint>

namespace kltools {

// One box of the figure in model space, in one of the character's textures,
// its bottom corners skinned to one bone and its top corners to another.
struct CharacterBoxDesc {
    const char* mPart;
    float mLo[3], mHi[3];
    uint8_t mTexture; // index into kSampleCharacterTextures
    uint8_t mBottomBone, mTopBone;
};

constexpr const char* kSampleCharacterModel = "FlagGirl"; // the intro's instance name, which names its model
constexpr const char* kSampleCharacterTextures[] = {"CHARACTER_SKIN", "CHARACTER_OUTFIT", "CHARACTER_FLAG"};
// The outfit's colour (RGB): nothing else on the sample track is this purple.
constexpr uint32_t kSampleCharacterOutfitRgb = 0x581080u;

// Legs, hips, body, arms (the right one raised), head and the raised flag.
// The raised arm runs from her shoulder to her hand, so it swings out with
// the hand and the flag as she waves.
constexpr CharacterBoxDesc kSampleCharacterBoxes[] = {
    {"left leg", {-0.08f, 0.04f, 0.0f}, {0.08f, 0.20f, 0.85f}, 0, 4, 1},
    {"right leg", {-0.08f, -0.20f, 0.0f}, {0.08f, -0.04f, 0.85f}, 0, 8, 1},
    {"skirt", {-0.14f, -0.24f, 0.70f}, {0.14f, 0.24f, 1.00f}, 1, 1, 1},
    {"body", {-0.11f, -0.20f, 1.00f}, {0.11f, 0.20f, 1.45f}, 1, 1, 1},
    {"left arm", {-0.06f, 0.20f, 0.85f}, {0.06f, 0.30f, 1.42f}, 0, 1, 1},
    {"right arm", {-0.06f, -0.30f, 1.42f}, {0.06f, -0.20f, 2.00f}, 0, 3, kSampleCharacterHandBone},
    {"head", {-0.11f, -0.10f, 1.48f}, {0.11f, 0.10f, 1.72f}, 0, 1, 1},
    {"flag", {-0.02f, -0.80f, 1.80f}, {0.02f, -0.30f, 2.20f}, 2, kSampleCharacterHandBone, kSampleCharacterHandBone},
};

// Where a bone stands in the model at rest: its parents' translations summed
// (no bone is turned at rest).
void SampleCharacterBoneRest(int bone, float out[3]);

// The character's solid, its boxes' faces facing out, bounds from its
// vertices. Every strip is skinned: its vertices sit where the bones take
// them from, the model's place less the bone's at rest, so the figure posed
// at rest is the figure as the boxes describe it; drawn without a pose, its
// vertex arrays hold that figure too.
SolidDesc SampleCharacterSolid();

// The characters' effect textures as the scene looks them up: the blob shadow
// (dark, blended by its alpha, fading out to the rim) and the flood light's
// pool (added to what is under it).
constexpr const char* kCharacterShadowTexture = "CHARACTERSHADOW";
constexpr const char* kFloodLightTexture = "FLOODLIGHTSPOT";

} // namespace kltools
