// The car subsystem's view of the program above it: the game flow, the track streamer, resource files and the front end's font.
#include "cars/car_hooks.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_font.h"
#include "foundation/base/name_hash.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/main_loop.h"
#include "world/track/track_streamer.h"

namespace {

const bool sCarLinksInstalled = [] {
    gCarHooks.mGameFlowState = [] { return static_cast<int>(TheGameFlowManager.GetState()); };
    gCarHooks.mTrackMakeSpaceInPool = [](int bytes) {
        return TheTrackStreamer.MakeSpaceInPool(bytes, true, TrackStreamer::DEFRAG_COMPACT_DOWN);
    };
    gCarHooks.mLoadResidentFile = [](const char* name) {
        return LoadResourceFile(name, 6, 0, nullptr, nullptr) != nullptr;
    };
    gCarHooks.mUpdateEssentials = [] { UpdateEssentials(); };
    gCarHooks.mGameIsPaused = [] { return TheGameFlowManager.IsPaused(); };
    gCarHooks.mNamesAboveOn = [] {
        int on = 0;
        return gTheDALManager.GetInt(5051, on) && on != 0; // the names-above-cars option
    };
    // The car's colour word is already the quads' (0x80 full); the font takes
    // 0xAARRGGBB at full 0xFF, so the channels are doubled back.
    gCarHooks.mDrawName = [](View* view, const char* name, unsigned colour, const bMatrix4* matrix) {
        auto full = [](unsigned c) { return c >= 0x80 ? 0xFFu : c * 2; };
        const unsigned argb = (colour & 0xFF) << 24 | full(colour >> 24 & 0xFF) << 16 | full(colour >> 16 & 0xFF) << 8 |
                              full(colour >> 8 & 0xFF);
        FEngFont::RenderString(FindFont(bStringHash("FONT_ZQF_BODY")), view, name, argb, matrix);
    };
    return true;
}();

} // namespace
