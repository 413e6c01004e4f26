// Gear blips: the gear is remembered per frame for the player's car only; the
// first frame a car is seen sets the memory without a blip, so a car placed
// in gear at the start is silent.
#include "audio/gear_blips.h"
#include "audio/sound_banks.h"
#include "sim/iface/engine.h"
#include "sim/iface/vehicle.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/snd_voice.h"

namespace {

const IVehicle* sCar = nullptr;
bool sHaveGear = false;
int sGear = 0;
int sLastHandle = -1;

} // namespace

void GearBlips::Reset() {
    sCar = nullptr;
    sHaveGear = false;
    sLastHandle = -1;
}

int GearBlips::LastHandle() { return sLastHandle; }

void GearBlips::Update() { Update(GetInGameSoundBankHandle()); }

void GearBlips::Update(int bank) {
    if (!Snd::System::IsInited() || bank < 0) {
        Reset();
        return;
    }
    const IVehicle* car = nullptr;
    for (IVehicle* v : IVehicle::GetList(VEHICLE_PLAYERS)) {
        car = v;
        break;
    }
    const ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(car);
    if (!gearbox) {
        sCar = car;
        sHaveGear = false;
        return;
    }
    int gear = gearbox->GetGear();
    bool changed = car == sCar && sHaveGear && gear != sGear;
    sCar = car;
    sHaveGear = true;
    sGear = gear;
    if (!changed) return;
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    SNDSYS_entercritical();
    sLastHandle = SNDBANK_play(bank, kBlipPatch, &o);
    SNDSYS_leavecritical();
}
