// Slot 6: the career.
#pragma once
#include "sim/iface/dal_interface.h"

class DALCareer : public DALInterface {
public:
    explicit DALCareer(int number) : DALInterface(number) {}
};
