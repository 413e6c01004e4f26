// Slot 1: what the HUD and the results read of one racer of the running race,
// named by the racer selector: 0 the first local player's racer, 1 the last
// local player's, 2 to 7 the racers ranked 1 to 6. Reads only.
#pragma once
#include "data/dal_race_source.h"
#include "sim/iface/dal_interface.h"

class DALRacer : public DALInterface {
public:
    explicit DALRacer(int number) : DALInterface(number) {}

    int IsInterfaceValid(int id, int a1, int a2, int a3) override;
    int GetFloat(int id, float& out, int a1, int a2, int a3) override;
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
    int GetString(int id, char* buffer, int length, int a1, int a2, int a3) override;
    int SetInt(int, int, int, int, int) override { return 0; }
    int IncrementInt(int, int, int, int, int) override { return 0; }
    int DecrementInt(int, int, int, int, int) override { return 0; }
    int SetFloat(int, float, int, int, int) override { return 0; }
    int SetString(int, const char*, int, int, int, int) override { return 0; }

    // The race-status array index of the racer a selector names; -1 none.
    static int GetRaceStatusRacerIndex(int selector);
    // The selector's racer record into out; false when it names none.
    static bool GetRacerInfo(int selector, DALRacerView& out);
};
