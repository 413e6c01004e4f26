// The input module: device creation, the frame's update and unplug detection.
#include "input/io_module.h"

#include "input/action_queue.h"
#include "input/input_calls.h"
#include "input/input_device.h"
#include "foundation/joylog/joylog.h"
#include "platform/pad/pad_host.h"

// Runs one frame of input: it steps the pad layer, polls the devices, works out which ports count
// as unplugged and then lets the action queues read their devices. Initialize fills the device
// table, and Update does nothing until updating has been enabled. The mask of unplugged ports is
// kept between frames, so that CheckUnplugged can act on a change and not merely on a state.
// During a replay the devices are left alone, and only the input log's frame calls run.
Input::Calls Input::gCalls;

namespace {
IOModule sIOModule;
} // namespace

IOModule* IOModule::GetIOModule() { return &sIOModule; }

bool IsJoystickTypeWheel(int port) {
    InputDevice* d = IOModule::GetIOModule()->GetDevice(port);
    return d != nullptr && d->IsWheel();
}

void IOModule::Initialize() {
    if (mInitialized) return;
    mInitialized = true;
    mUnpluggedMask = 0;
    mLastChangeTime = Input::RealTime();
    for (int port = 0; port < 4; ++port) {
        InputDevice* d = InputDevice::Factory::CreateInstance(UCrc32("GameDevice"), port);
        if (d) {
            d->Initialize();
            // A new device starts out marked as unplugged, so the first check that finds the
            // watched remotes present counts as a change and flushes the enabled queues.
            mUnpluggedMask |= 1u << port;
        }
        // A null is stored too, so that the index in the table stays equal to the port.
        mDevices[mDeviceCount++] = d;
    }
    for (const char* name : {"MouseDevice", "KeyboardDevice"}) {
        InputDevice* d = InputDevice::Factory::CreateInstance(UCrc32(name), mDeviceCount);
        if (!d) continue;
        mUnpluggedMask |= 1u << mDeviceCount;
        mDevices[mDeviceCount++] = d;
    }
}

void IOModule::Reset() {
    for (InputDevice*& d : mDevices) {
        // The assignment below overwrites the table without freeing anything, so the devices must
        // be deleted first.
        delete d;
        d = nullptr;
    }
    *this = IOModule();
}

void IOModule::AdoptDevice(int port, InputDevice* device) {
    if (port < 0 || port >= kMaxDevices) return;
    delete mDevices[port];
    mDevices[port] = device;
    if (port >= mDeviceCount) mDeviceCount = port + 1;
}

void IOModule::Update() {
    if (!mUpdating) return;
    ActionQueue::BeginJoylogFrame();
    if (!Joylog::IsReplaying()) {
        PlatformPadFrame();
        PollDevices();
        UpdateAllDevices();
        ++mPolls;
    }
    ActionQueue::EndJoylogFrame();
}

void IOModule::PollDevices() {
    for (int i = 0; i < mDeviceCount; ++i)
        if (mDevices[i]) mDevices[i]->PollDevice();
}

bool IOModule::HaveAnyDevicesChanged() const {
    for (int i = 0; i < mDeviceCount; ++i)
        if (mDevices[i] && mDevices[i]->IsConnected() && mDevices[i]->DeviceHasChanged()) return true;
    return false;
}

void IOModule::UpdateAllDevices() {
    if (HaveAnyDevicesChanged()) mLastChangeTime = Input::RealTime();
    const bool anyUnplugged = CheckUnplugged();
    for (ActionQueue* q : ActionQueue::GetList()) {
        // While a watched port is out, only watching queues with a valid port are updated; the
        // others stay frozen.
        if (anyUnplugged && !(q->WatchesUnplug() && q->GetPort() >= 0)) continue;
        q->IO_UpdateFromDevice();
    }
}

bool IOModule::CheckUnplugged() {
    unsigned watched = 0, unplugged = 0;
    for (ActionQueue* q : ActionQueue::GetList()) {
        InputDevice* d = GetDevice(q->GetPort());
        if (!d || !q->WatchesUnplug() || !q->IsEnabled()) continue;
        const unsigned bit = 1u << q->GetPort();
        watched |= bit;
        const unsigned required = q->GetConfig().RequiredDeviceMask();
        // With required 3 and a type mask of 1, 1 & 3 gives 1 and not 3, so the port counts as
        // unplugged although its remote is connected.
        if (required != 0 && (d->GetControllerTypeMask() & required) != required) unplugged |= bit;
    }
    for (int i = 0; i < mDeviceCount; ++i)
        if (mDevices[i] && !mDevices[i]->IsConnected()) unplugged |= 1u << i;

    const bool wasUnplugged = (mUnpluggedMask & watched) != 0;
    const bool nowUnplugged = (unplugged & watched) != 0;
    // Compares none against some: when a second watched port goes out after the first, both flags
    // are true and nothing is flushed again.
    const bool changed = watched != 0 && wasUnplugged != nowUnplugged;
    for (ActionQueue* q : ActionQueue::GetList()) {
        if (!GetDevice(q->GetPort())) continue;
        if (changed && q->IsEnabled()) q->IO_Flush();
        q->IO_SetConnected((unplugged & (1u << q->GetPort())) == 0);
    }
    if (changed) {
        for (int i = 0; i < mDeviceCount; ++i)
            if (mDevices[i]) mDevices[i]->ClearCurrentValues();
    }
    mUnpluggedMask = unplugged;
    return watched != 0 && nowUnplugged;
}
