// Sound module banks: adding a bank in memory (checked, placed, resolved
// against Csis), its module instances made when game code creates an
// instance of a class it implements, the module timer that runs them on
// every variable tick, and removal.
#pragma once
#include "foundation/base/data_fault.h"
#include "sndlib/aems/module_bank_format.h"

using SNDAEMSPLACEFN = void* (*)(AemsDef::ModuleBank* bank, int size, int totalsize);

// Whether `size` bytes at `bank` make a bank the library can resolve: every
// table, fix-up, relocation, binding record and class inside the module part.
// Graphs are checked when resolving (their table pointers are relocated then).
bool SNDAEMSI_checkmodulebank(const void* bank, u32 size, DataFault* fault);

// The module bank handle, or a negative code: the bank refused (-1, the fault
// says where), -6 no place, -9 every module bank slot in use, or an embedded
// bank's registration code. `size` is the bytes the caller holds at `bank`.
// The bank (or its place) stays in use until it is removed.
int SNDAEMS_addmodulebank(AemsDef::ModuleBank* bank, u32 size, const char* name, int value, SNDAEMSPLACEFN place,
                          DataFault* fault = nullptr);
int SNDAEMS_removemodulebank(int handle); // 0, or -8
void SNDAEMSI_stopmodulebanks();          // destroys every live instance
void SNDAEMSI_restore();                  // removes every bank

// Live instances of a loaded bank's class (for tools and tests); -8 for no such bank or class.
int SNDAEMSI_liveinstances(int handle, int cls);
// The instance data of a live instance (k-th made of that class, oldest first), or null.
u8* SNDAEMSI_instancedata(int handle, int cls, int k);

// Loading a module bank stored at `offset` in `file`: one load at a time, a
// main-thread server client. The whole bank (up to the end of its fix-up
// tables) is read to the place `place` returns for its size, then checked and
// added as from memory. `work` (at least kModuleLoadWorkSize bytes, kept until
// the load is done) holds the load's record and the header. Returns the
// handle the bank will have, or the error when it failed at once.
constexpr int kModuleLoadWorkSize = 512;
using SNDAEMSFILEPLACEFN = void* (*)(int size);
int SNDAEMS_asyncloadmodulebank(const char* file, int offset, void* work, int worksize, SNDAEMSFILEPLACEFN place,
                                const char* name, int value);
// 0 while loading; else the last load's error (-19 a failed open or read, -1
// a refused bank, -6 no place), or 1.
int SNDAEMS_asyncloadmodulebankdone();
// The last refused load's fault (offsets from the file's first byte), or null.
const DataFault* SNDAEMS_asyncloadfault();
void SNDAEMSI_resetloadfortests();

// The same for a bank image of `size` bytes in memory: the module part and the
// embedded banks' headers go to one place `place` returns (the image keeps the
// sample data and stays in use). The handle, or a negative code as
// SNDAEMS_addmodulebank gives.
int SNDAEMS_asyncloadmodulebankmem(AemsDef::ModuleBank* image, u32 size, SNDAEMSFILEPLACEFN place, const char* name,
                                   int value, DataFault* fault = nullptr);
int SNDAEMS_asyncloadmodulebankmemdone(); // 1: no memory load is running (they complete at once)
