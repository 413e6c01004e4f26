// The drag race's staging waits: the race script brackets each wait with a
// pair of events. Entering one locks the local players' input (the throttle
// let go), hides their HUDs and shows the staging caption (before staging,
// or the launch's rating after it); the first wait also turns on the drag
// staging camera. Leaving it releases the input, shows the HUDs again (now
// in the mode the cars are in: the staging meter while they stage) and takes
// the caption down; the last wait also turns the camera off.
#include "main/flow/staging_links.h"

#include "ai/ai_input.h"
#include "fe/engine/fe_engine.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/nis_flasher.h"
#include "foundation/base/bstring.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "foundation/base/name_hash.h"
#include "sim/events/general_queue.h"
#include "sim/iface/input.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"


namespace {

constexpr EventSys::EventFieldDescription kStagingWaitField[] = {
    {EventSys::FieldType::kU32, stringhash32("Flag"), 0, 4}};

// Fired from a stored record (its key, then the flag) onto the general queue.
template <class E>
EventSys::Event* FireStagingWait(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    return EventSys::Queue<E>(record != nullptr ? record->ReadField<u32>(0) : 0u);
}

constexpr EventSys::EventDefinition StagingWaitDefinition(const char* name, EventSys::FireFunction fire) {
    return EventSys::EventDefinition{stringhash32(name), name, EventSys::kEventFireable | EventSys::kEventScriptable, fire,
                                     1, kStagingWaitField, 8};
}

// The car of every local player's racer record in the race.
template <class F>
void ForEachLocalCar(F&& f) {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (rs == nullptr) return;
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        const GRacerInfo* r = rs->GetRacerInfo(i);
        ISimable* car = r != nullptr && r->GetIsLocalPlayer() ? r->GetSimable() : nullptr;
        if (car != nullptr) f(car);
    }
}

int SettingsIndexOf(const ISimable* car) {
    const IPlayer* p = car->GetPlayer();
    return p != nullptr ? p->GetSettingsIndex() : 0;
}

} // namespace

const EventSys::EventDefinition EEnterStagingWait::EventDefinition =
    StagingWaitDefinition("EEnterStagingWait", &FireStagingWait<EEnterStagingWait>);
const EventSys::EventDefinition EExitStagingWait::EventDefinition =
    StagingWaitDefinition("EExitStagingWait", &FireStagingWait<EExitStagingWait>);

namespace {
const EventSys::EventRegistration sEnterStagingWaitRegistered(EEnterStagingWait::EventDefinition);
const EventSys::EventRegistration sExitStagingWaitRegistered(EExitStagingWait::EventDefinition);
} // namespace

const char* EEnterStagingWait::GetEventName() const { return EventDefinition.mName; }
const char* EExitStagingWait::GetEventName() const { return EventDefinition.mName; }

bool StagingFlasherOnTop() {
    if (!cFEng::mInstance) return false;
    const cFEng& fe = cFEng::Get();
    const char* top = fe.GetScreen(fe.CountScreens() - 1);
    return top != nullptr && bStrICmp(top, FENISFlasher::kPackageName) == 0;
}

EEnterStagingWait::~EEnterStagingWait() {
    // The caption before staging (0) or after it, with the launch's rating.
    FENISFlasher::Request(mFlag != 0 ? FENISFlasher::kPostStaging : FENISFlasher::kPreStaging);
    ForEachLocalCar([this](ISimable* car) {
        if (IInputPlayer* input = UCOM::QueryInterface<IInputPlayer>(car)) {
            if (IInput* controls = UCOM::QueryInterface<IInput>(car)) controls->SetControlGas(0.0f);
            input->BlockInput(true);
        }
        if (IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car); vehicle != nullptr && mFlag == kUseStagingCamera)
            vehicle->SetUseDragStagingCamera(true);
        MHideHUD(false, SettingsIndexOf(car)).Enqueue(Verude::kPortFrontend, 0);
    });
}

EExitStagingWait::~EExitStagingWait() {
    FEngHud::mIsPostStaging = false;
    FEngHud::mIsPreStaging = false;
    // Mend: the caption is taken down only when it is the top screen; a pop
    // of whatever is on top would take another screen down in its place.
    if (StagingFlasherOnTop()) cFEng::Get().QueuePackagePop(1);
    ForEachLocalCar([this](ISimable* car) {
        if (IInputPlayer* input = UCOM::QueryInterface<IInputPlayer>(car)) input->BlockInput(false);
        if (IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car); vehicle != nullptr && mFlag == kLeaveStagingCamera)
            vehicle->SetUseDragStagingCamera(false);
        MShowHUD().Enqueue(Verude::kPortFrontend, 0);
    });
}
