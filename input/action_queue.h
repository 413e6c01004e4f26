// Action queues: every consumer of controller input owns one, bound to a
// controller port and a controller configuration. Each frame the queue turns
// its device's scalars into actions through its mapping and keeps the newest
// 50 for its owner. Every accepted action goes through the input log, and a
// replay feeds the logged actions back in place of the devices.
#pragma once
#include "foundation/utl/circular_queue.h"
#include "foundation/utl/instanceable.h"
#include "foundation/utl/listable.h"
#include "input/action_id.h"
#include "input/controller_format.h"

#include <cstddef>
#include <vector>

class InputDevice;

// One action as a queue holds it (12 bytes).
struct ActionData {
    int mID = 0;        // ActionID
    int mPort = 0;      // the controller port it came from
    float mData = 0.0f; // 0..1 for mapped actions, 0 for the special ones
};
static_assert(sizeof(ActionData) == 12 && offsetof(ActionData, mData) == 8);

enum InputMapEntryType { kMapAnalog = 0, kMapPress = 1, kMapRelease = 2, kMapPressAt = 3, kMapReleaseAt = 4 };

struct InputMapEntry {
    int mType;            // InputMapEntryType
    float mP1, mP2;
    int mAction;          // ActionID
    int mScalar;          // the held (or only) scalar's index in the device
    int mSecondScalar;    // the driving scalar of a chord, -1 for a plain entry
    float mPrevious, mCurrent; // -1 after a flush
};

// The entries a configuration gives for one device, each action's entries
// consecutive (its group).
class InputMapping {
public:
    InputMapping(InputDevice* device, const Attrib::Gen::controller& config);

    // The device's values into every entry (chords first, then plain entries
    // whose scalar no engaged chord uses).
    void FetchCurrentValues();
    void Flush();
    std::vector<InputMapEntry>& Entries() { return mEntries; }

private:
    InputDevice* mDevice; // the input module's, lives for the run
    std::vector<InputMapEntry> mEntries;
    std::vector<unsigned char> mUsed; // per device scalar, pass scratch (sized once)
};

struct HACTIONQUEUE__;
typedef HACTIONQUEUE__* HACTIONQUEUE;

class ActionQueue : public UTL::Instanceable<HACTIONQUEUE, ActionQueue, 32>, public UTL::Listable<ActionQueue, 32> {
public:
    static constexpr int kCapacity = 50;

    explicit ActionQueue(bool watchesUnplug);
    ActionQueue(int port, Attrib::Key config, const char* name, bool watchesUnplug);
    ~ActionQueue();
    ActionQueue(const ActionQueue&) = delete;
    ActionQueue& operator=(const ActionQueue&) = delete;

    // Rebinds; unchanged port and collection do nothing.
    void Init(int port, const Attrib::Collection* config);
    void SetPort(int port) { Init(port, mConfig.GetConstCollection()); }
    void SetConfig(Attrib::Key config, const char* name);
    void Enable(bool on);
    bool IsEnabled() const { return mEnabled > 0; }
    bool IsConnected() const { return mPort >= 0 && mConnected != 0; }
    bool IsActive() const { return IsEnabled() && mConnected != 0 && mMapping != nullptr; }

    bool IsEmpty() const { return mBuffer.empty(); }
    ActionData* GetAction() { return mBuffer.empty() ? nullptr : &mBuffer.Oldest(); }
    void PopAction() {
        if (!mBuffer.empty()) mBuffer.dequeue();
    }
    int Count() const { return mBuffer.size(); }
    void Flush();

    // The single entry point of actions; false for another port's action.
    bool ReceiveAction(ActionData& action, bool debugName = false);
    void IO_SetConnected(bool connected);
    void IO_Flush();
    void IO_UpdateFromDevice();

    int GetPort() const { return mPort; }
    const char* GetName() const { return mName; }
    int GetUniqueID() const { return mUniqueID; }
    bool WatchesUnplug() const { return mWatchesUnplug != 0; }
    // A required queue's port counts for the input module's unplug check.
    void SetWatchesUnplug(bool required) { mWatchesUnplug = required ? 1 : 0; }
    const Attrib::Gen::controller& GetConfig() const { return mConfig; }
    InputMapping* GetMapping() { return mMapping; }
    int GetLastActionTime() const { return mLastActionTime; }
    int GetActivationTime() const { return mActivationTime; }
    void SkipNextUpdate() { mSkipNextUpdate = 1; }

    static ActionQueue* FindActionQueue(int uniqueID);
    static int AssignUniqueID();
    // Around each frame's input update: a replay delivers the frame's logged
    // actions; a capture ends the frame's actions with a marker.
    static void BeginJoylogFrame();
    static void EndJoylogFrame();
    // Prints every accepted action ("input: frame F port P queue NAME ACTION VALUE").
    static bool sTraceAccepted;
    static int GetJoylogFrame() { return sJoylogFrame; }

private:
    void OnActivationChange();
    void Deliver(int action, float value);

    UTL::CircularQueue<ActionData, kCapacity> mBuffer;
    int mPort = -1;
    int mEnabled = 1;
    InputMapping* mMapping = nullptr; // owned
    Attrib::Gen::controller mConfig;
    const char* mName = nullptr;      // the caller's text
    int mUniqueID;
    unsigned char mConnected = 0;
    unsigned char mWatchesUnplug;
    unsigned char mSkipNextUpdate = 0;
    int mLastActionTime = 0;  // wall-clock time (1/4000 s) of the last accepted action
    int mActivationTime = 0;  // wall-clock time it last became active, 0 while inactive

    static int sJoylogFrame; // input frames begun, less one: the first is frame 0 (a pad script's frame 0)
};
