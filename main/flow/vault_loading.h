// The attribute vaults the game manages itself: the global database vault,
// the cars vault and the front-end vault (loaded each time the front end is
// entered, from a file or from a bundle chunk), and the temporary allocator
// that keeps the front-end vault's objects at the top of memory.
#pragma once
#include "sim/attrib/attrib_alloc.h"

namespace Attrib {
class Vault;
}

// Up to 1,024 bytes from gFastMem, larger blocks from the top of the main pool.
// While it stands in for another allocator, the long-lived tables of the
// database's classes grow and shrink under it: a block one allocator made and
// the other frees would corrupt both. So while it replaces an allocator it
// passes every request on to it, and places blocks itself only when none was current.
class HighAttribAlloc : public IAttribAllocator {
public:
    IAttribAllocator* mBase = nullptr; // the allocator it replaces; null: none
    void* Allocate(unsigned size, const char* name) override;
    void Free(void* block, unsigned size, const char* name) override;
    unsigned AmountFree() override;
    void Dump() override {}
};

extern Attrib::Vault* gDatabaseVault; // "db", loaded once by the global loading

constexpr const char kFrontEndVaultFile[] = "GLOBAL\\FE_ATTRIB.BIN";
constexpr const char kCarsVaultFile[] = "GLOBAL\\cars_vault.BIN";
constexpr int kFrontEndVaultFileTSSize = 307200;   // room made in the streaming pool for the file image
constexpr int kFrontEndVaultAttribTSSize = 409600; // ... and for the vault's own allocations
constexpr unsigned kChunkFEVault = 0x3B701;

typedef void (*FEVaultLoadCallback)(int created);
// The callback gets 1 when the vault was created, 0 when a request found nothing to do or failed.
FEVaultLoadCallback SetFEVaultLoadCallback(FEVaultLoadCallback callback);
void LoadFrontEndVault(bool allocHigh, bool useStreamingPool, bool asynchronous);
void CreateFrontEndVault(void* image, int imageSize, bool allocHigh, bool useStreamingPool, bool fromChunk);
void UnloadFrontEndVault();
void LoadCarsVault();

Attrib::Vault* GetFrontEndVault();
void* GetFrontEndVaultData(); // the copied data part; null when the vault came from a chunk
// The collection counts of "frontend" (0) and "fecameras" (1) after the last
// load, and the room each reserved before it (0 on a first load).
unsigned GetFrontEndVaultCollectionCount(int cls);
unsigned GetFrontEndVaultReserved(int cls);
// count x 240 / 160: one and a half times, rounded down.
constexpr unsigned FrontEndVaultPresize(unsigned count) { return count * 240 / 160; }

// Tests only: forgets the counts of the previous load (the vault must be unloaded).
void FrontEndVaultResetForTests();
