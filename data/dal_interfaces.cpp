// This folder's data interfaces and the frame's own commands.
#include "data/dal_interfaces.h"

#include "data/dal_commands.h"
#include "data/dal_manager.h"
#include "foundation/base/bprintf.h"

#include <algorithm>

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
    command->Cancel();
    auto it = std::find(mQueue.begin(), mQueue.end(), command);
    if (it != mQueue.end()) mQueue.erase(it);
}

void DALOptionsCommands::GetPercentOptionString(float value, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return;
    // Whole percents, to the nearest: a fraction read back from a float
    // (0.29 is 28.99...) shows what was set.
    const float percent = value * 100.0f;
    const int whole = int(percent < 0.0f ? percent - 0.5f : percent + 0.5f);
    bSNPrintf(buffer, size, "%d%%", whole);
}

void DL_AsyncCommand::MyCallback() {
    if (mCallback) mCallback(mUser, this);
}

void DL_Example_GetList::Execute() { mList = {5, 10, 7, 20}; }
