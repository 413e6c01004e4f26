// Cars as start-up reaches them: the car part database and the start-up of
// car rendering, standard models, the car loader and vehicle damage. Nothing
// is loaded yet; each reports whether it was started.
#pragma once
#include "cars/data/car_part_db.h"

void CarInfo_InitResourceCost();
void InitCarRender();
void InitStandardModels();
void InitCarLoader();
void InitVehicleDamage();

// Bit per start-up call above, in that order (for checks of start-up).
unsigned CarStartupDone();
