// Streamed icons (the slot registry and the hand-over between a load's
// request and its completion) and stats bars.
#include "fe/ui/widgets/streamed_icon.h"

#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"
#include "render/assets/stream_pack.h"

#include <cstdint>

// Hands out numbered slots for icons whose textures load asynchronously, and sizes a bar by a
// value's share of a range. ShowIcon records the wanted texture and starts a load if the slot has
// none in flight; the completion then shows it, or drops it and loads the one wanted by now. A
// slot thus has at most one load in flight. The slot entry outlives its icon when the icon is
// destroyed during a load, so the completion can still unload the texture and free the slot.
FEStreamedIconCalls gFEStreamedIconCalls = {
    [](const u32* hash, void (*done)(void*), void* param) { eLoadStreamingTexture(hash, 1, done, param, 0, -1); },
    [](u32 hash) { eUnloadStreamingTexture(&hash, 1); },
};

namespace {

// The loading hash is kept here and not in the icon because StartLoad hands out its address and
// the completion reads it after the icon may have been deleted.
struct IconEntry {
    FEStreamedIcon* mIcon = nullptr;
    u32 mLoadingHash = 0; // the texture whose load is in flight; 0 = none
    int mState = FEStreamedIcon::kFree;
};
IconEntry spInstances[FEStreamedIcon::kSlots];
bool sRegistryCleared = false;

// Slot 0 is excluded so that handle 0 can mean "no icon".
bool IsHandle(int handle) { return handle >= 1 && handle < FEStreamedIcon::kSlots; }
void UnloadIconTexture(u32 hash) {
    if (hash && gFEStreamedIconCalls.mUnload) gFEStreamedIconCalls.mUnload(hash);
}

} // namespace

int FEStreamedIcon::CreateStreamedIcon(FEImage* image) {
    if (!sRegistryCleared) {
        for (IconEntry& e : spInstances) e = IconEntry{};
        sRegistryCleared = true;
    }
    if (image == nullptr) return 0;
    for (int slot = 1; slot < kSlots; ++slot) {
        IconEntry& e = spInstances[slot];
        // A slot released while loading is not free yet: reusing it would let the old completion
        // act on the new icon.
        if (e.mState != kFree) continue;
        e = IconEntry{new FEStreamedIcon(image, slot), 0, kInUse};
        FE::Object::SetVisibility(image, false);
        return slot;
    }
    return 0;
}

FEStreamedIcon* FEStreamedIcon::Get(int handle) { return IsHandle(handle) ? spInstances[handle].mIcon : nullptr; }

FEStreamedIcon::State FEStreamedIcon::GetSlotState(int handle) {
    return IsHandle(handle) ? State(spInstances[handle].mState) : kFree;
}

u32 FEStreamedIcon::GetLoadingHash(int handle) { return IsHandle(handle) ? spInstances[handle].mLoadingHash : 0; }

void FEStreamedIcon::DestroyStreamedIcon(int handle) {
    // The null test makes a second destroy of the same handle do nothing, also while the slot
    // waits for its load.
    if (!IsHandle(handle) || spInstances[handle].mIcon == nullptr) return;
    IconEntry& e = spInstances[handle];
    if (e.mLoadingHash != 0) {
        // The hash stays set and the texture is not unloaded here; the completion does both
        // clean-ups.
        delete e.mIcon;
        e.mIcon = nullptr;
        e.mState = kReleasedWhileLoading;
        return;
    }
    UnloadIconTexture(e.mIcon->mTextureHash);
    delete e.mIcon;
    e = IconEntry{};
}

void FEStreamedIcon::StartLoad(int slot, u32 hash) {
    IconEntry& e = spInstances[slot];
    // Set before the call because the loader is given this field's address; a non-zero value also
    // marks the slot as busy.
    e.mLoadingHash = hash;
    if (gFEStreamedIconCalls.mLoad)
        gFEStreamedIconCalls.mLoad(&e.mLoadingHash, &OnLoadStreamingTextureComplete,
                                   reinterpret_cast<void*>(static_cast<std::intptr_t>(slot)));
}

void FEStreamedIcon::ShowIcon(u32 textureHash) {
    if (mImage == nullptr || textureHash == 0) return;
    const IconEntry& e = spInstances[mSlot];
    if (mTextureHash != 0) {
        FE::Object::SetVisibility(mImage, false);
        // With a load in flight, the previous texture is left to the completion, which compares
        // what arrived with what is wanted.
        if (e.mLoadingHash == 0) UnloadIconTexture(mTextureHash);
    }
    if (e.mLoadingHash == 0) StartLoad(mSlot, textureHash);
    mTextureHash = textureHash;
    mHidden = false;
}

void FEStreamedIcon::OnLoadStreamingTextureComplete(void* param) {
    const int slot = int(reinterpret_cast<std::intptr_t>(param));
    if (!IsHandle(slot)) return;
    IconEntry& e = spInstances[slot];
    const u32 loaded = e.mLoadingHash;
    // Cleared before StartLoad can run below, since that stores the next hash in the same field.
    e.mLoadingHash = 0;
    if (e.mState == kInUse && e.mIcon) {
        FEStreamedIcon& icon = *e.mIcon;
        // Asking for A, then B during A's load, unloads A on arrival and starts B. Asking for A, B
        // and A again matches, so A is shown without a second load.
        if (icon.mTextureHash != loaded) {
            // The icon moved on while this one loaded: the one it wants now comes next.
            UnloadIconTexture(loaded);
            if (icon.mTextureHash) StartLoad(slot, icon.mTextureHash);
        } else if (!icon.mHidden) {
            FE::Object::SetVisibility(icon.mImage, true);
            FE::Image::SetTextureHash(icon.mImage, loaded);
        }
    } else if (e.mState == kReleasedWhileLoading) {
        UnloadIconTexture(loaded);
        e = IconEntry{};
    } else {
        UnloadIconTexture(loaded);
    }
}

void FEStatsBar::SetValue(u32, float value) {
    if (mBar == nullptr || mFrame == nullptr) return;
    float left = 0.0f, top = 0.0f, w = 0.0f, h = 0.0f, barW = 0.0f, barH = 0.0f, cx = 0.0f, cy = 0.0f;
    FE::Object::GetTopLeft(mFrame, left, top);
    FE::Object::GetSize(mFrame, w, h);
    FE::Object::GetCenter(mFrame, cx, cy);
    FE::Object::GetSize(mBar, barW, barH);
    // A range of no width would divide by zero: the bar is then empty.
    const float share = mMax != mMin ? (value - mMin) / (mMax - mMin) : 0.0f;
    // The share is not clamped: with a range of [0, 10] and a frame 200 wide, 7 gives 140 and 12
    // gives 240. The left edge and vertical centre are set again after the resize to line the bar
    // up with the frame.
    FE::Object::SetSize(mBar, share * w, barH);
    FE::Object::SetTopLeftX(mBar, left);
    FE::Object::SetCenterY(mBar, cy);
}
