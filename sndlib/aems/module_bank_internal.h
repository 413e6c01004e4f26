// Inside the module bank folder: adding a checked-or-not bank under a handle
// given in advance (a file load returns the handle before the bank arrives).
#pragma once
#include "sndlib/aems/module_bank.h"

int SNDAEMSI_nexthandle();
int SNDAEMSI_addwithhandle(AemsDef::ModuleBank* bank, u32 size, const char* name, int value, SNDAEMSPLACEFN place,
                           DataFault* fault, int handle);
