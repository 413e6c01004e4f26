// The spine of the program: the start-up sequence, the outer loop that paces
// frames, the full frame and the reduced frame that blocking loads and modal
// screens run, and the reclaiming of code that runs only once. The order of
// the calls here is the contract between the subsystems: a later step may
// rely on everything an earlier step created, and several rely on the frame
// order. Main thread only.
#pragma once
#include "foundation/base/assert_hook.h"
#include "platform/os_types.h"

extern float HackTime;                         // s of drawn frames: 0.01666 per drawn frame
extern InstructionRange* gCodeSpaceToRecycle;  // run-once code handed to the small-block allocator
extern int gLastCountedFrame;                  // the frame counter when the frame's game services began

// The start-up sequence; returns when the program is ready for its first frame.
void InitializeEverything(int argc, char** argv);
// One full frame; elapsed is the wall-clock time since the previous frame in ms, 16.16 fixed point.
void MainLoop(int elapsed);
// One reduced frame: no simulation frame, no event queue, no checksum.
void MiniMainLoop();
// Reduced frames while the wrist-strap screen shows; destroys it once finished.
void ShowStrapScreenUntilDone();
// The least a modal screen must keep running: game audio.
void UpdateEssentials();
// Draws one frame unless drawing is being skipped.
void Main_DisplayFrame();
void InitEventSystem();

// Hooks for a debugger to stop on; empty.
void FirstBreakpoint();
void MainLoopBreakpoint();
// The assertion hook installed at start-up; it ignores its arguments.
void Main_MyAssert(const char* format, ...);

// How the outer loop measures a frame. On the console drawing waits for the
// video retrace, so the wall clock paces frames. With no display nothing
// waits: each frame then counts as one video field (20 ms at 50 Hz, 16.67 ms
// at 60 Hz) and runs at once, so runs are fast and their steps repeat exactly.
enum class FramePacing { kWallClock, kVideoField };
void SetFramePacing(FramePacing pacing);
FramePacing GetFramePacing();
float GetVideoFieldMs(); // by the current video mode
// Frames that repeat whatever the host is doing: each frame moves the virtual
// clock by its field, the disc's reads finish by the modelled drive and the
// calling thread drives the clock. Headless runs start this way, and so do
// in-process tests of whole races, which then never race the host's disc.
void UseVirtualFrames();
// Moves the virtual clock by one frame: for a caller running MainLoop itself.
void AdvanceVirtualClock(float ms);
// One frame of ms for a caller running the loop itself: the virtual clock
// moves by ms first (nothing moves on the host clock), then MainLoop runs.
void StepFrame(float ms);

// One pass of the outer loop: measures from mark and runs MainLoop when more
// than Tweak_MinimumRealTimeStep ms have passed (clamped to 32,000 ms). The
// 16.16 ms handed to MainLoop, or 0 when no frame ran; after a frame mark is
// the frame's start. The loop spins on it without yielding.
int OuterLoopPass(unsigned& mark);
constexpr float kMaxFrameMs = 32000.0f;

// After start-up: unloads the boot textures, then starts the race of the
// development settings (SkipFE) or schedules the front end's loading.
void StartFirstGameFlowStep();

// The whole program after the command line: start-up, the first game-flow
// step, then frames until ExitTheGameFlag is set. frames >= 0 sets the flag
// after that many frames; stopWhenReplayEnds sets it once a replay has ended.
// Returns 0.
int RunGame(int argc, char** argv, long frames, bool stopWhenReplayEnds);
long GetFramesRun();
// The state checksum (ComputeStateChecksum) taken after the last frame, before
// the regions are unloaded for the exit. A run the system leaves from inside a
// frame (power, reset, the menu) takes it where it leaves (TakeFinalStateChecksum).
unsigned GetFinalStateChecksum();
// Takes the final state checksum now unless the run has taken it already.
void TakeFinalStateChecksum();
// How the frames kept up with the wall clock, from the end of the first frame
// that found the game loaded (in the front end or racing) to the last frame:
// the figures a windowed run reports at its end (the loading before is left
// out, as its blocking loads stall the frames by design).
struct RunPacing {
    bool mMeasured = false; // the game loaded and a frame ran after
    long mFromFrame = 0;    // the frame the measure starts after
    long mFrames = 0;
    double mWallSeconds = 0.0;
    u64 mTicks = 0;               // simulation ticks run
    int mCappedFrames = 0;        // frames whose step the cap cut
    float mDroppedSeconds = 0.0f; // what the cap dropped from them
};
RunPacing GetRunPacing();
// Called once, at the end of the first frame that finds the game loaded: in
// the front end or racing. Null for none (the default).
void SetGameLoadedHook(void (*hook)());
