// The options interface over the active profile's records.
#include "save/dal_options.h"

#include "data/dal_manager.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "save/dal_options_commands.h"
#include "save/user_profile.h"
#include "foundation/base/setting_registry.h"
#include "foundation/math/bmath.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/build_region.h"

#include <cstdlib>
#include <cstring>

namespace {

// Maps option ids onto fields of the active user profile, with one switch for each kind of access;
// ids a switch does not know go on to the volume lookup or to the per-player and map helpers. The
// accessors that need the profile ask IsInterfaceValid first, because the small helpers below
// follow the profile pointer without a check. IncrementFloat and GetString read back through the
// global data-access manager instead of the records. The sound and text hooks are optional, so
// each is tested before it is called. The current song key and the instance pointer are static
// members and live outside the profile.
const bool sInstalled = [] {
    // The lambda runs during static initialisation; the bool exists so that it does. Whoever calls
    // the maker receives a newly allocated interface.
    gDALInterfaceMakers[5] = [](int slot) -> DALInterface* { return new DALOptions(slot); };
    return true;
}();

// Looked up again at every use, so no pointer to a profile is kept between calls.
UserProfile* Profile() { return UserProfile::Get(); }
// Follows the profile pointer unchecked, as Songs does. Call either, or the helpers built on them,
// only after IsInterfaceValid has returned 1.
OptionsSettings& Options() { return Profile()->GetOptions(); }
AudioSettings& Audio() { return Options().mAudio; }
VideoSettings& Video() { return Options().mVideo; }
GameplaySettings& Gameplay() { return Options().mGameplay; }
Jukebox& Songs() { return Profile()->GetJukebox(); }
bool IsWidescreen() { return gSaveSoundCalls.mIsWidescreen && gSaveSoundCalls.mIsWidescreen(); }
// Falls back to mode 0 when no platform hook is set. Needs no profile, so GetDefaultInt can use
// it.
int DefaultAudioMode() {
    return gSaveSoundCalls.mGetDefaultPlatformAudioMode ? gSaveSoundCalls.mGetDefaultPlatformAudioMode() : 0;
}
// The sign is tested before the cast, since -1 as unsigned would be a huge index. Reads the
// jukebox, so the profile must exist.
bool ValidSong(int index) { return index >= 0 && unsigned(index) < Songs().size(); }

// The copy of a text into a caller's buffer of length bytes, always terminated.
void CopyText(char* buffer, int length, const char* text) {
    // With nothing to copy or nowhere to put it, the buffer keeps its old contents.
    if (buffer == nullptr || length <= 0 || text == nullptr) return;
    // One byte is kept for the terminator: a text of 10 characters into 8 bytes copies 7, and a
    // length of 1 gives an empty string.
    const size_t n = std::min(std::strlen(text), size_t(length - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

} // namespace

DALOptions* DALOptions::mInstance = nullptr;
u32 DALOptions::mCurrentSongKey = 0;

// The newest instance takes over the static pointer.
DALOptions::DALOptions(int number) : DALInterface(number) { mInstance = this; }
DALOptions::~DALOptions() {
    // Only the instance on record clears the pointer, so destroying an older one leaves a newer
    // one registered.
    if (mInstance == this) mInstance = nullptr;
}

int DALOptions::IsInterfaceValid(int, int, int, int) { return Profile() != nullptr ? 1 : 0; }

// The one table of stored volumes, shared by GetFloat and SetFloat. Null means the id is not a
// stored volume; the mastered ids are among those, which is why they can be read but not set.
float* DALOptions::VolumeField(AudioSettings& a, int id) {
    switch (id) {
    case kMasterVol: return &a.mMasterVol;
    case kSpeechVol: return &a.mSpeechVol;
    case kFEMusicVol: return &a.mFEMusicVol;
    case kIGMusicVol: return &a.mIGMusicVol;
    case kSoundEffectsVol: return &a.mSoundEffectsVol;
    case kEngineVol: return &a.mEngineVol;
    case kCarVol: return &a.mCarVol;
    case kAmbientVol: return &a.mAmbientVol;
    case kRiredVol: return &a.mRiredVol;
    default: return nullptr;
    }
}

int DALOptions::GetFloat(int id, float& out, int, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    AudioSettings& a = Audio();
    switch (id) {
    case kHighlightCam: out = Gameplay().mHighlightCam; return 1;
    case kFEScale: out = Video().mFEScale; return 1;
    case kScreenOffsetX: out = Video().mScreenOffsetX; return 1;
    case kScreenOffsetY: out = Video().mScreenOffsetY; return 1;
    case kFFScale: out = Options().mForceFeedback.mScale; return 1;
    // Kept as an integer: a quality set as 2.9 is stored as 2 and read back as 2.0.
    case kAudioQuality: out = float(a.mAudioQuality); return 1;
    // The mastered volumes: products at the moment of the call, never stored.
    case kMasteredSpeechVol: out = a.mMasterVol * a.mSpeechVol; return 1;
    case kMasteredFEMusicVol: out = a.mMasterVol * a.mFEMusicVol; return 1;
    case kMasteredIGMusicVol: out = a.mMasterVol * a.mIGMusicVol; return 1;
    case kMasteredSoundEffectsVol: out = a.mMasterVol * a.mSoundEffectsVol; return 1;
    case kMasteredEngineVol: out = a.mMasterVol * a.mEngineVol; return 1;
    case kMasteredCarVol: out = a.mMasterVol * a.mCarVol; return 1;
    case kMasteredAmbientVol: out = a.mMasterVol * a.mAmbientVol; return 1;
    case kMasteredRiredVol: out = a.mMasterVol * a.mRiredVol; return 1;
    default:
        // Tried last, once the ids with a field or a product of their own have been ruled out.
        if (float* v = VolumeField(a, id)) {
            out = *v;
            return 1;
        }
        return 0; // 5004, 5005, 5095 and everything else
    }
}

int DALOptions::SetFloat(int id, float value, int, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    switch (id) {
    case kHighlightCam: Gameplay().mHighlightCam = value; return 1;
    case kFEScale: Video().mFEScale = value; return 1;
    case kScreenOffsetX: Video().mScreenOffsetX = value; return 1;
    case kScreenOffsetY: Video().mScreenOffsetY = value; return 1;
    case kAudioQuality: Audio().mAudioQuality = s32(value); return 1; // toward zero
    default:
        if (float* v = VolumeField(Audio(), id)) {
            *v = value;
            return 1;
        }
        return 0; // the force-feedback setter is a stub, the mastered ids have none
    }
}

// Steps a fraction through the manager and holds it in 0..1: 0.98 plus 0.05 gives 1.03, stored as
// 1.0. v starts at 0, so a read that writes nothing steps from zero.
int DALOptions::IncPercent(int id, float step) {
    float v = 0.0f;
    gTheDALManager.GetFloat(id, v);
    v += step;
    if (v > 1.0f) v = 1.0f;
    if (v < 0.0f) v = 0.0f;
    gTheDALManager.SetFloat(id, v);
    return 1;
}

int DALOptions::IncrementFloat(int id, float step, int, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    // Five of the nine stored volumes can be stepped. In-game music, engine, ambient and rired
    // return 0 here, though SetFloat takes them.
    switch (id) {
    case kMasterVol:
    case kSpeechVol:
    case kFEMusicVol:
    case kSoundEffectsVol:
    case kCarVol: return IncPercent(id, step);
    default: return 0;
    }
}

int DALOptions::GetInt(int id, int& out, int a1, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    AudioSettings& a = Audio();
    switch (id) {
    case kWidescreen: out = IsWidescreen() ? 1 : 0; return 1; // the console's, not the stored flag
    case kAudioMode: out = a.mAudioMode; return 1;
    case kInteractiveMusicMode: out = a.mInteractiveMusicMode; return 1;
    case kVibelistMode: out = a.mVibelistMode; return 1;
    case kVibelistClassFilter: out = a.mVibelistClassFilter; return 1;
    case kPlayState: out = a.mPlayState; return 1;
    // out is written even when the result is 0, so a caller must look at the result to tell "no
    // song" from a key. The cast keeps all 32 bits, and SetInt casts them back.
    case kVibelistCurrentSong: out = int(mCurrentSongKey); return mCurrentSongKey != 0 ? 1 : 0;
    default: return GetPlayerOrMapInt(id, out, a1);
    }
}

int DALOptions::SetInt(int id, int value, int a1, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    AudioSettings& a = Audio();
    switch (id) {
    // Any non-zero value is stored as 1. GetInt does not read this field.
    case kWidescreen: Video().mWidescreen = value != 0 ? 1 : 0; return 1;
    case kAudioMode:
        // Stored first, then passed to the renderer if a hook is set; without one the choice is
        // still kept in the profile.
        a.mAudioMode = value;
        if (gSaveSoundCalls.mSetAudioRenderMode) gSaveSoundCalls.mSetAudioRenderMode(value);
        return 1;
    case kInteractiveMusicMode: a.mInteractiveMusicMode = value; return 1;
    case kVibelistMode: a.mVibelistMode = value; return 1;
    case kVibelistClassFilter: a.mVibelistClassFilter = value; return 1;
    case kPlayState: a.mPlayState = value; return 1;
    case kVibelistPreview: return VibelistPreview(value);
    case kVibelistSongPlayability:
        if (!ValidSong(a1)) return 0;
        // Here a1 is the song's index. Positive values become 2 and the rest 0, the same two
        // states IncrementInt switches between.
        Songs()[unsigned(a1)].mPlayability = value > 0 ? 2 : 0;
        return 1;
    case kVibelistCurrentSong: mCurrentSongKey = u32(value); return 1;
    default: return SetPlayerOrMapInt(id, value, a1);
    }
}

int DALOptions::IncrementInt(int id, int step, int a1, int a2, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    AudioSettings& a = Audio();
    switch (id) {
    case kAudioMode: {
        // Wraps over the three modes in both directions. In C++ the remainder takes the sign of
        // the dividend, so mode 0 with step -1 gives -1, which becomes 2; mode 2 with step 1 gives
        // 0.
        const int m = (a.mAudioMode + step) % 3;
        // Goes through SetInt so that the render-mode hook hears of the change too.
        return SetInt(kAudioMode, m < 0 ? m + 3 : m, -1, -1, -1);
    }
    // A two-state switch: step is ignored, and any non-zero value goes to 0.
    case kVibelistClassFilter: a.mVibelistClassFilter = a.mVibelistClassFilter == 0 ? 1 : 0; return 1;
    case kPlayState: a.mPlayState = a.mPlayState == 0 ? 1 : 0; return 1;
    // a1 picks the song, and the sign of step picks the direction it moves.
    case kVibelistSongPosition: return IncVibelistSongPosition(a1, step);
    case kVibelistSongPlayability: {
        if (!ValidSong(a1)) return 0;
        u8& p = Songs()[unsigned(a1)].mPlayability;
        p = p == 0 ? 2 : 0;
        return 1;
    }
    default: return IncPlayerOrMapInt(id, step, a1, a2);
    }
}

int DALOptions::VibelistPreview(int index) {
    if (!ValidSong(index)) return 0;
    // Looks up the song's music record by the key in the jukebox entry.
    Attrib::Instance song(Attrib::FindCollection(JukeboxKeys::kMusicClass, Songs()[unsigned(index)].mSongKey));
    song.SetDefaultLayout(JukeboxKeys::kMusicLayoutSize);
    const u32* words = static_cast<const u32*>(song.GetLayoutPointer());
    // Without a layout the message is still sent, with 0 as the music id.
    MControlWayscore(true, words ? words[JukeboxKeys::kMusicIdWord] : 0u, 0u, 0u).Send(Verude::kPortWayscore5);
    return 1;
}

int DALOptions::IncVibelistSongPosition(int index, int direction) {
    // Anything but a positive direction, 0 included, means the entry before.
    const int neighbour = direction > 0 ? index + 1 : index - 1;
    // Both ends of the swap must exist, so the first song cannot move up nor the last one down;
    // the order does not wrap round.
    if (!ValidSong(index) || !ValidSong(neighbour) || neighbour == index) return 0;
    Jukebox& songs = Songs();
    // A copy, not a reference: the next line overwrites this entry.
    const JukeboxEntry t = songs[unsigned(index)];
    songs[unsigned(index)] = songs[unsigned(neighbour)];
    songs[unsigned(neighbour)] = t;
    return 1;
}

int DALOptions::GetString(int id, char* buffer, int length, int, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    switch (id) {
    case kScreenOffsetX:
    case kScreenOffsetY:
    case kBrightness:
    case kFFScale:
    case kMasterVol:
    case kSpeechVol:
    case kFEMusicVol:
    case kIGMusicVol:
    case kSoundEffectsVol:
    case kCarVol:
    case kPCBrightness: {
        // Stays 0 if the manager writes nothing, and the text is then "0%".
        float v = 0.0f;
        gTheDALManager.GetFloat(id, v);
        DALOptionsCommands::GetPercentOptionString text(v, buffer, length);
        // The command lives on this stack frame and writes straight into the caller's buffer, so
        // it has to run before the call returns.
        gTheDALManager.HandleCommand(&text, -1);
        return 1;
    }
    case kAudioMode: {
        int mode = 0;
        gTheDALManager.GetInt(kAudioMode, mode, 0);
        // Guards the index into the three names. For another mode, or without a text hook, the
        // buffer is untouched although the result is still 1.
        if (mode >= 0 && mode <= 2 && gSaveTextCalls.mGetLocalizedString)
            CopyText(buffer, length, gSaveTextCalls.mGetLocalizedString(kAudioModeNames[mode]));
        return 1;
    }
    default: return PlayerOrMapString(id, buffer, length);
    }
}

// Makes no validity check, so the cases listed here must not touch the profile; they use constants
// and the sound hooks.
int DALOptions::GetDefaultInt(int id, int& out, int, int, int) {
    switch (id) {
    case kAudioQuality: out = 3; return 1;
    case kWidescreen: out = IsWidescreen() ? 1 : 0; return 1;
    case kAudioMode: out = DefaultAudioMode(); return 1;
    case kInteractiveMusicMode: out = 1; return 1;
    case kVibelistMode: out = 0; return 1;
    case kVibelistClassFilter: out = 1; return 1;
    case kPlayState: out = 1; return 1;
    default: return PlayerOrMapDefault(id, out);
    }
}

int DALOptions::GetDefaultFloat(int id, float& out, int, int, int) {
    // Unlike GetDefaultInt, answers only while a profile exists, although the values are
    // constants.
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    switch (id) {
    case kHighlightCam: out = 127.5f; return 1;
    case kScreenOffsetX:
    case kScreenOffsetY: out = 0.0f; return 1;
    case kAudioQuality: out = 3.0f; return 1;
    // The one volume that starts at half; the other eight start at full.
    case kCarVol: out = 0.5f; return 1;
    case kFEScale:
    case kFFScale:
    case kMasterVol:
    case kSpeechVol:
    case kFEMusicVol:
    case kIGMusicVol:
    case kSoundEffectsVol:
    case kEngineVol:
    case kAmbientVol:
    case kRiredVol: out = 1.0f; return 1;
    default: return 0;
    }
}
