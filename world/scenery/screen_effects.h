// Full-screen colour effects per player view: five slots with their own
// lifetimes, blended when several requests arrive in one slot; and the
// accumulation-buffer flush request the cameras raise.
#pragma once
#include "platform/os_types.h"

enum ScreenEffectType { SE_TYPE_0 = 0, SE_TYPE_1, SE_TYPE_2, SE_TYPE_3, SE_TYPE_4, SE_NUM_TYPES };
// 0 and 2: the effect lasts one update; 1 and any other value: until removed.
enum ScreenEffectControl { SE_CONTROL_ONE_UPDATE = 0, SE_CONTROL_UNTIL_REMOVED = 1, SE_CONTROL_ONE_UPDATE_B = 2 };

class ScreenEffectDB;

struct ScreenEffectDef {
    float mData[5]; // four colour components, then the intensity (below 0.01: inactive)
    u32 mMore[14];  // copied with the definition
    void (*mUpdate)(ScreenEffectType type, ScreenEffectDB* db); // null: none
};

struct ScreenEffectPaletteDef {
    int mCount; // at most 3
    ScreenEffectType mTypes[3];
    ScreenEffectDef mDefs[3];
    ScreenEffectControl mControls[3];
};

class ScreenEffectDB {
public:
    static constexpr float kMinIntensity = 0.01f;
    struct Control {
        int mControl;
        int mFramesActive;
        bool mActive;
    };

    ScreenEffectDB();
    void Update(float dt);
    void AddScreenEffect(ScreenEffectType type, const ScreenEffectDef* def, u32 replace, ScreenEffectControl control);
    void AddScreenEffect(ScreenEffectType type, float intensity, float a, float b, float c);
    void RemoveScreenEffect(ScreenEffectType type);
    void AddPaletteEffect(const ScreenEffectPaletteDef* palette);

    bool IsActive(ScreenEffectType type) const { return type >= 0 && type < SE_NUM_TYPES && mControls[type].mActive; }
    const ScreenEffectDef& GetDef(ScreenEffectType type) const { return mDefs[type]; }
    const Control& GetControl(ScreenEffectType type) const { return mControls[type]; }
    int GetRequestCount(ScreenEffectType type) const { return mCounts[type]; }
    float GetTime() const { return mTime; }

private:
    Control mControls[SE_NUM_TYPES];
    ScreenEffectDef mDefs[SE_NUM_TYPES];
    int mCounts[SE_NUM_TYPES];
    float mTime; // seconds
};

void FlushAccumulationBuffer();
bool QueryFlushAccumulationBuffer();
void AccumulationBufferFlushed();
// The renderer's pre- and post-display steps.
void TickSFX();
void UpdateAllScreenEFX();
extern bool ScreenEffectDebugFlash; // while set, the palette SE_PaletteFile is applied once
extern ScreenEffectPaletteDef SE_PaletteFile;
