// The command classes of the data-access frame itself: the asynchronous
// command with its completion callback and the two examples. Nothing in the
// game makes them; they show the pattern the command families follow.
#pragma once
#include "sim/iface/dal_interface.h"

#include <vector>

class DL_AsyncCommand : public DLCommandObject {
public:
    using Callback = void (*)(void* user, DL_AsyncCommand* command);
    DL_AsyncCommand(Callback callback, void* user) : mCallback(callback), mUser(user) {}
    void Execute() override { mState = kDone; }
    void Cancel() override { mState = kCancelled; }
    // The callback with the user pointer and this command; nothing without one.
    virtual void MyCallback();

private:
    Callback mCallback;
    void* mUser;
};

class DL_Example_Command : public DLCommandObject {
public:
    void Execute() override {}
};

class DL_Example_GetList : public DLCommandObject {
public:
    // Empties the list, then 5, 10, 7, 20.
    void Execute() override;
    std::vector<int> mList;
};
