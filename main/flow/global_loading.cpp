// Start-up loading of the data that stays resident.
#include "main/flow/global_loading.h"

#include "audio/game_audio.h"
#include "audio/sound_banks.h"
#include "cars/loading/car_loader.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/wii_strap_screen.h"
#include "foundation/base/bmutex.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/base/mem_ops.h"
#include "foundation/base/text_command.h"
#include "foundation/base/ticker.h"
#include "foundation/files/bfile.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/embedded_bundle.h"
#include "foundation/files/memory_file_format.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/heap.h"
#include "main/dev_settings.h"
#include "main/flow/resource_file.h"
#include "main/flow/vault_loading.h"
#include "platform/os_report.h"
#include "render/assets/stream_pack.h"
#include "render/assets/texture_pack.h"
#include "render/render_startup.h"
#include "sim/attrib/vault.h"
#include "world/region_services.h"
#include "world/track/track_streamer.h"

#include <cstdint>
#include <cstdlib>

// Brings in start-up data in steps, starting reads and then blocking on them so that later steps
// find the earlier data in place. LoadGlobalChunks is the long sequence: it sizes the shared
// streaming pool from the two Calculate functions, keeps the global memory file in a buffer while
// vaults, textures and car headers load, then frees that buffer and raises the finished flag.
// BootLoadingScreen draws a frame between steps, picking its package from the table below and
// recording it for GetBootLoadingScreen. Progress and build-version results live in file-level
// variables.
const char* const BootLoadingScreenNames[kBootLoadingScreens] = {"loading_boot.fng", "loading_boot_2.fng",
                                                                 "loading_boot_3.fng", "loading_boot_4.fng"};

// Owned by LoadGlobalChunks: set when the buffer is allocated, null again once it is freed, and
// null throughout when the file's size is not positive.
void* GlobalMemoryFile = nullptr;
int FinishedLoadingGlobalSuccesful = 0;
int BuildVersionChangelistNumber = 0;
char BuildVersionMachine[32] = "";
namespace {
char sChangelistName[128] = "";
}
// Points at the file-local buffer, so text ReadBuildVersionScript copies there later shows through
// this name without the pointer changing.
const char* BuildVersionChangelistName = sChangelistName;
char BuildVersionName[32] = "";
char BuildVersionFullName[32] = "";

namespace {
bool sGlobalALoaded = false;
unsigned TicksBootLoadingScreen = 0;
int sBootScreensDrawn = 0;
const char* sBootScreen = nullptr; // the package shown, null when none

constexpr char kGlobalMemoryFile[] = "Global\\GlobalMemoryFile.bin";
constexpr char kBuildVersionFile[] = "..\\..\\World\\Global\\Pipeline\\BuildVersion.moo";
} // namespace

void LoadEmbeddedChunks(void* chunks, int size, const char* name) { LoadChunks(static_cast<bChunk*>(chunks), size, name); }

void LoadGlobalAChunks() {
    if (sGlobalALoaded) return;
    // Rounds the address up to a multiple of 128: 0x1010 + 127 = 0x108F, masked to 0x1080. An
    // address already aligned stays put.
    uintptr_t at = reinterpret_cast<uintptr_t>(bin_globala_bun);
    unsigned char* aligned = reinterpret_cast<unsigned char*>((at + 127) & ~static_cast<uintptr_t>(127));
    // The bundle shifts by at most 127 bytes, so source and destination usually overlap and a
    // plain memcpy would be undefined. The storage needs that much room past the bundle's size.
    // After a shift the original start no longer holds the bundle's first byte, which is why the
    // guard above must stop a second run.
    bOverlappedMemCpy(aligned, bin_globala_bun, bin_globala_bun_size);
    LoadEmbeddedChunks(aligned, bin_globala_bun_size, kEmbeddedGlobalAName);
    sGlobalALoaded = true;
}

bool GlobalAChunksLoaded() { return sGlobalALoaded; }

void LoadUniqueBootTextures() {
    // Drains loads already under way before this one starts; the wait at the end makes the whole
    // call synchronous.
    WaitForResourceLoadingComplete();
    ResourceFile* f = CreateResourceFile("GLOBAL\\UNIQUEBOOTTEXTURES.BIN", 2, 0);
    f->SetAllocationParams(0x2040, "GLOBAL\\UNIQUEBOOTTEXTURES.BIN");
    f->BeginLoading(nullptr, nullptr);
    WaitForResourceLoadingComplete();
}

int CalculateCarLoaderPoolSize(bool splitScreen) {
    int size = kCarLoaderPoolSizesKB[splitScreen ? 1 : 0] * 1024;
    // Taken off before the halving, so with both settings the normal pool is (13568000 - 262144) /
    // 2 = 6652928 bytes.
    if (EmergencySaveMemory) size -= kEmergencySaving;
    if (RunPrecullingTool) size /= 2;
    return size;
}

int CalculateTrackStreamerPoolSize() {
    int size = kTrackStreamerPoolShare;
    if (EmergencySaveMemory) size -= kEmergencySaving;
    // The two bonuses exclude each other: with preculling on, the share is 24576000 + 1048576 =
    // 25624576 whether or not sound is enabled.
    if (RunPrecullingTool)
        size += kPrecullingStreamingBonus;
    else if (IsSoundEnabled == 0)
        size += kSoundlessStreamingBonus;
    return size;
}

void LoadMemoryFileCallback(void* param, int status, void* extra) {
    (void)extra;
    if (status != 0 || !param) return; // a missing memory file leaves nothing registered
    // The size comes from the allocator, so param must be the start of a bMalloc block, not a
    // pointer into one.
    int size = bGetMallocSize(param);
    AddMemoryFile(param, size, "memory file");
}

namespace {
constexpr u32 kDynamicTexture = 0xAB0E817Du;
void Done(void* done) { *static_cast<bool*>(done) = true; }
} // namespace

// The dynamic textures' pack stays open; the one texture the game needs at
// once is read now if the pack's opening did not bring it.
void LoadDynamicTextures() {
    eLoadStreamingTexturePack("GLOBAL\\DYNTEX.BIN", nullptr, nullptr, 0);
    eWaitForStreamingTexturePackLoading("GLOBAL\\DYNTEX.BIN");
    if (GetTextureInfo(kDynamicTexture, false, false)) return;
    // Done writes to this local through its address, so the function must not return before the
    // callback has run.
    bool done = false;
    eLoadStreamingTexture(&kDynamicTexture, 1, Done, &done, 0, -1);
    while (!done) {
        ServiceResourceLoading();
        // Tests again because servicing may just have completed the read; the thread then leaves
        // without another yield.
        if (!done) bThreadYield(1);
    }
}

void LoadGlobalChunks() {
    InitializeCarSlotIDNamesTable();

    ResourceFile* globalB = CreateResourceFile("GLOBAL\\GLOBALB.LZC", kResourceTypeMem2, 9);
    globalB->BeginLoading(nullptr, nullptr);
    globalB->ChangeFilenameForHotChunking("GLOBAL\\GLOBALB.BUN");
    WaitForResourceLoadingComplete();

    const int carPool = CalculateCarLoaderPoolSize(false);
    const int frameBuffers = int(eGetDesiredFrameMallocBufferSize(false));
    // One pool covers all three budgets, so the frame buffers and car share are added here before
    // either is set up below. With default settings that is 24576000 + 13568000 = 38144000 bytes
    // plus the frame buffers.
    TheTrackStreamer.InitMemoryPool(frameBuffers + CalculateTrackStreamerPoolSize() + carPool);
    eAllocateFrameMallocBuffers(unsigned(frameBuffers), 7);
    TheCarLoader.SetMemoryPoolSize(carPool);

    const int memorySize = GetQueuedFileSize(kGlobalMemoryFile);
    if (memorySize > 0) {
        GlobalMemoryFile = bMalloc(memorySize, 0x1007);
        QueuedFileParams params;
        params.mPriority = 0;
        // The buffer is passed twice: as the read's destination and as the callback's param, which
        // is how LoadMemoryFileCallback knows what to register.
        AddQueuedFile(GlobalMemoryFile, kGlobalMemoryFile, 0, memorySize, &LoadMemoryFileCallback, GlobalMemoryFile,
                      &params);
    }
    BootLoadingScreen(1, "Loading GlobalMemoryFile");
    BlockWhileQueuedFileBusy();

    int size = 0;
    if (void* image = bGetFile("GLOBAL\\ATTRIBUTES.BIN", &size, 0x1040)) {
        gDatabaseVault = Attrib::InitializeSingleAttributeVault(image, unsigned(size), "db", nullptr, 0, true,
                                                                "GLOBAL\\ATTRIBUTES.BIN");
        bFree(image);
    }
    // A missing database is reported but does not stop start-up; the cars vault and later steps
    // still run.
    if (!gDatabaseVault) OSReport("GLOBAL\\ATTRIBUTES.BIN: no attribute database (%s)\n", Attrib::GetVaultLoadFault());
    LoadCarsVault();
    WaitForResourceLoadingComplete();

    LoadDynamicTextures();
    WaitForResourceLoadingComplete();
    Render::PostGlobalChunkInit();
    eDisplayFrame();
    AllowCompressedStreamingTexturesInThisPoolNum = 7;
    InitializeSoundLoad();
    ReadBuildVersionScript();
    BlockWhileQueuedFileBusy();
    TheCarLoader.LoadStreamingHeaders();

    // Comes after the car loader's streaming headers. The buffer is unregistered before it is
    // freed, so the memory-file list is not left pointing at released memory.
    if (GlobalMemoryFile) {
        RemoveMemoryFile(GlobalMemoryFile);
        bFree(GlobalMemoryFile);
        GlobalMemoryFile = nullptr;
    }
    eWaitForStreamingTexturePackLoading(nullptr);
    eWaitForStreamingSolidPackLoading(nullptr);
    WaitForResourceLoadingComplete();
    // Raised before the front-end vault loads, so a set flag says nothing about that vault.
    FinishedLoadingGlobalSuccesful = 1;
    LoadFrontEndVault(true, false, false);
}

// The script lies outside the disc's data ("..\..\"), which the file layer
// refuses to open; then the build version stays empty.
void ReadBuildVersionScript() {
    const char* fault = nullptr;
    if (!bFileNameIsSafe(kBuildVersionFile, &fault) || !bFileExists(kBuildVersionFile)) return;
    VezevEdozer script(kBuildVersionFile, false);
    // Parsing stops at the first non-digit after the number, so "123abc" gives 123 and text
    // without a number gives 0. A missing command keeps the initial 0.
    if (const char* n = script.GetCommandArgument("ChangelistNumber:")) BuildVersionChangelistNumber = int(std::strtol(n, nullptr, 10));
    // The sizes repeat the buffers' declared lengths by hand; a resized array needs its entry here
    // changed too.
    struct {
        const char* mCommand;
        char* mOut;
        int mSize;
    } texts[] = {{"Machine:", BuildVersionMachine, 32},
                 {"ChangelistName:", sChangelistName, 128},
                 {"BuildVersionName:", BuildVersionName, 32},
                 {"BuildVersionFullName:", BuildVersionFullName, 32}};
    for (auto& t : texts)
        if (const char* v = script.GetCommandArgument(t.mCommand)) bSafeStrCpy(t.mOut, v, t.mSize);
    OSReport("Changelist: %s\n", BuildVersionChangelistName);
}

void BootLoadingScreen(int index, const char*) {
    if (WiiStrapScreen::mObj && WiiStrapScreen::mObj->mShowing) return;
    if (index < 0 || index >= kBootLoadingScreens) return;
    // Zero means no screen has been drawn yet. Setting the low bit keeps a ticker value of 0 from
    // looking unset, at the cost of one tick: 1000 is stored as 1001. Later calls keep the first
    // time.
    if (!TicksBootLoadingScreen) TicksBootLoadingScreen = bGetTicker() | 1;
    // Set before the update and the frame, so code run by either already sees the new package
    // through GetBootLoadingScreen.
    sBootScreen = BootLoadingScreenNames[index];
    if (FEManager::mInstance) FEManager::mInstance->Update();
    eDisplayFrame();
    // Calls turned away above, for the strap screen or an index outside 0 to 3, are not counted.
    ++sBootScreensDrawn;
}

// Forgets the package only: no frame is drawn, and the count and first tick stay as they were.
void PopBootLoadingScreen(const char*) { sBootScreen = nullptr; }

int GetBootLoadingScreensDrawn() { return sBootScreensDrawn; }
const char* GetBootLoadingScreen() { return sBootScreen; }

void SetLeakDetector() {}
void CheckForHolesInMemory() {}
