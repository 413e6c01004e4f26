/*
 * Carries package requests along two paths: into lists of names held by the single cFEng object,
 * and into an FEngine once Init has made one. Screen pushes, switches and pops wait in a command
 * queue until Service applies them and then updates the engine, while error and no-control
 * packages enter their lists at once. The first error package pauses the game through the hooks in
 * gFEngSystems, and taking down the last one resumes it. FindPackage reads only the name lists, so
 * a queued screen is not found before the next Service.
 */
#include "fe/engine/fe_engine.h"

#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_services.h"
#include "fe/ui/fe_manager.h"

#include <cmath>
#include <cstring>

namespace {
cFEng sEngine;

// Bits rather than plain numbers: a switch is a pop and a push in one command, and
// ProcessPackageCommands tests each half by itself.
constexpr int kPop = 1, kPush = 2, kSwitch = kPop | kPush;
constexpr int kAllPorts = 4;
constexpr int kSoundStatePaused = 16;
constexpr int kFlowEventResumed = 4;
constexpr unsigned kScreenPriorityLimit = 100; // packages at or above it are not screens

// Drops the hook's result, so hooks that answer a question, such as mInRaceState, are tested and
// called directly instead.
template <class F, class... A> void CallSystem(F* f, A... args) {
    if (f) f(args...);
}
} // namespace
cFEng* cFEng::mInstance = &sEngine;
int cFEng::sControllingPlayer = 0;
const std::string cFEng::sNone;

// Truncates to whole units: 0.0333 s is 39.96 units and gives 39.
int cFEng::ToEngineTime(double seconds) {
    const double units = std::trunc(seconds * 1200.0);
    if (!(units > 0.0)) return 0; // negative or NaN: a clock that stepped back gives no time
    // Converting a double beyond the int range is undefined, so long times stop at the largest
    // int.
    return units < 2147483647.0 ? int(units) : 2147483647;
}

// A second call returns at once and keeps the running engine with its packages. The package
// manager is given the same engine, which the lookups through its records rely on.
void cFEng::Init() {
    cFEng& e = *mInstance;
    if (e.mEngine) return;
    e.mEngine = new FEngine();
    e.mEngine->mGameInterface = cFEngGameInterface::pInstance;
    e.mEngine->SetNumJoyPads(2);
    e.mEngine->SetInitialState();
    e.mEngine->SetExecution(true);
    FEPackageManager::Init();
    FEPackageManager::SetEngine(e.mEngine);
}

// The package manager's pointer is cleared too, or it would still refer to the deleted engine.
void cFEng::ShutdownForTests() {
    cFEng& e = *mInstance;
    delete e.mEngine;
    e.mEngine = nullptr;
    FEPackageManager::SetEngine(nullptr);
}

// The queued commands are applied before the engine updates, so code that the update calls already
// finds the new screens in the lists.
void cFEng::Service(double elapsedSeconds) {
    ++mServices;
    mLastDelta = ToEngineTime(elapsedSeconds);
    ProcessPackageCommands();
    if (mEngine) mEngine->Update(mLastDelta);
}

// Updates the engine with no time passed and leaves mCommands waiting for the next Service.
void cFEng::ServiceFengOnly() {
    ++mServices;
    mLastDelta = 0;
    if (mEngine) mEngine->Update(0);
}

unsigned cFEng::MapJoyportToControlMask(int port) { return port >= 0 && port <= 3 ? 1u << port : 0xFFu; }

// The lowest set bit wins: mask 6 gives port 1. A mask with none of its low four bits set gives 4.
int cFEng::MapControlMaskToJoyport(unsigned mask) {
    for (int port = 0; port < 4; ++port)
        if (mask & (1u << port)) return port;
    return kAllPorts;
}

// With ports 0 to 3 on the four players the combined mask is 0xF. One player whose port lies
// outside 0 to 3 widens it to 0xFF, because MapJoyportToControlMask returns that for such a port.
unsigned cFEng::MapCurrControllingPlayerJoyportToControlMask() {
    if (sControllingPlayer >= 0 && sControllingPlayer < 4)
        return MapJoyportToControlMask(FEManager::GetPlayersJoystickPort(sControllingPlayer));
    unsigned mask = 0;
    for (int player = 0; player < 4; ++player) mask |= MapJoyportToControlMask(FEManager::GetPlayersJoystickPort(player));
    return mask;
}

void cFEng::PrepareToEnterAnyPackage(const char*) {
    cFEngJoyInput* pads = cFEngJoyInput::mInstance;
    if (pads && !pads->IsJoyEnabled(kAllPorts)) pads->JoyEnable(kAllPorts, false);
}

// One entry per name: a repeated name overwrites its value. Taking a package down does not remove
// its entry, so GetPackageDataArg still returns the last value afterwards.
void cFEng::SetPackageDataArg(const char* name, int data) {
    if (name == nullptr) return;
    if (FEPackageManager::mInstance) FEPackageManager::mInstance->SetPackageDataArg(name, data);
    for (DataArg& a : mDataArgs)
        if (a.mName == name) {
            a.mData = data;
            return;
        }
    mDataArgs.push_back(DataArg{name, data});
}

int cFEng::GetPackageDataArg(const char* name) const {
    if (name == nullptr) return 0;
    for (const DataArg& a : mDataArgs)
        if (a.mName == name) return a.mData;
    return 0;
}

// The data argument is stored before the push is queued, so it is there when the package comes up.
// The control mask is worked out now, not at the service, so a later change of controlling player
// does not alter this push.
void cFEng::QueuePackagePush(const char* name, int data) {
    PrepareToEnterAnyPackage(name);
    if (gFEngSystems.mInRaceState && gFEngSystems.mInRaceState()) CallSystem(gFEngSystems.mHideEverySingleHud);
    SetPackageDataArg(name, data);
    mCommands.push_back(Command{kPush, name ? name : ""});
    if (mEngine) mEngine->QueuePackagePush(name, MapCurrControllingPlayerJoyportToControlMask());
}

void cFEng::QueuePackageSwitch(const char* name, int data) {
    PrepareToEnterAnyPackage(name);
    if (gFEngSystems.mInRaceState && gFEngSystems.mInRaceState()) CallSystem(gFEngSystems.mHideEverySingleHud);
    SetPackageDataArg(name, data);
    mCommands.push_back(Command{kSwitch, name ? name : ""});
    if (mEngine) mEngine->QueuePackageSwitch(name, MapCurrControllingPlayerJoyportToControlMask());
}

int cFEng::GetNumScreensCounted() const {
    int count = int(mScreens.size());
    for (const Command& c : mCommands) {
        if (count == 0 && c.mKind == kSwitch)
            ++count;
        else if (c.mKind & kPush)
            ++count;
        else if (c.mKind & kPop)
            --count;
    }
    return count;
}

// The host and the engine each limit count to the screens they know of. With 3 counted, a count of
// 2 queues 2 pops, while 0 or 5 queues 3. The pads are disabled once no screen is left in the
// count.
void cFEng::QueuePackagePop(int count) {
    const int counted = GetNumScreensCounted();
    const int pops = count >= 1 && count <= counted ? count : counted;
    for (int i = 0; i < pops; ++i) mCommands.push_back(Command{kPop, ""});
    if (mEngine) {
        const int below = mEngine->GetNumPackagesBelowPriority(kScreenPriorityLimit);
        const int enginePops = count >= 1 && count <= below ? count : below;
        for (int i = 0; i < enginePops; ++i) mEngine->QueuePackagePop();
    }
    cFEngJoyInput* pads = cFEngJoyInput::mInstance;
    if (GetNumScreensCounted() <= 0 && pads && pads->IsJoyEnabled(kAllPorts)) pads->JoyDisable(kAllPorts, true);
}

void cFEng::ProcessPackageCommands() {
    // Commands queued while carrying these out wait for the next service.
    std::vector<Command> commands;
    commands.swap(mCommands);
    for (const Command& c : commands) {
        // The pop comes first so that a switch replaces the top: screens A, B with a switch to C
        // become A, C. On an empty list the switch only pushes.
        if ((c.mKind & kPop) && !mScreens.empty()) mScreens.pop_back();
        if (c.mKind & kPush) mScreens.push_back(c.mName);
    }
}

// The result points into one of the lists, so a later push or pop can invalidate it; use it at
// once or copy it.
const char* cFEng::FindPackage(const char* name) const {
    if (name == nullptr || name[0] == '\0') return nullptr;
    for (const ErrorPackage& e : mErrors)
        if (e.mName == name) return e.mName.c_str();
    for (const NoControl& p : mNoControl)
        if (p.mName == name) return p.mName.c_str();
    for (const std::string& s : mScreens)
        if (s == name) return s.c_str();
    return nullptr;
}

// The text is cleared so that GetErrorText does not report the previous package's. The entry is
// added before the size test, so only a push onto an empty list pauses the game.
void cFEng::PushErrorPackage(const char* name, int joystickPort, int data) {
    PrepareToEnterAnyPackage(name);
    SetPackageDataArg(name, data);
    mErrors.push_back(ErrorPackage{name ? name : "", joystickPort});
    mText.clear();
    ++mPushes;
    if (mEngine) mEngine->PushErrorPackage(name, MapJoyportToControlMask(joystickPort));
    if (mErrors.size() == 1) {
        PauseAllSystems(name);
        mPaused = true;
    }
}

// mPaused keeps a pop on an empty list from resuming a game that was never paused here. Two pushes
// and two pops make one pause and one resume.
void cFEng::PopErrorPackage() {
    if (!mErrors.empty()) mErrors.pop_back();
    mText.clear();
    if (mEngine) mEngine->PopErrorPackage();
    if (mErrors.empty() && mPaused) {
        ResumeAllSystems(true);
        mPaused = false;
    }
}

void cFEng::PauseAllSystems(const char*) {
    CallSystem(gFEngSystems.mRequestDataPause, true);
    if (gFEngSystems.mCinematicExists && gFEngSystems.mCinematicExists()) CallSystem(gFEngSystems.mPauseCinematic, true);
    CallSystem(gFEngSystems.mHideEverySingleHud);
    CallSystem(gFEngSystems.mSoundPause, true, -1);
    CallSystem(gFEngSystems.mSetSoundControlState, true, kSoundStatePaused, "PauseAllSystems");
}

// Hands the sound control the same state and owner string as the pause did. The root state manager
// hears of the resume last, when the other systems have already been told.
void cFEng::ResumeAllSystems(bool flushInput) {
    CallSystem(gFEngSystems.mSoundPause, false, -1);
    CallSystem(gFEngSystems.mSetSoundControlState, false, kSoundStatePaused, "PauseAllSystems");
    CallSystem(gFEngSystems.mRequestDataUnPause);
    if (gFEngSystems.mCinematicExists && gFEngSystems.mCinematicExists()) CallSystem(gFEngSystems.mPauseCinematic, false);
    if (flushInput && cFEngJoyInput::mInstance) cFEngJoyInput::mInstance->FlushActions();
    if (FEStateManager* root = FEStateManager::GetRoot()) root->OnEvent(kFlowEventResumed);
}

// Also true for a screen that a service has put up, since FindPackage searches all three lists.
bool cFEng::IsPackagePushed(const char* name) const { return FindPackage(name) != nullptr; }

// The priority must not be negative: GetNoControlPriority answers -1 for a package that is not up,
// and the duplicate test relies on that. The engine gets control mask 0, so FindPackageWithControl
// passes the package over.
void cFEng::PushNoControlPackage(const char* name, int priority, int data) {
    if (name == nullptr || name[0] == '\0' || GetNoControlPriority(name) >= 0) return;
    SetPackageDataArg(name, data);
    mNoControl.push_back(NoControl{name, priority});
    if (mEngine) mEngine->PushPackage(name, u32(priority), 0, false);
}

void cFEng::PopNoControlPackage(const char* name) {
    if (name == nullptr) return;
    for (auto it = mNoControl.begin(); it != mNoControl.end(); ++it)
        if (it->mName == name) {
            mNoControl.erase(it);
            if (mEngine && FEPackageManager::mInstance)
                if (FEPackage* p = FEPackageManager::mInstance->FindPackage(name)) mEngine->UnloadPackage(p);
            return;
        }
}

// Without a package manager there are no records to compare with, so the list is left as it is.
void cFEng::ForgetClosedNoControlPackages() {
    FEPackageManager* records = FEPackageManager::mInstance;
    if (records == nullptr) return;
    std::erase_if(mNoControl, [records](const NoControl& p) { return records->FindPackage(p.mName.c_str()) == nullptr; });
}

int cFEng::GetNoControlPriority(const char* name) const {
    if (name == nullptr) return -1;
    for (const NoControl& p : mNoControl)
        if (p.mName == name) return p.mPriority;
    return -1;
}

namespace {
// Marks an object for rebuilding and also drops what the renderer cached for it, so the old
// drawing is not used again.
class ObjectDirtySetter : public FEObjectCallback {
public:
    bool Callback(FEObject* object) override {
        object->mFlags |= cFEngGameInterface::kRebuild;
        cFEngRender::mInstance->RemoveCachedRender(object);
        return true;
    }
};
} // namespace

// The counter goes up even without an engine, so GetDirtied counts requests rather than walks.
void cFEng::MakeLoadedPackagesDirty() {
    ++mDirtied;
    if (!mEngine) return;
    ObjectDirtySetter dirty;
    for (FEMinNode* node = mEngine->mPackages.GetHead(); node; node = node->mNext)
        static_cast<FEPackage*>(node)->ForAllObjects(&dirty);
}

FEPackage* cFEng::FindLoadedPackage(const char* name) const {
    if (!mEngine || name == nullptr || name[0] == '\0') return nullptr;
    if (FEPackageManager::mInstance)
        if (FEPackage* p = FEPackageManager::mInstance->FindPackage(name)) return p;
    if (FENode* p = mEngine->mPackages.FindNode(name)) return static_cast<FEPackage*>(p);
    return mEngine->FindIdlePackage(name);
}

FEPackage* cFEng::FindPackageWithControl() const {
    if (!mEngine) return nullptr;
    for (FEMinNode* node = mEngine->mPackages.GetTail(); node; node = node->mPrev)
        if (static_cast<FEPackage*>(node)->mControlMask != 0) return static_cast<FEPackage*>(node);
    return nullptr;
}

// The cast to unsigned turns a negative priority into a huge one (-1 becomes 4294967295), so such
// a package is passed over as well.
FEPackage* cFEng::FindPackageAtBase() const {
    if (!mEngine) return nullptr;
    for (FEMinNode* node = mEngine->mPackages.GetHead(); node; node = node->mNext)
        if (u32(static_cast<FEPackage*>(node)->mPriority) < kScreenPriorityLimit) return static_cast<FEPackage*>(node);
    return nullptr;
}

void cFEng::QueueMessage(unsigned message, const char* package, unsigned target, unsigned controlMask) {
    if (!mEngine) return;
    if (package) {
        if (FEPackage* p = FindLoadedPackage(package)) mEngine->QueueMessage(message, nullptr, p, target, controlMask);
        return;
    }
    for (FEMinNode* node = mEngine->mPackages.GetHead(); node; node = node->mNext)
        mEngine->QueueMessage(message, nullptr, static_cast<FEPackage*>(node), target, 0);
}

void cFEng::QueueGameMessage(unsigned message, const char* package, unsigned controlMask) {
    QueueMessage(message, package, FETarget_Game, controlMask);
}

void cFEng::QueuePackageMessage(unsigned message, const char* package, FEObject* target) {
    QueueMessage(message, package, target ? FEMessageNode::ObjectTarget(target) : u32(FETarget_Package), 0xFF);
}

// mTicks is recorded by the host's lists and the objects are updated by the package manager's
// record; either can happen without the other.
void cFEng::TickSinglePackage(const char* name, int ticks) {
    if (IsPackagePushed(name)) mTicks = ticks;
    FEPackage* p = mEngine && FEPackageManager::mInstance && name ? FEPackageManager::mInstance->FindPackage(name) : nullptr;
    if (!p) return;
    p->mDeltaTime = ticks;
    for (FEMinNode* node = p->mObjects.GetHead(); node; node = node->mNext)
        p->UpdateObject(static_cast<FEObject*>(node), ticks);
}

// A push or pop of an error package clears the text but leaves the hash, so read the hash only
// along with a text that is not empty.
const std::u16string& cFEng::GetErrorText(unsigned* objectHash) const {
    if (objectHash) *objectHash = mTextHash;
    return mText;
}

// Assigning a fresh object empties the lists and counters, but would also lose the engine pointer,
// hence the saved copy.
void cFEng::ResetForTests() {
    FEngine* engine = mEngine; // lives on; a test that made it drops it with its heap
    *this = cFEng();
    mEngine = engine;
    sControllingPlayer = 0;
}

// The text is recorded as soon as the package is up, even if the engine or the object is not
// found, so GetErrorText works without an engine.
void FE::String::SetString(const char* package, unsigned objectHash, const char16_t* text) {
    cFEng& e = *cFEng::mInstance;
    if (!e.IsPackagePushed(package)) return; // only the pushed package has objects to set
    e.mText = text ? text : u"";
    e.mTextHash = objectHash;
    FEPackage* p = e.mEngine && FEPackageManager::mInstance ? FEPackageManager::mInstance->FindPackage(package) : nullptr;
    FEObject* object = p ? p->FindObjectByHash(objectHash) : nullptr;
    // The type is tested before the cast below, because a hash may name an object that is not a
    // string.
    if (!object || object->mType != FE_String) return;
    static_cast<FEString*>(object)->mString = e.mText.c_str();
    // Its drawing is rebuilt, from this text rather than its label's.
    object->mFlags |= FEObject::kValueChanged | cFEngRender::kTextSetDirectly;
}
