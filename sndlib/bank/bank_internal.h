// Slot handling shared by the bank table and the file loader.
#pragma once
struct BANKVER5;

int SNDBANKI_reserveslot(); // busy with the placeholder; -9 when none is free
void SNDBANKI_fillslot(int slot, BANKVER5* bank);
void SNDBANKI_freeslot(int slot);
void SNDBANKI_resetkeys();
