// The display of a run: a GL context (a window, or headless on EGL), the GL executor as
// the graphics back end, two XFBs and the video interface showing them, and
// screenshots of what the video shows. The frame's end copies the EFB into
// the XFB not shown, flips to it at the next retrace and clears the EFB.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/os_types.h"

struct GxDisplayOptions {
    u32 mScreenshotEvery = 0;   // every N-th presented frame, 0: none
    std::string mScreenshotDir; // DIR/frame_NNNNNN.png; created when missing
    // A window (paced by the field rate); where none can be made the display
    // says so in one line and runs headless.
    bool mWindow = false;
    bool mTracePasses = false; // print each drawing pass's draws and time (GxGlExecutor::SetTracePasses)
    // The presented frames drawn, each stretch its first and last (from 1);
    // empty: all. The others run every command but draw nothing and are not
    // shot, so a long run pays for drawing only the stretches looked at.
    std::vector<std::pair<u32, u32>> mDrawnFrames;
};

// False with a one-line reason when no display can be made (no GL context,
// screenshot directory not writable).
bool GxDisplayOpen(const GxDisplayOptions& options, char* error, u32 errorSize);
bool GxDisplayIsOpen();
bool GxDisplayIsWindowed(); // open in a window, not headless
// The end of a drawn frame: display copy, flip, retrace, screenshot. Nothing
// when no display is open.
void GxDisplayAdvanceFrame();
// Presented frames and screenshots written since the display opened.
u32 GxDisplayFramesPresented();
u32 GxDisplayScreenshotsWritten();
void GxDisplayClose();
