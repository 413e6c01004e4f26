// What the vehicle ids and the pause states read of the layers above the
// race: the players' HUDs, the in-race front end's flows and packages, the
// input players and the views' camera movers. Those layers include this one,
// so they answer through one registered source; with none registered there is
// no HUD, no flow and no mover. Every method has the answer of a missing
// object, so a source (or a test's fake) gives only what it has.
#pragma once

class IPlayer;
class ISimable;

class DALFrontEndSource {
public:
    virtual ~DALFrontEndSource() = default;

    // The player's HUD: whether it has one, has finished initialising, is
    // shown; whether its fade to black (IFadeToBlack) is fading and its race
    // countdown (ICountdown) is active. A HUD without the interface reads false.
    virtual bool HasHud(const IPlayer*) { return false; }
    virtual bool HudWasInitialized(const IPlayer*) { return false; }
    virtual bool HudIsVisible(const IPlayer*) { return false; }
    virtual bool HudIsFading(const IPlayer*) { return false; }
    virtual bool HudCountdownActive(const IPlayer*) { return false; }

    // The front end: its state manager's game mode, the pushed packages and
    // the loading screen's package name (null without one).
    virtual bool IsGameMode(int) { return false; }
    virtual bool IsPackagePushed(const char*) { return false; }
    virtual const char* LoadingScreenPackageName() { return nullptr; }
    // The cinematic flasher: its package is loading; its current state.
    virtual bool NISFlasherPackageIsLoading() { return false; }
    virtual int NISFlasherState() { return 0; }
    // The pre-race matchup and memory-card flows are running.
    virtual bool PreRaceMatchupExists() { return false; }
    virtual bool MemcardFlowExists() { return false; }

    // The car's input player blocks its input; false when the car has none.
    virtual bool InputPlayerBlocked(const ISimable*, bool& /*blocked*/) { return false; }
    // The type value of the game camera mover of the player's view (1 the
    // driving camera); false without a view or a mover.
    virtual bool GameCameraMoverType(const IPlayer*, int& /*type*/) { return false; }
    // The driving controller set of the player's settings; false without settings.
    virtual bool DrivingControllerAttribs(const IPlayer*, unsigned& /*attribs*/) { return false; }
    // The hash a press of button 0-2 of the open dialog reports; false
    // without a dialog or that button.
    virtual bool DialogButtonHash(int /*button*/, unsigned& /*hash*/) { return false; }
};

namespace DALFrontEnd {
// The source the vehicle and pause interfaces ask; null unregisters.
void SetSource(DALFrontEndSource* source);
DALFrontEndSource* GetSource();
} // namespace DALFrontEnd
