// The career file's car-database record reaches the database through these.
#include "save/binary_savables.h"
#include "save/cardb/player_car_db.h"
#include "save/user_profile.h"

#include "platform/os_report.h"

namespace {

void SaveDatabase(unsigned char* block, unsigned size) {
    // SaveBlock is not told the size, so a block of any other size is left unwritten.
    if (size == CarDB::kBlockSize) CarDB::ActiveDatabase().SaveBlock(block);
}

bool LoadDatabase(const unsigned char* block, unsigned size) {
    // LoadBlock receives this buffer for its reason, which is printed only on refusal.
    char fault[160];
    if (CarDB::ActiveDatabase().LoadBlock(block, size, fault, sizeof fault)) return true;
    OSReport("MEMCARD: car database refused: %s\n", fault);
    return false;
}

void ResetDatabase() { CarDB::ActiveDatabase().Default(); }

// The constructor of the static object below installs the calls during start-up.
// gCarDatabaseSaveCalls is constant-initialised, so its nulls are in place earlier and cannot
// overwrite them.
struct InstallCarDatabaseCalls {
    InstallCarDatabaseCalls() {
        gCarDatabaseSaveCalls.mSave = &SaveDatabase;
        gCarDatabaseSaveCalls.mLoad = &LoadDatabase;
        gCarDatabaseSaveCalls.mReset = &ResetDatabase;
        // The profile's car database is this one.
        UserProfile::sCarDB = [] { return &CarDB::ActiveDatabase(); };
    }
} sInstallCarDatabaseCalls;

} // namespace
