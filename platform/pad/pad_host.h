// The host side of the remote libraries: which back end feeds them (none, the
// host's SDL game controllers and keyboard, or a pad script), the once-per-frame
// step of that back end, the sampling alarm it drives and, for tests, the log of
// motor commands. Main thread only, except where noted.
#pragma once
#include "platform/os_thread.h"
#include "platform/os_time.h"
#include "platform/pad/pad_script.h"

enum class PadBackEnd { kNone, kHost, kScript };

// No remote anywhere: every probe and read reports no controller.
void PlatformPadUseNone();
// SDL game controllers (controller i on port i) and the keyboard (port 0 when
// the video subsystem starts). False when SDL cannot start its controller
// subsystem; the back end is then none.
bool PlatformPadUseHost();
// The script drives the ports frame by frame (the layer keeps its own copy).
void PlatformPadUseScript(const PadScript& script);
PadBackEnd PlatformPadGetBackEnd();
// Stops the back end (SDL is shut down) and forgets every port's state.
void PlatformPadShutdown();

// Once per input frame, before the remotes are drained: the host back end takes
// the SDL events that arrived; the script back end applies the lines of the
// script's next frame (its waits hold it or move it on, pad_script.h) and fires
// the sampling alarm three times at the times of the frame stepped.
void PlatformPadFrame();
int PlatformPadFrameNumber(); // frames stepped since the back end was chosen

// The sampling alarm. Under the host back ends an ordinary periodic OS alarm on
// the host timer thread; under a script it fires only from PlatformPadFrame, at
// frame times, so every sample lands on the same frame in every run.
void PlatformPadSetSampleAlarm(OSAlarm* alarm, OSTime period, OSAlarmHandler handler);
void PlatformPadCancelSampleAlarm(OSAlarm* alarm);

// Script frames last 1/60 s; a frame's device polls see the time its last
// sampling call plus one alarm period.
constexpr OSTime kPadScriptFrameTicks = OS_TIMER_CLOCK / 60;

// Test support: motor commands in the order given (the script back end only;
// the last 256 are kept), and holding the library as if a call were running.
struct PadMotorCommand {
    int mFrame;
    s32 mChannel;
    u32 mCommand;
};
int PlatformPadMotorLog(const PadMotorCommand** commands);
// Test support: a line joins the running script, so a test-side driver can
// steer the pad frame by frame. False (and nothing added) without the script
// back end, for a script frame already stepped or one before the script's last line.
bool PlatformPadAddScriptLine(const PadScriptLine& line);
void PlatformPadClearMotorLog();
void PlatformPadHoldLibrary(bool hold);
