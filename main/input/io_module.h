// The input module: polls the controllers once per frame. No controller
// device is made yet (the Wii remote device comes with the input issue), so a
// poll finds no device and produces no action.
#pragma once

class IOModule {
public:
    static IOModule* GetIOModule();

    void Initialize() { mInitialized = true; }
    void EnableUpdating(bool on) { mUpdating = on; }
    bool IsUpdating() const { return mUpdating; }
    bool IsInitialized() const { return mInitialized; }
    // Polls every device while updating is enabled.
    void Update();
    int GetPolls() const { return mPolls; }

private:
    bool mInitialized = false;
    bool mUpdating = false;
    int mPolls = 0;
};
