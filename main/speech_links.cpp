// The speech manager's view of the program above it (the sound switches, the
// audio system, the clocks, the speech volume option and the track streamer),
// the game speech module it makes, and the audio system's calls into it.
#include "audio/game_audio.h"
#include "main/real_time.h"
#include "audio/system/sound_parts.h"
#include "speech/manager/game_speech.h"
#include "speech/manager/speech_manager.h"
#include "world/track/track_streamer.h"

namespace {

const bool sSpeechLinksInstalled = [] {
    Speech::ManagerCalls& c = Speech::gManagerCalls;
    c.mIsSoundEnabled = [] { return IsSoundEnabled; };
    c.mIsSpeechEnabled = [] { return IsSpeechEnabled; };
    c.mAudioSystemExists = [] { return g_pUqXSound != nullptr; };
    c.mWorldTimer = [] { return static_cast<unsigned>(WorldTimer.GetPackedTime()); };
    // Wall-clock frames of 1/60 s, from the wall-clock timer's 1/4000 s.
    c.mWallFrames = [] { return static_cast<unsigned>(u64(u32(RealTimer.GetPackedTime())) * 60u / 4000u); };
    // The options record does not answer the speech volume yet: its default, full.
    c.mSpeechVolume = [](float* volume) {
        *volume = 1.0f;
        return true;
    };
    c.mTrackStreamerBacklog = [] { return TheTrackStreamer.GetLoadingBacklog(); };
    // In a single-screen race the game speech module streams the chosen lines.
    c.mCreateGameSpeech = []() -> Speech::Module* { return new Speech::GameSpeech; };

    // The audio system runs the manager through its phases and frames.
    Speech::ManagerEntries& e = Speech::gManagerEntries;
    e.mInit = &Speech::Manager::Init;
    e.mDestroy = &Speech::Manager::Destroy;
    e.mUpdate = &Speech::Manager::Update;
    e.mDeduce = &Speech::Manager::Deduce;
    e.mClearPlayback = &Speech::Manager::ClearPlayback;
    e.mReleaseModule1 = [] {
        if (Speech::Module* m = Speech::Manager::GetSpeechModule(1)) m->ReleaseResource();
    };
    e.mAttachSFXOBJ = [](SFX_Base* object, int type) { Speech::Manager::AttachSFXOBJ(1, object, type); };
    return true;
}();

} // namespace
