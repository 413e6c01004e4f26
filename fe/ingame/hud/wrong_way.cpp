// The wrong-way warning's waits on the world clock.
#include "fe/ingame/hud/wrong_way.h"

#include "data/dal_hud_source.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/hud_calls.h"
#include "platform/os_report.h"
#include "sim/iface/hook_call.h"

namespace {

constexpr int kWrongWayDalFacing = 2021; // the car faces against the route, per settings index

unsigned WrongWayNow() { return Sim::CallOr(0u, gHudCalls.mWorldTimer); }
// Both 0 and 0x7FFFFFFF count as no time set, so a wait based on either never elapses.
bool WrongWaySet(unsigned t) { return t != 0 && t != 0x7FFFFFFFu; }
// The clock runs at 4000 ticks a second, so 12000 ticks make 3 s. The unsigned difference stays
// right if the clock wraps round.
float WrongWaySeconds(unsigned then) { return float(WrongWayNow() - then) * 0.00025f; }

// The warning's script, told on the console with the world clock (runs are checked by it).
void WrongWayRun(FEObject* group, const char* script) {
    FE::Object::SetScript(group, FEHashUpper(script), true);
    OSReport("hud: wrong way %s at %u\n", script, WrongWayNow());
}

} // namespace

WrongWIndi::WrongWIndi(const char* package) : HudElement(package) {
    mGroup = FE::Object::FindObject(package, FEHashUpper("WRONGWAY_CONTROLLER"));
    RegisterGroup(FEHashUpper("WRONGWAY_CONTROLLER"));
}

void WrongWIndi::SetWrongWay(int value) {
    // Update calls this every time, so an unchanged value must leave early or the waits would
    // start again and never run out.
    if (value == mWrongWay) return;
    const unsigned now = WrongWayNow();
    if (value != 0) {
        mWrongSince = now;
        // Each change of direction cancels the waits of the other one, so a brief turn back starts
        // the 2 s count from zero.
        mRightSince = mShownSince = 0;
    } else {
        mRightSince = now;
        mWrongSince = mShownSince = 0;
    }
    mWrongWay = value;
    OSReport("hud: the car faces %s at %u\n", value != 0 ? "the wrong way" : "the route", now);
}

void WrongWIndi::StartNewMode(IPlayer*, int) {
    const u32 hide = FEHashUpper("HIDE");
    if (!FE::Object::IsScriptSet(mGroup, hide)) FE::Object::SetScript(mGroup, hide, true);
    mWrongWay = 0;
    mWrongSince = mRightSince = mShownSince = 0;
}

void WrongWIndi::Update(IPlayer* player) {
    SetWrongWay(DALHud::ReadInt(kWrongWayDalFacing, 0, DALHud::SettingsIndex(player)));
    const u32 hide = FEHashUpper("HIDE"), show = FEHashUpper("SHOW");
    if (mWrongWay != 0) {
        if (WrongWaySet(mWrongSince) && WrongWaySeconds(mWrongSince) >= kShowSeconds) {
            // Clearing the start time makes this step happen once per wait, and the dim wait
            // counts from here. Wrong at 8000 ticks means shown at 16000 and dimmed at 28000.
            mWrongSince = 0;
            mShownSince = WrongWayNow();
            // After a turn back shorter than the hide wait, the warning is still up, and its
            // script is left as it is.
            if (FE::Object::IsScriptSet(mGroup, hide)) WrongWayRun(mGroup, "SHOW");
        } else if (WrongWaySet(mShownSince) && WrongWaySeconds(mShownSince) >= kDimSeconds) {
            mShownSince = 0;
            if (FE::Object::IsScriptSet(mGroup, show)) WrongWayRun(mGroup, "DIM");
        }
    } else if (WrongWaySet(mRightSince) && WrongWaySeconds(mRightSince) >= kHideSeconds) {
        mRightSince = 0;
        if (!FE::Object::IsScriptSet(mGroup, hide)) WrongWayRun(mGroup, "HIDE");
    }
}
