// Start-up of the car subsystem.
#include "cars/car_startup.h"

#include "cars/loading/car_loader.h"
#include "cars/data/ride_info.h"
#include "cars/loading/car_texture_inventory.h"
#include "cars/rendering/car_render_conn.h"
#include "cars/rendering/car_render_info.h"
#include "platform/os_report.h"

#include <cstring>

namespace {
// Each start-up call ORs in its own bit, so repeating one leaves the mask unchanged; after all
// five it reads 1 + 2 + 4 + 8 + 16 = 31.
unsigned sDone = 0;
}

void CarInfo_InitResourceCost() { sDone |= 1; }
void InitCarRender() {
    InitCarRenderPools();
    InstallCarRenderConn();
    sDone |= 2;
}
void InitStandardModels() { sDone |= 4; }
void InitCarLoader() {
    InitCarLoaderPools();
    sDone |= 8;
}
void InitVehicleDamage() { sDone |= 16; }

unsigned CarStartupDone() { return sDone; }

int ReportStockRide(const char* carTypeName) {
    int type = -1;
    for (int i = 0; i < GetNumCarTypes() && type < 0; ++i)
        if (std::strcmp(GetCarTypeName(i), carTypeName) == 0) type = i;
    // Stays -1 for an unknown name, while a known type counts up from 0, so a ride without parts
    // can be told from a missing type.
    int installed = -1;
    UsedCarTextureInfo textures{};
    if (type >= 0) {
        RideInfo ride(type, 0, 0, 0, nullptr);
        ride.SetStockParts();
        installed = 0;
        for (int slot = 0; slot < CARSLOTID_NUM; ++slot) installed += ride.GetPart(slot) != nullptr;
        GetUsedCarTextureInfo(textures, ride, false);
    }
    // The report is printed for an unknown name too, then with -1 parts.
    OSReport("car part database: %d car types, %d parts in %d packs; %s stock ride: %d parts, %u textures\n",
             GetNumCarTypes(), CarPartDB.GetNumParts(), CarPartDB.GetNumPacks(), carTypeName, installed,
             textures.mNumPermanentTextures);
    return installed;
}
