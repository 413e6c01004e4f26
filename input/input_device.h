// Input devices: a controller on one port seen as a flat table of named
// scalar channels, each a value 0..1 that action queues map to actions.
// Devices are made by name through their factory ("GameDevice").
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/ucom/factory.h"
#include "platform/os_types.h"

enum DeviceScalarType { kDeviceScalarAnalog = 0, kDeviceScalarTrigger = 1, kDeviceScalarButton = 2 };

// One channel: its type, the hash of its name, and where its two values live
// (in the device's arrays; null for a default scalar).
struct DeviceScalar {
    int mType = kDeviceScalarAnalog;
    u32 mNameHash = 0;
    float* mPrevious = nullptr;
    float* mCurrent = nullptr;

    void InitializeDeviceScalar(DeviceScalarType type, const char* name, float* previous, float* current) {
        mType = type;
        mNameHash = stringhash32(name);
        mPrevious = previous;
        mCurrent = current;
    }
    float GetCurrent() const { return mCurrent ? *mCurrent : 0.0f; }
};

class IFeedback;

class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual bool IsConnected() const { return false; }
    virtual bool IsWheel() const { return false; }
    virtual void Initialize() = 0;
    virtual void PollDevice() = 0;
    virtual int GetNumDeviceScalar() const = 0;
    virtual void StartVibration() = 0;
    virtual void StopVibration() = 0;
    virtual IFeedback* GetInterfaces() { return nullptr; }
    virtual InputDevice* GetSecondaryDevice() { return nullptr; }
    virtual bool GetBatteryLife(float*) const { return false; }
    virtual bool IsBatteryLow() const { return false; }
    virtual unsigned GetControllerTypeMask() const { return 0; }
    // A current value differs from its previous one by more than the noise allowance.
    virtual bool DeviceHasChanged() const;
    virtual bool DeviceHasAnyActivity() const;
    // A copy of the current values (caller frees with delete[]); RestoreToState copies one back.
    virtual float* SaveCurrentState() const;
    virtual void RestoreToState(const float* values);
    virtual float GetDeviceNoiseAllowance() const { return 0.03f; }

    // The scalar, or null when the index is negative or not below GetNumDeviceScalar.
    DeviceScalar* GetDeviceScalar(int index);
    int GetPort() const { return mPort; }
    // Every current value to 0 (the input module, when the unplug state changes).
    void ClearCurrentValues();

    typedef UCOM::Factory<int, InputDevice, UCrc32> Factory;

protected:
    explicit InputDevice(int port) : mPort(port) {}

    DeviceScalar* mScalars = nullptr; // the device's own arrays, GetNumDeviceScalar long
    float* mPrevious = nullptr;
    float* mCurrent = nullptr;
    int mPort;
};

// True when the port lies within the input module's devices and its device is a wheel.
bool IsJoystickTypeWheel(int port);
