// The front-end manager's start-up and frame service.
#include "fe/ui/fe_manager.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_services.h"
#include "fe/ui/fe_boot_flow.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/screen_factory.h"

bool FEAnyMovieScreen::sIsMoviePlaying = false;

namespace {
FEManager sFEManager;
bool sICEInitialized = false;
int sJoystickPorts[4] = {0, -1, -1, -1};
constexpr int kMemcardPumpId = 19015; // the memory-card manager's per-frame update
} // namespace

FEManager* FEManager::mInstance = nullptr;

void FEManager::Init() {
    const bool first = mInstance == nullptr;
    if (first) {
        mInstance = &sFEManager;
        SetRoot(mInstance);
    }
    InitFEngMemoryPool();
    if (first && gFEMemcardInit) gFEMemcardInit();
    FESound::Init(); // once: the base template pushed
}

void FEManager::InitEngine() {
    Init();
    InstallScreenFactory();
    cFEng::Init();
}

void FEManager::InitICE() {
    if (gFEAddICEGroups) gFEAddICEGroups();
    sICEInitialized = true;
}
bool FEManager::IsICEInitialized() { return sICEInitialized; }

void FEManager::Update() {
    ++mUpdates;
    const double elapsed = gFEngSystems.mFrameElapsed ? gFEngSystems.mFrameElapsed() : 0.0;
    gTheDALManager.SetInt(kMemcardPumpId, int(elapsed * 1000.0));
    if (cFEngJoyInput::mInstance) cFEngJoyInput::mInstance->HandleJoy();
    cFEng::Get().Service(elapsed);
    if (FEPackageManager::mInstance) {
        if (cFEng::Get().IsErrorState())
            FEPackageManager::mInstance->ErrorTick();
        else
            FEPackageManager::mInstance->Tick();
    }
    if (mRunning) {
        FEBootFlowStateManager::Start();
        FEBootFlowStateManager::Update();
    }
    if (gFEMovieUpdate) gFEMovieUpdate();
}
void FEManager::Render() {
    ++mRenders;
    if (FEngine* engine = cFEng::Get().GetEngine()) {
        cFEngRender::mInstance->Clear(); // a frame's record at a time
        engine->Render();
    }
    // The packages' drawing is only recorded so far: the movie object's frame is
    // what the front end puts on screen.
    if (gFEMovieDraw) gFEMovieDraw();
}
void FEManager::OnRefresh() {
    ++mRefreshes;
    FEStateManager::OnRefresh();
}
void FEManager::OnPauseRequest(int reason, bool flag, int value) {
    ++mPauseRequests;
    mLastPauseRequest = PauseRequest{reason, flag, value};
}

void FEAnyMovieScreen::PushMovie(const char* movie) {
    SetMovieName(movie);
    cFEng::Get().QueuePackagePush(kPackage, 0);
}

void FEAnyMovieScreen::SwitchMovie(const char* movie) {
    SetMovieName(movie);
    cFEng::Get().QueuePackageSwitch(kPackage, 0);
}

void FEManager::SetPlayersJoystickPort(int player, int port) {
    if (player >= 0 && player < 4) sJoystickPorts[player] = port;
}
int FEManager::GetPlayersJoystickPort(int player) { return player >= 0 && player < 4 ? sJoystickPorts[player] : -1; }
