// What the saved records ask of the layers above the save layer (sound,
// display, localisation, the game-mode root's custom hubs, the car records),
// installed at start-up by those layers; an empty entry answers as stated.
#pragma once
#include "platform/os_types.h"

struct SaveSoundCalls {
    int (*mGetDefaultPlatformAudioMode)() = nullptr;        // g_pUqXSound's; empty: 0
    int (*mSetAudioRenderMode)(int mode) = nullptr;         // applies it at once; empty: nothing
    int (*mSetAudioModeFromMemoryCard)(int mode) = nullptr; // the mode applied; empty: the mode
    void (*mInitializeVibelist)(bool, int) = nullptr;       // starts the licensed-music jukebox
    bool (*mIsWidescreen)() = nullptr;                      // the console's 16:9 setting; empty: false
};
inline constinit SaveSoundCalls gSaveSoundCalls;

struct SaveTextCalls {
    bool (*mDoesStringExist)(u32 hash) = nullptr;           // empty: false
    const char* (*mGetLocalizedString)(u32 hash) = nullptr; // empty or null: no text
};
inline constinit SaveTextCalls gSaveTextCalls;

// A custom race day as the career file keeps it: the fields of the game-mode
// root's hub record, in their saved order.
struct SavedRaceDay {
    static constexpr int kMaxEvents = 8;
    static constexpr int kGUIDSize = 21, kSaveNameSize = 32, kMaxSaveNameLength = 30;
    s32 mTrack = 0;
    s32 mChallenge = 0;
    s32 mCars[5] = {};
    s32 mBackupCarMode = 0;
    s32 mDifficulty = 0;
    s32 mRepairMarkers = 0;
    s32 mShared = 0;
    s32 mCreatorID = 0;
    s32 mPlayMode = 0;
    char mGUID[kGUIDSize] = {};
    char mSaveName[kSaveNameSize] = {};
    s32 mEventCount = 0; // as read: above 8 the record is cleared
    s32 mRaceKey[kMaxEvents] = {};
    s32 mRaceValue[kMaxEvents] = {};
};

// The game-mode root's custom hubs 0 to 4 (and -1, the one a saved race day
// is played in) as the career file reads and writes them, through the
// gameplay layer; which slots hold a saved race day the race-day commands say.
struct SaveRaceDayCalls {
    bool (*mHasGame)() = nullptr;
    // The custom hub's current record; false without the hub.
    bool (*mGetRecord)(int slot, SavedRaceDay& out) = nullptr;
    // A record read from the file (null: an empty one) for the hub, which
    // builds it with its own setters, clears it when it has 9 events or more
    // or fails the full check, and marks it in use.
    void (*mLoadRecord)(int slot, const SavedRaceDay* record) = nullptr;
};
inline constinit SaveRaceDayCalls gSaveRaceDayCalls;

// The car records of the profile's car database (the vehicle commands come
// through the data layer's game source).
struct SaveCarCalls {
    // An in-use car record of the handle: its short-name and manufacturer-logo
    // hashes; false without one.
    bool (*mCarNameAndLogo)(u32 handle, u32& nameHash, u32& logoHash) = nullptr;
};
inline constinit SaveCarCalls gSaveCarCalls;
