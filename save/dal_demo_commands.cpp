/*
 * Answers small front-end questions by reading the game, front-end and career data sources and
 * leaving the result in the command's own fields. The current-hub title command finds the hub's
 * key and runs the by-key command, which chooses the texts. The assist command goes further and
 * sends a second command through the data-access manager. Missing sources, hubs or players end a
 * command early.
 */
#include "save/dal_demo_commands.h"

#include "data/dal_career.h"
#include "data/dal_frontend_source.h"
#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "foundation/base/bstring.h"
#include "save/dal_options_commands.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

namespace {
constexpr int kIsCareerEvent = 3015; // the current event is a career event
} // namespace

void DALTakePhoto::Execute() {
    // Reset first, so a reused command outside a career event reads -1, not its earlier car.
    mCarHandle = -1;
    int careerEvent = 0;
    if (!gTheDALManager.GetInt(kIsCareerEvent, careerEvent) || careerEvent == 0) return;
    int car = -1;
    if (gTheDALManager.GetInt(DALCareer::kCar, car)) mCarHandle = car;
}

namespace DALDemoCommands {

namespace {
// A missing source or text gives an empty string; longer texts are cut to 31 characters and a
// terminator.
void CopyTitleText(char* out, unsigned hash) {
    DALGameSource* g = DALGame::GetSource();
    const char* text = g ? g->LocalizedString(hash) : nullptr;
    bSafeStrCpy(out, text ? text : "", kTitleSize);
}
} // namespace

void GetHubTitleData::Execute() {
    DALGameSource* g = DALGame::GetSource();
    DALHub_t hub = g ? g->GetHub(mHubKey) : nullptr;
    if (hub == nullptr) return;
    GetDemoHubs demo;
    demo.Execute();
    const bool second = g->HubKey(hub) == demo.mDemoHubKeys[1];
    CopyTitleText(mTitle, second ? kSecondHubTitle : kHubTitle);
    CopyTitleText(mSubtitle, second ? kSecondHubSubtitle : kHubSubtitle);
}

void GetCurrentHubTitleData::Execute() {
    DALGameSource* g = DALGame::GetSource();
    DALHub_t hub = g ? g->GetCurrentHub() : nullptr;
    if (hub == nullptr) return;
    GetHubTitleData title(g->HubKey(hub));
    title.Execute();
    bSafeStrCpy(mTitle, title.mTitle, kTitleSize);
    bSafeStrCpy(mSubtitle, title.mSubtitle, kTitleSize);
}

void SetDriverAidsFromDialogOption::Execute() {
    DALFrontEndSource* fe = DALFrontEnd::GetSource();
    unsigned first = 0, second = 0;
    const bool hasFirst = fe && fe->DialogButtonHash(0, first);
    const bool hasSecond = fe && fe->DialogButtonHash(1, second);
    // The first button wins if both hashes match. Without a front-end source the level is 2. It is
    // set before the player checks, so the caller can read it even when no car is found.
    mLevel = hasFirst && mButtonHash == first ? 0 : hasSecond && mButtonHash == second ? 1 : 2;
    const auto& players = IPlayer::GetList(PLAYER_LOCAL);
    IPlayer* player = players.empty() ? nullptr : players.front();
    if (player == nullptr) return;
    IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(player->GetSimable());
    if (vehicle == nullptr) return;
    DALOptionsCommands::SetDriverAids aids(0, 1, vehicle, mLevel);
    gTheDALManager.HandleCommand(&aids, -1);
}

} // namespace DALDemoCommands
