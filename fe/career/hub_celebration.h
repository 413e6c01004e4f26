// The full-screen celebration the race day plays after a race: a broken
// track record, a won or a dominated race day. Each fills the package's
// texts, starts its animation and changes the front end's music; the
// package's "ANIMATION_DONE" hands the flow event 2, which ends it.
#pragma once
#include "fe/ui/menu_screen.h"

class FeFESdominate : public MenuScreen {
public:
    // The music values MControlWayscore carries for each celebration.
    static constexpr int kMusicRecord = 2, kMusicWon = 3, kMusicDominated = 4;
    // The event the front-end root passes to the running flow when the animation is over.
    static constexpr int kAnimationDoneEvent = 2;

    static FeFESdominate* mInstance;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FeFESdominate(data); }
    explicit FeFESdominate(ScreenConstructorData* data) : MenuScreen(data) { mInstance = this; }
    ~FeFESdominate() override {
        if (mInstance == this) mInstance = nullptr;
    }

    void StartTrackRecordBrokenFES();
    void StartWonFES(int cash);
    void StartDominatedFES(int cash);
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
};
