// This folder's data interfaces and the frame's own commands.
#include "data/dal_interfaces.h"

#include "data/dal_commands.h"
#include "data/dal_manager.h"
#include "foundation/base/bprintf.h"

#include <algorithm>

// Answers the template's one float id with a constant, keeps the queue of commands free of
// duplicates, and fires an asynchronous command's callback.
int DALTemplate::GetFloat(int id, float& out, int a1, int, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    return id == 0 ? GetTemplateTypeValue(out, a1) : 0;
}

int DALTemplate::GetTemplateTypeValue(float& out, int) {
    out = 0.0f;
    return 1;
}

void DALAsyncInterface::HandleCommand(DLCommandObject* command) {
    if (std::find(mQueue.begin(), mQueue.end(), command) != mQueue.end()) return;
    mQueue.push_back(command);
}

void DALAsyncInterface::CancelCommand(DLCommandObject* command) {
    // Cancel runs even for a command that was never queued. Erasing one entry is enough, because
    // HandleCommand refuses duplicates.
    command->Cancel();
    auto it = std::find(mQueue.begin(), mQueue.end(), command);
    if (it != mQueue.end()) mQueue.erase(it);
}

void DL_AsyncCommand::MyCallback() {
    // Without a callback this does nothing.
    if (mCallback) mCallback(mUser, this);
}

void DL_Example_GetList::Execute() { mList = {5, 10, 7, 20}; }
