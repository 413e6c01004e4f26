// What the display frame asks of the subsystems above the renderer: the game
// flow, the main loop, the movie player, the world's scenery and screen
// effects, and the front end's screens. Filled by the program's wiring (main/)
// or by tests; an empty entry is skipped or answers the stated default.
#pragma once

class View;
class ScreenEffectDB;

struct RenderHooks {
    int (*mGameFlowState)() = nullptr;     // GameFlowManager state: 3 front end, 6 racing; 0 when empty
    int (*mVideoMode)() = nullptr;         // GetVideoMode; the recorded mode when empty
    int (*mFrameLoopCounter)() = nullptr;  // FrameLoopCounter; 0 when empty
    unsigned (*mWallClockTimer)() = nullptr; // WallClockTimer in 1/4000 s; 0 when empty
    unsigned (*mWorldTimer)() = nullptr;     // WorldTimer in 1/4000 s; 0 when empty
    bool (*mIsMoviePlaying)() = nullptr;   // MoviePlayer::IsMoviePlaying; false when empty
    bool (*mStrapScreenUp)() = nullptr;    // WiiStrapScreen::mObj exists and shows; false when empty
    void (*mRenderStrapScreen)() = nullptr; // WiiStrapScreen::RenderBootNotice: the frame while the strap screen shows
    void (*mRenderFrontEnd)() = nullptr;   // FEManager::Render on FEManager::mInstance
    bool (*mHomeMenuExists)() = nullptr;   // WiiHomeMenu::mObj; false when empty
    void (*mRenderHomeMenu)() = nullptr;   // WiiHomeMenu::Render
    void (*mInitAnimEngine)() = nullptr;   // InitZqfAnimEngine
    void (*mUpdateAnimTime)(float dt) = nullptr;                 // CAnimPlayer::UpdateTime on TheAnimPlayer
    void (*mSetupSceneryCullInfo)(View* view, int flags) = nullptr; // GrandSceneryCullInfo::SetupSceneryCullInfo
    void (*mDoCulling)() = nullptr;                              // GrandSceneryCullInfo::DoCulling
    void (*mStuffScenery)(View* view, int flags) = nullptr;      // GrandSceneryCullInfo::StuffScenery
    void (*mRenderVisibleZones)(View* view) = nullptr;
    void (*mRenderGpsArrows)(View* view) = nullptr;
    void (*mDynamicSurfaceUpdate)(float dt) = nullptr;           // DynamicSurface::Update
    // The screen-effect databases of the views: a new one for a player view at
    // start-up (the views keep none when empty), then their per-frame steps.
    ScreenEffectDB* (*mNewScreenEffectDB)(View* owner) = nullptr;
    void (*mTickScreenEffects)() = nullptr;                      // TickSFX
    void (*mUpdateAllScreenEffects)() = nullptr;                 // UpdateAllScreenEFX
    bool (*mQueryFlushAccumulationBuffer)() = nullptr;           // false when empty
    void (*mAccumulationBufferFlushed)() = nullptr;
    bool (*mScreenEffectActive)(View* view, int type) = nullptr; // false when empty
    // The cars: drawn in a view, their loading advanced and their state fetched once a frame.
    void (*mRenderCars)(View* view, int reflection, unsigned options) = nullptr;
    void (*mUpdateCarLoading)() = nullptr;
    void (*mFetchCars)(float dt) = nullptr;
    // The garage's cars in the front end, and the sculpt highlight over them.
    void (*mRenderFrontEndCars)(View* view, int reflection, unsigned flags) = nullptr;
    void (*mRenderFrontEndCarHighlights)(View* view, int reflection) = nullptr;
    // The cars' light flares in a view (filter bit 1: cop lights only, bit 2: brake lights only).
    void (*mRenderVehicleFlares)(View* view, int reflection, int filter) = nullptr;
    // The drivers' names over the cars, after their flares.
    void (*mRenderCarNames)(View* view) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit RenderHooks gRenderHooks;
