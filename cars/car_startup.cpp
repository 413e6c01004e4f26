// Start-up of the car subsystem.
#include "cars/car_startup.h"

namespace {
unsigned sDone = 0;
}

void CarInfo_InitResourceCost() { sDone |= 1; }
void InitCarRender() { sDone |= 2; }
void InitStandardModels() { sDone |= 4; }
void InitCarLoader() { sDone |= 8; }
void InitVehicleDamage() { sDone |= 16; }

unsigned CarStartupDone() { return sDone; }
