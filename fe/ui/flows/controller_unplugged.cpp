// The controller-unplugged screen: its message, and the reconnection that
// hands the player the port the accepted button came from.
#include "fe/ui/flows/controller_unplugged.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "sim/iface/player.h"
#include "sim/sim/sim_system.h"

#include <cstdio>

namespace {

// Tells a player that the controller is missing or lacks a needed part, then waits for a button
// release from a suitable one and gives the player its port. The constructor runs Setup, which
// chooses and prints the message; NotificationMessage does the reconnection. Both take the player
// from FEManager's mUnpluggedPlayer, while mPlayer only turns the button handling off when it is
// -1. A reconnection moves the control masks first, then the port, and closes the screen last.
constexpr int kPorts = 4;
constexpr int kEveryPort = 4;
constexpr int kDalSplitScreenEvent = 3035;

// The releases that count as "a button": accept, back, buttons 1-9 (not 0),
// start and the two triggers.
struct Releases {
    // The size must match the constructor exactly: 2 + 9 + 3 = 14. Has reads every entry.
    u32 mHashes[14];
    Releases() {
        int n = 0;
        mHashes[n++] = FEHashUpper("PAD_ACCEPT_RELEASED");
        mHashes[n++] = FEHashUpper("PAD_BACK_RELEASED");
        char name[32];
        for (int i = 1; i <= 9; ++i) {
            std::snprintf(name, sizeof name, "PAD_BUTTON%d_RELEASED", i);
            mHashes[n++] = FEHashUpper(name);
        }
        mHashes[n++] = FEHashUpper("PAD_START_RELEASED");
        mHashes[n++] = FEHashUpper("PAD_LTRIGGER_RELEASED");
        mHashes[n++] = FEHashUpper("PAD_RTRIGGER_RELEASED");
    }
    bool Has(u32 hash) const {
        for (u32 h : mHashes)
            if (h == hash) return true;
        return false;
    }
};
const Releases& UnpluggedButtons() {
    // Built on the first call, so the names are hashed once and not for each message.
    static const Releases sReleases;
    return sReleases;
}

int UnpluggedPlayer() { return FEManager::mInstance ? FEManager::mInstance->mUnpluggedPlayer : -1; }

} // namespace

IPlayer* ControllerUnplugged::FindPlayer(int settingsIndex) {
    return IPlayer::FindIf(PLAYER_LOCAL, [settingsIndex](IPlayer* p) { return p->GetSettingsIndex() == settingsIndex; });
}

bool ControllerUnplugged::DeviceFits(IPlayer* player, int port) {
    if (player == nullptr) return true;
    const InputDevice* device = IOModule::GetIOModule()->GetDevice(port);
    if (device == nullptr) return true;
    const unsigned required = gControllerUnpluggedCalls.mRequiredFeatures ? gControllerUnpluggedCalls.mRequiredFeatures(player) : 0;
    // Every required bit must be present and extra ones do not matter: for required 6, a device
    // mask of 7 fits but 2 does not.
    return required == 0 || (device->GetControllerTypeMask() & required) == required;
}

ControllerUnplugged::ControllerUnplugged(ScreenConstructorData* data)
    : MenuScreen(data), mPlayer(data ? data->mArgument : -1) {
    Setup();
}

ControllerUnplugged::~ControllerUnplugged() {
    if (FEManager::mInstance) FEManager::mInstance->OnEvent(kEventClosed);
}

void ControllerUnplugged::Setup() {
    const int p = UnpluggedPlayer();
    int port = FEManager::GetPlayersJoystickPort(p);
    // 4 names no single device, so the port last used in the front end stands in for it.
    if (port == kEveryPort) port = FEManager::GetLastUsedFeJoyport();
    FEObject* text = FE::Object::FindObject(mPackageName, kMessageText);
    u32 shown = kReconnectText;
    if (IPlayer* player = FindPlayer(p)) {
        // No device on the port: the text stays as the package has it.
        if (IOModule::GetIOModule()->GetDevice(port) == nullptr) return;
        // The attach text needs both a player object and a device that falls short; without a
        // player object the reconnect text stays.
        if (!DeviceFits(player, port)) shown = kAttachText;
    }
    mShownText = shown;
    // Players count from 0 inside and from 1 on screen.
    if (text) FE::String::Printf(text, Localize::GetLocalizedString(shown), {FE::String::LocArg::Int(p + 1)});
}

void ControllerUnplugged::NotificationMessage(u32 message, FEObject*, u32 param1, u32) {
    if (!UnpluggedButtons().Has(message) || mPlayer == -1) return;
    FEManager* manager = FEManager::mInstance;
    if (manager == nullptr) return;
    const int b = manager->mUnpluggedPlayer;
    const int g = manager->GetControllingPlayer();
    const int h = cFEng::MapControlMaskToJoyport(param1);
    // Only players 0 and 1 have a counterpart; for other values the result is -1.
    const int other = b == 0 ? FEManager::GetPlayersJoystickPort(1) : b == 1 ? FEManager::GetPlayersJoystickPort(0) : -1;
    if (h == other) return; // the other player's controller
    IPlayer* player = FindPlayer(b);
    // Only a device that is present and lacks a feature is turned away here, and the screen then
    // stays up.
    if (player && IOModule::GetIOModule()->GetDevice(h) && !DeviceFits(player, h)) return;
    // The masks change only when the reconnected player is the one in control, or when every port
    // is.
    if (b == g || g == kEveryPort) {
        int split = 0;
        gTheDALManager.GetInt(kDalSplitScreenEvent, split);
        const bool twoViews = Sim::GetNumUsers() == 2 && Sim::GetNumCameras() == 2;
        // In the front end, with no split-screen event and no two views, all four ports get
        // control; otherwise only the new one does.
        const bool shared = gFEManagerCalls.mGameFlowState && gFEManagerCalls.mGameFlowState() == FEManager::kGameFlowInFrontEnd && split == 0 && !twoViews;
        unsigned add = cFEng::MapJoyportToControlMask(h);
        if (shared) {
            add = 0;
            for (int port = 0; port < kPorts; ++port) add |= cFEng::MapJoyportToControlMask(port);
            FEManager::SetLastUsedFeJoyport(h);
        }
        // Has to be read before SetPlayersJoystickPort below replaces the player's old port.
        const unsigned old = cFEng::MapJoyportToControlMask(FEManager::GetPlayersJoystickPort(b));
        // The packages below take the port; the one in control keeps its
        // mask aside while the error package is up, and gets it back when
        // it goes. Packages that take no input (mask 0) stay without.
        for (FEPackage* below = GetPackage() ? static_cast<FEPackage*>(GetPackage()->mPrev) : nullptr; below;
             below = static_cast<FEPackage*>(below->mPrev)) {
            u32& mask = below == GetPackage()->mParent ? below->mSavedControlMask : below->mControlMask;
            if (mask == 0) continue;
            // Takes out the old port's bits and puts in the new ones: with old 1 and add 4, a mask
            // of 3 becomes 6.
            mask = (mask & ~old) | add;
        }
    }
    FEManager::SetPlayersJoystickPort(b, h);
    if (player) player->SetControllerPort(h);
    manager->mUnpluggedPlayer = -1;
    // After the pop only locals and globals are used, so nothing relies on this screen still
    // existing. The player's number was copied into b before the manager's field was reset, and
    // the pause call still needs it.
    cFEng::Get().PopErrorPackage();
    manager->OnRefresh();
    if (gControllerUnpluggedCalls.mPause) gControllerUnpluggedCalls.mPause(b);
}
