// The options records: defaults from the options interface, the saved chunk
// lists, and the checks a loaded value passes before it is kept.
#include "save/options_settings.h"

#include "data/dal_manager.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/setting_registry.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/race_calls.h"

#include <cmath>
#include <cstdlib>

// Read by PlayerSettings::Default for the first player when SkipFE is set; otherwise the option's
// own default decides.
int HUDBestLineOn = 0;
// Goes through the setting's text form, whatever type it is registered with. An unknown name gives
// 0, which callers cannot tell from a setting that is 0.
int OptionDefaults::DevSetting(const char* name) {
    const SettingRegistration* s = FindSetting(name);
    if (s == nullptr) return 0;
    char text[32];
    s->Format(text, int(sizeof text));
    return std::atoi(text);
}
static SettingRegistration sBestLineSetting("HUDBestLineOn", HUDBestLineOn, 0, 1);
int HUDInGameLeaderboardOn = 0;
static SettingRegistration sInGameLeaderboardSetting("HUDInGameLeaderboardOn", HUDInGameLeaderboardOn, 0, 1);

// When the interface has no default for id, the field keeps what it held. CheckedInt relies on
// this: it fills the field with its lower bound first.
void OptionDefaults::Int(int id, s32& field) {
    int v = 0;
    if (gTheDALManager.GetDefaultInt(id, v)) field = v;
}
// Keeps only the low eight bits of the default.
void OptionDefaults::Byte(int id, u8& field) {
    int v = 0;
    if (gTheDALManager.GetDefaultInt(id, v)) field = u8(v);
}
void OptionDefaults::Float(int id, float& field) {
    float v = 0.0f;
    if (gTheDALManager.GetDefaultFloat(id, v)) field = v;
}

namespace {

using Uq::Memcard::IMemcardSavable;

// A loaded value is kept only inside its option's range; outside it (or not
// a number) the option's default stands in, as after a reset.
float CheckedFloat(float loaded, int id, float lo, float hi) {
    // The finite test matters most when the bounds are infinite, as in CheckedNumber, where an
    // infinity would otherwise pass. Both bounds are inclusive.
    if (std::isfinite(loaded) && loaded >= lo && loaded <= hi) return loaded;
    float field = lo;
    OptionDefaults::Float(id, field);
    return field;
}
// For example 1.0 is kept, while 1.5 is replaced by the default of id, or by 0.0 if there is none.
float CheckedFraction(float loaded, int id) { return CheckedFloat(loaded, id, 0.0f, 1.0f); }
// With infinite bounds every finite value passes; only infinities and NaN fall back to the
// default.
float CheckedNumber(float loaded, int id) { return CheckedFloat(loaded, id, -HUGE_VALF, HUGE_VALF); }
// The comparison is made on the long, before narrowing. With bounds 0 and 2, a loaded 3 gives the
// default of id, or 0 when the interface has none.
s32 CheckedInt(long loaded, int id, long lo, long hi) {
    if (loaded >= lo && loaded <= hi) return s32(loaded);
    s32 field = s32(lo);
    OptionDefaults::Int(id, field);
    return field;
}

} // namespace

// ---- VideoSettings ----

void VideoSettings::Default() {
    OptionDefaults::Float(5001, mFEScale);
    OptionDefaults::Float(5002, mScreenOffsetX);
    OptionDefaults::Float(5003, mScreenOffsetY);
    OptionDefaults::Byte(5065, mWidescreen);
}

// Every key is 0, so only the order identifies a value. LoadData must read the same types in the
// same order, and a value added or moved here has to be added or moved there too.
void VideoSettings::SaveData(int) {
    WriteFloatToChunk(mFEScale, 0);
    WriteFloatToChunk(mScreenOffsetX, 0);
    WriteFloatToChunk(mScreenOffsetY, 0);
    WriteBoolToChunk(mWidescreen != 0, 0);
}

bool VideoSettings::LoadData(int) {
    mFEScale = CheckedNumber(ReadFloat(true), 5001);
    mScreenOffsetX = CheckedNumber(ReadFloat(true), 5002);
    mScreenOffsetY = CheckedNumber(ReadFloat(true), 5003);
    mWidescreen = ReadBool(true) ? 1 : 0;
    // True even after a bad read: the readers themselves set sAbortLoad, so the failure is not
    // lost.
    return true;
}

// ---- ForceFeedbackSettings ----

void ForceFeedbackSettings::SaveData(int) { WriteFloatToChunk(mScale, 0); }

bool ForceFeedbackSettings::LoadData(int) {
    // The scale is a fraction, so anything outside 0 to 1 gives way to the default before it is
    // passed on.
    mScale = CheckedFraction(ReadFloat(true), 5006);
    // The options interface has no setter for it: nothing more happens.
    gTheDALManager.SetFloat(5006, mScale);
    return true;
}

// ---- GameplaySettings ----

void GameplaySettings::Default() {
    OptionDefaults::Byte(5047, mAutosave);
    OptionDefaults::Byte(5048, mRearView);
    OptionDefaults::Byte(5049, mPictureInPicture);
    OptionDefaults::Byte(5050, mDamage);
    OptionDefaults::Byte(5052, mUnits);
    OptionDefaults::Byte(5054, mRacingMinimap);
    OptionDefaults::Byte(5055, mExploringMinimap);
    OptionDefaults::Byte(5134, mReplay);
    OptionDefaults::Byte(5064, mCrashPlayback);
    OptionDefaults::Byte(5051, mNamesAbove);
    // The helper takes an s32 while the field is a u32. Starting from the current value keeps the
    // field unchanged when there is no default.
    s32 items = s32(mMapItems);
    OptionDefaults::Int(5056, items);
    mMapItems = u32(items);
    OptionDefaults::Byte(5058, mMapZoom);
    OptionDefaults::Byte(5059, mPursuitMapZoom);
    OptionDefaults::Byte(5060, mMapView);
    OptionDefaults::Byte(5061, mMapHelpShown);
    OptionDefaults::Byte(5062, mRandomEncounterHelpShown);
    OptionDefaults::Byte(5063, mJumpCamera);
    OptionDefaults::Float(5000, mHighlightCam);
}

// The order here is not that of Default: mReplay and mNamesAbove come straight after mUnits.
// LoadData follows this one.
void GameplaySettings::SaveData(int) {
    WriteBoolToChunk(mAutosave != 0, 0);
    WriteBoolToChunk(mRearView != 0, 0);
    WriteBoolToChunk(mPictureInPicture != 0, 0);
    WriteBoolToChunk(mDamage != 0, 0);
    // The byte goes out as a four-byte integer chunk, so it must be read with ReadInt; ReadBool
    // accepts only a one-byte chunk.
    WriteIntToChunk(mUnits, 0);
    WriteIntToChunk(mReplay, 0);
    WriteIntToChunk(mNamesAbove, 0);
    WriteIntToChunk(mCrashPlayback, 0);
    WriteIntToChunk(mRacingMinimap, 0);
    WriteIntToChunk(mExploringMinimap, 0);
    // All 32 bits survive the trip: 0x80000001 is passed as a negative number, and the u32 cast in
    // LoadData turns it back into the same bits.
    WriteIntToChunk(long(s32(mMapItems)), 0);
    WriteIntToChunk(mMapZoom, 0);
    WriteIntToChunk(mPursuitMapZoom, 0);
    WriteIntToChunk(mMapView, 0);
    WriteBoolToChunk(mMapHelpShown != 0, 0);
    WriteBoolToChunk(mRandomEncounterHelpShown != 0, 0);
    WriteBoolToChunk(mJumpCamera != 0, 0);
    WriteFloatToChunk(mHighlightCam, 0);
}

bool GameplaySettings::LoadData(int) {
    mAutosave = ReadBool(true);
    mRearView = ReadBool(true);
    mPictureInPicture = ReadBool(true);
    mDamage = ReadBool(true);
    mUnits = u8(ReadInt(true));
    mReplay = u8(ReadInt(true));
    mNamesAbove = u8(ReadInt(true));
    mCrashPlayback = u8(ReadInt(true));
    mRacingMinimap = u8(ReadInt(true));
    mExploringMinimap = u8(ReadInt(true));
    mMapItems = u32(ReadInt(true));
    mMapZoom = u8(ReadInt(true));
    mPursuitMapZoom = u8(ReadInt(true));
    mMapView = u8(ReadInt(true));
    mMapHelpShown = ReadBool(true);
    mRandomEncounterHelpShown = ReadBool(true);
    mJumpCamera = ReadBool(true);
    mHighlightCam = CheckedNumber(ReadFloat(true), 5000);
    return true;
}

// ---- AudioSettings ----

void AudioSettings::Default() {
    OptionDefaults::Float(5007, mMasterVol);
    OptionDefaults::Float(5008, mSpeechVol);
    OptionDefaults::Float(5011, mFEMusicVol);
    OptionDefaults::Float(5013, mIGMusicVol);
    OptionDefaults::Float(5015, mSoundEffectsVol);
    OptionDefaults::Float(5017, mEngineVol);
    OptionDefaults::Float(5019, mCarVol);
    OptionDefaults::Float(5021, mAmbientVol);
    OptionDefaults::Float(5023, mRiredVol);
    OptionDefaults::Int(5066, mAudioMode);
    OptionDefaults::Int(5067, mInteractiveMusicMode);
    OptionDefaults::Int(5068, mVibelistMode);
    OptionDefaults::Int(5070, mVibelistClassFilter);
    OptionDefaults::Int(5009, mAudioQuality);
    OptionDefaults::Int(5071, mPlayState);
}

// Nine volumes, then six integers. mPlayState is written before mAudioQuality, the reverse of
// their order in Default.
void AudioSettings::SaveData(int) {
    for (float v : {mMasterVol, mSpeechVol, mFEMusicVol, mIGMusicVol, mSoundEffectsVol, mEngineVol, mCarVol,
                    mAmbientVol, mRiredVol})
        WriteFloatToChunk(v, 0);
    WriteIntToChunk(mAudioMode, 0);
    WriteIntToChunk(mInteractiveMusicMode, 0);
    WriteIntToChunk(mVibelistMode, 0);
    WriteIntToChunk(mVibelistClassFilter, 0);
    WriteIntToChunk(mPlayState, 0);
    WriteIntToChunk(mAudioQuality, 0);
}

bool AudioSettings::LoadData(int) {
    struct Volume {
        float* mField;
        int mId;
    };
    // The rows must stay in the order in which SaveData writes the volumes, since each pass of the
    // loop takes the next chunk. The id beside each field selects the default that replaces a bad
    // value.
    const Volume volumes[] = {{&mMasterVol, 5007}, {&mSpeechVol, 5008},       {&mFEMusicVol, 5011},
                              {&mIGMusicVol, 5013}, {&mSoundEffectsVol, 5015}, {&mEngineVol, 5017},
                              {&mCarVol, 5019},     {&mAmbientVol, 5021},      {&mRiredVol, 5023}};
    for (const Volume& v : volumes) *v.mField = CheckedFraction(ReadFloat(true), v.mId);
    // Checked before the sound hook at the end receives it, so the hook sees a mode from 0 to 2
    // unless the default itself lies outside that.
    mAudioMode = CheckedInt(ReadInt(true), 5066, 0, 2);
    mInteractiveMusicMode = s32(ReadInt(true));
    mVibelistMode = s32(ReadInt(true));
    mVibelistClassFilter = CheckedInt(ReadInt(true), 5070, 0, 1);
    mPlayState = s32(ReadInt(true));
    mAudioQuality = s32(ReadInt(true));
    // The hook's answer replaces the loaded mode; with no hook set, the loaded mode stays.
    if (gSaveSoundCalls.mSetAudioModeFromMemoryCard) mAudioMode = gSaveSoundCalls.mSetAudioModeFromMemoryCard(mAudioMode);
    return true;
}

// ---- PlayerSettings ----

void PlayerSettings::Default() {
    // Entry i takes option 5025 + i, so the order is fixed by the ids: mGauges is 5025, mCrewInfo
    // 5033 and mDriveWithAnalog 5035. Moving an entry would give fields each other's defaults.
    u8* const hud[] = {&mGauges, &mPosition, &mLapInfo, &mRaceInfo, &mScore, &mRumble,
                       &mLeaderboard, &mSectorDisplay, &mCrewInfo, &mGearChangePrompt, &mDriveWithAnalog};
    for (int i = 0; i < 11; ++i) OptionDefaults::Byte(5025 + i, *hud[i]);
    for (int i = 0; i < kNumRaceModeOptions; ++i) OptionDefaults::Byte(kRaceModeOptionIds[i], mRaceModeOptions[i]);
    OptionDefaults::Int(5036, mSteeringSensitivity);
    OptionDefaults::Int(5037, mControllerConfig);
    OptionDefaults::Int(5038, mCurrentCamera);
    OptionDefaults::Int(5042, mAssistLevel);
    OptionDefaults::Byte(5039, mSplitTimeType);
    OptionDefaults::Byte(5040, mTransmission);
    OptionDefaults::Byte(5041, mHandling);
    OptionDefaults::Byte(5044, mHudTextPopups);
    // Must come before the SkipFE check, which overwrites it in both directions: the line is
    // switched off as well as on.
    OptionDefaults::Byte(5045, mHudBestLine);
    // A run that skips the front end shows player 1 the line only when asked.
    if (mPlayerIndex == 0 && OptionDefaults::DevSetting("SkipFE")) mHudBestLine = HUDBestLineOn ? 1 : 0;
    OptionDefaults::Byte(5046, mHudArrows);
    // Here the check that follows can only switch the leaderboard on; when HUDInGameLeaderboardOn
    // is 0 this default stands.
    OptionDefaults::Byte(5043, mHudInGameLeaderboard);
    // A run that skips the front end may start with the in-race leaderboard shown.
    if (mPlayerIndex == 0 && OptionDefaults::DevSetting("SkipFE") && HUDInGameLeaderboardOn) mHudInGameLeaderboard = 1;
}

void PlayerSettings::SaveData(int) {
    // mCrewInfo is not in this list, unlike the one in Default: it is written near the end, after
    // the HUD integers.
    for (u8 b : {mGauges, mPosition, mLapInfo, mRaceInfo, mScore, mRumble, mLeaderboard, mSectorDisplay,
                 mGearChangePrompt, mDriveWithAnalog})
        WriteBoolToChunk(b != 0, 0);
    for (s32 v : {mControllerConfig, mCurrentCamera, s32(mSplitTimeType), s32(mTransmission), s32(mHandling)})
        WriteIntToChunk(v, 0);
    // One chunk for each array element, so a change in the array's size shifts every chunk after
    // it.
    for (u8 b : mRaceModeOptions) WriteIntToChunk(b, 0);
    // Written as integers although they are bytes, so LoadData takes them with ReadInt.
    for (u8 b : {mHudInGameLeaderboard, mHudArrows, mHudBestLine, mHudTextPopups}) WriteIntToChunk(b, 0);
    WriteBoolToChunk(mCrewInfo != 0, 0);
    WriteIntToChunk(mSteeringSensitivity, 0);
    WriteIntToChunk(mAssistLevel, 0);
}

bool PlayerSettings::LoadData(int) {
    for (u8* b : {&mGauges, &mPosition, &mLapInfo, &mRaceInfo, &mScore, &mRumble, &mLeaderboard, &mSectorDisplay,
                  &mGearChangePrompt, &mDriveWithAnalog})
        *b = ReadBool(true) ? 1 : 0;
    mControllerConfig = s32(ReadInt(true));
    // Zero to four covers the five cameras that ScrollDriveCam cycles through.
    mCurrentCamera = CheckedInt(ReadInt(true), 5038, 0, 4);
    mSplitTimeType = u8(ReadInt(true));
    mTransmission = u8(ReadInt(true));
    mHandling = u8(ReadInt(true));
    for (int i = 0; i < kNumRaceModeOptions; ++i) {
        // Read before the kind of entry is known, so that both branches use up exactly one chunk.
        const long v = ReadInt(true);
        const bool camera = i == kGripCamera || i == kDriftCamera || i == kDragCamera || i == kSpeedCamera;
        // A camera byte outside the five cameras would pick no camera view.
        if (camera) mRaceModeOptions[i] = u8(CheckedInt(v, kRaceModeOptionIds[i], 0, 4));
        else mRaceModeOptions[i] = u8(v);
    }
    for (u8* b : {&mHudInGameLeaderboard, &mHudArrows, &mHudBestLine, &mHudTextPopups}) *b = u8(ReadInt(true));
    mCrewInfo = ReadBool(true) ? 1 : 0;
    mSteeringSensitivity = s32(ReadInt(true));
    mAssistLevel = s32(ReadInt(true));
    return true;
}

// Maps a race type to the saved byte that holds its camera. Types 15 and 22, negatives and
// anything above 31 have none and give null, which both callers check. The pointer leads into this
// object's own array, so writing through it changes the setting.
u8* PlayerSettings::CameraByte(int raceType) {
    if (raceType >= 0 && raceType <= 5) return &mRaceModeOptions[kSpeedCamera];
    if (raceType >= 6 && raceType <= 14) return &mRaceModeOptions[kGripCamera];
    if (raceType >= 16 && raceType <= 21) return &mRaceModeOptions[kDragCamera];
    if (raceType >= 23 && raceType <= 31) return &mRaceModeOptions[kDriftCamera];
    return nullptr;
}

ePlayerSettingsCameras PlayerSettings::GetCurrentCamera() const {
    // The cast only lets this const method share the lookup; nothing is written through the
    // pointer.
    const u8* byte = const_cast<PlayerSettings*>(this)->CameraByte(Sim::RaceType());
    return byte ? ePlayerSettingsCameras(*byte) : PSC_CLOSE;
}

// For a race type without a camera byte the choice is dropped, and GetCurrentCamera goes on
// answering PSC_CLOSE.
void PlayerSettings::SetCurrentCamera(ePlayerSettingsCameras camera) {
    if (u8* byte = CameraByte(Sim::RaceType())) *byte = u8(camera);
}

// Steps of 1 and -1 look for the next selectable camera in that direction. Any other step leaves
// the camera as it is, but still stores it and raises the flag at the end.
void PlayerSettings::ScrollDriveCam(int step) {
    int c = GetCurrentCamera();
    if (step == 1 || step == -1) {
        const int start = c;
        for (int tries = 0; tries < 5; ++tries) {
            // Adding 5 keeps the remainder from going negative: from camera 0 a step of -1 gives
            // 4, and from 4 a step of 1 gives 0.
            c = (c + step + 5) % 5;
            if (IsPlayerCameraSelectable(GetPOVTypeFromPlayerCamera(c))) break;
            if (tries == 4) c = start; // none selectable: the camera stays
        }
    }
    // Stored under the current race type only; the cameras of the other kinds of race are not
    // touched.
    SetCurrentCamera(ePlayerSettingsCameras(c));
    Sim::gCameraChangedAfterDefaultCameraOverride = 1;
}

// The bool is ignored; the overload that takes a race type does the work.
u32 PlayerSettings::GetControllerAttribs(int kind, bool) const { return GetControllerAttribs(kind, Sim::RaceType()); }

// The two fixed rules come first, so the hook cannot allow a view that they refuse.
bool IsPlayerCameraSelectable(int view) {
    // Starts at 0, so the hood view is refused only when the query actually supplies a nonzero
    // value.
    int split = 0;
    gTheDALManager.GetInt(3035, split);
    if (view == kPOVHood && split != 0) return false;
    if (view == kPOVDrift) {
        int type = 0;
        // The drift view needs both a successful query and type 3; a failed query refuses it.
        if (!gTheDALManager.GetInt(3013, type) || type != 3) return false;
    }
    // Without a hook, each view that passed the rules above counts as selectable.
    return gPlayerCameraCalls.mIsViewSelectable ? gPlayerCameraCalls.mIsViewSelectable(view) : true;
}

// ---- OptionsSettings ----

OptionsSettings::OptionsSettings() {
    for (int i = 0; i < kNumPlayers; ++i) {
        // Default applies the SkipFE overrides to index 0 only, so the index has to be set before
        // defaults are loaded.
        mPlayers[i].SetPlayerIndex(i);
        char name[32];
        // Gives PlayerSettings0, PlayerSettings1 and so on. The hash of the name becomes the
        // record's chunk key, so each player needs a different name, and a changed name changes
        // the key.
        bSNPrintf(name, int(sizeof name), "PlayerSettings%d", i);
        // Kind 0 puts each player's record in the profile file's list.
        mPlayers[i].RegisterForSave(name, 0);
    }
}

void OptionsSettings::Default() {
    mVideo.Default();
    // The scale is the one value this record saves, so its default is loaded straight into the
    // field.
    OptionDefaults::Float(5006, mForceFeedback.mScale);
    mAudio.Default();
    mGameplay.Default();
    for (PlayerSettings& p : mPlayers) p.Default();
}
