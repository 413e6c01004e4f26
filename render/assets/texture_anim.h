// Texture animations and scrolling: flip-books whose frames' image data
// rotate among the frame textures every frame, and texture coordinates
// shifted over time.
#pragma once
#include "foundation/base/list.h"
#include "render/assets/texture_pack_format.h"

struct bChunk;

// Loads the animations of a header container's animation container (0xB3312000)
// for its pack; a damaged animation is reported and left out.
void LoadTextureAnimationChunks(bChunk* container, TexturePack* pack);
void UnloadTextureAnimationChunks(bChunk* container);
// Every animation of the pack, whatever container it came from.
void UnloadTextureAnimationsOfPack(TexturePack* pack);
// Binds the frames of the pack's animations once its data is assigned.
void InitTextureAnimations(TexturePack* pack);
// Once per frame after display: the renderer's clocks.
void UpdateTextureAnimations();
// The same at given times (seconds); frontEnd: world time is replaced by wall-clock time.
void UpdateTextureAnimationsAt(float worldSeconds, float wallClockSeconds, bool frontEnd);
int CountTextureAnimations(); // on TextureAnimList

namespace TextureInfoPlatInterface {
// A slot {image, palette} of the texture's current addresses; null when all 256 are taken.
void* CreateAnimData(TextureInfo* info);
void ReleaseAnimData(void* slot);
// The texture shows the slot's bytes, set up again filtered.
void SetAnimData(TextureInfo* info, void* slot);
} // namespace TextureInfoPlatInterface

// The offset of a scroll at time t (seconds): kind 0 none, 1 continuous,
// 2 stepped every step seconds; the fractional part of t x speed, with its sign.
float GetTextureScroll(float time, int kind, float speed, float step);

// Tests only: forgets the slot pool before the heap is reset.
void TextureAnimationsResetForTests();
