// Action queues and input mappings: binding, receiving, the frame's device
// update and the input-log frames.
#include "input/action_queue.h"

#include "foundation/math/bmath.h"
#include "input/input_calls.h"
#include "input/input_device.h"
#include "input/input_shaping.h"
#include "input/io_module.h"
#include "foundation/joylog/joylog.h"
#include "platform/os_report.h"
#include "sim/iface/main_calls.h"

#include <cmath>
#include <cstring>

// Turns the changes of a device's values into actions and buffers them in queues, each listening
// to one port. In a frame a queue has its InputMapping fetch the current values, compares them
// with the previous ones and delivers what changed through ReceiveAction, which also writes it to
// the input log. In a replay BeginJoylogFrame reads those records back and passes them to the same
// ReceiveAction. A record finds its queue by unique id, so a replay needs its queues to get the
// same ids as in the recording.
int ActionQueue::sJoylogFrame = -1;
bool ActionQueue::sTraceAccepted = false;

namespace {

constexpr float kNoChange = 0.000001f;

using InputShaping::Ramp;

// Returns the first match, or -1 when the device has no such input.
int FirstScalar(InputDevice* device, u32 hash) {
    for (int i = 0; i < device->GetNumDeviceScalar(); ++i)
        if (device->GetDeviceScalar(i)->mNameHash == hash) return i;
    return -1;
}

// The value an entry of `type` takes from its scalar's value v; false leaves it as it was.
bool ValueByType(const InputMapEntry& e, float v, float& out) {
    switch (e.mType) {
    // mP1 trims the low end and mP2 the high end: 0.1 and 0.2 hand Ramp the limits 0.1 and 0.8.
    case kMapAnalog: out = Ramp(v, e.mP1, 1.0f - e.mP2); return true;
    // Button types come out as exactly 0 or 1 whatever their threshold, which lets the queue test
    // all of them against 0.5.
    case kMapPress:
    case kMapRelease: out = v >= 0.5f ? 1.0f : 0.0f; return true;
    case kMapPressAt:
    case kMapReleaseAt: out = v >= e.mP1 ? 1.0f : 0.0f; return true;
    default: return false;
    }
}

} // namespace

// ---- InputMapping -------------------------------------------------------------

InputMapping::InputMapping(InputDevice* device, const Attrib::Gen::controller& config) : mDevice(device) {
    // Holds at least one element, even for a device without inputs.
    mUsed.assign(device->GetNumDeviceScalar() > 0 ? device->GetNumDeviceScalar() : 1, 0);
    // Going action by action keeps all entries of an action next to each other, and the queue's
    // search for a larger analog value relies on that.
    for (int action = 0; action < kNumActionIDs; ++action) {
        const char* name = getActionIDString(action);
        if (!name) continue;
        const Attrib::Key key = Attrib::StringToKey(name);
        const unsigned n = config.NumInputs(key);
        for (unsigned i = 0; i < n; ++i) {
            ControllerDataRecord r;
            if (!config.Input(key, i, r) || r.mInputName.IsEmpty()) continue;
            const char* text = r.mInputName.GetString();
            const char* plus = strchr(text, '+');
            u32 held = r.mInputName.GetHash(), driving = 0;
            // A chord needs text on both sides of the plus sign. Otherwise the whole text, plus
            // sign included, is taken as one input's name.
            bool chord = plus && plus != text && plus[1] != '\0';
            if (chord) {
                char first[256];
                size_t len = static_cast<size_t>(plus - text);
                // A longer name is cut to 255 characters to leave room for the terminator.
                if (len >= sizeof(first)) len = sizeof(first) - 1;
                memcpy(first, text, len);
                first[len] = '\0';
                held = Attrib::StringHash32(first);
                driving = Attrib::StringHash32(plus + 1);
            }
            const int scalar = FirstScalar(device, held);
            if (scalar < 0) continue;
            const int second = chord ? FirstScalar(device, driving) : -1;
            // The two -1 values mean that nothing has been read yet.
            mEntries.push_back({static_cast<int>(r.mType), r.mP1, r.mP2, action, scalar, second, -1.0f, -1.0f});
        }
    }
}

// Chords are read in the first pass and claim their inputs; plain entries follow and skip claimed
// ones. With A+B held, B drives the chord, and an entry for B alone stays still.
void InputMapping::FetchCurrentValues() {
    memset(mUsed.data(), 0, mUsed.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (InputMapEntry& e : mEntries) {
            const bool chord = e.mSecondScalar != -1;
            if (chord != (pass == 0)) continue;
            DeviceScalar* s = mDevice->GetDeviceScalar(e.mScalar);
            DeviceScalar* d = chord ? mDevice->GetDeviceScalar(e.mSecondScalar) : nullptr;
            if (!s || (chord && !d)) {
                e.mPrevious = e.mCurrent = -1.0f;
                continue;
            }
            if (!chord) {
                // A claimed input leaves the old value in place, so the queue sees no change and
                // delivers nothing.
                if (!mUsed[e.mScalar]) ValueByType(e, s->GetCurrent(), e.mCurrent);
                continue;
            }
            if (!(s->GetCurrent() > 0.5f)) {
                // Letting go of the held input counts as the chord's release, even if the other is
                // still down.
                e.mCurrent = 0.0f;
                continue;
            }
            ValueByType(e, d->GetCurrent(), e.mCurrent);
            mUsed[e.mSecondScalar] = 1;
            // The held input is claimed only when the chord takes effect, so until then it still
            // works on its own.
            if (e.mType == kMapAnalog || e.mCurrent == 1.0f) mUsed[e.mScalar] = 1;
        }
    }
}

void InputMapping::Flush() {
    for (InputMapEntry& e : mEntries) e.mPrevious = e.mCurrent = -1.0f;
}

// ---- ActionQueue --------------------------------------------------------------

ActionQueue::ActionQueue(bool watchesUnplug)
    : mConfig(static_cast<const Attrib::Collection*>(nullptr), 0), mUniqueID(-1),
      mWatchesUnplug(watchesUnplug ? 1 : 0) {
    // The list already holds this queue, so the search for a free id reads
    // its id too: -1 until the search is done, never the memory's leftover,
    // which could match a free id and move every later queue's id (and the
    // input log's records with it).
    mUniqueID = AssignUniqueID();
}

ActionQueue::ActionQueue(int port, Attrib::Key config, const char* name, bool watchesUnplug)
    : ActionQueue(watchesUnplug) {
    mPort = port;
    SetConfig(config, name);
}

ActionQueue::~ActionQueue() { delete mMapping; }

void ActionQueue::Init(int port, const Attrib::Collection* config) {
    // A repeated call with the same port and configuration keeps the mapping and its previous
    // values.
    if (port == mPort && config == mConfig.GetConstCollection()) return;
    mPort = port;
    mConfig.Change(config);
    delete mMapping;
    mMapping = nullptr;
    InputDevice* device = port >= 0 ? IOModule::GetIOModule()->GetDevice(port) : nullptr;
    // Without a device or a configuration there is no mapping, and the frame update does nothing.
    if (device && config) mMapping = new InputMapping(device, mConfig);
    OnActivationChange();
}

void ActionQueue::SetConfig(Attrib::Key config, const char* name) {
    mName = name;
    Init(mPort, Attrib::FindCollection(Attrib::Gen::controller::ClassKey(), config));
}

void ActionQueue::Enable(bool on) {
    const int value = on ? 1 : 0;
    if (value != mEnabled) {
        // Flushing only on a real change keeps a repeated Enable from dropping buffered actions.
        mEnabled = value;
        Flush();
    }
    OnActivationChange();
}

void ActionQueue::Flush() {
    mBuffer.reset();
    if (mMapping) mMapping->Flush();
}

// Stamps the time at which the queue became active and clears it when it stops being so. While the
// state is unchanged the first stamp stays.
void ActionQueue::OnActivationChange() {
    const bool active = IsActive();
    const bool timed = mActivationTime != 0 && mActivationTime != 0x7FFFFFFF;
    if (active == timed) return;
    mActivationTime = active ? Input::RealTime() : 0;
    // A time of 0 would read as inactive: the first tick stands for the start.
    if (active && mActivationTime == 0) mActivationTime = 1;
}

// Refuses actions for other ports, then logs, handles and buffers the rest. BeginJoylogFrame reads
// the three log fields in this order and with these widths, so both must change together.
bool ActionQueue::ReceiveAction(ActionData& action, bool) {
    if (action.mPort != mPort) return false;
    u32 bits;
    // The value is logged as its raw bits, so a replay gets exactly the same number.
    memcpy(&bits, &action.mData, 4);
    Joylog::AddData(static_cast<unsigned>(mUniqueID), 8, JOYLOG_CHANNEL_JOYEVENTS);
    Joylog::AddData(static_cast<unsigned>(action.mID), 8, JOYLOG_CHANNEL_JOYEVENTS);
    Joylog::AddData(bits, 32, JOYLOG_CHANNEL_JOYEVENTS);
    if (sTraceAccepted) {
        const char* name = getActionIDString(action.mID);
        OSReport("input: frame %d port %d queue %s %s %.3f\n", sJoylogFrame, action.mPort, mName ? mName : "-",
                 name ? name : "?", static_cast<double>(action.mData));
    }
    switch (action.mID) {
    case ACTION_UNPLUGGED:
    case ACTION_PLUGGED:
        // The flush comes before the enqueue below, so the buffer then holds just this action and
        // nothing older.
        Flush();
        mConnected = action.mID == ACTION_PLUGGED;
        OnActivationChange();
        break;
    case ACTION_FLUSH: Flush(); break;
    default: break;
    }
    mLastActionTime = Input::RealTime();
    mBuffer.enqueue(action);
    return true;
}

void ActionQueue::Deliver(int action, float value) {
    ActionData a;
    a.mID = action;
    a.mPort = mPort;
    a.mData = value;
    ReceiveAction(a);
}

void ActionQueue::IO_SetConnected(bool connected) {
    // Only a change of state is delivered, so this may be called every frame.
    if (mPort < 0 || (mConnected != 0) == connected) return;
    Deliver(connected ? ACTION_PLUGGED : ACTION_UNPLUGGED, 0.0f);
}

void ActionQueue::IO_Flush() {
    if (mPort >= 0) Deliver(ACTION_FLUSH, 0.0f);
}

// Compares each entry with its last value and delivers the changes. Presses need a crossing of
// 0.5, while analog entries report any change beyond the tolerance.
void ActionQueue::IO_UpdateFromDevice() {
    if (!mMapping || !IsEnabled() || mPort < 0) return;
    InputDevice* device = IOModule::GetIOModule()->GetDevice(mPort);
    if (!device) return;
    mMapping->FetchCurrentValues();
    std::vector<InputMapEntry>& entries = mMapping->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        InputMapEntry& e = entries[i];
        if (mSkipNextUpdate) {
            // Takes over the current values without delivering them, so inputs already held do not
            // show up as new.
            e.mPrevious = e.mCurrent;
            continue;
        }
        // A negative value means the entry has nothing to report yet.
        if (e.mCurrent < 0.0f || std::fabs(e.mCurrent - e.mPrevious) <= kNoChange) continue;
        bool suppressed = false;
        if (e.mType == kMapAnalog) {
            // Another analog entry of the group (the consecutive entries of this action) with a larger value wins.
            for (size_t j = i; j-- > 0 && entries[j].mAction == e.mAction;)
                if (entries[j].mType == kMapAnalog && entries[j].mCurrent > e.mCurrent) suppressed = true;
            // With two sticks on one action at 0.4 and 0.9, only the 0.9 is delivered. Equal
            // values do not suppress each other.
            for (size_t j = i + 1; j < entries.size() && entries[j].mAction == e.mAction; ++j)
                if (entries[j].mType == kMapAnalog && entries[j].mCurrent > e.mCurrent) suppressed = true;
        }
        bool deliver = false;
        switch (e.mType) {
        case kMapAnalog: deliver = true; break;
        case kMapPress:
        // The previous value must have been read. After a flush it is -1, so a button held through
        // the flush gives no press until it is let go and pushed again.
        case kMapPressAt: deliver = e.mCurrent >= 0.5f && e.mPrevious >= 0.0f && e.mPrevious < 0.5f; break;
        case kMapRelease:
        case kMapReleaseAt: deliver = e.mCurrent < 0.5f && e.mPrevious >= 0.5f; break;
        default: break;
        }
        if (deliver && !suppressed) Deliver(e.mAction, e.mCurrent);
        // Stored even when nothing was delivered, so a suppressed change is not reported later.
        e.mPrevious = e.mCurrent;
    }
    mSkipNextUpdate = 0;
}

ActionQueue* ActionQueue::FindActionQueue(int uniqueID) {
    for (ActionQueue* q : GetList())
        if (q->mUniqueID == uniqueID) return q;
    return nullptr;
}

// Gives the lowest free id, so the id of a destroyed queue is used again.
int ActionQueue::AssignUniqueID() {
    for (int id = 0;; ++id)
        if (!FindActionQueue(id)) return id;
}

void ActionQueue::BeginJoylogFrame() {
    ++sJoylogFrame;
    if (!Joylog::IsReplaying()) return;
    while (Joylog::IsReplaying()) {
        // The end marker 0xFF reads back as -1 in eight signed bits, so no queue may use 255 as
        // its id.
        const int id = Joylog::GetSignedData(8, JOYLOG_CHANNEL_JOYEVENTS);
        if (id == -1) break;
        ActionData a;
        a.mID = static_cast<int>(Joylog::GetData(8, JOYLOG_CHANNEL_JOYEVENTS));
        u32 bits = Joylog::GetData(32, JOYLOG_CHANNEL_JOYEVENTS);
        memcpy(&a.mData, &bits, 4);
        ActionQueue* q = FindActionQueue(id);
        if (!q) continue; // read in full and dropped
        // The log holds no port. Without the queue's own, ReceiveAction would refuse the action.
        a.mPort = q->mPort;
        q->ReceiveAction(a);
    }
}

void ActionQueue::EndJoylogFrame() {
    // Closes the frame even when it had no actions, which keeps the reader in step frame by frame.
    if (!Joylog::IsReplaying()) Joylog::AddData(0xFFu, 8, JOYLOG_CHANNEL_JOYEVENTS);
}

namespace {
// The simulation pauses and resumes every queue with itself.
const bool sInstalled = [] {
    // Installed while statics are initialized, so no start-up call is needed.
    Sim::gMainCalls.mSwitchActionQueues = [](bool pause) {
        for (ActionQueue* q : ActionQueue::GetList()) q->Enable(!pause);
    };
    return true;
}();
} // namespace
