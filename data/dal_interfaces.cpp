// This folder's data interfaces and the frame's own commands.
#include "data/dal_interfaces.h"

#include "data/dal_commands.h"
#include "foundation/base/setting_registry.h"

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

namespace {
// The options the renderer reads: off. They live outside the interfaces so
// that a setting can reach them before the manager is made.
int sWidescreen = 0, sBestLine[2] = {0, 0}, sNamesAboveCars = 0;
// Player 1's best-line option from the command line (--set HUDBestLineOn=1).
SettingRegistration sBestLineSetting("HUDBestLineOn", sBestLine[0], 0, 1);

int* OptionFor(int id, int a1) {
    switch (id) {
    case DALOptions::kWidescreen: return &sWidescreen;
    case DALOptions::kBestLine: return a1 == 0 || a1 == 1 ? &sBestLine[a1] : nullptr;
    case DALOptions::kNamesAboveCars: return &sNamesAboveCars;
    default: return nullptr;
    }
}
} // namespace

DALOptions* DALOptions::mInstance = nullptr;

DALOptions::DALOptions(int number) : DALInterface(number) { mInstance = this; }
DALOptions::~DALOptions() {
    if (mInstance == this) mInstance = nullptr;
}

int DALOptions::GetInt(int id, int& out, int a1, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    const int* option = OptionFor(id, a1);
    if (option == nullptr) return 0;
    out = *option;
    return 1;
}

int DALOptions::SetInt(int id, int value, int a1, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    int* option = OptionFor(id, a1);
    if (option == nullptr) return 0;
    *option = value;
    return 1;
}

void DL_AsyncCommand::MyCallback() {
    if (mCallback) mCallback(mUser, this);
}

void DL_Example_GetList::Execute() { mList = {5, 10, 7, 20}; }
