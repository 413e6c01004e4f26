// The input-device base: change, activity, saved states and scalar lookup.
#include "input/input_device.h"

#include <cmath>
#include <cstring>

DeviceScalar* InputDevice::GetDeviceScalar(int index) {
    if (index < 0 || index >= GetNumDeviceScalar()) return nullptr;
    return &mScalars[index];
}

// A difference equal to the allowance is no change: by default a value must move by more than
// 0.03.
bool InputDevice::DeviceHasChanged() const {
    const float allowance = GetDeviceNoiseAllowance();
    for (int i = 0; i < GetNumDeviceScalar(); ++i)
        if (std::fabs(mCurrent[i] - mPrevious[i]) > allowance) return true;
    return false;
}

// Compares with exactly 0, without the noise allowance, so 0.01 counts as activity.
bool InputDevice::DeviceHasAnyActivity() const {
    for (int i = 0; i < GetNumDeviceScalar(); ++i)
        if (mCurrent[i] != 0.0f) return true;
    return false;
}

float* InputDevice::SaveCurrentState() const {
    const int n = GetNumDeviceScalar();
    // With no scalars it still allocates one element, so the caller has an array to delete[].
    float* copy = new float[n > 0 ? n : 1];
    if (n > 0) memcpy(copy, mCurrent, sizeof(float) * n);
    return copy;
}

// The array must hold GetNumDeviceScalar values. Previous values stay, so the jump can count as a
// change.
void InputDevice::RestoreToState(const float* values) {
    if (values && GetNumDeviceScalar() > 0) memcpy(mCurrent, values, sizeof(float) * GetNumDeviceScalar());
}

void InputDevice::ClearCurrentValues() {
    for (int i = 0; i < GetNumDeviceScalar(); ++i) mCurrent[i] = 0.0f;
}
