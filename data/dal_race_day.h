// Slot 17: the custom race day being edited and the player's race-day
// settings, in the first profile.
#pragma once
#include "sim/iface/dal_interface.h"

class DALRaceDay : public DALInterface {
public:
    explicit DALRaceDay(int number) : DALInterface(number) {}
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
    int SetInt(int id, int value, int a1, int a2, int a3) override;
    int IncrementInt(int id, int amount, int a1, int a2, int a3) override;
    int SetString(int id, const char* text, int a1, int a2, int a3, int a4) override;
};
