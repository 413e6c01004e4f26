// The catalogue of message kinds: every kind's class name, whether scripts can
// post and hear it, and its fields in record order with their declared types
// (messages/message_fields.h). The classes, the registry and the tests are all
// expanded from this one list; nothing else names a kind's fields.
#pragma once

// KIND(Name, Scripting, (Field, Type)...)
//   Scripting: Scripted (has Deliver and public fields) or Unscripted (its
//   definition gives kind and name only; its fields are the record's members).
//   Field: the member is f + Field; the public field's name key hashes that.
// Times are in seconds unless a name says otherwise.

// Loading, countdown, race time, hurry-up timer, race end, race and activity
// states, post-race flow, restart and leaving.
#define KL_MESSAGES_RACE_FLOW(KIND)                                                                \
    KIND(MEnteringGameplay, Scripted)                                                              \
    KIND(MLoadingComplete, Scripted)                                                               \
    KIND(MCountdownDone, Scripted)                                                                 \
    KIND(MCommandRacerStart, Scripted, (Racer, Simable), (Delay, Float))                           \
    KIND(MNotifyRaceStarted, Scripted)                                                             \
    KIND(MNotifyRoamStarted, Scripted)                                                             \
    KIND(MNotifySimTick, Scripted, (SimTime, Float), (TimeStep, Float))                            \
    KIND(MNotifyRaceTime, Scripted, (TimeElapsed, Float), (TimeIsLimited, Bool), (TimeRemaining, Float)) \
    KIND(MNotifyRaceTimeSecTick, Scripted, (TimeElapsed, Float))                                   \
    KIND(MNotifyRaceTimeExpired, Scripted)                                                         \
    KIND(MNotifyTimer, Scripted, (Name, Text))                                                     \
    KIND(MStartHurryUpTimer, Scripted, (CountdownTime, Float))                                     \
    KIND(MStopHurryUpTimer, Scripted)                                                              \
    KIND(MNotifyRaceFinished, Scripted, (FinishType, Int))                                         \
    KIND(MRaceDone, Scripted)                                                                      \
    KIND(MRoundDone, Scripted)                                                                     \
    KIND(MNotifyFinished, Scripted, (Sender, CollectionKey))                                       \
    KIND(MRaceStateEnter, Scripted, (State, UInt))                                                 \
    KIND(MRaceStateExit, Scripted, (State, UInt))                                                  \
    KIND(MStateEnter, Scripted)                                                                    \
    KIND(MStateExit, Scripted)                                                                     \
    KIND(MEnterRaceOverFlow, Scripted)                                                             \
    KIND(MEnterPostRaceFlow, Scripted)                                                             \
    KIND(MFlowReadyForOutro, Scripted)                                                             \
    KIND(MRestartRace, Scripted)                                                                   \
    KIND(MEnterRepeatRace, Scripted)                                                               \
    KIND(MQuitToFrontEnd, Scripted)                                                                \
    KIND(MNotifyAbandoned, Scripted, (Reason, Int))                                                \
    KIND(MNotifyEscaped, Scripted, (Reason, Int))                                                  \
    KIND(MNotifyEscapeSafe, Scripted, (IsSafe, Bool))

// Single racers: start, laps, finishing, placings, sectors and records, drag,
// wheelies and staging, handicaps, reputation, milestones and rewards.
// RiredKmh is in kilometres per hour.
#define KL_MESSAGES_RACER(KIND)                                                                    \
    KIND(MNotifyRacerReady, Scripted, (Racer, Simable))                                            \
    KIND(MNotifyRacerStarted, Scripted, (Racer, Simable))                                          \
    KIND(MNotifyLapFinished, Scripted, (Racer, Simable), (Lap, Int), (LapTime, Float))             \
    KIND(MNotifyRacerTimer, Scripted, (Name, Text), (Racer, Simable))                              \
    KIND(MPlayerStateEnter, Scripted, (Racer, Simable), (State, UInt))                             \
    KIND(MPlayerStateExit, Scripted, (Racer, Simable), (State, UInt))                              \
    KIND(MNotifyRacerFinished, Scripted, (Racer, Simable), (Reason, Int))                          \
    KIND(MNotifyPlayerFinished, Scripted, (Activity, CollectionKey), (Element, Simable))           \
    KIND(MNotifyRacePlacement, Scripted, (Activity, CollectionKey), (Racer, Simable), (Placing, Int)) \
    KIND(MNotifyPlayerRanking, Scripted, (PlayerIndex, Int), (Placement, Int))                     \
    KIND(MNotifyPassingMove, Scripted, (PassingRacer, Simable), (PassedRacer, Simable))            \
    KIND(MNotifyKnockedOut, Scripted, (Racer, Simable))                                            \
    KIND(MNotifyVehicleDestroyed, Scripted, (Racer, Simable))                                      \
    KIND(MNotifySectorTriggerEnter, Scripted, (SectorTriggerIndex, Int), (OpponentId, UInt), (RacerTime, Float), \
         (RacerTargetTime, Float))                                                                 \
    KIND(MNotifySectorRecordBroken, Scripted, (Racer, Simable))                                    \
    KIND(MNotifyTrackRecordBroken, Scripted, (RaceMode, Int))                                      \
    KIND(MDebugResetSectorScores, Scripted)                                                        \
    KIND(MNotifyRiredTrap, Scripted, (TrapActivity, CollectionKey), (Racer, Simable), (RiredKmh, Float)) \
    KIND(MDragLaunch, Scripted)                                                                    \
    KIND(MShiftedUp, Scripted, (Racer, Simable))                                                   \
    KIND(MWheelieStart, Scripted, (Element, Simable))                                              \
    KIND(MWheelieEnd, Scripted, (Element, Simable))                                                \
    KIND(MNotifyStagingEntered, Scripted, (Racer, Simable), (StagingDuration, Float))              \
    KIND(MNotifyExitStaging, Scripted)                                                             \
    KIND(MNotifyHandicapEntered, Scripted, (Racer, Simable))                                       \
    KIND(MNotifyInitiateHandicap, Scripted, (Racer, Simable))                                      \
    KIND(MNotifyPlayerRep, Scripted, (Racer, Simable), (RepPoints, Int))                           \
    KIND(MNotifyChallengePassed, Scripted, (ChallengeName, Text))                                  \
    KIND(MNotifyMilestoneProgress, Scripted, (MilestoneName, Text), (ValueReached, Float))         \
    KIND(MNotifyMilestoneReached, Scripted, (MilestoneName, Text), (ValueReached, Float))          \
    KIND(MNotifyPinkSlipOutcome, Scripted, (Won, Bool))                                            \
    KIND(MNotifyStatsUpdated, Scripted)                                                            \
    KIND(MNotifyAchievmentsUpdated, Scripted)

// The race day: the hub, its events and cars, heats and matchups, online
// arbitration, and kinds kept for scripts alone.
#define KL_MESSAGES_HUB(KIND)                                                                      \
    KIND(MHubEntered, Scripted)                                                                    \
    KIND(MHubActivityStateChanged, Scripted, (IsActive, Bool))                                     \
    KIND(MHubNotifyProgress, Scripted)                                                             \
    KIND(MHubLeaderChanged, Scripted)                                                              \
    KIND(MHubPlayersChanged, Scripted)                                                             \
    KIND(MHubTimerChanged, Scripted)                                                               \
    KIND(MHubRoomStateChanged, Scripted, (NewState, Int))                                          \
    KIND(MReturnToHub, Scripted)                                                                   \
    KIND(MReturnToHubSelect, Scripted)                                                             \
    KIND(MHubEventStart, Scripted, (EventIndex, UInt))                                             \
    KIND(MHubEventStarted, Scripted)                                                               \
    KIND(MHubEventChanged, Scripted, (EventIndex, UInt), (MinPlayers, Int), (Collisions, Bool), (Handicapping, Bool), \
         (NOS, Bool), (Public, Bool), (AIOpponents, Bool), (GameRanked, Bool))                     \
    KIND(MHubEventChangedAcknowledge, Scripted)                                                    \
    KIND(MHubEventLoad, Scripted)                                                                  \
    KIND(MHubEventFinished, Scripted)                                                              \
    KIND(MAcceptEnterCareerEvent, Scripted)                                                        \
    KIND(MDeclineEnterCareerEvent, Scripted)                                                       \
    KIND(MHubCarChanged, Scripted, (CarHandle, CarHandle), (PlayerIndex, Int))                     \
    KIND(MHubCarChangedAcknowledge, Scripted, (IsSuccessful, Bool), (PlayerIndex, Int))            \
    KIND(MNotifyEventReady, Scripted, (VehicleDestroyed, Bool))                                    \
    KIND(MNotifyExitEvent, Scripted)                                                               \
    KIND(MNotifyLoadHeat, Scripted, (HeatIndex, UInt), (Handicap, Float))                          \
    KIND(MNotifyExitHeat, Scripted)                                                                \
    KIND(MNotifyMatchupEntered, Scripted)                                                          \
    KIND(MNotifyExitMatchup, Scripted)                                                             \
    KIND(MNotifyArbitrationEntered, Scripted)                                                      \
    KIND(MNotifyExitArbitration, Scripted)                                                         \
    KIND(MNotifyArbitrationExited, Scripted)                                                       \
    KIND(MChatMessageReceived, Scripted)                                                           \
    KIND(MOnlineAnticheatKicked, Scripted)                                                         \
    KIND(MOnlineAnticheatUpdate, Scripted, (Start, Bool))                                          \
    KIND(MEnterSafeHouse, Scripted, (ZoneType, Text))                                              \
    KIND(MNotifyCellCallStarted, Scripted)                                                         \
    KIND(MNotifyCellCallComplete, Scripted)

// The HUD, fades, movies, the garage's dynamometer figures and two front-end
// notifications.
#define KL_MESSAGES_FRONTEND(KIND)                                                                 \
    KIND(MShowHUD, Scripted)                                                                       \
    KIND(MHideHUD, Scripted, (ShowFlashers, Bool), (SettingsIndex, Int))                           \
    KIND(MNotifyHudLoaded, Scripted)                                                               \
    KIND(MNotifyFadeToBlackDone, Scripted)                                                         \
    KIND(MNotifyMovieFinished, Scripted)                                                           \
    KIND(MDynoResults, Scripted, (TopRired, Float), (Time0To60, Float), (Time0To100, Float), (Distance60To0, Float), \
         (Time100To0, Float), (Time70To150, Float), (Time60Ft, Float), (TimeQuarterMile, Float),   \
         (RiredQuarterMile, Float))                                                                \
    KIND(MNotifyRawButtonPress, Scripted, (ButtonName, Text))                                      \
    KIND(MNotifyMessageDone, Scripted)

// Music control and flow, jukebox songs, sounds, speech and world notices.
#define KL_MESSAGES_AUDIO(KIND)                                                                    \
    KIND(MControlWayscore, Scripted, (Licenced, Bool), (PathEvent, UInt), (PathControl, UInt), (PartID, UInt)) \
    KIND(MNotifyMusicFlow, Scripted, (Part, Int), (MusicType, Int))                                \
    KIND(MNotifyAudioTransitionStarted, Scripted)                                                  \
    KIND(MNotifyAudioTransitionDone, Scripted)                                                     \
    KIND(MPlayJukeboxSong, Scripted, (AttribKey, AttribKey64))                                     \
    KIND(MMiscSound, Scripted, (SoundID, Int))                                                     \
    KIND(MAudioReflection, Scripted, (PlayerNum, Int), (Dist, Float), (Covered, Bool))             \
    KIND(MAIEngineRev, Scripted, (CarID, UInt), (CarState, CarStateRef), (PatterToPlay, UInt))     \
    KIND(MNotifySpeechStatus, Scripted, (Event, SpeechEventRef))                                   \
    KIND(MSceneryUpdated, Scripted, (SectionNumber, Int))                                          \
    KIND(MNotifySurfaceFX, Scripted, (Key, AttribKey32))                                           \
    KIND(MGamePlayMoment, Unscripted, (Position, Vector4), (SecondVector, Vector4), (ThirdVector, Vector4), \
         (Handle, UInt), (MomentKey, AttribKey32))

// Cinematics, picture-in-picture windows, cameras, trigger volumes, scenery.
#define KL_MESSAGES_CINEMATIC(KIND)                                                                \
    KIND(MNISLoaded, Scripted)                                                                     \
    KIND(MNISComplete, Scripted, (NISName, Text), (SceneType, Int))                                \
    KIND(MNISFailed, Scripted, (SceneType, Int))                                                   \
    KIND(MNISFlagGirlStart, Scripted)                                                              \
    KIND(MDriverNISComplete, Scripted, (NISName, Text))                                            \
    KIND(MLaunchPIP, Scripted, (TriggerID, Int), (Handle, Simable))                                \
    KIND(MPIPWindowReady, Scripted)                                                                \
    KIND(MFreezeCamera, Scripted, (IsFrozen, Bool))                                                \
    KIND(MJumpCut, Scripted, (AnchorWorldID, UInt))                                                \
    KIND(MICECarAttach, Unscripted, (Car, Simable))                                                \
    KIND(MICECameraFinished, Scripted)                                                             \
    KIND(MPostBossFlowCameraFinished, Scripted)                                                    \
    KIND(MGenericCameraFinished, Scripted)                                                         \
    KIND(MTriggerEnter, Scripted, (Sender, CollectionKey), (Element, Simable))                     \
    KIND(MTriggerExit, Scripted, (Sender, CollectionKey), (Element, Simable))                      \
    KIND(MTriggerInside, Scripted, (Sender, CollectionKey), (Element, Simable))                    \
    KIND(MNotifyCrowdInit, Scripted)

// Car damage, repairs, blown engines and collisions. ImpactSides: bit 0 hit
// from the left, 1 the right, 2 the front, 3 the rear; 0 for a roll-over.
// Nothing fills or reads a glass-damage record beyond its header.
#define KL_MESSAGES_DAMAGE(KIND)                                                                   \
    KIND(MNotifyCarDamage, Unscripted, (Object, Simable), (PartStates, PartStates), (PartCount, Byte), \
         (ImpactSides, UInt), (Amount, Float), (Point, Vector3))                                   \
    KIND(MNotifyCarRepaired, Unscripted, (Car, Simable))                                           \
    KIND(MNotifyEngineBlown, Scripted, (Racer, Simable))                                           \
    KIND(MNotifyCollision, Unscripted, (Type, Int), (ObjectA, Simable), (ObjectB, Simable))        \
    KIND(MNotifyGlassDamage, Unscripted)

// Police pursuits, traffic and direct AI control.
#define KL_MESSAGES_PURSUIT(KIND)                                                                  \
    KIND(MSetTrafficRired, Scripted, (RiredDefault, Float), (RiredHighway, Float), (FixRired, UInt)) \
    KIND(MJackKnife, Scripted)                                                                     \
    KIND(MSetCopsEnabled, Scripted, (CopsEnabled, Bool))                                           \
    KIND(MSpawnCop, Scripted, (InitialPos, Vector3), (InitialVec, Vector3), (VehicleName, Text), (InPursuit, Bool), \
         (RoadBlock, Bool))                                                                        \
    KIND(MSpawnTraffic, Scripted, (InitialPos, Vector3), (InitialVec, Vector3), (VehicleName, Text)) \
    KIND(MUnspawnCop, Scripted, (CopHandle, Simable), (Param, Int))                                \
    KIND(MSetCopAutoSpawnMode, Scripted, (AutoSpawnMode, Bool))                                    \
    KIND(MReqBackup, Scripted, (BackupType, Int))                                                  \
    KIND(MReqRoadBlock, Scripted, (Data, Int))                                                     \
    KIND(MBreakerStopCops, Scripted, (hSimable, Simable), (InitialPos, Vector3), (Duration, Float), (Radius, Float), \
         (Offset, Float))                                                                          \
    KIND(MPursuitBreaker, Scripted, (StartBreaker, Bool))                                          \
    KIND(MPursuitOver, Scripted, (Perpetrator, Simable))                                           \
    KIND(MPerpBusted, Scripted, (Perpetrator, Simable))                                            \
    KIND(MPerpEscaped, Scripted, (Perpetrator, Simable))                                           \
    KIND(MForcePursuitStart, Scripted, (MinHeatLevel, Int))                                        \
    KIND(MPlayerEnterPursuit, Scripted)                                                            \
    KIND(MTerminateEncounter, Scripted)                                                            \
    KIND(MCopJoinedPursuit, Unscripted)                                                            \
    KIND(MEnterCooldown, Unscripted)                                                               \
    KIND(MCanyonNotify, Unscripted)

// Every kind, group by group.
#define KL_MESSAGE_CATALOGUE(KIND)                                                                 \
    KL_MESSAGES_RACE_FLOW(KIND)                                                                    \
    KL_MESSAGES_RACER(KIND)                                                                        \
    KL_MESSAGES_HUB(KIND)                                                                          \
    KL_MESSAGES_FRONTEND(KIND)                                                                     \
    KL_MESSAGES_AUDIO(KIND)                                                                        \
    KL_MESSAGES_CINEMATIC(KIND)                                                                    \
    KL_MESSAGES_DAMAGE(KIND)                                                                       \
    KL_MESSAGES_PURSUIT(KIND)

// Walking a kind's fields: KL_MESSAGE_FIELDS_EACH(M, Kind, fields...) expands
// M(Kind, (Field, Type)) once per field, in order; KL_MESSAGE_FIELD_NAME and
// KL_MESSAGE_FIELD_TYPE take one (Field, Type) pair apart. Nine fields at most.
#define KL_MESSAGE_FIELD_NAME(field, type) field
// Is applied by writing it directly in front of a pair: with field bound to (Lap, Int), the tokens
// KL_MESSAGE_FIELD_TYPE field become KL_MESSAGE_FIELD_TYPE (Lap, Int) and yield Int. The pair's
// own parentheses serve as the call's, so a pair must hold exactly two items; a type spelled with
// a bare comma would count as a third argument and fail to compile.
#define KL_MESSAGE_FIELD_TYPE(field, type) type
// Counts by shifting: the fields push the descending numbers to the right, and the one that lands
// in the tenth place is the count. Three fields fill places one to three, 9 down to 4 fill the
// next six, and 3 is tenth. A (Field, Type) pair counts once because commas inside parentheses do
// not separate macro arguments. __VA_OPT__ leaves out the joining comma when there are no fields;
// with that comma an empty argument would take the first place and a bare kind would count as 1.
#define KL_MESSAGE_FIELD_COUNT(...) KL_MESSAGE_COUNT_(__VA_ARGS__ __VA_OPT__(, ) 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
// Picks the tenth argument and discards the rest. With no fields a1 to a9 take 9 down to 1 and n
// is 0; with nine fields they take the pairs and n is 9. A tenth field would land in n itself, so
// the result would be a pair instead of a number and the paste that uses it would not form a macro
// name. Raising the limit means adding a parameter here, a number at the head of the descending
// list and a KL_MESSAGE_EACH_ step, all together.
#define KL_MESSAGE_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, n, ...) n
// Pastes its operands exactly as written, since arguments next to ## are not macro-expanded first.
// Handed the counting call directly, it would join KL_MESSAGE_EACH_ to the name
// KL_MESSAGE_FIELD_COUNT instead of to the count, so callers go through KL_MESSAGE_CAT.
#define KL_MESSAGE_CAT_(a, b) a##b
// The extra level lets both arguments expand fully before the paste. In KL_MESSAGE_FIELDS_EACH the
// count becomes 3 first, and only then is KL_MESSAGE_EACH_3 formed; the catalogue test relies on
// the same order to turn f and the name taken from (Racer, Simable) into the member fRacer.
#define KL_MESSAGE_CAT(a, b) KL_MESSAGE_CAT_(a, b)
// Works in two stages: the count picks the name of one KL_MESSAGE_EACH_ step, then the
// parenthesised list after it becomes that step's arguments. M travels as a bare macro name, which
// is not expanded until a step writes parentheses after it, so a caller can hand in a macro of its
// own that takes a kind and a pair. A caller may also forward an empty __VA_ARGS__ after a
// trailing comma, as the test does: the list then has no tokens, so __VA_OPT__ drops the comma and
// the count is 0.
#define KL_MESSAGE_FIELDS_EACH(M, kind, ...)                                                       \
    KL_MESSAGE_CAT(KL_MESSAGE_EACH_, KL_MESSAGE_FIELD_COUNT(__VA_ARGS__))(M, kind __VA_OPT__(, ) __VA_ARGS__)
// Ends the walk for a kind without fields, such as MRaceDone: both arguments are dropped and
// nothing is left, not even a separator. It accepts exactly two arguments, which is why
// KL_MESSAGE_FIELDS_EACH must leave out the comma before an empty field list; an extra empty
// argument would be one too many.
#define KL_MESSAGE_EACH_0(M, k)
// Bottom of the ladder: expands M for the last pair and calls no further step. It has no ellipsis,
// so a higher step that passed on more than one pair would stop the build rather than lose a
// field. The pair is handed over whole, still in its parentheses, so M gets two arguments. Nothing
// is put between expansions; M supplies any separator itself, as KL_TEST_FIELD does by ending in a
// comma.
#define KL_MESSAGE_EACH_1(M, k, a) M(k, a)
// A macro name is not expanded again inside its own expansion, so one self-calling macro could not
// loop over the list; each length needs a name of its own. The step takes the first pair off as a,
// expands M for it, and gives the remaining pairs to the next lower step. M's output for the first
// pair stands before the rest, which keeps record order: MCommandRacerStart yields M for (Racer,
// Simable) here, then KL_MESSAGE_EACH_1 yields it for (Delay, Float).
#define KL_MESSAGE_EACH_2(M, k, a, ...) M(k, a) KL_MESSAGE_EACH_1(M, k, __VA_ARGS__)
// For MNotifyLapFinished, a is (Racer, Simable), while (Lap, Int) and (LapTime, Float) go on to
// KL_MESSAGE_EACH_2. The three expansions come out as Racer, Lap, LapTime, the order in which the
// members follow the header at offsets 16, 20 and 24.
#define KL_MESSAGE_EACH_3(M, k, a, ...) M(k, a) KL_MESSAGE_EACH_2(M, k, __VA_ARGS__)
// The number in a step's name must equal the number of pairs it receives: four arrive here, one is
// used and three go on. Calling a lower step of the wrong number would leave KL_MESSAGE_EACH_1
// with an empty pair or with too many. MControlWayscore enters here, so Licenced is expanded at
// this step and PartID at the last one.
#define KL_MESSAGE_EACH_4(M, k, a, ...) M(k, a) KL_MESSAGE_EACH_3(M, k, __VA_ARGS__)
// MSpawnCop, MBreakerStopCops and MGamePlayMoment enter here. The kind is passed down unchanged as
// k because macros keep no state between steps; M sees only the kind and one pair, not the pair's
// position or how many are left.
#define KL_MESSAGE_EACH_5(M, k, a, ...) M(k, a) KL_MESSAGE_EACH_4(M, k, __VA_ARGS__)
// MNotifyCarDamage enters here, with six pairs from Object to Point. Its layout shows why order
// must hold: PartStates takes 31 bytes from offset 20, the one-byte PartCount fills offset 51, and
// ImpactSides starts at 52 without padding. Expanded in another order, the same fields would give
// other offsets.
#define KL_MESSAGE_EACH_6(M, k, a, ...) M(k, a) KL_MESSAGE_EACH_5(M, k, __VA_ARGS__)
// No kind in the catalogue has seven fields, but the step is still needed: KL_MESSAGE_EACH_8 hands
// its last seven pairs to it, so removing it would break the walks of MHubEventChanged and
// MDynoResults. For MHubEventChanged, a is (MinPlayers, Int) here.
#define KL_MESSAGE_EACH_7(M, k, a, ...) M(k, a) KL_MESSAGE_EACH_6(M, k, __VA_ARGS__)
// MHubEventChanged enters here: EventIndex is expanded at this step and GameRanked, the eighth, in
// KL_MESSAGE_EACH_1. MDynoResults arrives after KL_MESSAGE_EACH_9 has taken TopRired, so for it a
// is (Time0To60, Float).
#define KL_MESSAGE_EACH_8(M, k, a, ...) M(k, a) KL_MESSAGE_EACH_7(M, k, __VA_ARGS__)
// Top of the ladder and the highest number that KL_MESSAGE_FIELD_COUNT can give. MDynoResults
// enters here; its nine floats follow the 16-byte header at offsets 16 to 48 and make a record of
// 52 bytes. A step for ten fields would repeat the pattern and call this one.
#define KL_MESSAGE_EACH_9(M, k, a, ...) M(k, a) KL_MESSAGE_EACH_8(M, k, __VA_ARGS__)
// Drops the first item of a list: turns ", a, b" into "a, b".
#define KL_MESSAGE_DROP_FIRST(...) KL_MESSAGE_DROP_FIRST_(__VA_ARGS__)
// Needs the level above it: the arguments of KL_MESSAGE_DROP_FIRST are expanded before they are
// split again here, so commas produced by a walk count as separators. An M that writes a comma
// before each item gives a list with nothing ahead of its first comma; that nothing binds to first
// and is dropped. Empty input, as from a kind without fields, yields nothing. The first item goes
// whatever it holds, so a list without a leading comma would lose a real entry.
#define KL_MESSAGE_DROP_FIRST_(first, ...) __VA_ARGS__
