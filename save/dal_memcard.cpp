// The memory-card data interface and task queue, and their entry into the
// data-access manager's slots.
#include "save/dal_memcard.h"

#include "save/save_startup.h"

namespace {

// The memory-card manager's switch; the manager itself is not built.
bool MemcardEnabled() { return IsMemcardEnabled != 0; }

const bool sInstalled = [] {
    gDALInterfaceMakers[19] = [](int slot) -> DALInterface* { return new DALMemcard(slot); };
    gDALInterfaceMakers[20] = [](int slot) -> DALInterface* { return new DALMemcardTaskInterface(slot); };
    return true;
}();

} // namespace

// Needs the memory-card manager and the game's memory-card interface, which
// do not exist yet.
int DALMemcard::IsInterfaceValid(int, int, int, int) { return 0; }

void DALMemcardTaskInterface::HandleCommand(DLCommandObject* command) {
    if (command != nullptr && MemcardEnabled()) mQueue.push_back(command);
    else delete command;
    ProcessCommand();
}

void DALMemcardTaskInterface::ProcessCommand() {
    if (mQueue.empty() || !MemcardEnabled()) return;
    DLCommandObject* front = mQueue.front();
    if (front != nullptr && front->mState != DLCommandObject::kInProgress) front->Execute();
}

void DALMemcardTaskInterface::CancelCommand(DLCommandObject*) {
    if (!mQueue.empty()) {
        delete mQueue.front();
        mQueue.pop_front();
    }
    ProcessCommand();
}
