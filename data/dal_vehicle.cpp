// The vehicle ids over the local players' cars and the registered sources.
#include "data/dal_vehicle.h"

#include "data/dal_frontend_source.h"
#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "foundation/base/bstring.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/player.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"

namespace {

// Answers numbered questions about a local player's car, such as speed, gear, staging or car name.
// Each public getter first checks the id and player with IsInterfaceValid, then switches on the
// id, walks from player index to player to simulated car to the interface it needs, and reads the
// value there. Some answers come instead from the front-end, race or game source, which may be
// null. A result of 1 means the output was served and 0 that it was not, so callers must test the
// result before using the output.
constexpr int kHubCarSlots = 5;
// The same id that GetFloat serves from the engine; PerfectLaunchRange asks for it through the
// manager.
constexpr int kRpm = 2002;
constexpr int kHubStyleChallenge = 6;
// The force-stop flags that alone take the car out of the player's hands.
constexpr char kForceStops[] = {1, 2, 16};

// The object need not offer the interface asked for, so the accessors built on this can give null
// and their callers check for it.
template <class I>
I* Of(const UCOM::IUnknown* unk) {
    return UCOM::QueryInterface<I>(unk);
}

// Returns 0 only when the vehicle or race engine is missing. Outside staging, or with no usable
// range, the question is still served, with the answer 0.
int PerfectLaunchRange(int& out, int a1) {
    IVehicle* vehicle = DALVehicle::GetIVehicle(a1);
    IRaceEngine* race = DALVehicle::GetIRaceEngine(a1);
    if (vehicle == nullptr || race == nullptr) return 0;
    int result = 0;
    if (vehicle->IsStaging()) {
        float width = 0.0f;
        const float lowest = race->GetPerfectLaunchRange(width);
        float rpm = 0.0f;
        // Both range values must be positive, and only then is the rpm read; a failed read leaves
        // 0. Both ends count: lowest 5000 and width 800 accept 5000 to 5800, so 5400 gives 1 and
        // 5801 gives 0.
        if (width > 0.0f && lowest > 0.0f && gTheDALManager.GetFloat(kRpm, rpm, a1, -1, -1))
            result = lowest <= rpm && rpm <= lowest + width ? 1 : 0;
    }
    out = result;
    return 1;
}

// Blocked input decides first; the force stop is looked at only when input is free.
int PlayerControlling(int& out, int a1) {
    ISimable* car = DALVehicle::GetISimable(a1);
    IVehicle* vehicle = DALVehicle::GetIVehicle(a1);
    DALFrontEndSource* fe = DALFrontEnd::GetSource();
    bool blocked = false;
    if (vehicle == nullptr || fe == nullptr || !fe->InputPlayerBlocked(car, blocked)) return 0;
    if (blocked) {
        out = 0;
        return 1;
    }
    const char stop = vehicle->GetForceStop();
    out = 1;
    // Compares whole values, not bits: a stop of 2 takes control away, but 3, which is 1 and 2
    // together, matches none and leaves the answer at 1.
    for (char s : kForceStops)
        if (stop == s) out = 0;
    return 1;
}

// The buffer is emptied first, so it holds a valid string even when there is no current hub and
// the result is 0.
int PlayerCarName(char* buffer, int length) {
    bSafeStrCpy(buffer, "", length);
    const int current = DALReadInt(DALVehicle::kCareerCar, -1);
    DALGameSource* g = DALGame::GetSource();
    DALHub_t hub = g ? g->GetCurrentHub() : nullptr;
    if (hub == nullptr) return 0;
    // The challenge style reads the slots of type 0, any other style those of type 1.
    const int type = g->HubAttribInt(hub, DALVehicle::kHubStyleAttrib) == kHubStyleChallenge ? 0 : 1;
    // Stays in place when no slot holds the current car; the lookup below still runs with it, and
    // the function still returns 1.
    uint32_t name = DALVehicle::kNoText;
    for (int slot = 0; slot < kHubCarSlots; ++slot) {
        uint32_t handle = 0, hash = 0;
        // A later matching slot replaces an earlier one.
        if (g->HubCarSlot(0, type, slot, handle, hash) && handle == uint32_t(current)) name = hash;
    }
    const char* text = g->LocalizedString(name);
    bSafeStrCpy(buffer, text ? text : "", length);
    return 1;
}

} // namespace

// Matches the player's settings index, not the position in the list, and skips null entries; null
// when no local player has that index.
IPlayer* DALVehicle::GetIPlayer(int index) {
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL))
        if (p != nullptr && p->GetSettingsIndex() == index) return p;
    return nullptr;
}
ISimable* DALVehicle::GetISimable(int index) {
    IPlayer* p = GetIPlayer(index);
    return p ? p->GetSimable() : nullptr;
}
IVehicle* DALVehicle::GetIVehicle(int index) { return Of<IVehicle>(GetISimable(index)); }
// Asked of the vehicle, as is IPerpetrator, while the other interfaces are asked of the simable.
IInput* DALVehicle::GetIInput(int index) { return Of<IInput>(GetIVehicle(index)); }
IEngine* DALVehicle::GetIEngine(int index) { return Of<IEngine>(GetISimable(index)); }
IEngineDamage* DALVehicle::GetIEngineDamage(int index) { return Of<IEngineDamage>(GetISimable(index)); }
IInductable* DALVehicle::GetIInductable(int index) { return Of<IInductable>(GetISimable(index)); }
IRaceEngine* DALVehicle::GetIRaceEngine(int index) { return Of<IRaceEngine>(GetISimable(index)); }
ITransmission* DALVehicle::GetITransmission(int index) { return Of<ITransmission>(GetISimable(index)); }
ICarAudio* DALVehicle::GetICarAudio(int index) { return Of<ICarAudio>(GetISimable(index)); }
IHumanAI* DALVehicle::GetIHumanAI(int index) { return Of<IHumanAI>(GetISimable(index)); }
IPerpetrator* DALVehicle::GetIPerpetrator(int index) { return Of<IPerpetrator>(GetIVehicle(index)); }

// Only a units setting of 1 selects km/h; any other value gives mph.
float DALVehicle::DisplaySpeed(float mps) { return DALReadInt(kSpeedoUnits) == 1 ? mps * kMpsToKmh : mps * kMpsToMph; }

// The first argument after the output is the player index; the last two are ignored and go to the
// validity check as -1.
int DALVehicle::GetFloat(int id, float& out, int a1, int, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    switch (id) {
    case 2000: case 2001: case 2010: {
        IVehicle* v = GetIVehicle(a1);
        if (v == nullptr) return 0;
        const float mps = v->GetRired();
        // Three forms of one speed: in the player's units, raw, or as a fraction of the drift cap.
        // The fraction uses mph whatever the units setting and is capped at 1, so half the cap
        // gives 0.5.
        if (id == 2000) out = DisplaySpeed(mps);
        else if (id == 2001) out = mps;
        else out = (mps * kMpsToMph < kDriftCapMph ? mps * kMpsToMph : kDriftCapMph) / kDriftCapMph;
        return 1;
    }
    case 2002: case 2003: case 2004: {
        IEngine* e = GetIEngine(a1);
        if (e == nullptr) return 0;
        out = id == 2002 ? e->GetRPM() : id == 2003 ? e->GetRedline() : e->GetMaxRPM();
        return 1;
    }
    case 2005: {
        IPerpetrator* p = GetIPerpetrator(a1);
        if (p == nullptr) return 0;
        out = p->GetHeat();
        return 1;
    }
    case 2006: {
        // The speed breaker is never enabled, so its gauge is never served.
        int enabled = 0;
        if (!gTheDALManager.GetInt(DALIds::kRiredBreakerEnabled, enabled, a1, -1, -1) || enabled == 0) return 0;
        return 0;
    }
    case 2008: {
        IInput* input = GetIInput(a1);
        IVehicle* v = GetIVehicle(a1);
        // Steering is not served while the vehicle is being animated.
        if (input == nullptr || v == nullptr || v->IsAnimating()) return 0;
        out = input->GetControlSteering();
        return 1;
    }
    case 2009: out = kDriftCapMph; return 1;
    case 2011: case 2012: {
        // Set before the lookup, so a car without forced induction is served a pressure of 0
        // instead of failing.
        out = 0.0f;
        IInductable* i = GetIInductable(a1);
        if (i != nullptr && i->GetInductionType() != 0) out = id == 2011 ? i->GetCurrentPSI() : i->GetMaxPSI();
        return 1;
    }
    default: return 0; // 2007 is never served
    }
}

int DALVehicle::GetInt(int id, int& out, int a1, int, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    switch (id) {
    case 2013: {
        IEngine* e = GetIEngine(a1);
        // A missing engine counts as having no nitrous, and the question is still served.
        out = e != nullptr && e->HasNOS() ? 1 : 0;
        return 1;
    }
    case 2014: {
        IInductable* i = GetIInductable(a1);
        out = i != nullptr && i->GetInductionType() != 0 ? 1 : 0;
        return 1;
    }
    case 2015: case 2018: {
        ITransmission* t = GetITransmission(a1);
        if (t == nullptr) return 0;
        out = id == 2015 ? int(t->GetGear()) : t->IsGearChanging() ? 1 : 0;
        return 1;
    }
    case 2016: case 2017: {
        IVehicle* v = GetIVehicle(a1);
        ITransmission* t = GetITransmission(a1);
        if (v == nullptr || t == nullptr) return 0;
        // Staging overrides both ids with 0, whatever the transmission reports.
        out = v->IsStaging() ? 0 : id == 2016 ? t->GetShiftPotential() : int(t->GetShiftStatus());
        return 1;
    }
    case 2019: case 2027: case 2028: case 2029: {
        IVehicle* v = GetIVehicle(a1);
        if (v == nullptr) return 0;
        // The two keys are cast to int, so a large one can come out negative.
        out = id == 2019 ? v->IsStaging() : id == 2027 ? v->IsDestroyed() : id == 2028 ? int(v->GetVehicleKey()) : int(v->GetStockVehicleKey());
        return 1;
    }
    case 2020: return PerfectLaunchRange(out, a1);
    case 2021: {
        IHumanAI* ai = GetIHumanAI(a1);
        if (ai == nullptr) return 0;
        out = ai->IsFacingWrongWay() ? 1 : 0;
        return 1;
    }
    case 2022: return PlayerControlling(out, a1);
    case 2023: {
        IPlayer* p = GetIPlayer(a1);
        DALFrontEndSource* fe = DALFrontEnd::GetSource();
        int type = 0;
        if (p == nullptr || fe == nullptr || !fe->GameCameraMoverType(p, type)) return 0;
        // Only camera mover type 1 counts; without a player, a front end or a known type, nothing
        // is served.
        out = type == 1 ? 1 : 0;
        return 1;
    }
    case 2024: {
        IPlayer* p = GetIPlayer(a1);
        DALFrontEndSource* fe = DALFrontEnd::GetSource();
        // HasHud is tested before visibility is asked for. Anything missing on the way gives a
        // served 0, unlike the camera question above.
        out = p != nullptr && fe != nullptr && fe->HasHud(p) && fe->HudIsVisible(p) ? 1 : 0;
        return 1;
    }
    case 2025: {
        ISimable* car = GetISimable(a1);
        if (car == nullptr) return 0;
        DALRaceSource* s = DALRace::GetSource();
        int severity = 0;
        if (s != nullptr && s->PlayerOpponentDamageSeverity(car->GetPlayer(), severity)) out = severity;
        return 1;
    }
    case 2026: {
        IEngineDamage* d = GetIEngineDamage(a1);
        if (d == nullptr) return 0;
        out = d->IsBlown() ? 1 : 0;
        return 1;
    }
    case DALIds::kNitrousEnabled: {
        out = 1;
        DALRaceSource* s = DALRace::GetSource();
        bool nitrous = true;
        // Nitrous is on by default; it goes off only when a race source both answers and says no.
        // No player or car is needed for this.
        if (s != nullptr && s->StartupRaceNitrous(nitrous) && !nitrous) out = 0;
        return 1;
    }
    case DALIds::kRiredBreakerEnabled: case 2036: out = 0; return 1;
    case 2032: {
        IPlayer* p = GetIPlayer(a1);
        DALFrontEndSource* fe = DALFrontEnd::GetSource();
        unsigned attribs = 0;
        // No controller attributes, or attributes of 0, means not served, which differs from the
        // served 0 below.
        if (p == nullptr || fe == nullptr || !fe->DrivingControllerAttribs(p, attribs) || attribs == 0) return 0;
        out = 0; // the wheel attachment's picture is never shown
        return 1;
    }
    case 2033: out = 1; return 1;
    case 2034: {
        const int transmission = DALReadInt(kTransmission, 0, 0);
        // Settings 1 and 2 both give 1; everything else gives 0.
        out = transmission == 1 || transmission == 2 ? 1 : 0;
        return 1;
    }
    case 2035: {
        // Cleared before the vehicle check, so the output is 0 even when the result says not
        // served.
        out = 0;
        IVehicle* v = GetIVehicle(a1);
        if (v == nullptr) return 0;
        out = v->IsDragStaging() ? 1 : 0;
        return 1;
    }
    default: return 0;
    }
}

int DALVehicle::GetString(int id, char* buffer, int length, int a1, int, int) {
    // PlayerCarName writes to the buffer at once, so a null buffer or a length of 0 or less has to
    // be turned away here.
    if (!IsInterfaceValid(id, a1, -1, -1) || buffer == nullptr || length <= 0) return 0;
    return id == 2038 ? PlayerCarName(buffer, length) : 0; // 2037 is never served
}
