// The game's module-bank placement: where the sound library puts a module
// bank's resident part (and, for file loads, the whole bank) in the game's
// audio memory. The least form of the sound-data manager's callbacks.
#pragma once
#include "sndlib/aems/module_bank.h"

class UqXAemsManager {
public:
    // For SNDAEMS_addmodulebank: `size` bytes of the module part and embedded
    // bank headers; null when the audio memory cannot hold them.
    static void* ResidentAllocCB(AemsDef::ModuleBank* bank, int size, int totalsize);
    // For SNDAEMS_asyncloadmodulebank and its memory form: `size` bytes.
    static void* AsyncResidentAllocCB(int size);
    // Gives back a place either callback handed out, once its bank is removed.
    static void FreeResident(void* place);
};
