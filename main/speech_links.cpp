// The speech manager's view of the program above it: the sound switches, the
// audio system, the clocks, the speech volume option and the track streamer.
#include "audio/game_audio.h"
#include "main/real_time.h"
#include "speech/manager/speech_manager.h"
#include "world/track/track_streamer.h"

namespace {

const bool sInstalled = [] {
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
    return true;
}();

} // namespace
