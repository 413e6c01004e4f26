// The input log's services in start-up and the frame: the file header (build
// string and recorded development settings), the random seed, the per-frame
// checksum and the saving of a capture.
#pragma once

// This build's string: the platform name, " Release" and "Opt".
extern const char kJoylogBuildString[];

// Start-up: installs the print hook while capturing, else prints the text a
// replay recorded; then the file header.
void InitJoylog();
// Build string, the disc (a fingerprint of its files and its path), then the
// development settings (JoylogConfigItems). A replay of another build stops
// the program; a log that yields no build string, or of another disc, is
// refused, and so is one whose header gives a setting a value outside its range.
void WriteJoylogFileHeader();
// The recorded development settings, in the header's order. A replay sets
// these and nothing else.
void JoylogConfigItems();
constexpr int kJoylogConfigItems = 33; // number settings, each one 4-byte entry
constexpr int kJoylogConfigTexts = 9;  // then the text settings (the race id, the players' cars, the turbo sound, the screens, the flash's stop, the intro's movie)
// The settings the header records, by name (SkipMovies twice in the items, once here).
inline constexpr const char* kJoylogHeaderSettings[] = {
    "SkipFE", "SkipFETrackNumber", "AIControlPlayerCar", "SkipFENumPlayerCars", "SkipFENumAICars", "SkipFENumLaps",
    "SkipFEPracticeMode", "SkipFERaceType", "SkipFEMaxCops", "SkipFEHelicopter", "SkipFETrafficDensity",
    "SkipFETrafficOncoming", "SkipFEDifficulty", "SkipFEBootFlow", "ShowStrapNotice", "IsSoundEnabled", "IsAudioStreamingEnabled",
    "IsSpeechEnabled", "IsNISAudioEnabled", "SCSoundMode", "SkipMovies", "IsMemcardEnabled", "UnlockAllThings",
    "EmergencySaveMemory", "SkipFETransmissionSetup", "SkipFEAssistLevel", "SkipFEMusicVolume", "SkipFEDemo", "HubAfterRaceDay",
    "ForceSubtitles", "SkipFERaceID", "SkipFEPlayerCar",
    "SkipFEPlayer2Car", "SkipFEPlayer3Car", "SkipFEPlayer4Car", "SkipFETurboSFX", "SkipFENumPlayerScreens",
    "NandStopAfterSector", "RaceIntroPreMovie"};

// Start-up: the base library's random seed (recorded), from the replay, else
// the fixed seed when one is chosen, else from the ticker. Then, recorded after
// it, which clock the run's frame steps follow (GetRunClockIsVirtual).
void SeedRandomNumber();
// The seed SeedRandomNumber started the generator from (bDefaultSeed moves on
// with every draw): the one a replay read from its log.
unsigned GetRunSeed();
// Whether the run's frame steps are the virtual clock's (one video field per
// frame: headless runs) rather than the wall clock's. A replay takes it from
// its log, as its steps are the capture's.
bool GetRunClockIsVirtual();
// The seed a run starts from when not replaying: fixed (headless runs, so
// that they repeat) or, with fixed false, the ticker's as on the console.
constexpr unsigned kFixedRandomSeed = 0x12345678u; // the ticker's seed at time 0
void UseFixedRandomSeed(bool fixed, unsigned seed = kFixedRandomSeed);
// Every full frame after drawing, only while capturing or replaying: the seed
// and five 16-bit checksums; a replayed checksum that differs ends the replay.
void VerifyJoylogChecksum();
// Every full frame: saves the capture when asked to (Joylog::SaveJoylog).
void ServiceJoylog();

// The five checksum values of this frame, in their recorded order.
inline constexpr int kJoylogChecksums = 5;
struct JoylogChecksum {
    unsigned mVehicleSum;
    unsigned mFrontEnd;
    unsigned mSeed;
    unsigned mLoop;
    unsigned mRaceStatus; // the race clock and racers; 0 without a race status
};
JoylogChecksum ComputeJoylogChecksum();

// The state a run ends in, for the summary line: the frame checksum, the
// game flow's state, the clocks and counters, and every resource file the
// game holds (name, flags, size, whether loaded, and its bytes as read,
// before its loaders fixed up native addresses). Two runs that loaded the
// same things the same way give the same value, from any build of the same
// sources.
unsigned ComputeStateChecksum();
