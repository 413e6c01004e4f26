// The engine's package stack, package commands, markers and remembered
// buttons, the message queue with its delivery, responses, and the frame
// update that ties input, animation, messages and commands together.
#include "fe/engine/core/fengine.h"

#include "fe/engine/core/fe_code_list_box.h"
#include "fe/engine/core/fe_game_interface.h"
#include "fe/engine/core/fe_list_box.h"
#include "fe/engine/core/fe_package_reader.h"

#include <cstdio>
#include <cstring>

namespace {

// Shuts a package down and deletes it.
void Discard(FEPackage* package, FEGameInterface* host) {
    package->Shutdown(host);
    // Discard does not ask the host through PackageWillUnload, as UnloadPackage does, and leaves
    // lists and library counts alone, so the package must be on no list when it gets here.
    delete package;
}

// A package file's name without its folders.
const char* BaseName(const char* name) {
    // Null becomes "", so callers can hash or compare the result directly. Both slashes separate
    // folders: "ui/menus\Title" gives "Title", and a name that ends in a slash gives "".
    const char* base = name ? name : "";
    for (const char* c = base; *c; ++c)
        if (*c == '/' || *c == '\\') base = c + 1;
    return base;
}

FEPackage* Package(FEMinNode* node) { return static_cast<FEPackage*>(node); }
FEPackageCommand* Command(FEMinNode* node) { return static_cast<FEPackageCommand*>(node); }

} // namespace

FEngine::~FEngine() {
    // Messages and commands hold package pointers, so they are dropped undelivered before the
    // packages go. Libraries are discarded after the active and idle packages.
    mMessageQueue.Purge();
    mPackageCommands.Purge();
    while (FEMinNode* node = mPackages.RemHead()) Discard(Package(node), mGameInterface);
    while (FEMinNode* node = mIdlePackages.RemHead()) Discard(Package(node), mGameInterface);
    while (FEMinNode* node = mLibraryList.RemHead()) Discard(Package(node), mGameInterface);
    FEngDeleteArray(mJoyPads);
}

void FEngine::SetNumJoyPads(u32 n) {
    // Update passes the pad index to the host as a u8, so the count is held within that range.
    if (n > 255) n = 255;
    FEngDeleteArray(mJoyPads);
    // With n 0 the array is null and mNumJoyPads is 0, so the loops over the pads do not run. The
    // pending hold decrements are cleared too, since they were gathered from the old pads.
    mJoyPads = n ? FEngNewArray<FEJoyPad>(n) : nullptr;
    mNumJoyPads = n;
    for (u32& amount : mHoldDecrement) amount = 0;
}

void FEngine::SetExecution(bool on) {
    // Only active packages get the flag here; an idle or new one takes it from mExecuting when
    // PushPackage puts it on the stack.
    mExecuting = on ? 1 : 0;
    for (FEMinNode* node = mPackages.GetHead(); node; node = node->mNext) Package(node)->mExecuting = mExecuting;
}

void FEngine::SetInitialState() {
    for (FEMinNode* node = mPackages.GetHead(); node; node = node->mNext) Package(node)->InitializePackage();
    for (u32 i = 0; i < mNumJoyPads; ++i) mJoyPads[i].Reset();
    if (mMouseEnabled) mMouse.Reset();
}

FEPackage* FEngine::LoadPackage(const u8* bytes, u32 size, bool isLibrary) {
    FEPackageReader reader;
    FEPackage* package = reader.Load(bytes, size, mGameInterface, this, mKeepObjectNames, mKeepScriptNames, isLibrary);
    if (!package && mGameInterface) mGameInterface->OutputWarning(reader.GetError(), FEng_Warning_High);
    return package;
}

FEPackage* FEngine::PushPackage(const char* name, u32 priority, u32 controlMask, bool isErrorPackage) {
    if (!name) return nullptr;
    if (mPackages.GetNumElements() >= kMaxActivePackages) {
        if (mGameInterface) mGameInterface->OutputWarning("too many active packages: push refused", FEng_Warning_High);
        return nullptr;
    }
    FEPackage* package = FindIdlePackage(name);
    // BaseName returns its argument itself when there is no folder part, so this pointer
    // comparison skips a second search for the same name.
    if (!package && BaseName(name) != name) package = FindIdlePackage(BaseName(name));
    if (package) {
        // The node has to leave the idle list before AddPackage links it into the active one.
        mIdlePackages.RemNode(package);
        package->mIdleOnUnload = 1;
        package->InitializePackage();
    } else {
        if (!mGameInterface) return nullptr;
        u8* buffer = nullptr;
        bool owned = false;
        const u8* bytes = mGameInterface->GetPackageData(name, buffer, owned);
        if (bytes) {
            // The host hands over a whole file (no size): its root chunk says how long.
            u32 size = 0;
            // Bytes 4 to 7 hold the chunk's size without its 8-byte header: a stored 100 means 108
            // bytes in all. memcpy reads them whatever the alignment of bytes.
            std::memcpy(&size, bytes + 4, 4);
            package = LoadPackage(bytes, 8 + FEngGetu32(size), false);
        }
        // Runs before the null check so that a buffer handed over by the host is freed even when
        // the load failed.
        if (owned) delete[] buffer;
        if (!package) return nullptr;
        // The game finds a screen's record, and later closes it, by the name it
        // pushed; data that names itself otherwise would stay on the stack for ever.
        if (FEHashUpper(BaseName(package->GetName())) != FEHashUpper(BaseName(name))) {
            if (mGameInterface) {
                char text[160];
                std::snprintf(text, sizeof text, "package data for %s names itself %s: push refused", name,
                              package->GetName() ? package->GetName() : "(nothing)");
                mGameInterface->OutputWarning(text, FEng_Warning_High);
            }
            // The package has not been added to mPackages yet, so shutting it down and deleting it
            // is enough.
            Discard(package, mGameInterface);
            return nullptr;
        }
    }
    package->mControlMask = controlMask;
    package->mPriority = s32(priority & 0xFF);
    package->mExecuting = mExecuting;
    package->mIsErrorPackage = isErrorPackage ? 1 : 0;
    package->mEngine = this;
    // Mask, priority, parent engine and flags are set before this, so the host's PackageWasLoaded
    // callback sees a package that is ready and on the stack.
    mPackages.AddPackage(package);
    if (mGameInterface) mGameInterface->PackageWasLoaded(package);
    return package;
}

// Compares addresses only and reads nothing through package. A package parked on the idle list
// does not count as active.
bool FEngine::IsActive(const FEPackage* package) const {
    for (FEMinNode* node = mPackages.GetHead(); node; node = node->mNext)
        if (node == package) return true;
    return false;
}

void FEngine::DeleteCommandsOf(FEPackage* package, FEList& commands) {
    for (FEMinNode* node = commands.GetHead(); node;) {
        // Read before the node may be deleted.
        FEMinNode* next = node->mNext;
        if (Command(node)->mPackage == package) delete commands.RemNode(node);
        node = next;
    }
}

// A package leaving the stack takes its queued messages with it: one aimed at
// the package or at one of its objects would otherwise be delivered into freed
// memory when a later batch drains the queue. Notifications for the game and
// the sound system stay (a flow may be waiting for them) but lose their sender
// when it was one of the package's objects.
void FEngine::ForgetMessagesOf(FEPackage* package) {
    struct Owns : FEObjectCallback {
        FEObject* wanted = nullptr;
        bool found = false;
        bool Callback(FEObject* object) override {
            found = object == wanted;
            // Returning false ends the walk at the match, so found keeps its value and is not
            // reset by a later object.
            return !found;
        }
    };
    FEMinNode* node = mMessageQueue.GetHead();
    while (node) {
        FEMinNode* next = node->mNext;
        FEMessageNode* message = static_cast<FEMessageNode*>(node);
        if (message->mFrom) {
            Owns owns;
            owns.wanted = message->mFrom;
            package->ForAllObjects(&owns);
            if (owns.found) message->mFrom = nullptr;
        }
        // The game and the sound system take only the package's word.
        const u32 target = message->mTarget;
        if (message->mPackage == package) {
            if (target != FETarget_Game && target != FETarget_Sound && target != FETarget_AllPackages &&
                target != FETarget_AllPackageResponses) {
                delete mMessageQueue.RemNode(node);
            } else {
                // The word is taken while the package still exists; ProcessMessageQueue hands it
                // to the game or the sound system when mPackage is null.
                message->mPackageWord = package->AsWord();
                message->mPackage = nullptr;
            }
        }
        node = next;
    }
}

bool FEngine::UnloadPackage(FEPackage* package) {
    // Delivers what is already queued while the package is still on the stack; afterwards it would
    // fail the IsActive test and miss those messages.
    ProcessMessageQueue();
    if (!package || !mPackages.RemovePackage(package)) return false;
    // When the host answers false the package is still shut down below, but the object is not
    // deleted here. For a package that goes to the idle list the answer has no effect.
    const bool mayDelete = mGameInterface ? mGameInterface->PackageWillUnload(package) : true;
    DeleteCommandsOf(package, mPackageCommands);
    // During ProcessPackageCommands the waiting commands sit in its local list, not in
    // mPackageCommands; those that name this package have to go from there too, or they would run
    // with a pointer to a deleted package.
    if (mProcessingCommands) DeleteCommandsOf(package, *mProcessingCommands);
    if (package->mIdleOnUnload) {
        AddToIdleList(package);
        return true;
    }
    ForgetMessagesOf(package);
    for (FEMinNode* node = package->mLibraryNames.GetHead(); node; node = node->mNext) {
        FEPackage* library = mLibraryList.FindByNameHash(static_cast<FENode*>(node)->GetNameHash());
        if (!library) continue;
        // For a library mPriority serves as a reference count, and each name in the package's list
        // gives back one: 3 becomes 2, while 1 leads to UnloadLibraryPackage. The names are read
        // before the package is shut down.
        if (library->mPriority <= 1)
            UnloadLibraryPackage(library);
        else
            --library->mPriority;
    }
    package->Shutdown(mGameInterface);
    if (mayDelete) delete package;
    return true;
}

void FEngine::UnloadLibraryPackage(FEPackage* library) {
    // The host decides: if it refuses, or there is no host, the library stays in the list and its
    // count is not lowered.
    if (!mGameInterface || !mGameInterface->UnloadUnreferencedLibrary(library)) return;
    RemoveFromLibraryList(library);
    const bool mayDelete = mGameInterface->PackageWillUnload(library);
    library->Shutdown(mGameInterface);
    if (mayDelete) delete library;
}

FEPackage* FEngine::FindLibraryPackage(u32 key) const {
    for (FEMinNode* node = mLibraryList.GetHead(); node; node = node->mNext) {
        const char* file = Package(node)->mFilename;
        // Hashes the file name without its first two characters; the length test keeps file + 2
        // inside the string.
        if (file && std::strlen(file) >= 2 && FEHashUpper(file + 2) == key) return Package(node);
    }
    return nullptr;
}

FEPackage* FEngine::PushErrorPackage(const char* name, u32 controlMask) {
    // Looked up before the push, because the new package may hold control itself afterwards. The
    // one found here gives up its mask and becomes the parent.
    FEPackage* control = FindPackageWithControl();
    const u32 mask = HandOffPackageControlMask(control, controlMask);
    FEPackage* package = PushPackage(name, kErrorPackagePriority, mask, true);
    if (package) package->mParent = control;
    mErrorMode = 1;
    ++mNumErrorPackages;
    return package;
}

void FEngine::PopErrorPackage() {
    // The kInErrorMode bit lets this command run while ProcessPackageCommands holds the ordinary
    // ones back.
    QueuePackageCommand(FEPackageCommand::kPop | FEPackageCommand::kInErrorMode, 0, nullptr);
    // A pop without a push must not wrap the count (error mode would never end).
    if (mNumErrorPackages) --mNumErrorPackages;
}

void FEngine::QueuePackageCommand(u32 command, u32 mask, const char* name) {
    FEPackageCommand* node = new FEPackageCommand();
    node->mCommand = command;
    // Control is taken away when the command is queued, not when it runs. If no other package
    // holds control, a second command queued straight after finds none, stores null, and has its
    // package looked up by ProcessPackageCommands. The lookup must precede
    // HandOffPackageControlMask, which clears the mask it searches for.
    node->mPackage = FindPackageWithControl();
    node->mControlMask = HandOffPackageControlMask(node->mPackage, mask);
    if (name) node->SetName(name);
    mPackageCommands.AddTail(node);
}

u32 FEngine::HandOffPackageControlMask(FEPackage* package, u32 mask) {
    if (package) {
        // A non-zero mask wins over the package's own, which has to be read before it is cleared.
        // The old mask is saved so that popping a child can restore it.
        const u32 result = mask ? mask : package->mControlMask;
        package->mSavedControlMask = package->mControlMask;
        package->mControlMask = 0;
        return result;
    }
    if (mask) return mask;
    // No package holds control, for example because a command queued earlier took it: the latest
    // queued push then supplies the mask, and 0xFF, all eight bits, is the last resort.
    FEPackageCommand* queued = FindQueuedNodeWithControl();
    return queued ? queued->mControlMask : 0xFF;
}

void FEngine::QueuePackageUserTransfer(FEPackage* package, bool toChild, u32 mask) {
    if (!package) return;
    FEPackageCommand* node = new FEPackageCommand();
    node->mCommand = toChild ? FEPackageCommand::kControlToChild : FEPackageCommand::kControlToParent;
    node->mPackage = package;
    // Limited to the bits the package holds at this moment; GiveControl limits them again when the
    // command runs.
    node->mControlMask = mask & package->mControlMask;
    mPackageCommands.AddTail(node);
}

FEPackage* FEngine::FindPackageWithControl() const {
    // Searches from the tail, so of several packages with a mask the last in the list wins.
    for (FEMinNode* node = mPackages.GetTail(); node; node = node->mPrev)
        if (Package(node)->mControlMask) return Package(node);
    return nullptr;
}

FEPackageCommand* FEngine::FindQueuedNodeWithControl() const {
    for (FEMinNode* node = mPackageCommands.GetTail(); node; node = node->mPrev)
        if (Command(node)->mCommand & FEPackageCommand::kPush) return Command(node);
    return nullptr;
}

int FEngine::GetNumPackagesBelowPriority(u32 priority) const {
    int count = 0;
    for (FEMinNode* node = mPackages.GetHead(); node; node = node->mNext)
        if (u8(Package(node)->mPriority) < u8(priority)) ++count;
    // Queued commands count as well, whatever priority they will run at, so the result looks ahead
    // of the present stack.
    for (FEMinNode* node = mPackageCommands.GetHead(); node; node = node->mNext) {
        const u32 command = Command(node)->mCommand;
        if (count == 0 && (command & FEPackageCommand::kSwitch))
            ++count;
        else if (command & FEPackageCommand::kPush)
            ++count;
        else if (command & FEPackageCommand::kPop)
            --count;
    }
    return count;
}

void FEngine::GiveControl(FEPackage* from, FEPackage* to, u32 mask) {
    // Only bits that from holds can move: mask 3 against a holder of 1 moves bit 1 alone. The
    // message still carries the full mask 3.
    const u32 bits = mask & from->mControlMask;
    from->mControlMask &= ~bits;
    to->mControlMask |= bits;
    QueueMessage(kControlGiven, nullptr, to, FETarget_Package, mask);
}

void FEngine::ProcessPackageCommands() {
    // Exactly the commands present now; those queued meanwhile wait for the next call.
    FEList pending;
    while (FEMinNode* node = mPackageCommands.RemHead()) pending.AddTail(node);
    // Gives UnloadPackage access to the local list so that it can delete commands of the package
    // it removes.
    mProcessingCommands = &pending;
    // The command leaves the list before it runs; otherwise DeleteCommandsOf could delete it while
    // it is still in use here.
    while (FEPackageCommand* command = Command(pending.RemHead())) {
        const u32 bits = command->mCommand;
        if (mErrorMode && !(bits & FEPackageCommand::kInErrorMode)) {
            // Held back, in order, until a later call finds error mode ended.
            mPackageCommands.AddTail(command);
            continue;
        }
        FEPackage* package = command->mPackage;
        // The command was queued while no package held control; by now an earlier command may have
        // put one on the stack, and that one hands its control over here.
        if (!package && (package = FindPackageWithControl())) {
            package->mSavedControlMask = package->mControlMask;
            package->mControlMask = 0;
        }
        // -1 stands for no package, so a push on an empty stack gets priority 0. Over a package at
        // 3 a plain push gets 4; a replacement drops the level to 2 first and pushes at 3 again.
        s32 level = package ? package->mPriority : -1;
        FEPackage* old = nullptr;
        FEPackage* oldParent = nullptr;
        if ((bits & FEPackageCommand::kPop) && level >= 0) {
            if (bits & FEPackageCommand::kPush) {
                old = package;
                // Kept now because UnloadPackage may delete the package before the new one needs
                // its parent.
                oldParent = package->mParent;
            } else {
                // A plain pop closes the gap: children of the package are linked to its parent. A
                // replacement waits, so that they can be linked to the new package.
                mPackages.ReplaceParentLinks(package, package->mParent);
            }
            if (package->mParent) package->mParent->mControlMask = package->mParent->mSavedControlMask;
            UnloadPackage(package);
            package = nullptr; // gone, or parked
            --level;
        }
        if (bits & FEPackageCommand::kPush) {
            // The mask was fixed when the command was queued, so the new package gets the control
            // its predecessor gave up then.
            FEPackage* pushed = PushPackage(command->GetName(), u32(level + 1), command->mControlMask, false);
            if (pushed && !(bits & FEPackageCommand::kPop) && level >= 0) pushed->mParent = package;
            if (pushed && old) {
                pushed->mParent = oldParent;
                mPackages.ReplaceParentLinks(old, pushed);
            }
        }
        // After a pop package is null, so neither transfer applies.
        if ((bits & FEPackageCommand::kControlToParent) && package && package->mParent)
            GiveControl(package, package->mParent, command->mControlMask);
        if ((bits & FEPackageCommand::kControlToChild) && package) {
            for (FEMinNode* node = mPackages.GetHead(); node; node = node->mNext)
                if (Package(node)->mParent == package) {
                    // Only the first child in list order receives control.
                    GiveControl(package, Package(node), command->mControlMask);
                    break;
                }
        }
        delete command;
    }
    mProcessingCommands = nullptr;
    // PopErrorPackage lowers the count when it queues the pop, but error mode lasts until here,
    // after the pop has run. Commands held back above therefore run in the next call at the
    // earliest.
    if (mNumErrorPackages == 0) mErrorMode = 0;
}

bool FEngine::RecordPackageMarker(const char* name) {
    if (mNumMarkers >= kMaxMarkers || !name) return false;
    // strncpy leaves a name that fills the slot unterminated, hence the explicit zero; longer
    // names are cut.
    std::strncpy(mMarkers[mNumMarkers], name, sizeof mMarkers[0] - 1);
    mMarkers[mNumMarkers][sizeof mMarkers[0] - 1] = 0;
    ++mNumMarkers;
    return true;
}

// Markers come back last in, first out. The pointer refers to the slot itself, which the next
// RecordPackageMarker overwrites.
const char* FEngine::RecallPackageMarker() { return mNumMarkers ? mMarkers[--mNumMarkers] : nullptr; }

void FEngine::RecordLastPackageButton(u32 packageHash, u32 buttonGUID) {
    // Clears an older entry of the same package, so that RecallLastPackageButton cannot find it
    // before the new one. The table is a ring: when it is full, the slot written longest ago is
    // reused.
    for (LastButton& entry : mLastButtons)
        if (entry.PackageHash == packageHash) entry.PackageHash = 0;
    mLastButtons[mLastButtonIndex] = LastButton{packageHash, buttonGUID};
    mLastButtonIndex = (mLastButtonIndex + 1) % kNumLastButtons;
}

u32 FEngine::RecallLastPackageButton(u32 packageHash) const {
    for (const LastButton& entry : mLastButtons)
        if (entry.PackageHash == packageHash) return entry.ButtonGUID;
    return 0;
}

// Nothing is delivered here; the message waits for ProcessMessageQueue, so responses can send
// messages without nesting into one another.
void FEngine::QueueMessage(u32 message, FEObject* from, FEPackage* package, u32 target, u32 controlMask) {
    if (mDebugMessages && mGameInterface) mGameInterface->DebugMessageQueued(message, from, package, target, controlMask);
    FEMessageNode* node = new FEMessageNode();
    node->mFrom = from;
    node->mTarget = target;
    node->mPackage = package;
    node->mMsgID = message;
    node->mControlMask = controlMask;
    mMessageQueue.AddTail(node);
}

void FEngine::DeliverToPackage(FEPackage* package, u32 message, u32 controlMask) {
    // The package's own response runs before those of the objects registered for the message.
    ProcessGlobalMessage(package, message, controlMask);
    if (FEMsgTargetList* targets = package->GetMessageTargets(message))
        for (u32 i = 0; i < targets->Count; ++i)
            if (targets->Targets[i]) ProcessObjectMessage(targets->Targets[i], package, message, controlMask);
}

void FEngine::ProcessMessageQueue() {
    // Messages queued by a response join the tail and are handled in this same drain, so a chain
    // of responses has to come to an end. Each node is unlinked before delivery, so a nested call,
    // as from UnloadPackage, does not deliver it twice.
    while (FEMessageNode* node = static_cast<FEMessageNode*>(mMessageQueue.RemHead())) {
        if (mDebugMessages && mGameInterface)
            mGameInterface->DebugMessageProcessed(node->mMsgID, node->mFrom, node->mTarget, node->mPackage, node->mControlMask);
        FEPackage* package = node->mPackage;
        const u32 message = node->mMsgID;
        const u32 mask = node->mControlMask;
        const u32 packageWord = package ? package->AsWord() : node->mPackageWord;
        switch (node->mTarget) {
        case FETarget_AllPackages:
            for (FEMinNode* p = mPackages.GetHead(); p; p = p->mNext) DeliverToPackage(Package(p), message, mask);
            break;
        case FETarget_Game:
            if (mGameInterface) mGameInterface->NotificationMessage(message, node->mFrom, mask, packageWord);
            break;
        case FETarget_AllPackageResponses:
            for (FEMinNode* p = mPackages.GetHead(); p; p = p->mNext) ProcessGlobalMessage(Package(p), message, mask);
            break;
        case FETarget_PackageResponse:
            if (package) ProcessGlobalMessage(package, message, mask);
            break;
        case FETarget_Package:
            // A message for a package that has left the stack is dropped.
            if (package && IsActive(package)) DeliverToPackage(package, message, mask);
            break;
        case FETarget_Sound:
            if (mGameInterface) mGameInterface->NotifySoundMessage(message, node->mFrom, mask, packageWord);
            break;
        case FETarget_EngineCommand:
            if (package && message == kEnableInput) package->mInputEnabled = 1;
            if (package && message == kDisableInput) package->mInputEnabled = 0;
            break;
        default:
            // Any other target value stands for a single object, as FEMessageNode::ObjectTarget
            // stores it.
            if (FEObject* object = node->GetTargetObject()) ProcessObjectMessage(object, package, message, mask);
            break;
        }
        delete node;
    }
}

void FEngine::ProcessObjectMessage(FEObject* object, FEPackage* package, u32 message, u32 controlMask) {
    int columns = 0, rows = 0;
    FEListBox* list = dynamic_cast<FEListBox*>(object);
    FECodeListBox* codeList = list ? nullptr : dynamic_cast<FECodeListBox*>(object);
    // List boxes use up scroll messages: the selection moves, and a response the object has for
    // the same message does not run.
    if ((list || codeList) && FEScrollMessageMove(message, columns, rows)) {
        if (list)
            list->ScrollSelection(columns, rows);
        else
            codeList->ScrollSelection(columns, rows);
        return;
    }
    if (FEMessageResponse* response = object->FindResponse(message)) ProcessResponses(response, object, package, controlMask);
}

void FEngine::ProcessGlobalMessage(FEPackage* package, u32 message, u32 controlMask) {
    // Passes a null object, so a command to set a script does nothing here and a script condition
    // counts as "not current".
    if (FEMessageResponse* response = package->FindResponse(message))
        ProcessResponses(response, nullptr, package, controlMask);
}

bool FEngine::ForAllObjects(FEObjectCallback* callback) {
    for (FEMinNode* node = mPackages.GetHead(); node; node = node->mNext)
        if (!Package(node)->ForAllObjects(callback)) return false;
    return true;
}

void FEngine::ProcessResponses(FEMessageResponse* response, FEObject* object, FEPackage* package, u32 controlMask) {
    const u32 count = response->mCount;
    // i works as a program counter: a branch sets it to the index that FindConditionBranchTarget
    // returns, and ++i then goes on with the command after that.
    for (u32 i = 0; i < count; ++i) {
        const FEResponse& command = response->mCommands[i];
        const u32 p = command.mParam;
        const char* name = command.GetParamString();
        // Codes that touch the package need one (object messages always carry it).
        if (!package && command.mResponseID >= 256 && command.mResponseID < 768) continue;
        switch (command.mResponseID) {
        case 0:
            if (object)
                if (FEScript* script = object->FindScript(p)) object->SetScript(script, true);
            break;
        case 1: {
            u32 target = command.mTarget;
            // The game and the sending package pass through as they are. Other values are taken as
            // an object's GUID in this package, and one that is not found turns the message into a
            // broadcast to all packages.
            if (target != FETarget_Game && target != FETarget_Package) {
                FEObject* found = package ? package->FindObjectByGUID(target) : nullptr;
                target = found ? FEMessageNode::ObjectTarget(found) : FETarget_AllPackages;
            }
            QueueMessage(p, object, package, target, controlMask);
            break;
        }
        case 2: QueueMessage(p, object, package, FETarget_Game, controlMask); break;
        case 3: QueueMessage(p, object, package, FETarget_Sound, controlMask); break;
        case 256:
            if (p == 0)
                package->SetCurrentButton(nullptr, false, true);
            else if (FEObject* button = package->FindObjectByGUID(p))
                package->SetCurrentButton(button, true, true);
            break;
        case 257: package->mInputEnabled = p == 1 ? 1 : 0; break;
        case 258:
            RecordLastPackageButton(package->GetNameHash(), package->mCurrentButton ? package->mCurrentButton->mGUID : 0);
            break;
        case 259: {
            // Tries the remembered button, then p. If neither is found, p 0 clears the current
            // button, while a p that names no object leaves it unchanged.
            const u32 remembered = RecallLastPackageButton(package->GetNameHash());
            FEObject* button = remembered ? package->FindObjectByGUID(remembered) : nullptr;
            if (!button && p) button = package->FindObjectByGUID(p);
            if (button)
                package->SetCurrentButton(button, true, true);
            else if (p == 0)
                package->SetCurrentButton(nullptr, false, true);
            break;
        }
        case 261: QueuePackageUserTransfer(package, true, controlMask); break;
        case 262: QueuePackageUserTransfer(package, true, 0xFF); break;
        case 263: QueuePackageUserTransfer(package, false, controlMask); break;
        case 264: QueuePackageUserTransfer(package, false, 0xFF); break;
        case 512: QueuePackageCommand(FEPackageCommand::kSwitch, package->mControlMask, name); break;
        case 513: QueuePackageCommand(FEPackageCommand::kPush, package->mControlMask, name); break;
        case 514:
            // Queues one push for each user bit: a controlMask of 5 gives two packages of the same
            // name, with masks 1 and 4.
            for (u32 bit = 0; bit < 8; ++bit)
                if (controlMask & (1u << bit)) QueuePackageCommand(FEPackageCommand::kPush, 1u << bit, name);
            break;
        case 515: QueuePackageCommand(FEPackageCommand::kPop, 0, nullptr); break;
        case 516: QueuePackageCommand(FEPackageCommand::kPush, 0, name); break;
        case 704: RecordPackageMarker(package->GetName()); break;
        case 705:
            if (const char* marker = RecallPackageMarker())
                QueuePackageCommand(FEPackageCommand::kSwitch, package->mControlMask, marker);
            break;
        case 706: ClearPackageMarkers(); break;
        case 768:
        case 769: {
            // Without a source object or a current script the script is "not current".
            const bool current = object && object->mCurrentScript && object->mCurrentScript->mID == p;
            // 768 goes on when the script is current and 769 when it is not; otherwise the
            // commands up to the branch target are skipped.
            if (current != (command.mResponseID == 768)) i = response->FindConditionBranchTarget(i);
            break;
        }
        // Reached at the end of a branch that was run, and jumps over the alternative.
        case 1280: i = response->FindConditionBranchTarget(i); break;
        default: break; // 260 (no navigation), 1281 (end if) and unknown codes do nothing
        }
    }
}

void FEngine::Update(s32 deltaTime, u32) {
    if (mDebugMessages && mGameInterface) mGameInterface->DebugMessageBeginUpdate();
    // In error mode only error packages take input and animate; the others stand still until it
    // ends.
    auto takesPart = [this](const FEPackage* package) { return !mErrorMode || package->mIsErrorPackage; };
    if (mExecuting) {
        mHoldDecrementMask = 0;
        if (mMouseEnabled && mGameInterface) {
            FEMouseInfo info;
            mGameInterface->GetMouseInfo(info);
            mMouse.Update(info, u32(deltaTime));
        }
        for (u32 pad = 0; pad < mNumJoyPads; ++pad)
            mJoyPads[pad].Update(mGameInterface ? mGameInterface->GetJoyPadMask(u8(pad)) : 0, u32(deltaTime));
        for (FEMinNode* node = mPackages.GetHead(); node; node = node->mNext) {
            FEPackage* package = Package(node);
            if (!package->mInputEnabled || !takesPart(package)) continue;
            ProcessPadsForPackage(package);
            if (mMouseEnabled) ProcessMouseForPackage(package);
        }
        // Applied after all packages have read the pads, so that one package's decrement does not
        // alter the hold times another sees in the same frame. It affects every pad, and only the
        // bits marked in mHoldDecrementMask.
        for (u32 bit = 0; bit < FEPad_NumBits; ++bit) {
            if (!(mHoldDecrementMask & (1u << bit))) continue;
            for (u32 pad = 0; pad < mNumJoyPads; ++pad) mJoyPads[pad].DecrementHold(1u << bit, mHoldDecrement[bit]);
        }
        for (u32& amount : mHoldDecrement) amount = 0;
        mPrevRepeatMask = mRepeatMask;
        // All ones when nothing has been rendered since the last executing update, otherwise 0. It
        // is shared by all packages and so is set before the first one updates.
        FEPackage::uHoldDirtyFlags = mRenderedSinceUpdate ? 0 : 0xFFFFFFFFu;
        for (FEMinNode* node = mPackages.GetHead(); node; node = node->mNext)
            if (takesPart(Package(node))) Package(node)->Update(this, deltaTime);
        // Messages come first because their responses queue package commands. Those commands can
        // queue messages in turn, such as kControlGiven, which the second drain delivers in this
        // frame; commands that it queues wait for the next executing update.
        ProcessMessageQueue();
        ProcessPackageCommands();
        if (mMessageQueue.GetNumElements()) ProcessMessageQueue();
        mRenderedSinceUpdate = 0;
    } else {
        // While execution is off packages still update, but no input is read here and this
        // function drains neither messages nor commands, so they stay queued.
        for (FEMinNode* node = mPackages.GetHead(); node; node = node->mNext)
            if (takesPart(Package(node))) Package(node)->Update(this, deltaTime);
    }
    if (mDebugMessages && mGameInterface) mGameInterface->DebugMessageEndUpdate();
}
