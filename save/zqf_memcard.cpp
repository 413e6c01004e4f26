#include "save/zqf_memcard.h"

#include "data/dal_manager.h"
#include "save/save_startup.h"

#include <strings.h>

namespace Uq::Memcard {

ZqfMemcardInterface* ZqfMemcardInterface::sInstance = nullptr;

MemcardMessage::MemcardMessage(const char16_t* text, u32 choices, const char16_t* const* labels)
    : mChoices(choices), mText(text ? text : u"") {
    for (u32 i = 0; i < choices; ++i) mLabels.emplace_back(labels && labels[i] ? labels[i] : u"");
    for (const std::u16string& l : mLabels) mLabelPointers.push_back(l.c_str());
}

void MemcardTask::Execute() {
    mState = kInProgress;
    MCStateManager* flow = ZqfMemcardInterface::sInstance ? ZqfMemcardInterface::sInstance->GetMCStateManager() : nullptr;
    if (flow) Run(*flow);
    else ZqfMemcardInterface::TaskDone();
}

ZqfMemcardInterface* ZqfMemcardInterface::CreateInstance() {
    if (sInstance == nullptr) sInstance = new ZqfMemcardInterface;
    return sInstance;
}

ZqfMemcardInterface::ZqfMemcardInterface() { sInstance = this; }

ZqfMemcardInterface::~ZqfMemcardInterface() {
    if (sInstance == this) sInstance = nullptr;
}

IMemcardFile* ZqfMemcardInterface::GetIMemcardFile(int type) {
    return type == 0 ? static_cast<IMemcardFile*>(&mProfile) : type == 1 ? &mCareer : nullptr;
}

int ZqfMemcardInterface::GetSaveTypeFromEntryName(const char* name) {
    if (name == nullptr) return -2;
    for (int type = 0; type < kNumSaveTypes; ++type) {
        const char* prefix = GetIMemcardFile(type)->GetSaveTypePrefix();
        if (strncasecmp(name, prefix, std::char_traits<char>::length(prefix)) == 0) return type;
    }
    return -2;
}

bool ZqfMemcardInterface::IsMemcardEnabled() const { return ::IsMemcardEnabled != 0; }

void ZqfMemcardInterface::TaskDone() { gTheDALManager.CancelCommand(nullptr, kCommandId); }

void ZqfMemcardInterface::Queue(DLCommandObject* task) {
    // Without the queue's interface (no data-access manager made yet) the
    // manager would drop the command without deleting it.
    if (gTheDALManager.GetInterface(kCommandId / 1000) == nullptr) {
        delete task;
        return;
    }
    gTheDALManager.HandleCommand(task, kCommandId);
}

void ZqfMemcardInterface::OnShowMessage(const char16_t* text, u32 choices, const char16_t* const* labels) {
    Queue(new OnShowMessageTask(new MemcardMessage(text, choices, labels)));
}
void ZqfMemcardInterface::OnClearMessage() { Queue(new OnClearMessageTask); }
void ZqfMemcardInterface::OnExitFlow() { mStateManager = nullptr; }
void ZqfMemcardInterface::OnBootupCheckDone(int status, const TovimcIface::BootupCheckResults& results) {
    Queue(new OnBootupCheckDoneTask(status, results));
}
void ZqfMemcardInterface::OnSaveCheckDone(int result, int status) { Queue(new OnSaveCheckDoneTask(result, status)); }
void ZqfMemcardInterface::OnSaveDone(const char* name) { Queue(new OnSaveDoneTask(name)); }
void ZqfMemcardInterface::OnLoadDone(const char* name) { Queue(new OnLoadDoneTask(name)); }
void ZqfMemcardInterface::OnDeleteDone(const char* name) { Queue(new OnDeleteDoneTask(name)); }
void ZqfMemcardInterface::OnFindEntriesDone(int status) { Queue(new OnFindEntriesDoneTask(status)); }
void ZqfMemcardInterface::OnFailed(int result, int status) { Queue(new OnFailedTask(result, status)); }
void ZqfMemcardInterface::OnCardChanged(int result, int status) { Queue(new OnCardChangedTask(result, status)); }
void ZqfMemcardInterface::OnCardChecked(const TovimcIface::CardInfo& info) { Queue(new OnCardCheckedTask(info)); }
void ZqfMemcardInterface::OnCardRemoved() { Queue(new OnCardRemovedTask); }
void ZqfMemcardInterface::OnSetAutosaveDone(int result, int status, int state) {
    Queue(new OnSetAutosaveDoneTask(result, status, state));
}
void ZqfMemcardInterface::OnSetActiveCardDone(int result, int status) {
    Queue(new OnSetActiveCardDoneTask(result, status));
}
void ZqfMemcardInterface::OnSetMonitorDone(int status, int state) { Queue(new OnSetMonitorDoneTask(status, state)); }

} // namespace Uq::Memcard
