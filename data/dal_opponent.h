// Slot 18: one opponent of the current event by its opponent id (a1): heat
// scores, position, points, finish reason and text, cash reward, king, name.
// Reads only.
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>

class DALOpponent : public DALInterface {
public:
    static constexpr uint32_t kCashSplitAttrib = 0x53C36D25u; // the current hub's prize split
    static constexpr uint32_t kFinishReasonText = 0xDBD14921u;

    explicit DALOpponent(int number) : DALInterface(number) {}
    int IsInterfaceValid(int id, int a1, int a2, int a3) override;
    int GetFloat(int id, float& out, int a1, int a2, int a3) override;
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
    int GetString(int id, char* buffer, int length, int a1, int a2, int a3) override;
};
