// The cinematics' flashers: an intro or a finish camera raises the flasher
// screen's captions through the flasher event (which passes over split-screen
// and online races), and the cinematic's release takes the flasher package
// down again. Every other front-end request goes on to the hook installed
// before this one.
#include "anim/nis_activity.h"
#include "fe/ingame/nis_flasher.h"
#include "sim/events/hud_events.h"

namespace {

void (*sFrontEndBeforeFlashers)(int, int, const char*) = nullptr;

void FlasherFrontEndEvent(int event, int request, const char* name) {
    if (event == NISFrontEnd::kFlasherOn) ENISFlasherOn::Fire(request);
    else if (event == NISFrontEnd::kFlasherOff) FENISFlasher::Dismiss();
    else if (sFrontEndBeforeFlashers != nullptr) sFrontEndBeforeFlashers(event, request, name);
}

const bool sNISFlasherLinksInstalled = [] {
    sFrontEndBeforeFlashers = gNISRuntimeHooks.mFrontEndEvent;
    gNISRuntimeHooks.mFrontEndEvent = &FlasherFrontEndEvent;
    return true;
}();

} // namespace
