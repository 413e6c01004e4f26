// Writes the seed corpus of the saved gameplay record fuzz target
// (gameplay/manager/fuzz_saved_gameplay.cpp) with the manager's own writer: an
// empty record, and one with state blocks, running timers, flag bits, pending
// messages and both respawn markers.
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/saved_gameplay_format.h"
#include "tools/common/byte_writer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: saved_gameplay_fuzz_seeds <folder>\n");
        return 1;
    }
    GManager manager;
    GManagerBase::mObj = &manager;
    manager.AllocateObjectStateStorage();
    const std::string folder = argv[1];
    std::vector<uint8_t> record(SavedGameplay::kRecordSize);
    if (!manager.SerializeGameplayData(record.data(), unsigned(record.size())) ||
        !kltools::WriteFileBytes(folder + "/empty", record))
        return 1;

    const u8 vars[12] = {0x12, 0x34, 0x56, 0x78, 0, 1, 0, 4, 'v', 'a', 'r', 's'};
    std::memcpy(manager.AllocObjectStateBlock(0x1234u, sizeof vars, true), vars, sizeof vars);
    std::memset(manager.AllocObjectStateBlock(0x5678u, 30, true), 0xAB, 30);
    manager.SetTimer("race_clock", 5.0f);
    manager.SetTimer("a_timer_name_longer_than_kept", 2.0f);
    for (unsigned bit : {0u, 77u, 511u}) manager.SetFlagBit(bit, true);
    for (int id : {30, 10, 20}) manager.QueuePendingSMS(id);
    manager.SetZoneMarker(0xAAAA0001u);
    manager.SetMenuGateMarker(0xBBBB0002u);
    const bool ok = manager.SerializeGameplayData(record.data(), unsigned(record.size())) &&
                    kltools::WriteFileBytes(folder + "/state", record);
    GManagerBase::mObj = nullptr;
    manager.ReleaseObjectStateStorage();
    return ok ? 0 : 1;
}
