// The profile: made once at start-up, defaulted through the options
// interface, saved as its name and unlock mask.
#include "save/user_profile.h"

#include "foundation/base/bstring.h"

#include <cstring>

UserProfile* UserProfile::spUserProfiles[kMaxProfiles] = {};

void UserProfile::Init() {
    if (spUserProfiles[0] != nullptr) return;
    for (UserProfile*& p : spUserProfiles) p = nullptr;
    // The statistics come first in both files.
    FE::Stats::FEStats::CreateInstance();
    UserProfile* profile = new UserProfile;
    spUserProfiles[0] = profile;
    profile->Default();
    profile->RegisterForSave("UserProfile", 0);
}

UserProfile::UserProfile() { mRaceDaySettings.Default(); }

UserProfile::~UserProfile() {
    for (UserProfile*& p : spUserProfiles)
        if (p == this) p = nullptr;
}

void UserProfile::Default() {
    mUnlockMask = 0;
    const char* name = gSaveTextCalls.mGetLocalizedString ? gSaveTextCalls.mGetLocalizedString(kDefaultNameHash) : nullptr;
    SetName(name ? name : "");
    mOptions.Default();
    InitPlaylist();
}

void UserProfile::InitPlaylist() {
    if (!sPlaylistBuilt) {
        sPlaylistBuilt = true;
        mJukebox.Default();
    }
    if (gSaveSoundCalls.mInitializeVibelist) gSaveSoundCalls.mInitializeVibelist(true, 0);
}

void UserProfile::SetName(const char* name) {
    std::memset(mName, 0, sizeof mName);
    // At most 31 characters, so the name always ends inside its field.
    if (name) bStrNCpy(mName, name, kNameSize - 1);
    mName[kNameSize - 1] = '\0';
}

void UserProfile::SaveData(int) {
    WriteStringToChunk(mName, kNameSize, 0);
    WriteIntToChunk(long(s32(mUnlockMask)), 0);
}

bool UserProfile::LoadData(int) {
    ReadString(mName, kNameSize, true);
    mName[kNameSize - 1] = '\0';
    mUnlockMask = u32(ReadInt(true));
    return true;
}
