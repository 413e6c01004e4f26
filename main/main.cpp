// kerbline: sets up the platform over the chosen disc, switches the input log
// on as the command line asks, runs the game and reports how the run went.
#include "ai/ai_vehicle.h"
#include "audio/engine_voices.h"
#include "audio/game_audio.h"
#include "cars/rendering/car_render_conn.h"
#include "fe/ingame/results_screen.h"
#include "fe/ui/fe_state_manager.h"
#include "game/feedback_trace.h"
#include "foundation/base/setting_registry.h"
#include "gameplay/career/dal_gameplay_source.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/objects/drift_scoring.h"
#include "gameplay/opponents/race_records.h"
#include "foundation/joylog/joylog.h"
#include "foundation/math/bmath.h"
#include "foundation/syslib/timer.h"
#include "input/action_queue.h"
#include "main/command_line.h"
#include "main/dev_settings.h"
#include "main/joylog/joylog_services.h"
#include "main/main_loop.h"
#include "main/race_frame_trace.h"
#include "main/sound_event_trace.h"
#include "main/speech_trace.h"
#include "main/real_time.h"
#include "main/screenshot_notes.h"
#include "movie/mad_decoder.h"
#include "platform/ax/audio_device.h"
#include "platform/dvd.h"
#include "platform/gx/gx_display.h"
#include "platform/host_disc.h"
#include "platform/host_files.h"
#include "platform/host_io.h"
#include "platform/host_lock.h"
#include "platform/host_messages.h"
#include "platform/nand/nand.h"
#include "platform/os_arena.h"
#include "platform/os_power.h"
#include "platform/os_report.h"
#include "platform/os_thread.h"
#include "platform/os_time.h"
#include "platform/pad/pad_host.h"
#include "render/engine/display.h"
#include "save/memcard_manager.h"

#include <csignal>
#include <cstdio>

#ifndef KL_SAMPLE_DISC
#define KL_SAMPLE_DISC "disc"
#endif

namespace {

std::string Directory(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The input log: a replay first, so that a capture can refuse to overwrite it.
bool StartInputLog(const CommandLine& cl, std::string& capture, std::string& saved) {
    if (!cl.mReplay.empty() && !Joylog::StartReplaying(InputLogPath(cl.mSave, cl.mReplay).c_str())) return false;
    if (cl.mCapture.empty()) return true;
    capture = InputLogPath(cl.mSave, cl.mCapture);
    saved = Directory(capture) + "/" + Joylog::kReplayFileName;
    return Joylog::StartCapturing(capture.c_str(), saved.c_str());
}

// The controllers: none while replaying (the log holds every action), else the
// pad script or the host's controllers and keyboard.
bool StartPads(const CommandLine& cl) {
    if (Joylog::IsReplaying()) {
        PlatformPadUseNone();
        return true;
    }
    if (cl.mPadScript.empty()) {
        if (!PlatformPadUseHost()) OSReport("pads: SDL has no controller support here; no controller is read\n");
        return true;
    }
    PadScript script;
    std::string error;
    if (!LoadPadScript(cl.mPadScript.c_str(), script, error)) {
        fprintf(stderr, "kerbline: %s\n", error.c_str());
        return false;
    }
    PlatformPadUseScript(script);
    return true;
}

// What the end of a run reports and closes, whether the game returned or the
// system left (power, reset, return to the menu).
struct RunEnd {
    const CommandLine* mCommandLine = nullptr;
    std::string mCapture, mSaved;
    bool mReplaying = false;
    bool mFinished = false;
};
RunEnd sRun;

int FinishRun() {
    if (sRun.mFinished) return 0;
    sRun.mFinished = true;
    const CommandLine& cl = *sRun.mCommandLine;
    int status = 0;
    if (Joylog::IsCapturing()) {
        bool ok = Joylog::Save();
        Joylog::StopCapturing();
        OSReport("capture: %s (%lld bytes), saved as %s%s\n", sRun.mCapture.c_str(),
                 static_cast<long long>(PlatformHostIOSize(sRun.mCapture.c_str())), sRun.mSaved.c_str(), ok ? "" : " FAILED");
        if (!ok) status = 1;
    } else if (!cl.mCapture.empty()) {
        OSReport("capture: %s ended early (see above)\n", sRun.mCapture.c_str());
        status = 1;
    }
    // The results the race's end kept on its screen.
    ResultsScreen::Print();
    // The race records the run completed or improved.
    if (GRaceStatistics::mObj) GRaceStatistics::mObj->PrintRecords();
    // The career hub the run stands in, as the career front end reads it.
    PrintCareerFacts();
    // The memory-card manager runs with every frame (and for each save or load
    // of the session's career): a run that did not pump it says so here.
    if (const Uq::Memcard::MemcardManager* memcard = Uq::Memcard::MemcardManager::spInstance)
        OSReport("memcard: %d updates of the memory-card manager in %ld frames\n", memcard->GetUpdates(), GetFramesRun());
    // A career played this run goes back to its file (a capture's too, after
    // its last frame). A replay took its career from its log and writes none.
    if (!sRun.mReplaying) GSaveCareerIfOpen();
    // What a test needs to cut the power inside the run's last save (NandStopAfterSector).
    if (const u32 sectors = NANDSectorsWritten()) OSReport("flash: %u sectors written\n", unsigned(sectors));
    u64 audioFrames = PlatformAudioFramesRendered();
    if (!PlatformAudioClose()) status = 1;
    if (!cl.mAudioOut.empty())
        OSReport("audio: %s (%llu frames)\n", cl.mAudioOut.c_str(), static_cast<unsigned long long>(audioFrames));
    // Host lines keep one form whatever the game's language: the game's own
    // time formatter follows the language (a German start writes "24,00").
    char time[32];
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    if (RealTimer.IsSet()) RealTimer.GetHoursMinsSeconds(hours, minutes, seconds, milliseconds);
    std::snprintf(time, sizeof time, "%d:%02d:%02d.%02d", hours, minutes, seconds, milliseconds / 10);
    // A leave from inside a frame (a signal, the window closed) has no checksum yet.
    TakeFinalStateChecksum();
    // Headless frames each count one video field, whatever the host took: that
    // clock is no wall clock. A replay's steps are its capture's, so is its clock.
    OSReport("frames: %ld; %s time: %d ticks (%s); loop counter: %d; seed: 0x%08x; state: 0x%08x\n", GetFramesRun(),
             GetRunClockIsVirtual() ? "virtual-clock" : "wall-clock", RealTimer.GetPackedTime(), time, RealLoopCounter,
             GetRunSeed(), GetFinalStateChecksum());
    // A run paced by the wall clock says how its frames kept up with it.
    const RunPacing pacing = GetRunPacing();
    if (GetFramePacing() == FramePacing::kWallClock && !sRun.mReplaying && pacing.mMeasured && pacing.mWallSeconds > 0.0) {
        const double wall = pacing.mWallSeconds;
        OSReport("pacing: %ld frames after frame %ld in %.2f s of wall clock: %.1f frames a second (video %.0f); %llu "
                 "simulation ticks, %.1f a wall second (real time 60); the step's cap dropped %.2f s in %d frames\n",
                 pacing.mFrames, pacing.mFromFrame, wall, double(pacing.mFrames) / wall, 1000.0 / GetVideoFieldMs(),
                 static_cast<unsigned long long>(pacing.mTicks), double(pacing.mTicks) / wall, pacing.mDroppedSeconds,
                 pacing.mCappedFrames);
    }
    if (sRun.mReplaying) {
        if (Joylog::IsReplaying()) {
            OSReport("replay: stopped after %ld frames, in step\n", GetFramesRun());
        } else if (Joylog::ReplayRanToEnd()) {
            OSReport("replay: ran to its end after %ld frames\n", GetFramesRun());
        } else {
            OSReport("replay: ended after %ld frames: %s\n", GetFramesRun(), Joylog::GetReplayEndReason());
            status = 1;
        }
    }
    if (GxDisplayIsOpen()) {
        OSReport("display: %u frames shown, %u screenshots\n", GxDisplayFramesPresented(), GxDisplayScreenshotsWritten());
        GxDisplayClose();
    }
    fflush(stdout);
    // Reads may still be in flight (a run can end mid-load): stop the device
    // workers and the timer before the statics they use are destroyed.
    SYSTEM_runexits();
    PlatformPadShutdown();
    return status;
}

// The system leaves from inside a frame: the run ends as a finished one does.
// The status stays 0, as the console's ways out have no failure to report.
bool LeaveRun(PlatformLeave) {
    FinishRun();
    return true;
}

// Once loaded, a run that nothing shows and nothing ends says how to see it and how to stop.
void SayHowToSeeAndStop() {
    OSReport("kerbline: running with no display until stopped: Ctrl-C (SIGINT or SIGTERM) ends the run with its\n"
             "  summary, --frames N after N frames. --headless --screenshot-every N DIR writes pictures of the\n"
             "  front end's menus and of its races, --audio-out FILE.wav their sound; --skip-fe starts a race.\n");
}

} // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!ParseCommandLine(argc, argv, KL_SAMPLE_DISC, cl, error)) {
        fprintf(stderr, "kerbline: %s (--help lists the options)\n", error.c_str());
        return 2;
    }
    if (cl.mHelp) {
        fputs(CommandLineUsage(), stdout);
        return 0;
    }
    if (cl.mListSettings) {
        fputs(SettingsTableMarkdown().c_str(), stdout);
        return 0;
    }
    char discError[512];
    if (!PlatformDiscSetRoot(cl.mDisc.c_str(), discError, sizeof(discError))) {
        fprintf(stderr, "kerbline: %s\n", discError);
        return 2;
    }
    PlatformInstallPowerSignals();
    // A write past the file-size limit then fails as any other does, naming its file, instead of killing the run.
    signal(SIGXFSZ, SIG_IGN);
    PlatformSetRestartArguments(argc, argv);
    if (!PlatformArenaInit()) {
        fprintf(stderr, "kerbline: cannot map the memory arenas\n");
        return 1;
    }
    // The save directory, the default one or --save's, is made when missing
    // (owner-only), and held by this run alone: two runs on one directory
    // would write their logs and saves over each other.
    std::string saveError;
    bool writable = MakeSaveDirectory(cl.mSave, saveError);
    char filesError[512];
    if (writable && !PlatformHostFilesSetRoot(cl.mSave.c_str(), filesError, sizeof(filesError))) {
        writable = false;
        saveError = filesError;
    }
    if (writable && PlatformLockDirectory(cl.mSave.c_str(), filesError, sizeof(filesError)) < 0) {
        fprintf(stderr, "kerbline: %s; a run at the same time needs a --save directory of its own\n", filesError);
        return 2;
    }
    std::string capture, saved;
    if (!StartInputLog(cl, capture, saved)) {
        // Named by the file at fault: the replay is opened first, so a capture failed only if it opened.
        const std::string log = !cl.mReplay.empty() && !Joylog::IsReplaying() ? InputLogPath(cl.mSave, cl.mReplay) : capture;
        fprintf(stderr, "kerbline: the input log %s cannot be used (see above)%s%s\n", log.c_str(), writable ? "" : "; ",
                saveError.c_str());
        return 1;
    }
    if (cl.mSkipFE) SkipFE = 1;
    for (const std::string& set : cl.mSets) {
        char why[256];
        if (!SetSettingByAssignment(set.c_str(), why, sizeof why)) {
            fprintf(stderr, "kerbline: --set %s: %s\n", set.c_str(), why);
            return 2;
        }
        NoteSettingSetOnCommandLine(set.c_str());
    }
    PlatformStopAborts(cl.mAbortOnStop);
    PlatformTraceHostMessages(cl.mTracePlatform);
    if (!StartPads(cl)) return 2;
    ActionQueue::sTraceAccepted = cl.mTraceInput;
    EngineVoices::SetTrace(cl.mTraceEngines);
    UqXSound::SetTrace(cl.mTraceAudio);
    AIVehicle::sTraceInput = cl.mTraceAIInput;
    FeedbackTrace::sEnabled = cl.mTraceRumble;
    DriftScoring::sTrace = cl.mTraceRumble;
    RaceFrameTrace::SetEnabled(cl.mTraceRaceFrames);
    CarRenderConn::SetBurstTrace(cl.mTraceRaceFrames);
    RaceFrameTrace::SetFrontEndEnabled(cl.mTraceFeFrames);
    SpeechTrace::SetEnabled(cl.mTraceSpeech);
    SoundEventTrace::SetEnabled(cl.mTraceAudio);
    SetScreenshotNotesTrace(cl.mTraceScreenshots);
    PlatformDvdTraceOpens(cl.mTraceDisc);
    FEStateManager::sTrace = cl.mTraceFe;
    // The display: a window unless --headless asks for none; where no window
    // can be made it says so and runs headless. Only a window changes the run:
    // it is paced by the wall clock, as --wall-clock paces one.
    GxDisplayOptions display;
    display.mScreenshotEvery = static_cast<u32>(cl.mScreenshotEvery);
    display.mScreenshotDir = cl.mScreenshotDir;
    display.mWindow = !cl.mHeadless;
    display.mTracePasses = cl.mTraceGx;
    for (const auto& range : cl.mDrawFrames)
        display.mDrawFrames.emplace_back(static_cast<u32>(range.first), static_cast<u32>(range.second));
    char displayError[700];
    if (cl.mNoDisplay) {
        OSReport("display: none (--no-display); nothing is drawn\n");
    } else if (!GxDisplayOpen(display, displayError, sizeof(displayError))) {
        // Asked for off-screen drawing or screenshots: without them the run is not what was asked.
        if (cl.mHeadless || cl.mScreenshotEvery > 0) {
            fprintf(stderr, "kerbline: %s\n", displayError);
            return 2;
        }
        OSReport("display: none (%s); nothing is drawn\n", displayError);
    }
    // With no display no frame is ever shown: the renderer builds only what
    // the rest of the game reads, and movies decode no pictures.
    eSetNoFrameSeen(!GxDisplayIsOpen());
    MAD_setpicturesunread(!GxDisplayIsOpen());
    const bool wallClock = cl.mWallClock || GxDisplayIsWindowed();
    // Headless runs repeat: frames, disc reads and the seed all follow the
    // virtual clock, which moves one video field per frame.
    if (wallClock) SetFramePacing(FramePacing::kWallClock);
    else UseVirtualFrames();
    if (!wallClock || cl.mSeedGiven) UseFixedRandomSeed(true, cl.mSeedGiven ? cl.mSeed : kFixedRandomSeed);
    // Sound: into the file when asked, else on the device in wall-clock runs, else nowhere.
    AudioSinkKind sink = !cl.mAudioOut.empty() ? AudioSinkKind::kWavFile
                         : wallClock           ? AudioSinkKind::kSdl
                                               : AudioSinkKind::kNull;
    char audioError[1100];
    if (!PlatformAudioOpen(sink, cl.mAudioOut.c_str(), audioError, sizeof(audioError))) {
        fprintf(stderr, "kerbline: %s\n", audioError);
        return 2;
    }

    OSReport("disc: %s\n", PlatformDiscGetRoot());
    if (writable) {
        OSReport("save: %s\n", cl.mSave.c_str());
    } else {
        OSReport("save: %s (not writable: nothing is saved; %s)\n", cl.mSave.c_str(), saveError.c_str());
    }
    OSReport("MEM1 arena: %p-%p (%u bytes)\n", OSGetArenaLo(), OSGetArenaHi(),
             static_cast<unsigned>(static_cast<char*>(OSGetArenaHi()) - static_cast<char*>(OSGetArenaLo())));
    OSReport("MEM2 arena: %p-%p (%u bytes)\n", OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi(),
             static_cast<unsigned>(static_cast<char*>(OSGetMEM2ArenaHi()) - static_cast<char*>(OSGetMEM2ArenaLo())));

    sRun.mCommandLine = &cl;
    sRun.mCapture = capture;
    sRun.mSaved = saved;
    sRun.mReplaying = Joylog::IsReplaying();
    PlatformSetLeaveHook(&LeaveRun);
    if (cl.mFrames < 0 && !sRun.mReplaying && !GxDisplayIsWindowed()) SetGameLoadedHook(&SayHowToSeeAndStop);
    RunGame(argc, argv, cl.mFrames, sRun.mReplaying);
    return FinishRun();
}
