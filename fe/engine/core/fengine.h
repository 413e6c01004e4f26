// The front-end engine. So far what every object needs of it: the running
// identity counter that object constructors draw from.
#pragma once
#include "platform/os_types.h"

class FEngine {
public:
    // The next object GUID; starts at 1, one per constructed object (the
    // package reader then overwrites the stored identity).
    static u32 SysGUID;
};
