// Slot 4: the hashes of localised strings for game facts (unit labels, race
// positions, upgrade and part-slot labels, track locations, rankings) and
// distances and speeds in the player's units: option 5052 reading 1 is
// metric; anything else, or no options, imperial.
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>

class DALLangHash : public DALInterface {
public:
    static constexpr uint32_t kNoText = 0x881F8EFAu;
    static constexpr uint32_t kTrackLocationAttrib = 0xF77B36C2u;
    static constexpr float kMetresToFeet = 3.2808f; // imperial distances are shown in feet

    explicit DALLangHash(int number) : DALInterface(number) {}
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
    int GetString(int id, char* buffer, int length, int a1, int a2, int a3) override;
};
