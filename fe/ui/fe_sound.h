// Front-end sounds: screens ask for a menu sound by id (move, accept, back,
// blocked, ...) or by name; the current sound template (a frontend_sfx
// collection the active screen pushed) maps ids to sound names, and one shared
// mapping turns sound names into the game audio's menu sound triggers, which
// play through the presentation calls (silent while nothing is installed).
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

class FESound {
public:
    static FESound* mInstance;

    static constexpr u32 kClass = stringhash32("frontend_sfx");
    static constexpr u32 kBaseTemplate = 0xC5CAF6EC;
    static constexpr u32 kDialogTemplate = stringhash32("dialog");
    static constexpr u32 kKeyboardTemplate = 0xF992B1B5;
    static constexpr u32 kNoTemplate = 0xEEC2271A; // stringhash32("default"): no template
    static constexpr u32 kMappingCollection = 0xC831160A;
    static constexpr u32 kMappingKey = 0x46BB78E9;      // records {sound name hash, trigger}
    static constexpr u32 kNoneHash = 0x001A076F;        // FEHash("NONE")
    static constexpr int kDepth = 10;
    static constexpr int kIds = 32;
    static_assert(kClass == 0xE0B75B79 && kNoTemplate == stringhash32("default"));
    // The attribute key of each id's sound name; ids 7 and 8 read the layout's words 1 and 0 (key 0 here).
    static constexpr u32 kIdKeys[kIds] = {
        0xAFEF797D, 0x16E42CAB, 0xE48ACF0D, 0xEC201E44, 0xF554C4B9, 0x55F90382, 0,          0,
        0x8E351ADA, 0x936D4500, 0x423AE82F, 0x4E7D0080, 0x2B6DBA45, 0x414E5C69, 0xBAF0C94B, 0x4079D450,
        0xF4B4A069, 0x1618F017, 0x3C5B27BE, 0x6115967E, 0x3BE016ED, 0xB720A721, 0xD2164AE9, 0xF639B17F,
        0xE228053E, 0xE0E72846, 0xEB369C8A, 0x64D16A7E, 0x01ECFA6E, 0x4FF30D68, 0xDFCCEAD3, 0xCB5513B0};
    struct Mapping {
        u32 mSoundHash;
        s32 mTrigger;
    };

    // Makes the singleton (once) with the base template pushed.
    static void Init();
    static void Shutdown();

    // Past the depth pushes are counted, not kept.
    void PushSoundTemplate(u32 key);
    // An empty stack stays empty.
    void PopSoundTemplate();
    u32 GetCurTemplateKey() const;
    int GetDepth() const { return mTop + 1; }
    // 0 without a template, its collection, or for an id outside 1-32.
    u32 GetSoundNameHashFromId(int id) const;
    static int GetUisndFromSoundNameHash(u32 hash);
    static void PlaySound(u32 hash);
    // Sees every sound asked for by name hash, mapped or not (tests and traces).
    static void (*sRequested)(u32 hash);
    // Sees every sound asked for by id, before its template maps it (tests).
    static void (*sRequestedId)(int id);
    // Nothing without the singleton, for 0, "NONE" or 0xFFFFFFFF.
    static void Play(int id);
    static void Play(const char* name);

private:
    u32 mStack[kDepth] = {};
    int mTop = -1;
};

// A screen's template for its lifetime: pushed when built, popped when destroyed.
class FESoundTemplateScope {
public:
    explicit FESoundTemplateScope(u32 key) {
        if (FESound::mInstance) FESound::mInstance->PushSoundTemplate(key);
    }
    ~FESoundTemplateScope() {
        if (FESound::mInstance) FESound::mInstance->PopSoundTemplate();
    }
    FESoundTemplateScope(const FESoundTemplateScope&) = delete;
    FESoundTemplateScope& operator=(const FESoundTemplateScope&) = delete;
};

// The ids of the menu moves every sound template maps the same way, for the
// screens that play them without a class of their own to hold them.
inline constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundDown = 5, kSoundUp = 6, kSoundLeft = 7, kSoundRight = 8;
inline constexpr int kSoundBlockedDown = 20, kSoundBlockedUp = 21, kSoundBlockedLeft = 22, kSoundBlockedRight = 23;
