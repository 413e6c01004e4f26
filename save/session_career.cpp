// The session's career through the memory-card manager: the load at the
// session's start and the save at the run's end, each run to its end by a
// flow of its own.
#include "save/session_career.h"

#include "data/dal_manager.h"
#include "foundation/base/bmutex.h"
#include "platform/host_files.h"
#include "platform/os_report.h"
#include "save/fe_career.h"
#include "save/memcard/rev/rev_interface.h"
#include "save/memcard_manager.h"
#include "save/save_file.h"
#include "save/save_startup.h"
#include "save/zqf_memcard.h"

#include <cstdio>

namespace Uq::Memcard {

namespace {

constexpr int kMemcardPump = 19015;
constexpr int kStatusNoFile = 9; // the card status of a file that is not there
int sLastPumpedMs = 0;

// The flow of one operation: every result ends its task at once, and the
// first that ends an operation ends the run. A question takes the answer
// that goes on with the session's own file: a save's first (replace it; a
// lack of space goes back, failing the save), a load's last (go on without
// a missing file, keep a damaged one).
struct OperationFlow : IMCStateManager {
    explicit OperationFlow(bool lastAnswer) : mLastAnswer(lastAnswer) {}
    bool mLastAnswer;
    bool mEnded = false, mOk = false;
    int mResult = 0, mStatus = 0;
    void Next() { ZqfMemcardInterface::TaskDone(); }
    void End(bool ok, int result = 0, int status = 0) {
        if (!mEnded) mEnded = true, mOk = ok, mResult = result, mStatus = status;
        Next();
    }
    void OnShowMessage(const char16_t*, u32 choices, const char16_t* const*) override {
        if (choices > 0 && MemcardManager::spInstance)
            MemcardManager::spInstance->MessageDone(mLastAnswer ? int(choices) : 1);
        Next();
    }
    void OnClearMessage() override { Next(); }
    void OnBootupCheckDone(int status, const TovimcIface::BootupCheckResults&) override { End(true, 0, status); }
    void OnSaveCheckDone(int, int) override { Next(); }
    void OnSaveDone(const char*) override { End(true); }
    void OnLoadDone(const char*) override { End(true); }
    void OnDeleteDone(const char*) override { End(true); }
    void OnFindEntriesDone(int status) override { End(true, 0, status); }
    void OnFailed(int result, int status) override { End(false, result, status); }
    void OnCardChanged(int result, int status) override { End(false, result, status); }
    void OnCardChecked(const TovimcIface::CardInfo&) override { Next(); }
    void OnCardRemoved() override { End(false, 1, 3); }
    void OnSetAutosaveDone(int, int, int) override { Next(); }
    void OnSetActiveCardDone(int, int) override { Next(); }
    void OnSetMonitorDone(int, int) override { Next(); }
};

// Runs op (a manager operation on file) to its end: the back end's passes
// and the manager's pump, a frame time at a time; with the back end on its
// own thread (the wall clock) each pump waits that long for it.
bool RunToEnd(bool (*op)(MemcardManager&, IMemcardFile&), IMemcardFile& file, OperationFlow& flow) {
    MemcardManager& manager = *MemcardManager::spInstance;
    ZqfMemcardInterface& game = *ZqfMemcardInterface::sInstance;
    IMCStateManager* outer = game.GetMCStateManager();
    game.SetMCStateManager(&flow);
    sLastPumpedMs = 0;
    const bool started = op(manager, file);
    while (started && !flow.mEnded && sLastPumpedMs < SessionCareer::kMaxPumpMs) {
        if (!Tovimc::REVInterface::GetSteppedPasses()) bThreadYield(SessionCareer::kPumpMs);
        Tovimc::REVInterface::RunFramePasses(float(SessionCareer::kPumpMs));
        gTheDALManager.SetInt(kMemcardPump, SessionCareer::kPumpMs);
        sLastPumpedMs += SessionCareer::kPumpMs;
    }
    game.SetMCStateManager(outer);
    if (!flow.mEnded && started)
        OSReport("save: %s: the memory card did not finish in %d s; given up\n", file.GetFilename(),
                 SessionCareer::kMaxPumpMs / 1000);
    return flow.mEnded && flow.mOk;
}

// The session's career file, named for its slot, and the career record's
// name for it when it has none yet (the name the file is saved under).
IMemcardFile* SessionFile() {
    MemcardManager* manager = MemcardManager::spInstance;
    ZqfMemcardInterface* game = ZqfMemcardInterface::sInstance;
    if (manager == nullptr || game == nullptr || !MemcardManager::IsMemcardEnabled()) return nullptr;
    auto* career = static_cast<MemcardCareer*>(game->GetCurrentlyActiveCareer());
    if (FE::Career::FECareer* record = FE::Career::FECareer::sInstance; record && record->mCareerName[0] == '\0')
        std::snprintf(record->mCareerName, sizeof record->mCareerName, "%02d", SessionCareer::kSlot);
    career->InitFileNameWithSlot(SessionCareer::kSlot);
    return career;
}

// The session's file when there is somewhere to keep it (a replay has no
// save directory to ask: its log holds the files); null otherwise, said when
// the card is off. what: "loaded" or "saved".
IMemcardFile* UsableSessionFile(const char* what) {
    const bool replaying = MemcardManager::spInstance && MemcardManager::spInstance->IsLogReplaying();
    if (PlatformHostFilesGetRoot()[0] == '\0' && !replaying) return nullptr;
    IMemcardFile* file = SessionFile();
    if (file == nullptr) OSReport("save: the memory card is off; the career is not %s\n", what);
    return file;
}

} // namespace

int SessionCareer::GetLastPumpedMs() { return sLastPumpedMs; }

bool SessionCareer::Load() {
    IMemcardFile* file = UsableSessionFile("loaded");
    if (file == nullptr) return false;
    OperationFlow flow(true);
    if (RunToEnd([](MemcardManager& m, IMemcardFile& f) { return m.Load(&f, true); }, *file, flow) &&
        file->IsLoaded()) {
        OSReport("save: career loaded from %s\n", file->GetFilename());
        return true;
    }
    if (flow.mEnded && !flow.mOk && flow.mStatus != kStatusNoFile)
        OSReport("save: %s: refused by the memory card (result %d, status %d); the career starts new\n",
                 file->GetFilename(), flow.mResult, flow.mStatus);
    // A career an earlier build kept is a host file outside the log: only a
    // run that neither captures nor replays reads it.
    if (flow.mStatus == kStatusNoFile && !Joylog::IsCapturing() && !MemcardManager::spInstance->IsLogReplaying())
        return CareerSaveFile::LoadEarlierBuild();
    return false;
}

bool SessionCareer::Save() {
    IMemcardFile* file = UsableSessionFile("saved");
    if (file == nullptr) return false;
    OperationFlow flow(false);
    if (RunToEnd([](MemcardManager& m, IMemcardFile& f) { return m.Save(&f, true); }, *file, flow)) {
        OSReport("save: career saved as %s (%u records)\n", file->GetFilename(),
                 unsigned(MemcardCareer::GetSavables().size()));
        return true;
    }
    OSReport("save: %s: not saved (result %d, status %d); the old file is kept\n", file->GetFilename(), flow.mResult,
             flow.mStatus);
    return false;
}

} // namespace Uq::Memcard
