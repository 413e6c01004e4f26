// The front-end engine host wired to the game: what an error package pauses
// (the data layer, the running cinematic, sound), the frame's wall-clock
// time the engine advances by, whether a race exists (packages loaded in one
// take the tint), the disc-error flag (only "DiscError.fng" is drawn while
// it is up) and the room the main menu's package takes in the track
// streamer's pool. No HUD is built yet, so none is hidden.
#include "audio/system/uqx_sound.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_services.h"
#include "gameplay/race/race_status.h"
#include "main/platform/disc_error_task.h"
#include "main/flow/game_flow.h"
#include "main/real_time.h"
#include "world/track/track_streamer.h"
#include "sim/iface/nis.h"

namespace {

const bool sFeHostLinksInstalled = [] {
    cFEngSystems& s = gFEngSystems;
    s.mRequestDataPause = [](bool force) { DALPauseStates::RequestPause(force); };
    s.mRequestDataUnPause = &DALPauseStates::RequestUnPause;
    s.mCinematicExists = [] { return UTL::Singleton<INIS>::Get() != nullptr; };
    s.mPauseCinematic = [](bool pause) {
        if (INIS* nis = UTL::Singleton<INIS>::Get()) pause ? nis->Pause() : nis->UnPause();
    };
    s.mSoundPause = &SoundPause;
    s.mSetSoundControlState = &SetSoundControlState;
    s.mInRaceState = [] { return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING; };
    s.mFrameElapsed = [] { return double(RealTimeElapsed); };
    s.mRaceExists = [] { return GRaceStatus::fObj != nullptr; };
    s.mDiscErrorOccurred = [] { return g_discErrorOccured; };
    // The main menu's package goes into the streamer's pool, compacted
    // downwards first; false (no pool yet, or no room) leaves it to pool 0.
    s.mMakeSpaceInPool = [](int size) {
        return TheTrackStreamer.MakeSpaceInPool(size, true, TrackStreamer::DEFRAG_COMPACT_DOWN);
    };
    return true;
}();

// The front end's pad input reads the game flow's state (no controller error
// is wanted while the front end unloads).
const bool sPadInputInstalled = [] {
    gFEngJoyInputCalls.mGameFlowState = [] { return int(TheGameFlowManager.GetState()); };
    return true;
}();

} // namespace
