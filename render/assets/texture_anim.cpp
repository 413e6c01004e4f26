/*
 * Plays texture animations by moving image and palette addresses among the textures that serve as
 * frames, so no texel is copied. Loading checks each animation chunk in place, clears its runtime
 * fields and links its record into sAnims. Once the pack's data has addresses,
 * InitTextureAnimations saves every frame's addresses in a slot from sAnimDataPool and marks the
 * animation valid. Each update turns a clock into a frame number and, when that number changes,
 * hands the slots round the textures. Unloading gives the slots back and drops the link, and has
 * to happen while the chunk's memory is still there.
 */
#include "render/assets/texture_anim.h"

#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/render_hooks.h"

#include <cmath>
#include <cstdint>


namespace {

SlotPool* sAnimDataPool = nullptr;
constexpr int kAnimDataSlots = 256;

// TextureAnimList. The records' 8-byte link field cannot hold native links:
// the list keeps its own nodes, one per loaded animation.
struct AnimLink : bTNode<AnimLink> {
    // Points into the loaded chunk, which the node does not own, so the node must go before that
    // memory does.
    TextureAnim* mAnim;
};
bTList<AnimLink> sAnims;

// One frame's original addresses. They are kept apart from the texture record because playing
// overwrites the addresses held there.
struct AnimData {
    Ptr32<u8> mImage, mPalette;
};
static_assert(sizeof(AnimData) == 8);

// The record and frame table of one 0xB3312004 chunk, checked.
bool AnimParts(bChunk* anim, TextureAnim** record, TextureAnimFrame** frames, const char** fault) {
    const u32 size = anim->GetSize();
    u8* p = anim->GetData();
    if (size < 8) return *fault = "animation chunk is empty", false;
    bChunk* first = reinterpret_cast<bChunk*>(p);
    if (first->GetSize() > size - 8 || first->GetSize() < sizeof(TextureAnim)) return *fault = "animation record is short", false;
    const u32 rest = size - 8 - first->GetSize();
    if (rest < 8) return *fault = "animation has no frame table", false;
    bChunk* second = first->GetNext();
    if (second->GetSize() > rest - 8) return *fault = "frame table runs past its animation", false;
    TextureAnim* a = reinterpret_cast<TextureAnim*>(first->GetData());
    TextureAnimFrame* f = reinterpret_cast<TextureAnimFrame*>(second->GetData());
    if ((reinterpret_cast<uintptr_t>(a) & 3) || (reinterpret_cast<uintptr_t>(f) & 3)) return *fault = "animation is not 4-byte aligned", false;
    // A count of 0 or less would divide by zero when played.
    if (a->mNumFrames <= 0) return *fault = "animation has no frames", false;
    // The count is positive by now, so the cast to unsigned keeps its value.
    if (second->GetSize() < u32(a->mNumFrames) * sizeof(TextureAnimFrame)) return *fault = "frame table is shorter than its frames", false;
    *record = a;
    *frames = f;
    return true;
}

template <class F>
void ForEachAnimation(bChunk* container, F&& visit) {
    u8* p = container->GetData();
    u8* end = p + container->GetSize();
    while (end - p >= 8) {
        bChunk* c = reinterpret_cast<bChunk*>(p);
        // A child that overruns ends the walk quietly; animations before it have already been
        // visited.
        if (c->GetSize() > u32(end - p) - 8) return;
        if (c->GetID() == TexturePackData::kChunkAnimation) visit(c);
        p += 8 + c->GetSize();
    }
}

// Frames trade image data: each frame must be able to show any other's bytes.
bool FramesAlike(const TextureInfo* a, const TextureInfo* b) {
    return a->mWidth == b->mWidth && a->mHeight == b->mHeight && a->mNumMipMapLevels == b->mNumMipMapLevels &&
           a->mImageSize == b->mImageSize && a->mPaletteSize == b->mPaletteSize && a->mPlatInfo && b->mPlatInfo &&
           a->mPlatInfo->GetTexFormat() == b->mPlatInfo->GetTexFormat();
}

} // namespace

void LoadTextureAnimationChunks(bChunk* container, TexturePack* pack) {
    ForEachAnimation(container, [&](bChunk* c) {
        TextureAnim* a;
        TextureAnimFrame* f;
        const char* fault = nullptr;
        if (!AnimParts(c, &a, &f, &fault)) {
            OSReport("%s: texture animation refused: %s\n", pack->GetFileName(), fault);
            return;
        }
        // Keeps the animation out of playback until InitTextureAnimations has bound its frames.
        a->mValid = 0;
        a->mCurrentFrame = 0;
        a->mPack.Set(pack);
        a->mFrames.Set(f);
        a->mSwapped = 1; // little-endian host: nothing to swap
        // The file's bytes in these fields must not be taken for slots, because binding and
        // unloading release whatever they hold.
        for (int i = 0; i < a->mNumFrames; ++i) f[i].mInfo.SetRaw(0), f[i].mImageData.SetRaw(0);
        AnimLink* link = new AnimLink;
        link->mAnim = a;
        sAnims.AddTail(link);
    });
}

void UnloadTextureAnimationChunks(bChunk* container) {
    ForEachAnimation(container, [&](bChunk* c) {
        TextureAnim* a;
        TextureAnimFrame* f;
        const char* fault;
        if (!AnimParts(c, &a, &f, &fault)) return;
        // The record's address identifies the animation. One that was refused at load, or already
        // unloaded through its pack, has no node and is passed over.
        for (AnimLink* l = sAnims.GetHead(); l != sAnims.EndOfList(); l = l->GetNext()) {
            if (l->mAnim != a) continue;
            for (int i = 0; i < a->mNumFrames; ++i) {
                TextureInfoPlatInterface::ReleaseAnimData(f[i].mImageData.Get());
                f[i].mImageData.SetRaw(0);
                f[i].mInfo.SetRaw(0);
            }
            a->mValid = 0;
            sAnims.Remove(l);
            delete l;
            return;
        }
    });
}

void UnloadTextureAnimationsOfPack(TexturePack* pack) {
    for (AnimLink* l = sAnims.GetHead(); l != sAnims.EndOfList();) {
        // Read before the node is deleted below.
        AnimLink* next = l->GetNext();
        TextureAnim* a = l->mAnim;
        if (a->mPack.Get() == pack) {
            TextureAnimFrame* f = a->mFrames.Get();
            for (int i = 0; i < a->mNumFrames; ++i) {
                TextureInfoPlatInterface::ReleaseAnimData(f[i].mImageData.Get());
                f[i].mImageData.SetRaw(0);
                f[i].mInfo.SetRaw(0);
            }
            a->mValid = 0;
            sAnims.Remove(l);
            delete l;
        }
        l = next;
    }
}

void InitTextureAnimations(TexturePack* pack) {
    for (AnimLink* l = sAnims.GetHead(); l != sAnims.EndOfList(); l = l->GetNext()) {
        TextureAnim* a = l->mAnim;
        if (a->mPack.Get() != pack || a->mValid) continue;
        // Assumed good until a frame fails. The loop still runs to the end after a failure, so
        // that every frame's old slot is released.
        a->mValid = 1;
        TextureAnimFrame* f = a->mFrames.Get();
        TextureInfo* first = pack->GetLoadedTexture(f[0].mNameHash);
        for (int i = 0; i < a->mNumFrames; ++i) {
            TextureInfo* t = pack->GetLoadedTexture(f[i].mNameHash);
            // A second binding (the pack's data again) must not leak the first one's slots.
            TextureInfoPlatInterface::ReleaseAnimData(f[i].mImageData.Get());
            f[i].mInfo.SetRaw(0);
            f[i].mImageData.SetRaw(0);
            if (!t || !first || !FramesAlike(t, first)) {
                a->mValid = 0;
                continue;
            }
            f[i].mInfo.Set(t);
            // Captures the addresses as they are now, so the pack's data must be assigned before
            // this and playback must not have rotated them yet.
            void* slot = TextureInfoPlatInterface::CreateAnimData(t);
            if (!slot) a->mValid = 0;
            else f[i].mImageData.Set(slot);
        }
    }
}

void UpdateTextureAnimationsAt(float worldSeconds, float wallClockSeconds, bool frontEnd) {
    if (frontEnd) worldSeconds = wallClockSeconds;
    for (AnimLink* l = sAnims.GetHead(); l != sAnims.EndOfList(); l = l->GetNext()) {
        TextureAnim* a = l->mAnim;
        if (!a->mValid) continue;
        const float t = a->mWallClock ? wallClockSeconds : worldSeconds;
        const int n = a->mNumFrames;
        // At 15 frames per second and t = 0.5, 7.5 truncates to 7, and 7 % 4 shows frame 3 of
        // four.
        int frame = int(std::trunc(float(a->mFramesPerSecond) * t)) % n;
        // The remainder keeps the sign of a negative product: -7 % 4 is -3, which becomes frame 1.
        if (frame < 0) frame += n;
        if (frame == a->mCurrentFrame) continue;
        a->mCurrentFrame = s8(frame);
        TextureAnimFrame* f = a->mFrames.Get();
        // With frame 3 of four, texture 0 gets slot 3, texture 1 slot 0 and texture 2 slot 1, so
        // each slot is used exactly once.
        for (int k = 0; k < n; ++k)
            TextureInfoPlatInterface::SetAnimData(f[k].mInfo.Get(), f[(frame + k) % n].mImageData.Get());
    }
}

void UpdateTextureAnimations() {
    // The timers count 4000 to the second: a reading of 2000 gives 0.5. A hook that is not set
    // leaves its clock at 0.
    const float world = gRenderHooks.mWorldTimer ? float(gRenderHooks.mWorldTimer()) / 4000.0f : 0.0f;
    const float wall = gRenderHooks.mWallClockTimer ? float(gRenderHooks.mWallClockTimer()) / 4000.0f : 0.0f;
    const bool frontEnd = gRenderHooks.mGameFlowState && gRenderHooks.mGameFlowState() == 3;
    UpdateTextureAnimationsAt(world, wall, frontEnd);
}

int CountTextureAnimations() { return sAnims.CountElements(); }

void* TextureInfoPlatInterface::CreateAnimData(TextureInfo* info) {
    // The pool is made on first use and shared by all animations; 32 animations of eight frames
    // would fill it.
    if (!sAnimDataPool) sAnimDataPool = bNewSlotPool(int(sizeof(AnimData)), kAnimDataSlots, "eAnimTextureSlotPool", 0);
    AnimData* d = static_cast<AnimData*>(sAnimDataPool->FastMalloc());
    if (!d) return nullptr;
    d->mImage.SetRaw(info->mImageData.Raw());
    d->mPalette.SetRaw(info->mPaletteData.Raw());
    return d;
}

void TextureInfoPlatInterface::ReleaseAnimData(void* slot) {
    // Null is accepted, so callers can release a frame that never got a slot.
    if (slot && sAnimDataPool) sAnimDataPool->Free(slot);
}

void TextureInfoPlatInterface::SetAnimData(TextureInfo* info, void* slot) {
    if (!info || !slot) return;
    const AnimData* d = static_cast<const AnimData*>(slot);
    info->mImageData.SetRaw(d->mImage.Raw());
    info->mPaletteData.SetRaw(d->mPalette.Raw());
    SetImage(info->mPlatInfo.Get(), info, false);
}

float GetTextureScroll(float time, int kind, float speed, float step) {
    if (kind == 0) return 0.0f;
    if (kind == 2) {
        if (!(step > 0.0f)) return 0.0f; // no step: no steps taken (and no division by zero)
        time = std::trunc(time / step);
    }
    const float v = time * speed;
    // Speed 0.5 at time 2.5 gives 1.25, so 0.25. For kind 2 speed counts per step: time 1.3 with
    // step 0.5 is 2 whole steps, and speed 0.3 gives 0.6.
    return v - std::trunc(v);
}

void TextureAnimationsResetForTests() {
    while (!sAnims.IsEmpty()) delete sAnims.RemoveHead();
    sAnimDataPool = nullptr;
}
