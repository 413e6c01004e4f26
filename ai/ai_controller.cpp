// The controller's list of controls and the interfaces it hands them: what
// every controller class shares, whatever controls it is made with.
#include "ai/ai_controller.h"

#include "ai/ai_vehicle.h"
#include "foundation/memory/fast_mem.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"

namespace {
// Alloc and Free both get this name along with the node size; keep the two calls matched.
constexpr const char kNodeName[] = "AIVehicleController::Node";
} // namespace

// The params are filled here so that AddControl can already hand the car's interfaces to new
// controls.
AIVehicleController::AIVehicleController(AIVehicle* vehicle) {
    mParams.mVehicle = vehicle;
    RefreshParams();
}

AIVehicleController::~AIVehicleController() { ClearControls(); }

// Everything is looked up from the simable, so a car without one sets all interfaces to null
// rather than leaving old pointers.
void AIVehicleController::RefreshParams() {
    AIVehicle* ai = mParams.mVehicle;
    ISimable* simable = ai != nullptr ? ai->GetSimable() : nullptr;
    mParams.mSimable = simable;
    mParams.mIVehicle = simable != nullptr ? UCOM::QueryInterface<IVehicle>(simable) : nullptr;
    mParams.mIVehicleAI = simable != nullptr ? UCOM::QueryInterface<IVehicleAI>(simable) : nullptr;
    mParams.mChassis = simable != nullptr ? UCOM::QueryInterface<IChassis>(simable) : nullptr;
    mParams.mTransmission = simable != nullptr ? UCOM::QueryInterface<ITransmission>(simable) : nullptr;
}

void AIVehicleController::Update(float dt) {
    RefreshParams();
    // CanProcess is asked just before each control's turn, so what an earlier control did can
    // still affect the answer of a later one.
    for (Node* n = mHead; n != nullptr; n = n->mNext)
        if (n->mControl->CanProcess()) n->mControl->Update(dt);
}

void AIVehicleController::Reset() {
    // The controls reset with the interfaces of the last refresh; the new ones are looked up only
    // afterwards.
    for (Node* n = mHead; n != nullptr; n = n->mNext) n->mControl->Reset();
    RefreshParams();
}

// The list owns the control once its node is linked. If no node can be had, the control is deleted
// and the list stays as it was.
bool AIVehicleController::AddControl(const char* name) {
    AIVehicleControl* control = AIVehicleControlFactory::CreateInstance(UCrc32(name), mParams);
    if (control == nullptr) return false;
    Node* node = static_cast<Node*>(gFastMem.Alloc(sizeof(Node), kNodeName));
    if (node == nullptr) {
        delete control;
        return false;
    }
    *node = Node{control, mTail, nullptr};
    (mTail != nullptr ? mTail->mNext : mHead) = node;
    mTail = node;
    ++mCount;
    return true;
}

void AIVehicleController::ClearControls() {
    for (Node* n = mHead; n != nullptr;) {
        // Read before the node is freed, as n may not be touched afterwards.
        Node* next = n->mNext;
        delete n->mControl;
        gFastMem.Free(n, sizeof(Node), kNodeName);
        n = next;
    }
    mHead = mTail = nullptr;
    mCount = 0;
}

// Walks from the head, so an index of 3 in a list of 3 runs off the end and gives null.
AIVehicleControl* AIVehicleController::GetControl(int index) const {
    if (index < 0) return nullptr;
    Node* n = mHead;
    for (int i = 0; n != nullptr && i < index; ++i) n = n->mNext;
    return n != nullptr ? n->mControl : nullptr;
}
