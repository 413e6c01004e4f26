// The whole event catalogue as the program registers it: every subsystem
// registers its own events, so only a binary with all of the game's links
// holds them all. Each event is found by its key exactly once, with the
// flags, Fire and record size its stored data and scripts rely on, and the
// registry holds nothing the table does not name.
#include "sim/events/event_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// In the table this flag pair always comes with a Fire function. It says nothing about fields:
// EAutoSave has these flags with a 4-byte record that is the key alone, while EShowResults has
// them with 8 bytes.
constexpr u32 kData = EventSys::kEventFireable | EventSys::kEventScriptable;
// Adds the reference flag for records that hold more than plain numbers. EPlayRaceMovie is the
// smallest such case: a 4-byte key and one 4-byte text field make its 8-byte record.
constexpr u32 kTexts = kData | EventSys::kEventHasReferences;
// Leaves the scriptable bit out on purpose, and the test compares flags for equality, so
// EGTriggerInternal or ESpawnSmackable would fail as soon as its registration gained that bit.
constexpr u32 kFromDataOnly = EventSys::kEventFireable; // a field the scripts cannot convert

// One expected registration. The name does double duty: it labels failures and it is hashed to
// find the event, so a misspelt name shows up as an event that is not registered. Rows with flags
// 0 also expect no Fire function and a 4-byte record, so giving such an event fields or a way to
// be fired from data means changing all three values together.
struct CatalogueRow {
    const char* mName;
    // The whole flag word, not a minimum: an extra bit in the registration fails just as a missing
    // one does.
    u32 mFlags;
    // Says only whether a Fire function is present. The test never calls it, so what firing does
    // has to be covered elsewhere.
    bool mFire;
    // Size in bytes with the 4-byte key included. EEnterStagingWait, for example, has one 4-byte
    // field after its key, which gives 4 + 4 = 8. Stored records are laid out to this size, so a
    // change here means the data has to change with it.
    u32 mRecordSize;
};

// Grouped as the catalogue's families are; code-only events keep the 4-byte
// record of the key alone.
const CatalogueRow kCatalogue[] = {
        // The simulation frame.
        {"ESimFrameBegin", 0, false, 4}, {"ESimTick", 0, false, 4}, {"ESimTask", 0, false, 4},
        {"ESimFrameEnd", 0, false, 4}, {"EWorldUpdate", 0, false, 4}, {"ESoundUpdate", 0, false, 4},
        {"ERenderUpdate", 0, false, 4}, {"ECameraUpdate", 0, false, 4}, {"ECrowdUpdate", 0, false, 4},
        {"EAnimUpdate", 0, false, 4},
        // Cinematic car-control events.
        {"ENISAeroDynamics", kData, true, 8}, {"ENISBrakelock", kData, true, 12}, {"ENISBurnout", kData, true, 8},
        {"ENISCarDamage", kData, true, 4}, {"ENISCarDamageReset", kData, true, 4},
        {"ENISCarFullyAnimated", kData, true, 8}, {"ENISCarPitch", kData, true, 12}, {"ENISCarRoll", kData, true, 12},
        {"ENISCarShake", kData, true, 20}, {"ENISConstraint", kData, true, 8}, {"ENISSteering", kData, true, 12},
        {"ENISCopCarDoors", kData, true, 20}, {"ENISLights", kData, true, 12}, {"ENISNeutralRev", kData, true, 16},
        {"ENISNitro", kData, true, 8}, {"ENISCarHidePart", kTexts, true, 12},
        {"ENISCarSmokeOverride", kData, true, 16}, {"ENISDetach", kData, true, 8}, {"ENISReattach", kData, true, 8},
        {"ENISReleaseCarControl", kData, true, 4},
        // Cinematic visual, lighting, effect and world events.
        {"ENISLightMaterial", kData, true, 40}, {"ENISVisualLook", kData, true, 28},
        {"ENISLightRigs", kData, true, 40}, {"ENISCopLights", kData, true, 24}, {"ENISSpotLight", kData, true, 12},
        {"ENISScreenFlash", kData, true, 8}, {"ENISPixelate", kData, true, 16}, {"ENISRain", kData, true, 8},
        {"ENISDetail", kData, true, 8}, {"ENISWorldGeometry", kTexts, true, 12}, {"ENISNukeSmack", kData, true, 20},
        {"ENISPlayEffect", kTexts, true, 36}, {"ENISStopEffects", kData, true, 4},
        {"EUpdateSunAndSky", kData, true, 4}, {"ENISBloomScale", kData, true, 8}, {"ENISFakeFar", kData, true, 8},
        {"ENISMotionBlur", kData, true, 8}, {"ENISTimeOfDay", kData, true, 20},
        // Cinematic scene, HUD and sound events.
        {"ENISFreeze", kData, true, 8}, {"ENISStopMotion", kData, true, 8}, {"ENISHideCharacter", kTexts, true, 12},
        {"ENISShowHud", kData, true, 8}, {"ENISStartCountdown", kData, true, 8},
        {"ENISOverlayMessage", kTexts, true, 12}, {"ENISFlasherOn", 0, false, 4}, {"ENISSoundEvent", kData, true, 8},
        {"ENISRoadNoise", kData, true, 8}, {"ENISUCapBlend", kData, true, 12}, {"ENISUCapPause", kData, true, 8},
        {"ENISUCapSelect", kData, true, 12}, {"ENISWorldAnimTrigger", kTexts, true, 20},
        {"EOnAnimationLoaded", 0, false, 4}, {"EPipAnimateIn", 0, false, 4}, {"EPipAnimateOut", 0, false, 4},
        {"EPipFuzz", 0, false, 4},
        // Cinematic playback and moment events.
        {"EPlayRaceNIS", kTexts, true, 32}, {"EPlayRecordedNIS", kTexts, true, 20}, {"EPlayEndNIS", kTexts, true, 8},
        {"EPlayRaceMovie", kTexts, true, 8}, {"EPlayDriverNIS", 0, false, 4}, {"ETriggerMomentNIS", kTexts, true, 8},
        {"EMomentStrm", kTexts, true, 12}, {"ETriggerMomentDynamicNIS", kData, true, 4},
        // Camera events.
        {"ECinematicMoment", kTexts, true, 16}, {"EICECameraPause", kData, true, 4},
        {"EICECameraUnPause", kData, true, 4}, {"EICECarAttach", kData, true, 4}, {"ECameraKillICE", kData, true, 4},
        {"ECameraShake", kData, true, 4}, {"ECameraPhotoFinish", kData, true, 4}, {"EMagicBlackCurtain", 0, false, 4},
        {"EMagicBlackCurtainOff", 0, false, 4},
        // World region and trigger events.
        {"EDynamicRegion", kData, true, 8}, {"EGTriggerInternal", kFromDataOnly, true, 8},
        {"ESelectEngagableTrigger", 0, false, 4}, {"EEnterEngagableTrigger", 0, false, 4},
        {"EExitEngagableTrigger", 0, false, 4}, {"EWorldMapOnInTrigger", kData, true, 4},
        {"EEnterBin", kData, true, 8}, {"EFireRandomTrigger", 0, false, 4},
        {"EFireTriggerRiredCondition", 0, false, 4}, {"EEnableTrigger", 0, false, 4}, {"EDisableTrigger", 0, false, 4},
        {"EEnterCareerZone", 0, false, 4},
        // Stimulus and sequencer events.
        {"EProcessStimulus", kData, true, 16}, {"EProcessAreaStimulus", kData, true, 20},
        {"EFireEventTag", kData, true, 16}, {"EResetSequencer", kData, true, 4}, {"EResetSystem", kData, true, 8},
        // Gameplay, asset, audio and debug events.
        {"EChangeState", 0, false, 4}, {"EDeleteChildManager", 0, false, 4}, {"ECommitRenderAssets", 0, false, 4},
        {"ECommitAudioAssets", 0, false, 4}, {"EUpdateSelectionSets", kData, true, 8}, {"ESndGameState", 0, false, 4},
        {"EAudioWorldTest", 0, false, 4}, {"EDebugStartNextRace", 0, false, 4}, {"EDebugPrint", kTexts, true, 8},
        {"EDebugScreenMessage", kTexts, true, 20}, {"EExampleEvent", kTexts, true, 56},
        {"EAudioRigidBodyTest", 0, false, 4}, {"EAudioSmackableTest", 0, false, 4},
        // Race-flow events.
        {"ERestartRace", 0, false, 4}, {"EAbandonRace", 0, false, 4}, {"EQuitToFE", 0, false, 4},
        {"EReloadGame", 0, false, 4}, {"EPause", 0, false, 4}, {"EUnPause", 0, false, 4},
        {"EAutoSave", kData, true, 4}, {"EDDayFlowDone", kData, true, 4}, {"EJumpToStrategyFlow", kData, true, 4},
        {"ETeardownResults", kData, true, 4}, {"ERestartDemo", 0, false, 4}, {"EQuitDemo", 0, false, 4},
        {"EUserSignedIn", 0, false, 4},
        // Front-end screen events.
        {"EEnterHubSelect", kData, true, 4}, {"EEnterPreRaceMatchup", kData, true, 4},
        {"EEnterStagingWait", kData, true, 8}, {"EExitStagingWait", kData, true, 8},
        {"EShowHubScreen", kData, true, 4}, {"EShowResults", kData, true, 8}, {"EShowCrashFlow", kData, true, 4},
        {"EShowMarketingScreen", kData, true, 8}, {"EShowMessageScreen", kData, true, 8},
        {"ESpectatorCycleLeft", 0, false, 4}, {"ESpectatorCycleRight", 0, false, 4},
        {"EShowSpectatorView", 0, false, 4}, {"EHideResults", 0, false, 4}, {"ERaceSheetOn", 0, false, 4},
        {"ERaceSheetOff", 0, false, 4}, {"EShowMilestones", 0, false, 4}, {"ETips", 0, false, 4},
        // Loading-screen events.
        {"ELoadingScreenOn", 0, false, 4}, {"ELoadingScreenOff", 0, false, 4}, {"ESetShouldDeleteHuds", 0, false, 4},
        // HUD flasher events.
        {"EFlasherGeneric", 0, false, 4}, {"EFlasherGenericExtended", 0, false, 4},
        {"EHideLoopingFlasherGeneric", 0, false, 4}, {"ETogglePushButtonOverlay", kTexts, true, 12},
        {"EGPSLost", 0, false, 4}, {"EGPSFinished", 0, false, 4}, {"EFlasherGenericDebug", 0, false, 4},
        {"EShowCanyonInstructionFlashers", kData, true, 4}, {"EFlasherGenericInteger", 0, false, 4},
        {"EReportMilestoneAtStake", 0, false, 4},
        // HUD control events.
        {"ERefreshHud", kData, true, 4}, {"EReloadHud", kData, true, 4}, {"ELoadMinimapResources", kData, true, 4},
        {"EHudFadeToBlackOn", kData, true, 8}, {"EHudFadeToBlackOff", kData, true, 8},
        {"EShowRaceCountdown", kData, true, 8}, {"EShowRaceOverMessage", 0, false, 4},
        {"EShowTimeExtension", 0, false, 4}, {"ETurnIndicatorOn", 0, false, 4}, {"ETurnIndicatorOff", kData, true, 8},
        {"EPulseWingmanMeter", kData, true, 8}, {"EShowTotalledAnim", kData, true, 4},
        {"EPursuitBreaker", 0, false, 4}, {"EVoipActivated", 0, false, 4}, {"EVoipDeactivated", 0, false, 4},
        {"EHudFadeOn", 0, false, 4}, {"EHudFadeOff", 0, false, 4},
        // Text-message and reward events.
        {"EAddSMS", kData, true, 8}, {"ECellCall", kData, true, 8}, {"EShowSMS", 0, false, 4},
        {"E911Call", kData, true, 4}, {"EAwardMarker", 0, false, 4}, {"EUpdateAchievments", kData, true, 8},
        {"EAwardUpgrade", 0, false, 4},
        // Vehicle collision, damage and reset events.
        {"ECollision", 0, false, 4}, {"EDamageLights", kData, true, 8}, {"EDestroyVehicle", kData, true, 4},
        {"EEngineBlown", 0, false, 4}, {"ETireBlown", 0, false, 4}, {"ETirePunctured", 0, false, 4},
        {"EVehicleReset", 0, false, 4}, {"EResetPlayerCar", kData, true, 4}, {"EAccelerate", kData, true, 24},
        {"EVehicleDestroyed", 0, false, 4}, {"ESetPlayerCarReset", 0, false, 4}, {"ETuneVehicle", 0, false, 4},
        // Car-control and AI events.
        {"EForceCarStop", kData, true, 8}, {"EEndCarStop", kData, true, 8}, {"EEnableAIPhysics", 0, false, 4},
        {"EEnableModeling", kData, true, 8}, {"EBecomePursuitCar", kData, true, 4},
        {"EDisablePursuitVehicle", kData, true, 4}, {"ESetAIAvoidable", kData, true, 8},
        {"EDismissAIFromRace", kData, true, 8}, {"ESetAIPlayerOffset", kData, true, 8}, {"EAIEngineRev", 0, false, 4},
        {"EKnockoutRacer", 0, false, 4}, {"EReportInfraction", 0, false, 4},
        // Spawn events (explosions, smackables, fragments).
        {"ESpawnExplosion", kData, true, 28}, {"ESpawnWorldExplosion", kData, true, 48},
        {"ESpawnSmackable", kFromDataOnly, true, 36}, {"ESpawnFragment", kData, true, 36},
        {"ERandomExplosion", 0, false, 4},
        // World-object and effect events.
        {"EKillObject", kData, true, 4}, {"EKillJoint", kData, true, 4}, {"EJointDetached", 0, false, 4},
        {"EHideObject", kData, true, 4}, {"EHidePart", kData, true, 8}, {"EWakeObject", kData, true, 4},
        {"EResetProps", kData, true, 4}, {"EPlayObjectEffect", kData, true, 24}, {"EStopObjectEffect", kData, true, 8},
        {"EStopObjectEffects", kData, true, 4}, {"ESurfaceEffect", kData, true, 8}, {"EPuddle", kData, true, 20},
        // Driver-feedback events.
        {"EPlayerShift", 0, false, 4}, {"EPlayerTriggeredNOS", 0, false, 4}, {"EPlayerAirborne", 0, false, 4},
        {"EPerfectLaunch", 0, false, 4}, {"EPerfectShift", 0, false, 4}, {"EMissShift", 0, false, 4},
};

// Compares table and registry in both directions. The first loop takes each row to the registry
// and checks what it finds; the second takes each registered event back to the names gathered by
// the first. Passing both means the two hold the same events, so adding, removing or renaming an
// event needs a matching edit to the table. The test registers nothing itself and only reads the
// registry.
TEST(EventCatalogue, TheRegistryHoldsEachCatalogueEventOnceWithItsFlagsFireAndRecordSize) {
    // Filled by the first loop and read by the second, so the loops cannot swap places. Holding
    // std::string makes the comparison go by the characters; a set of const char* would compare
    // addresses, and equal names from different source files could then count as different.
    std::set<std::string> named;
    for (const CatalogueRow& row : kCatalogue) {
        SCOPED_TRACE(row.mName);
        // The insert's second value is false when the name is already in the set, so a second
        // "ESimTick" row would stop here. The insertion sits inside the assertion and is also what
        // fills the set for the later loop, so it must stay even if the duplicate check is ever
        // dropped.
        ASSERT_TRUE(named.insert(row.mName).second) << "named twice in the table";
        const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(row.mName));
        // An assertion, not an expectation, because the lines below dereference d. It leaves the
        // whole test, so one unregistered event also hides the results of the rows after it and of
        // the second loop.
        ASSERT_NE(d, nullptr) << "not registered";
        // The lookup went through EventSys::Hash32 while this goes through stringhash32, so the
        // two must give the same number for the name. Code that writes a record's key with
        // stringhash32 relies on that agreement.
        EXPECT_EQ(d->mKey, stringhash32(row.mName));
        // Catches a different event that happens to share the hash: the lookup and the key check
        // would both accept it, but its name would differ. The second loop also depends on this
        // stored name being right.
        EXPECT_STREQ(d->mName, row.mName);
        EXPECT_EQ(d->mFlags, row.mFlags);
        // Works both ways: it fails when an event that data fires has lost its Fire function, and
        // when a code-only event has gained one.
        EXPECT_EQ(d->mFire != nullptr, row.mFire);
        EXPECT_EQ(d->mRecordSize, row.mRecordSize);
        // LookupEvent hands back a single definition and so cannot reveal a second one under the
        // same key. Walking the registry by index can: an event registered by two subsystems gives
        // 2 here and fails.
        int found = 0;
        for (u32 i = 0; i < EventSys::Registry::GetCount(); ++i)
            if (EventSys::Registry::GetDefinition(i)->mKey == d->mKey) ++found;
        // A count of 0 would fail too, meaning that the lookup returned a definition the walk by
        // index does not reach.
        EXPECT_EQ(found, 1);
    }
    // The reverse direction, which finds events that were registered without a row in the table.
    // It is reached only when no assertion above has failed, so clear those failures first before
    // trusting that nothing is unlisted.
    for (u32 i = 0; i < EventSys::Registry::GetCount(); ++i) {
        const EventSys::EventDefinition* d = EventSys::Registry::GetDefinition(i);
        // An expectation, so one run reports every unlisted event by name instead of stopping at
        // the first. In a set count gives 0 or 1, which serves directly as the condition.
        EXPECT_TRUE(named.count(d->mName)) << d->mName << " is registered but not in the catalogue";
    }
}

} // namespace
