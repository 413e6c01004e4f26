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

// Builds the stock ride of the named car type from the car part database as
// the global chunks and the attribute database left it, and reports the
// database's size, the ride's installed parts and the textures it keeps
// (the texture inventory of a car in a race). Returns the number of parts
// installed, -1 when no such type is loaded.
int ReportStockRide(const char* carTypeName);

// Bit per start-up call above, in that order (for checks of start-up).
unsigned CarStartupDone();
