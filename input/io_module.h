// The input module: one input device per controller port, polled once per
// frame, after which every action queue reads its device. It also decides when
// a controller counts as unplugged (missing, or lacking an attachment the
// active configuration requires) and tells the queues of that port.
#pragma once

class InputDevice;

class IOModule {
public:
    static constexpr int kMaxDevices = 16;

    static IOModule* GetIOModule();

    // Creates the devices ("GameDevice" for ports 0 to 3).
    void Initialize();
    void EnableUpdating(bool on) { mUpdating = on; }
    bool IsUpdating() const { return mUpdating; }
    bool IsInitialized() const { return mInitialized; }

    // The frame's input: the replay's actions, or the devices' polls and the
    // queues' updates; then the frame's end marker in the input log.
    void Update();
    void PollDevices();
    void UpdateAllDevices();
    bool HaveAnyDevicesChanged() const;
    // True when at least one watched port counts as unplugged.
    bool CheckUnplugged();

    InputDevice* GetDevice(int port) const {
        return port >= 0 && port < mDeviceCount ? mDevices[port] : nullptr;
    }
    int GetDeviceCount() const { return mDeviceCount; }
    unsigned GetUnpluggedMask() const { return mUnpluggedMask; }
    int GetLastChangeTime() const { return mLastChangeTime; }
    int GetPolls() const { return mPolls; }

    // Test support: forgets the devices (deleting them) and every state;
    // puts a device (owned from then on) at a port below kMaxDevices.
    void Reset();
    void AdoptDevice(int port, InputDevice* device);

private:
    bool mUpdating = false;
    int mDeviceCount = 0;
    InputDevice* mDevices[kMaxDevices] = {}; // owned, null for an empty port
    unsigned mUnpluggedMask = 0;
    int mLastChangeTime = 0; // wall-clock time (1/4000 s) of the last change of a connected device
    bool mInitialized = false;
    int mPolls = 0;          // frames whose devices were polled
};
