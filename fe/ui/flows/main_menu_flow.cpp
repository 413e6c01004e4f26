// The main menu flow and its screen.
#include "fe/ui/flows/main_menu_flow.h"

#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "fe/ui/flows/options_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "save/cardb/vehicle_commands.h"
#include "save/zqf_memcard.h"

#include <cstdio>
#include <cstring>

// Builds the main menu's option tree and turns option ids into child flows, dialogs and career
// commands. Highlighting an option fills the preview with its children, two of those branches
// being made from the save state. Selecting one usually starts a child flow under a state number,
// and HandleChildFlowDone later reads that number and the exit code to choose the next step. The
// flow reaches its screen through the static instance pointer, which is null while no menu is up,
// so it is tested before use.
FeMainMenu* FeMainMenu::mInstance = nullptr;

namespace {
constexpr int kSoundBackAtRoot = 19;
constexpr int kRootMenu = 23;

FETreeDataNode* Node(int option, const char* label) {
    return new FETreeDataNode(option, Localize::GetLocalizedString(bStringHash(label)), -1, bStringHash(label));
}
// The zero start means a read that writes nothing comes back as 0, which callers take as "not
// loaded" or "cannot resume".
int MenuDalInt(int id) {
    int v = 0;
    gTheDALManager.GetInt(id, v);
    return v;
}
// The hook is optional: with none installed the intro is not skipped.
bool SkipIntro() { return gFEFlowCalls.mSkipCareerIntro && gFEFlowCalls.mSkipCareerIntro(); }

} // namespace

// ---- The screen ---------------------------------------------------------------------

FeMainMenu::FeMainMenu(ScreenConstructorData* data) : FEAnimMenu(data) {
    mInstance = this;
    ShowYHelp(false);
    MControlWayscore(true, 0, 7, 0).Send(Verude::kPortWayscore5);
}

FeMainMenu::~FeMainMenu() {
    // A newer menu may have registered itself before this one is destroyed, so the pointer is
    // cleared only if it is still ours.
    if (mInstance == this) mInstance = nullptr;
}

namespace {
void ShowWith(const char* package, u32 hash, bool show) {
    FEObject* o = FE::Object::FindObject(package, hash);
    FE::Object::SetScript(o, FEHashUpper(show ? "SHOW" : "HIDE"), true);
    FE::Object::SetVisibility(o, show);
}
} // namespace

void FeMainMenu::ShowBHelp(bool show) { ShowWith(mPackageName, FEHashUpper("BACK_MASTER"), show); }

// Showing the normal help hides the long one, so the two don't stand together. Hiding it leaves
// the long one as it was, which is why SetupHelp hides that separately.
void FeMainMenu::ShowYHelp(bool show) {
    ShowWith(mPackageName, FEHashUpper("HELP_DELETE_GROUP"), show);
    if (show) ShowWith(mPackageName, kLongYHelp, false);
}

void FeMainMenu::ShowYHelpLong(bool show) { ShowWith(mPackageName, kLongYHelp, show); }

// ---- The flow -----------------------------------------------------------------------

FEStateManager* FEMainStateManager::CreateMainStateManager(FEStateManager* parent, int entryPoint) {
    return new FEMainStateManager(parent, entryPoint);
}

// Tree input goes off while the memcard flow runs. For states 5 to 11 HandleChildFlowDone turns it
// on again, so a new state used here needs its own case there.
void FEMainStateManager::PushMemcard(int entryPoint, int state) {
    if (FeMainMenu::mInstance) FeMainMenu::mInstance->SetTreeInputEnabled(false);
    PushChildManager(FECreateMemcardFlow(this, entryPoint), state);
}

void FEMainStateManager::PushHubMap(int entryPoint, int state) {
    PushChildManager(gFEFlowCalls.mCreateHubMapFlow ? gFEFlowCalls.mCreateHubMapFlow(this, entryPoint)
                                                    : new FEExitAtOnceFlow(this, 1, "FEHubMapStateManager"),
                     state);
}

void FEMainStateManager::Start() {
    if (FEManager::mInstance) FEManager::mInstance->SetRichPresence(0);
    // Entry 3 shows the menu, 25 and 28 to 34 go into the career, 26 and 27 open the hub map at 1
    // and 2. Any other value puts up nothing.
    const int e = mEntryPoint;
    if (e == 3) {
        // (The garage scene's camera move comes with the garage front end.)
        Push(kMenuPackage, kStateMenu);
    } else if (e == 25 || (e >= 28 && e <= 34)) {
        ContinueCareer();
    } else if (e == 26 || e == 27) {
        PushHubMap(e == 26 ? 1 : 2, kStateEntryHubMap);
    }
}

namespace {

// The loaded career's own cars by the race mode of their blueprints, as the
// garage's mode filters list them: what a run reads back of a car it bought.
void TraceCareerCars() {
    using DALVehicleCommands::RaceMode;
    const struct {
        RaceMode mMode;
        const char* mName;
    } modes[] = {{RaceMode::Grip, "grip"}, {RaceMode::Drift, "drift"}, {RaceMode::Drag, "drag"}, {RaceMode::Speed, "speed"}};
    char line[256] = "fe: main menu: career cars:";
    int used = int(std::strlen(line));
    for (const auto& m : modes) {
        DALVehicleCommands::GetCustomizableCars cars(m.mMode);
        gTheDALManager.HandleCommand(&cars, -1);
        // snprintf returns the length it wanted, so used can pass the end of the buffer. With used
        // at 250, a nine-character handle takes it to 259; the tests below then skip the remaining
        // cars and leave the loop before the size subtraction could wrap.
        used += std::snprintf(line + used, sizeof line - size_t(used), " %s", m.mName);
        for (const DALVehicleCommands::CarInfo& car : cars.mCars)
            if (used < int(sizeof line))
                used += std::snprintf(line + used, sizeof line - size_t(used), " %08x", unsigned(car.mHandle));
        if (used >= int(sizeof line)) break;
    }
    OSReport("%s\n", line);
}

} // namespace

void FEMainStateManager::HandleScreenConstructed(MenuScreen*) {
    // Screens built in other states, such as the dialogs, must not reload the tree.
    if (mCurrentState != kStateMenu || FeMainMenu::mInstance == nullptr) return;
    if (sTrace) {
        // What the menu is built from: the saved files it holds and whose they are.
        char name[32] = {};
        gTheDALManager.GetString(kDalProfileName, name, int(sizeof name));
        // Ends the string even if the read filled all 32 bytes.
        name[sizeof name - 1] = 0;
        OSReport("fe: main menu: profile loaded %d, career loaded %d, profile \"%s\", assist level %d, cash %d\n",
                 MenuDalInt(kDalProfileLoaded), MenuDalInt(kDalCareerLoaded), name, MenuDalInt(kDalAssistLevel),
                 MenuDalInt(kDalCareerCash));
        TraceCareerCars();
    }
    bTList<FETreeDataNode> root;
    FETreeData::GetChildren(kRootMenu, &root);
    FeMainMenu::mInstance->SetRootLevel(&root);
    FeMainMenu::mInstance->SetTitleHash(bStringHash("MAIN_MENU_TITLE"));
}

void FEMainStateManager::SetupHelp() {
    if (FeMainMenu::mInstance) FeMainMenu::mInstance->ShowYHelpLong(false);
}

void FEMainStateManager::HandleOptionHighlighted(u32 option) {
    FeMainMenu* menu = FeMainMenu::mInstance;
    if (menu == nullptr) return;
    bTList<FETreeDataNode> list;
    // Options 24 and 28 have branches that depend on what is loaded, so they are built afresh at
    // each highlight; the rest come from the option tree. The career branch leaves the Y help as
    // it stands.
    if (option == 24) {
        BuildCareerBranch(&list);
    } else if (option == 28) {
        menu->ShowYHelp(false);
        BuildAliasBranch(&list);
    } else {
        FETreeData::GetChildren(int(option), &list);
        menu->ShowYHelp(false);
    }
    menu->SetPreview(&list);
    SetupHelp();
}

void FEMainStateManager::BuildAliasBranch(bTList<FETreeDataNode>* list) {
    list->AddTail(Node(111, "MAIN_LOAD"));
    list->AddTail(Node(113, "MAIN_NEW"));
    // Saving is offered only once there is a loaded profile to save.
    if (MenuDalInt(kDalProfileLoaded)) list->AddTail(Node(112, "MAIN_SAVE"));
}

// Row 107 appears at most once, under one of two labels. With nothing to resume but memcard,
// career and profile all set, it reads MAIN_START_CAREER; selecting it still calls ContinueCareer,
// which sees that it can't resume and starts the career.
void FEMainStateManager::BuildCareerBranch(bTList<FETreeDataNode>* list) {
    const int canResume = MenuDalInt(kDalCanResumeCareer), memcard = MenuDalInt(kDalMemcardEnabled);
    const int career = MenuDalInt(kDalCareerLoaded), profile = MenuDalInt(kDalProfileLoaded);
    if ((canResume >= 1 && career && profile) || SkipIntro()) list->AddTail(Node(107, "COMMON_CONTINUE"));
    else if (memcard && career && profile) list->AddTail(Node(107, "MAIN_START_CAREER"));
    list->AddTail(Node(108, "MAIN_LOAD"));
    list->AddTail(Node(110, "MAIN_NEW_CAREER"));
}

void FEMainStateManager::HandleOptionSelected(u32 option, int) {
    // Ignores selections that arrive while a dialog or child flow has the state.
    if (mCurrentState != kStateMenu) return;
    switch (option) {
    case 26:
        // The hub map takes the menu's place.
        SwitchChildManager(gFEFlowCalls.mCreateHubMapFlow ? gFEFlowCalls.mCreateHubMapFlow(this, 1)
                                                          : new FEExitAtOnceFlow(this, 1, "FEHubMapStateManager"),
                           kStateEntryHubMap, 1);
        return;
    // Pushed over the menu rather than switched with it, because the options flow works on this
    // same tree through FeMainMenu::mInstance.
    case 27:
        PushChildManager(gFEFlowCalls.mCreateOptionsFlow ? gFEFlowCalls.mCreateOptionsFlow(this, 0)
                                                         : FEOptionsStateManager::CreateInstance(this, 0),
                         kStateOptions);
        return;
    case 30: ShowDialog(kStateQuitDialog); return;
    case 107: ContinueCareer(); return;
    // A career load needs a profile first. With one, state 10 waits for the result: exit code 4
    // resumes the career, 5 starts it, and others return to the menu.
    case 108:
        if (MenuDalInt(kDalProfileLoaded)) PushMemcard(27, 10);
        else ShowDialog(kStateNoProfile);
        return;
    case 109: PushMemcard(26, 9); return;
    case 110: PushMemcard(13, 11); return;
    case 111: PushMemcard(25, 6); return;
    case 112: PushMemcard(24, 5); return;
    case 113: PushMemcard(12, 7); return;
    default: return;
    }
}

// Takes one of three ways: start the career if it can't be resumed, leave for the world if it has
// a startup hub, or else open the hub map. The entry point matters only on the last way.
void FEMainStateManager::ContinueCareer() {
    const bool canResume = MenuDalInt(kDalCanResumeCareer) != 0 || SkipIntro();
    const bool hasHub = MenuDalInt(kDalHasStartupHub) != 0;
    if (!canResume) {
        StartCareer();
        return;
    }
    // Sent ahead of both remaining ways, so the resume and the hub map alike run after it has been
    // handled.
    if (SkipIntro()) {
        DALCareerCommands::DDayFlowDone done;
        gTheDALManager.HandleCommand(&done, -1);
    }
    // mResumeAfterLoad is true here if a career load ended with exit code 4, and tells the memcard
    // interface that this resume follows a load.
    if (hasHub) {
        DALCareerCommands::ResumeCareer resume;
        gTheDALManager.HandleCommand(&resume, -1);
        // (The career record's resumed flag comes with the career's saved data.)
        if (Uq::Memcard::ZqfMemcardInterface::sInstance) Uq::Memcard::ZqfMemcardInterface::sInstance->SetDidJustLoad(mResumeAfterLoad);
        Exit(0, true);
        return;
    }
    struct HubEntry {
        int mEntryPoint, mFlag, mHubEntry;
    };
    // Each row is an entry point, a DAL flag to raise and the hub entry to open. Entry 31 sets
    // 6036 to 1 and opens hub entry 3; entry 30 has flag 0, so nothing is set and hub entry 5
    // opens. An entry not listed, such as 25, opens hub entry 0.
    constexpr HubEntry kEntries[] = {{28, 6035, 3}, {29, 6040, 4}, {30, 0, 5}, {31, 6036, 3},
                                     {32, 6037, 3}, {33, 6038, 3}, {34, 6039, 3}};
    int hubEntry = 0;
    for (const HubEntry& h : kEntries) {
        if (h.mEntryPoint != mEntryPoint) continue;
        if (h.mFlag) gTheDALManager.SetInt(h.mFlag, 1);
        hubEntry = h.mHubEntry;
        // Uses the entry point up, so a later continue from the menu neither raises the flag again
        // nor returns to this hub entry.
        mEntryPoint = 0;
        break;
    }
    FEStateManager* hub = gFEFlowCalls.mCreateHubMapFlow ? gFEFlowCalls.mCreateHubMapFlow(this, hubEntry)
                                                         : new FEExitAtOnceFlow(this, 1, "FEHubMapStateManager");
    // Straight from Start there is no screen to replace, so the hub is pushed; otherwise it takes
    // the place of the screens this flow has up.
    if (mScreenCount == 0) PushChildManager(hub, kStateHubMap);
    else SwitchChildManager(hub, kStateHubMap, mScreenCount);
}

// The start command goes out before the movie. The end of the movie, handled under
// kStateIntroMovie, is what leaves the flow.
void FEMainStateManager::StartCareer() {
    DALCareerCommands::StartCareer start;
    gTheDALManager.HandleCommand(&start, -1);
    PushChildManager(new FEMoviesStateManager(this, kIntroMovie, false), kStateIntroMovie);
}

void FEMainStateManager::HandleShowDialog() {
    if (mCurrentState == kStateNoProfile) FEDialogScreen::ShowOk(Localize::GetLocalizedString(kNoProfileText));
    else if (mCurrentState == kStateQuitDialog)
        FEDialogScreen::ShowOkCancel(Localize::GetLocalizedString(bStringHash("MAIN_QUIT_GAME_CONFIRM_DIALOG")));
}

void FEMainStateManager::HandleButtonPressed(u32 hash) {
    if (mCurrentState == kStateQuitDialog) {
        // Only button 1 quits. The pop follows either answer, so the flow is back in the menu
        // state if the exit hook is missing or returns.
        if (hash == FEDialogScreen::GetButtonHash(1) && gFEFlowCalls.mExitTheGame) gFEFlowCalls.mExitTheGame();
        PopBack(kStateMenu);
    } else if (mCurrentState == kStateNoProfile) {
        HandlePadBack();
    }
}

void FEMainStateManager::HandlePadBack() {
    if (mCurrentState == kStateNoProfile) {
        FESound::Play(kSoundBack);
        PopBack(kStateMenu);
    } else if (mCurrentState == kStateMenu && FeMainMenu::mInstance && FeMainMenu::mInstance->CountLevels() <= 1) {
        FESound::Play(kSoundBackAtRoot);
    }
}

// mCurrentState still holds the state the child was started under, so it tells which flow has
// ended.
void FEMainStateManager::HandleChildFlowDone(int exitCode) {
    FeMainMenu* menu = FeMainMenu::mInstance;
    auto treeOn = [menu] {
        if (menu) menu->SetTreeInputEnabled(true);
    };
    switch (mCurrentState) {
    case 0: ChangeState(kStateMenu); break;
    case 1: Push(kMenuPackage, kStateMenu); break;
    case kStateHubMap:
    case kStateEntryHubMap:
        // The hub map replaced the menu, so going back needs a new push, not just a state change.
        // Codes other than 0 and 1 do nothing here.
        if (exitCode == 1) Exit(0, true);
        else if (exitCode == 0) Push(kMenuPackage, kStateMenu);
        break;
    case kStateIntroMovie:
        // The hint and loading screen are set up before Exit, since leaving with 1 has the front
        // end unloaded.
        if (FEManager::mInstance) FEManager::mInstance->mLoadingHint = 5;
        if (gFEFlowCalls.mLoadingScreenOn) gFEFlowCalls.mLoadingScreenOn(3, 8);
        Exit(1, true);
        break;
    case 5:
    case 6:
    case 7: {
        treeOn();
        // The flow may have changed whether a profile is loaded, so the level is rebuilt: after a
        // first load, for example, the save row 112 now appears.
        bTList<FETreeDataNode> list;
        BuildAliasBranch(&list);
        if (menu) menu->RefreshCurrentLevel(&list, false);
        ChangeState(kStateMenu);
        break;
    }
    case 8:
        treeOn();
        if (menu) menu->ResetHighlighted();
        ChangeState(kStateMenu);
        break;
    case 9: treeOn(); ChangeState(kStateMenu); break;
    case 10:
        treeOn();
        if (exitCode == 4) {
            ChangeState(kStateMenu);
            // Must be set before ContinueCareer, which hands it to the memcard interface.
            mResumeAfterLoad = true;
            ContinueCareer();
        } else if (exitCode == 5) {
            StartCareer();
        } else {
            bTList<FETreeDataNode> list;
            BuildCareerBranch(&list);
            if (menu) menu->RefreshCurrentLevel(&list, false);
            ChangeState(kStateMenu);
        }
        break;
    case 11:
        treeOn();
        if (exitCode == 1 || exitCode == 3 || exitCode == 5) StartCareer();
        else ChangeState(kStateMenu);
        break;
    case 12: ChangeState(kStateMenu); break;
    case kStateOptions:
        if (exitCode == 0) {
            ChangeState(kStateMenu);
            if (menu) menu->ResetHighlighted();
        }
        break;
    case 16:
        // Code 1 chains into a second memcard flow under state 1, whose end pushes the menu.
        if (exitCode == 1) PushMemcard(16, 1);
        else Push(kMenuPackage, kStateMenu);
        break;
    default: break;
    }
    // Looks the menu up again, because a case above may have taken down or replaced the one read
    // at the top.
    SetupHelp();
}
