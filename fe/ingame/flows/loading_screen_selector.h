// Which tip or special screen a loading screen shows: the tip table, and the
// choice by the load's direction, the current hub, the selected event and
// the build's region. The answer is a tip number: a row of the table, 9 (a
// plain loading screen) or 66 (the controller-layout screen).
#pragma once
#include "platform/os_types.h"

struct GameTipInfo {
    const char* mName;
    s32 mId;       // 0 for the first ten rows, -1 for the others
    u32 mTypeMask; // the race kinds the tip suits; 0xFFFF: any
    u32 mFlags;    // GameTipInfo::kFlag...
    static constexpr u32 kFlagNoTip = 0x100, kFlagTip = 0x200, kFlagPressToContinue = 0x400;
    static constexpr u32 kFlagAmericaEnglish = 0x20000, kFlagEuropeEnglish = 0x40000, kFlagEuropeFrench = 0x80000,
                         kFlagEuropeItalian = 0x100000, kFlagOtherRegions = 0x200000;
    static constexpr u32 kMobileFlags = 0x3E0000;
    static constexpr u32 kOnlineNews = 0x400000;
    // Never picked at random.
    static constexpr u32 kExcludedFlags = 0x800 | 0x4000 | 0x8000 | 0x10000 | 0x400000;
};

enum eGameTips : int {
    kTipControllerConfigWait = 3,
    kTipNoneHackForPC = 4,
    kTipNone = 9,
    kTipLoad012 = 21,
    kTipControllerScreen = 66, // not a row: the controller-layout screen
    kNumGameTips = 62,
};

// Where the load goes: 3 a race day, 4 an event, 2/5/6 elsewhere in the
// game, 7 the plain screen, 8 the controller layout.
enum eLoadingScreenDirection : int {
    kLoadingToRaceDay = 3,
    kLoadingToEvent = 4,
    kLoadingPlain = 7,
    kLoadingControllerLayout = 8,
};

// What the choice reads of the game; the default reads the front-end manager
// and the data layer, tests put their own in place.
class FELoadingTipSource {
public:
    virtual ~FELoadingTipSource() = default;
    virtual int LoadingHint();
    virtual void ClearLoadingHint();
    virtual bool IsFirstBoot(); // the front-end manager's entry point is 1
    virtual bool SkipFE();
    // The current hub's id ("ws.1.2"); false without a current hub.
    virtual bool CurrentHubId(char* buffer, int size);
    // The race-mode byte of each entry of the current hub's race-mode list; the count written.
    virtual int HubRaceModes(int* modes, int max);
    // The variant and race type of the event selected in the current hub;
    // false without a hub or without such a race.
    virtual bool SelectedEventRace(int& variant, int& raceType);
    // The current race's type; -1 without one.
    virtual int CurrentRaceType();
    virtual int Language();
};

class FELoadingScreenSelector {
public:
    static int WhatLoadingScreenShouldIUseToday(int direction);
    // Null outside the table (66 and every other number past its end).
    static const GameTipInfo* GetGameTip(int tip);
    static int GetARandomTip(u32 types);
    static int HUBTip();
    static int EventTip();
    static bool IsDragRace();
    static bool IsMobileRegionOther();
    static bool TipTest_FirstBootLoadingScreen();
    // Whether the tip may show in this build's region and the current language.
    static bool PassesRegion(const GameTipInfo& tip);

    // The drag layout for the controller screens; the very flag those screens read.
    static bool& sShowWiiDragControllerConfig;
    // Null: the game's own.
    static void SetSource(FELoadingTipSource* source);
    static FELoadingTipSource& Source();
    // The previous answer and the already-shown flags as at start-up.
    static void ResetForTests();
    static int GetPreviousAnswer() { return sPreviousAnswer; }

private:
    static int DragVariantTip(bool firstAlsoShowsLayout, const int* pool, int count);
    static int sPreviousAnswer;
    static bool sFirstSpeedShown, sFirstDragShown, sFirstDriftShown, sWiiDragShown;
};
