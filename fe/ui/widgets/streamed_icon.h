// Two small display utilities: an icon whose texture is streamed in on demand
// from the renderer's streaming texture packs (coping with the wanted texture
// changing, or the icon going away, while a load is in flight), and a bar
// stretched across a frame in proportion to a value.
#pragma once
#include "platform/os_types.h"

class FEImage;
class FEObject;

// How an icon loads and unloads its texture: the renderer's streaming
// texture calls, replaceable in tests. done(param) comes at a later frame.
struct FEStreamedIconCalls {
    void (*mLoad)(const u32* hash, void (*done)(void* param), void* param);
    void (*mUnload)(u32 hash);
};
extern FEStreamedIconCalls gFEStreamedIconCalls;

class FEStreamedIcon {
public:
    static constexpr int kSlots = 20; // slot 0 is never used: at most 19 icons
    enum State : int { kFree = 0, kInUse = 1, kReleasedWhileLoading = 2 };

    // The handle (1-19) of a new icon on the image, hidden; 0 for a null image or when every slot is taken.
    static int CreateStreamedIcon(FEImage* image);
    static FEStreamedIcon* Get(int handle); // null outside 1-19
    // An icon whose load is in flight frees its slot only when the load completes.
    static void DestroyStreamedIcon(int handle);
    // The loader's completion for a slot (the slot number is the parameter).
    static void OnLoadStreamingTextureComplete(void* slot);
    // The slot's state and the texture whose load is in flight (0: none), for tests.
    static State GetSlotState(int handle);
    static u32 GetLoadingHash(int handle);

    // Nothing without an image or for hash 0.
    void ShowIcon(u32 textureHash);
    u32 GetTextureHash() const { return mTextureHash; }
    bool IsHidden() const { return mHidden; }

private:
    FEStreamedIcon(FEImage* image, int slot) : mSlot(slot), mImage(image) {}
    static void StartLoad(int slot, u32 hash);

    u32 mTextureHash = 0; // the texture wanted; 0 = none
    int mSlot;
    FEImage* mImage;
    bool mHidden = true; // until the first ShowIcon
};

class FEStatsBar {
public:
    FEStatsBar(float min, float max, FEObject* bar, FEObject* frame) : mMin(min), mMax(max), mBar(bar), mFrame(frame) {}
    // The bar spans (v - min) / (max - min) of the frame's width from its left edge.
    void SetValue(u32 unused, float value);

private:
    float mMin, mMax;
    FEObject* mBar;
    FEObject* mFrame;
};
