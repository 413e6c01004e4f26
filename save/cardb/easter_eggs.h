// The secret codes of the options' code-entry screen and what each unlocks or
// awards. The screen compares the player's buttons with the table's codes and
// reports a match here; an activation is kept in the profile's and the
// career's masks so that it survives, and a new career gets its gifts again.
#pragma once
#include "platform/os_types.h"

class ActionQueue;

enum EasterEggsItem : int { kEasterEggFirst = 0, kEasterEggLast = 16 };

class EasterEggs {
public:
    static constexpr int kItems = 17;
    static constexpr int kCodeSize = 36;
    // The items the masks record (bit n for item n); 16 is kept for the run only.
    static constexpr int kMaskedItems = 16;
    // The stock and preset cars the gift items make.
    static constexpr u32 kPresetCarItem4 = 0xAA55E9BCu, kPresetCarItem11 = 0xB4AD2DCFu;
    static constexpr u32 kStockCarItem5 = 0x3AF6861Bu, kStockCarItem15 = 0x6B8F9A20u;
    static constexpr int kFreeRepairMarker = 15, kFreeRepairMarkers = 5;
    // The front end's input map while the right stick is enabled there.
    static constexpr u32 kRightStickInputMap = 0x58364113u;
    static constexpr int kMenuSoundActivated = 2;

    struct Entry {
        char mCode[kCodeSize]; // the pad sequence, one letter a button (see kButtonLetters)
        s32 mItem;
        u32 mGroup; // 0 none; activating an item clears the marks of its group
        s32 mValue;
        u8 mUnlocked;
        u8 mPersistent; // kept across track unloads
        u8 mEnabled;    // can be activated
    };
    // The letters a code is written in, by the screen's button numbering.
    static constexpr const char* kButtonLetters = "UDLR12AB+-";

    EasterEggs();
    ~EasterEggs();
    EasterEggs(const EasterEggs&) = delete;
    EasterEggs& operator=(const EasterEggs&) = delete;

    // The first call makes the screen's two input queues and enters code entry;
    // items 2-15 take their marks from the career's mask. Later calls do nothing.
    void Activate();
    void ClearButtons() { mButtonCount = 0; }

    bool IsEasterEggUnlocked(EasterEggsItem item) const;
    int GetEasterEggIndex(EasterEggsItem item) const;
    void SetUnlockedField(EasterEggsItem item, bool unlocked);
    void ClearGroup(u32 group);
    // A track unload forgets the items that are not persistent.
    void ClearNonPersistent();

    // A matched code: records it in the masks, tells the front end, marks the
    // item; false when the item cannot be activated.
    bool NewActivateEasterEgg(int index);
    // The activation confirmed: the item's gift.
    void AwardEasterEggActivated(EasterEggsItem item);
    // A new career: the profile's mask again, and every entitled item's gift.
    void RestoreEntitledEggs();

    // The index of the entry whose code is the pressed sequence (letters of
    // kButtonLetters); -1 when none matches.
    int FindCode(const char* pressed) const;

    const Entry* GetTable() const { return mTable; }
    int GetCount() const { return mCount; }
    bool IsCodeEntryActive() const { return mCodeEntryActive != 0; }
    bool WasActivated() const { return mActivated != 0; }
    s32 GetLastValue() const { return mLastValue; }
    ActionQueue* GetQueue(int port) const { return port == 0 || port == 1 ? mQueues[port] : nullptr; }

    // Tells the front end's state manager an item was activated; silent while empty.
    static inline void (*sOnEasterEggActivated)(int item) = nullptr;

private:
    Entry* mTable;
    int mCount;
    ActionQueue* mQueues[2] = {};
    u8 mCodeEntryActive = 0;
    u8 mActivated = 0;
    s32 mLastValue = 0;
    [[maybe_unused]] u8 mButtons[kCodeSize] = {};
    int mButtonCount = 0;
    u8 mQueuesCreated = 0;
};

extern EasterEggs gEasterEggs;
// Set: the front end reads the right stick, and code entry uses its input map.
extern bool bEnableRightStickInFrontend;
// Gives the front end's code entry this table and its unlocks (the program's
// start-up calls it).
void InstallEasterEggCodeEntryCalls();
