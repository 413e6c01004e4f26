// A gameplay session: from BeginGameplay (objects made, connected, activities
// started) to EndGameplay (objects gone, session state cleared).
#include "foundation/base/setting_registry.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/gvault.h"
#include "gameplay/objects/activities.h"
#include "messages/message_kinds.h"
#include "platform/os_report.h"

#include <cstdlib>

// Development settings of a race started without the front end.
bool DebugStartWorldActivities = true;
bool SkipFEEnableDebugActivity = false;
namespace {
SettingRegistration sDebugStartWorldActivities("DebugStartWorldActivities", DebugStartWorldActivities);
SettingRegistration sSkipFEEnableDebugActivity("SkipFEEnableDebugActivity", SkipFEEnableDebugActivity);

// SkipFE belongs to start-up, above this layer: read through its registration
// (0 when no one registered it, as in tests).
int SkipFESetting() {
    const SettingRegistration* s = FindSetting("SkipFE");
    if (s == nullptr) return 0;
    char text[32];
    s->Format(text, int(sizeof text));
    return std::atoi(text);
}
} // namespace

void GManagerBase::BeginGameplay() {
    for (unsigned i = 0; i < mNumVaults; ++i)
        if (mVaults[i].IsLoaded()) mVaults[i].CreateGameplayObjects();
    ConnectRuntimeInstances();
    StartActivities();
    MEnteringGameplay().Enqueue(Verude::kPortGameplay, 0);
    mInGameplay = true;
}

void GManagerBase::EndGameplay() {
    for (unsigned i = 0; i < mNumVaults; ++i)
        if (mVaults[i].IsLoaded()) mVaults[i].DestroyGameplayObjects();
    ClearAllSessionData();
    ResetLongestProbeRun();
    mInGameplay = false;
}

void GManager::BeginGameplay() {
    GManagerBase::BeginGameplay();
    OSReport("gameplay: begun over %u vaults\n", GetNumVaults());
    // A callback may add another; that one waits for the next session.
    const unsigned n = mNumRestartCallbacks;
    mNumRestartCallbacks = 0;
    RestartCallback callbacks[kMaxRestartCallbacks];
    for (unsigned i = 0; i < n; ++i) callbacks[i] = mRestartCallbacks[i];
    for (unsigned i = 0; i < n; ++i) callbacks[i]();
}

void GManager::EndGameplay() {
    GManagerBase::EndGameplay();
    OSReport("gameplay: ended\n");
}

void GManager::StartActivities() {
    // No startup race exists until the race database holds races: free roam.
    const bool startWorld = SkipFESetting() != 0 ? DebugStartWorldActivities : true;
    if (startWorld) StartWorldActivities(true);
    // The debug activities are started by the script runtime's debug tools,
    // which this game does not have: SkipFEEnableDebugActivity starts nothing yet.
}

void GManager::StartWorldActivities(bool freeRoam) {
    for (GObjectIterator<GActivity> it(0xFFFFFFFFu); it.IsValid(); it.Advance()) {
        GActivity* a = it.GetInstance();
        bool start = a->AutoStart();
        if (a->FreeRoamOnly() && !freeRoam) {
            start = false;
        } else if (a->DebugActivity()) {
            start = false;
        } else {
            for (unsigned i = 0; i < mNumRestartActivities; ++i)
                if (mRestartActivities[i] == a->GetCollection()) start = true;
        }
        if (start) a->Run();
    }
    mNumRestartActivities = 0;
}

bool GManager::AddRestartActivity(u32 collectionKey) {
    if (mNumRestartActivities >= kMaxRestartActivities) return false;
    mRestartActivities[mNumRestartActivities++] = collectionKey;
    return true;
}

void GManager::RemoveRestartActivity(u32 collectionKey) {
    for (unsigned i = 0; i < mNumRestartActivities; ++i) {
        if (mRestartActivities[i] != collectionKey) continue;
        for (unsigned j = i + 1; j < mNumRestartActivities; ++j) mRestartActivities[j - 1] = mRestartActivities[j];
        --mNumRestartActivities;
        return;
    }
}

bool GManager::AddRestartCallback(RestartCallback callback) {
    if (callback == nullptr || mNumRestartCallbacks >= kMaxRestartCallbacks) return false;
    mRestartCallbacks[mNumRestartCallbacks++] = callback;
    return true;
}
