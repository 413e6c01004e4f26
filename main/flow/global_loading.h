// Data that stays loaded for the whole run, brought in during start-up: the
// chunk bundle built into the program, the boot textures, the global bundle,
// the global memory file, the database and cars vaults and a first front-end
// vault; the sizes of the car loader's pool and the track-streaming pool; and
// the boot loading screens drawn between start-up steps.
#pragma once

// Moves the built-in bundle up to a 128-byte boundary of its own storage and loads its chunks in place.
void LoadGlobalAChunks();
bool GlobalAChunksLoaded();
void LoadEmbeddedChunks(void* chunks, int size, const char* name);
void LoadUniqueBootTextures();
// "GLOBAL\DYNTEX.BIN" opened and its texture 0xAB0E817D read (global loading, step 8).
void LoadDynamicTextures();
void LoadGlobalChunks();

constexpr int kCarLoaderPoolSizesKB[2] = {13250, 5000}; // normal race and front end; split screen
constexpr int kTrackStreamerPoolShare = 24576000;
constexpr int kEmergencySaving = 262144;
constexpr int kSoundlessStreamingBonus = 524288;
constexpr int kPrecullingStreamingBonus = 1048576;
int CalculateCarLoaderPoolSize(bool splitScreen);
int CalculateTrackStreamerPoolSize();

// The completion of a queued read of a memory file: registers the buffer (param) as a memory file.
void LoadMemoryFileCallback(void* param, int status, void* extra);
extern void* GlobalMemoryFile;
extern int FinishedLoadingGlobalSuccesful;

void ReadBuildVersionScript();
extern int BuildVersionChangelistNumber;
extern char BuildVersionMachine[32];
extern const char* BuildVersionChangelistName;
extern char BuildVersionName[32];
extern char BuildVersionFullName[32];

constexpr int kBootLoadingScreens = 4;
extern const char* const BootLoadingScreenNames[kBootLoadingScreens];
// Draws boot loading screen `index` (label: development reports only); nothing
// while the wrist-strap screen is showing.
void BootLoadingScreen(int index, const char* label = nullptr);
void PopBootLoadingScreen(const char* label);
int GetBootLoadingScreensDrawn();
const char* GetBootLoadingScreen(); // the package shown, null when none

// Memory statistics for development reports; they change nothing.
void SetLeakDetector();
void CheckForHolesInMemory();
