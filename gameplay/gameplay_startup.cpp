// The gameplay singletons made at start-up.
#include "gameplay/gameplay_startup.h"

#include "gameplay/objects/map_regions.h"
#include "gameplay/opponents/opponents.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_system.h"

#include <new>

namespace {
// The manager lives for the whole run and is never destroyed: at exit its
// vaults would be unloaded into an attribute database already torn down.
alignas(GManager) unsigned char sManagerStorage[sizeof(GManager)];
GInfractionManager sInfractions;
} // namespace

void GManager::Init(const char* vaultPack) {
    if (mObj) return;
    GManager* manager = new (sManagerStorage) GManager(vaultPack);
    mObj = manager;
    GManagerBase::mObj = manager;
    manager->InitializeInternalData();
    manager->InitializeVaults();
    GMapManager::Init();
    GOpponentManager::Init();
}

GInfractionManager* GInfractionManager::mObj = nullptr;
void GInfractionManager::Init() { mObj = &sInfractions; }

namespace {
int sMessageAdapterMode = 0;
// The adapters' shared handler of the front end's event choice; null while
// no adapter is registered. The adapters' other handlers come with them.
Verude::HHANDLER sHubEventStart = nullptr;

// The front end's choice of an event reaches the hub scripts on "Gameplay".
void HubEventStart(const MHubEventStart& m) { MHubEventStart(m.GetEventIndex()).Enqueue(Verude::kPortGameplay, 0); }

void RegisterAdapter() {
    if (sHubEventStart || !Verude::System::mObj) return;
    sHubEventStart = Verude::Handler::Create<MHubEventStart>(&HubEventStart, Verude::kPortFrontend, 0);
    Verude::Handler::SetIDFilter(sHubEventStart, false);
}
} // namespace

// Every adapter registers the base handlers; a mode without a known bit
// leaves the registrations as they are.
void GIMessageAdapter::Set(int mode) {
    sMessageAdapterMode = mode;
    if (mode & (kOffline | kOnline | kDisconnected)) RegisterAdapter();
}
int GIMessageAdapter::Get() { return sMessageAdapterMode; }
void GIMessageAdapter::Clear() {
    Verude::Handler::Destroy(sHubEventStart);
    sHubEventStart = nullptr;
    sMessageAdapterMode = 0;
}
