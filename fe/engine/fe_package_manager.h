// Resident front-end packages: each package chunk of a loaded bundle becomes
// a record that hands the engine its data when the package is pushed, gets
// the package's screen from the screen factory when the engine has loaded it
// and destroys the screen when it unloads, and passes the engine's messages
// on to the screens. Plain chunks are used in place; compressed ones are
// decompressed, into a block of their own, each time the engine asks.
#pragma once
#include "fe/engine/core/fe_types.h"
#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_format.h"

#include <memory>
#include <string>
#include <vector>

class FEngine;
class FEObject;
class FEPackage;

namespace FEPackageChunk {
constexpr u32 kPlain = ChunkIds::kFEngPackage;          // the .fng file itself
constexpr u32 kCompressed = ChunkIds::kFEngPackageB;    // u32 name hash, then a compressed block of the file
// Above this an uncompressed size is taken for damage: the engine's whole heap is 768,000 bytes.
constexpr u32 kMaxPackageBytes = 4u << 20;
// Checks a package chunk before it becomes resident: the plain file's root
// chunk must lie inside the payload, the compressed block's header must be
// valid and its sizes possible. Offsets are from the payload's start.
bool Check(const bChunk* chunk, DataFault& fault);
// The package name hash of a chunk: the stored one, or for a plain chunk
// FEHashUpper of the header's name (0 when the header is not a package's).
u32 GetNameHash(const bChunk* chunk);
} // namespace FEPackageChunk

// What the package manager knows of a screen; the front-end framework's
// screens derive from it.
class FEPackageScreen {
public:
    virtual ~FEPackageScreen() = default;
    virtual void BaseNotify(u32 message, FEObject* object, u32 param1, u32 param2, FEPackage* package) = 0;
    virtual void BaseNotifySound(u32 message) { (void)message; }
};

// The screen factory, filled by the front-end framework; while it is empty
// packages run without screens.
struct FEScreenFactoryHooks {
    // The factory's row for a package name hash, or null (found once per record).
    const void* (*mFindScreenCreateData)(u32 nameHash) = nullptr;
    FEPackageScreen* (*mScreenFactory)(const void* createData, u32 nameHash, FEPackage* package, int argument) = nullptr;
};
inline FEScreenFactoryHooks gFEScreenFactory;

class FEPackageData {
public:
    FEPackageData(bChunk* chunk, const char* bundle);
    FEPackageData(const FEPackageData&) = delete;
    FEPackageData& operator=(const FEPackageData&) = delete;
    virtual ~FEPackageData();

    u32 GetNameHash() const { return mNameHash; }
    // The package file's bytes (decompressed afresh for a compressed chunk),
    // or null for a block that does not decompress.
    u8* GetDataChunk(const char* name);
    void Activate(FEPackage* package, int argument);
    void UnActivate();
    // Takes an active package down through the engine.
    void Close();

    u32 mControlMask = 0; // the package's when it was activated
    u32 mCleared = 0;
    u8* mData = nullptr; // the payload, or the decompressed block (bMalloc)
    bChunk* mChunk = nullptr;
    FEPackageScreen* mScreen = nullptr;
    FEPackage* mPackage = nullptr;
    s16 mKeepOpen = 0;
    s16 mVisibility = 1;
    const void* mScreenCreateData = nullptr;
    int mDataArg = 0;

    // Above 0 while a screen constructor runs.
    static int mInScreenConstructor;

private:
    u32 mNameHash = 0;
    std::string mBundle; // for the messages about this chunk
};

class FEPackageManager {
public:
    static FEPackageManager* mInstance;
    static void Init();
    static bool IsInitialized() { return mInstance != nullptr; }
    // Tests: drops the singleton and its records.
    static void Shutdown();

    // The engine the records' packages live in (cFEng's; tests give their own).
    static void SetEngine(FEngine* engine) { sEngine = engine; }
    static FEngine* GetEngine() { return sEngine; }

    static int Loader(bChunk* chunk, bool hot);
    static int UnLoader(bChunk* chunk, bool hot);

    // The part after the last '\'.
    static const char* GetBasePkgName(const char* name);
    FEPackageData* FindFEPackageData(const char* name);
    FEPackageData* FindFEPackageData(const bChunk* chunk);
    FEPackage* FindPackage(const char* name);
    FEPackageScreen* FindScreen(const char* name);
    bool GetVisibility(const char* name);
    u8* GetPackageData(const char* name);
    bool SetPackageDataArg(const char* name, int argument);

    void PackageWasLoaded(FEPackage* package);
    void PackageWillBeUnloaded(FEPackage* package);
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2);
    void NotifySoundMessage(u32 message, FEObject* object, u32 param1, u32 param2);
    void BroadcastMessage(u32 message);
    void Tick() { BroadcastMessage(kScreenTick); }
    void ErrorTick() { BroadcastMessage(kErrorTick); }
    u32 GetActiveScreensChecksum() const;
    void CloseAllPackages(bool all);

    int CountRecords() const { return int(mRecords.size()); }

    static constexpr u32 kScreenTick = 0xC98356BA; // "FEMSG_SCREEN_TICK"
    static constexpr u32 kErrorTick = 0xD0678849;
    static constexpr u32 kPackageControl = 0x9803F6E2; // only to packages taking control messages
    static constexpr int kMaxBroadcast = 32;

private:
    FEPackageData* Find(u32 nameHash);
    FEPackageData* FindActive(const FEPackage* package);
    std::vector<std::unique_ptr<FEPackageData>> mRecords; // the list; lookups by name move to the front
    static FEngine* sEngine;
};

// The checksum of the active screens that the input log folds.
unsigned FEngGetActiveScreensChecksum();
