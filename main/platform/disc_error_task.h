// The disc-error task: once per main-loop frame it serves the reset, power
// and Home-menu requests and watches the drive. While the drive reports an
// error the game's frame loop is suspended inside it: the task keeps input,
// sync tasks, the streamer and the "DiscError.fng" screen running, and
// resumes the game (into its pause menu) once the drive is ready again.
#pragma once
#include "platform/os_types.h"

extern bool InDVDErrorTask; // set while a pass runs further up the stack
extern bool g_discErrorOccured;
extern int g_discErrorNumber; // the drive status of the error shown
extern int g_discErrorFrames; // passes that showed an error

constexpr int kDiscErrorMessages = 6;
constexpr int kDiscErrorLanguages = 7; // game languages 0..6
constexpr unsigned kDiscErrorTextHash = 0xEEFFD04F; // the screen's text object
constexpr const char* kDiscErrorPackage = "DiscError.fng";
constexpr int kDiscErrorDotPasses = 64; // passes each step of "Loading..."'s dots lasts

// The message (0..5) in a game language (0..6; any other reads as English).
const char16_t* DiscErrorMessage(int language, int message);

// What the file layer's hook runs.
void RunDVDErrorTask();
// Tells the drive whether the host's disc is there, through the input log:
// run at the start of every frame (and by each pass of the error screen), so
// that a disc taken away and put back at wall-clock moments is seen at the
// same points of a capture and of its replay.
void TellDriveOfHostDisc();

// Reset bookkeeping, for tests: the requested mode (-1 none), the queued
// resets, and a fresh start of the task's state.
int DiscErrorResetMode();
void DiscErrorResetForTests();
// Called at the end of every pass that shows an error (tests watch the screen).
extern void (*gDiscErrorPassHook)(int pass);
// Shows the frame and lets a field pass (headless: the virtual clock moves,
// or the host sleeps a field; a window waits for its retrace). Tests replace it.
extern void (*gDiscErrorFieldWait)();
