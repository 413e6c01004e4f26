// The memory-card data interface and task queue, and their entry into the
// data-access manager's slots.
#include "save/dal_memcard.h"

#include "save/memcard_manager.h"
#include "save/save_startup.h"
#include "save/zqf_memcard.h"

#include <cstdio>

namespace {

bool MemcardEnabled() { return IsMemcardEnabled != 0; }

// Filled in during static initialisation, so nothing has to call a setup function; the constant
// exists only to make the lambda run.
const bool sMemcardCallsInstalled = [] {
    gDALInterfaceMakers[19] = [](int slot) -> DALInterface* { return new DALMemcard(slot); };
    gDALInterfaceMakers[20] = [](int slot) -> DALInterface* { return new DALMemcardTaskInterface(slot); };
    return true;
}();

} // namespace

// The selectors are ignored. GetInt and SetInt dereference the instances right after this passes,
// so the pointer tests here are what guards them.
int DALMemcard::IsInterfaceValid(int, int, int, int) {
    return Uq::Memcard::MemcardManager::spInstance && Uq::Memcard::MemcardManager::IsMemcardEnabled() &&
           Uq::Memcard::ZqfMemcardInterface::sInstance;
}

namespace {

// Uses the interface instance without testing it, so IsInterfaceValid must have passed first, as
// it has in GetInt and GetString. Null means no active career, or a header of another type.
const Uq::Memcard::MemcardCareerHeader* CareerHeader() {
    Uq::Memcard::IMemcardFile* career = Uq::Memcard::ZqfMemcardInterface::sInstance->GetCurrentlyActiveCareer();
    return career ? dynamic_cast<const Uq::Memcard::MemcardCareerHeader*>(career->GetHeader()) : nullptr;
}

} // namespace

bool DALMemcard::GetHeaderLocation(char* buffer, int length) {
    const Uq::Memcard::MemcardCareerHeader* header = CareerHeader();
    if (header == nullptr || buffer == nullptr || length <= 0) return false;
    const char* text = gDALMemcardCalls.mLocalized ? gDALMemcardCalls.mLocalized(header->mLocation) : nullptr;
    char key[16];
    if (text == nullptr) {
        // Key 0x1A2B becomes "0x00001A2B", ten characters that fit the local buffer with their
        // terminator.
        std::snprintf(key, sizeof key, "0x%08X", header->mLocation);
        text = key;
    }
    // A length of 8 keeps seven characters, here "0x00001".
    std::snprintf(buffer, size_t(length), "%s", text);
    return true;
}

bool DALMemcard::GetHeaderPercent(int& out) {
    const Uq::Memcard::MemcardCareerHeader* header = CareerHeader();
    if (header == nullptr) return false;
    out = int(header->mCompletion);
    return true;
}

// Returns 1 when the id was answered and 0 when it was not; the answer itself goes in out.
int DALMemcard::GetInt(int id, int& out, int a1, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    using namespace Uq::Memcard;
    ZqfMemcardInterface& game = *ZqfMemcardInterface::sInstance;
    MemcardManager& manager = *MemcardManager::spInstance;
    IMemcardFile* profile = game.GetCurrentlyActiveProfile();
    IMemcardFile* career = game.GetCurrentlyActiveCareer();
    switch (id) {
    // No active profile or career is still an answer, 0 with a return of 1. Id 19006 differs:
    // without a career header it returns 0 and leaves out unchanged.
    case 19001: out = profile && profile->IsLoaded(); return 1;
    case 19002: out = profile && profile->IsValid(); return 1;
    case 19003: out = career && career->IsLoaded(); return 1;
    case 19004: out = career && career->IsValid(); return 1;
    case 19006: return GetHeaderPercent(out) ? 1 : 0;
    case 19007: out = profile ? profile->mFoundCount : 0; return 1;
    case 19008: out = career ? career->mFoundCount : 0; return 1;
    case 19009: out = int(manager.GetDataVersionNumber()); return 1;
    case 19010: out = 1; return 1;
    case 19011: out = a1 == 1; return 1;
    case 19012: out = MemcardManager::IsCardBusy(); return 1;
    case 19013: out = MemcardManager::IsMemcardEnabled(); return 1;
    case 19014: out = manager.GetReturnToMenu(); return 1;
    default: return 0; // 19000 waits for the statistics' instance
    }
}

int DALMemcard::SetInt(int id, int value, int a1, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    Uq::Memcard::MemcardManager& manager = *Uq::Memcard::MemcardManager::spInstance;
    switch (id) {
    case 19009: manager.SetDataVersionNumber(u32(value)); return 1;
    case 19015:
        // Negative values are raised to 0 before the unsigned conversion, since -1 would otherwise
        // become a huge number.
        if (a1 == kDalMemcardPumpWhileWaiting) manager.UpdateWhileWaiting(value > 0 ? u32(value) : 0);
        else manager.Update(value > 0 ? u32(value) : 0);
        return 1;
    default: return 0;
    }
}

int DALMemcard::GetString(int id, char* buffer, int length, int, int, int) {
    if (!IsInterfaceValid(id, -1, -1, -1)) return 0;
    return id == 19005 && GetHeaderLocation(buffer, length) ? 1 : 0;
}

// The validity call has no effect on the result: these three return 0 for every id.
int DALMemcard::GetFloat(int id, float&, int, int, int) { return IsInterfaceValid(id, -1, -1, -1) && false; }
int DALMemcard::SetFloat(int id, float, int, int, int) { return IsInterfaceValid(id, -1, -1, -1) && false; }
int DALMemcard::SetString(int id, const char*, int, int, int, int) { return IsInterfaceValid(id, -1, -1, -1) && false; }

// Takes ownership of the command. With the card disabled it is deleted here, so the caller must
// not use the pointer afterwards. A command queued behind a running one waits until CancelCommand
// removes that one.
void DALMemcardTaskInterface::HandleCommand(DLCommandObject* command) {
    if (command != nullptr && MemcardEnabled()) mQueue.push_back(command);
    else delete command;
    ProcessCommand();
}

// Runs the front command without removing it. The state is only read here, so a front command not
// marked in progress is executed again on the next call.
void DALMemcardTaskInterface::ProcessCommand() {
    if (mQueue.empty() || !MemcardEnabled()) return;
    DLCommandObject* front = mQueue.front();
    if (front != nullptr && front->mState != DLCommandObject::kInProgress) front->Execute();
}

// With A in progress and B waiting, A is deleted and B executed. If A is not yet in progress, it
// stays and is executed instead. Pointers to a deleted command are dangling afterwards.
void DALMemcardTaskInterface::CancelCommand(DLCommandObject*) {
    // Only the running result ends: a flow's second TaskDone (a message's
    // dialog closing after its task already ended) must not drop the next
    // result before it has run.
    if (!mQueue.empty() && (mQueue.front() == nullptr || mQueue.front()->mState == DLCommandObject::kInProgress)) {
        delete mQueue.front();
        mQueue.pop_front();
    }
    ProcessCommand();
}
