// Race parameter defaults and the direct race starts.
#include "main/flow/race_starter.h"
#include "anim/world_anims.h"

#include "camera/director/camera_director.h"
#include "cars/car_startup.h"
#include "data/dal_manager.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/race/race_database.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "physics/performance/vehicle_figures.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "world/track_info_format.h"

#include <cstdio>
#include <cstring>

RaceParameters TheRaceParameters;

namespace {
constexpr int kDalControllerConfig = 5037;
constexpr int kDalCurrentCamera = 5038;
constexpr int kDalCareerCarHandle = 6002;
constexpr int kDalTransmission = 5040;

void StartRaceRegion() {
    if (TheGameFlowManager.GetState() == GAMEFLOW_STATE_IN_FRONTEND)
        TheGameFlowManager.UnloadFrontend();
    else
        TheGameFlowManager.LoadTrack();
}
} // namespace

void RaceParameters::InitWithDefaults() {
    std::memset(this, 0, sizeof *this);
    mTrackNumber = 7000;
    mUnnamedInt1 = 3;
    mTrafficOncoming = 0.5f;
    mNumLaps = 2;
    mNumPlayerCars = 1;
    mNumAICars = 7;
    mCounts[0] = 7;
    mCounts[1] = 8;
    mDamageEnabled = 1;
    mUnnamedInt2 = 1;
    mUnnamedFlag1 = 1;
    mUnnamedScale = 1.0f;
    mUnnamedInt4 = 1;
    mScales[0] = mScales[1] = 1.0f;
    mIndices[0] = mIndices[1] = -1;
}

int GetPlayerCameraFromPOVType(int povType) { return povType; }

// The race named by SkipFERaceID becomes the startup race, as the debug start
// settings shape it; without an id the disc's first race is laid on the roads.
GRaceCustom* RaceStarter::HandleSkipFEOptions() {
    if (!SkipFE) return nullptr;
    // The development race without an id has the player's assists too.
    if (SkipFEAssistLevel >= 0) gTheDALManager.SetInt(DALIds::kAssistLevel, SkipFEAssistLevel, 0);
    // The profile's volumes, which the mastered ones the music hears follow.
    if (SkipFEMusicVolume >= 0.0f) {
        gTheDALManager.SetFloat(DALIds::kFEMusicVolume, SkipFEMusicVolume);
        gTheDALManager.SetFloat(DALIds::kIGMusicVolume, SkipFEMusicVolume);
    }
    GRaceDatabase* db = GRaceDatabase::Get();
    if (!db || SkipFERaceID[0] == 0) return nullptr;
    if (!db->GetRaceFromHash(Attrib::StringHash32(SkipFERaceID)))
        RefuseGivenSetting("SkipFERaceID", "no race of the disc's race database has that id");
    GSkipFERaceOptions o;
    o.mRaceID = SkipFERaceID;
    o.mReversed = SkipFETrackDirection != 0;
    o.mNumLaps = SkipFENumLaps;
    o.mPracticeMode = SkipFEPracticeMode;
    o.mSlotcarRace = SkipFESlotcarRace;
    o.mTrafficDensity = int(100.0f * SkipFETrafficDensity);
    o.mNumOpponents = SkipFENumAICars;
    o.mDifficulty = SkipFEDifficulty;
    o.mCopsEnabled = true;
    o.mContext = SkipFERaceType;
    return db->HandleSkipFEOptions(o);
}

void RaceStarter::SetupSkipFEPlayer(int settingsIndex) {
    if (SkipFE && SkipFETransmissionSetup >= 0)
        gTheDALManager.SetInt(kDalTransmission, SkipFETransmissionSetup, settingsIndex);
}

void RaceStarter::StartSkipFERace() {
    if (SkipFE) {
        FEManager::SetPlayersJoystickPort(0, 0);
        for (int player = 1; player < 4; ++player)
            FEManager::SetPlayersJoystickPort(player, SkipFENumPlayerCars > player ? player : -1);
        GIMessageAdapter::Set(1);
    }
    // A race started without the front end asks for its trackside crowd itself.
    SkipFECrowds = SkipFE != 0;
    // A number the disc's track table does not list is the fault of whoever gave it.
    if (TrackInfo::NumTrackInfo > 0 && !TrackInfo::GetTrackInfo(SkipFETrackNumber)) {
        char why[160];
        std::snprintf(why, sizeof why, "the disc's track table (GLOBAL\\GLOBALB.LZC) has no track %d", SkipFETrackNumber);
        RefuseGivenSetting("SkipFETrackNumber", why);
    }
    RaceParameters& p = TheRaceParameters;
    p.mTrackNumber = SkipFETrackNumber;
    p.mTrackDirection = SkipFETrackDirection;
    p.mTrafficOncoming = SkipFETrafficOncoming;
    p.mRaceType = SkipFERaceType;
    p.mPoint2Point = SkipFEPoint2Point;
    p.mNumLaps = SkipFENumLaps;
    p.mNumPlayerCars = SkipFENumPlayerCars;
    p.mNumAICars = SkipFENumAICars;
    p.mCounts[0] = static_cast<uint8_t>(SkipFENumAICars + 1);
    p.mCounts[1] = static_cast<uint8_t>(SkipFENumAICars + 2);
    p.mDamageEnabled = SkipFEDamageEnabled;
    p.mPracticeMode = SkipFEPracticeMode;
    p.mSlotcarRace = SkipFESlotcarRace;
    p.mMaxCops = SkipFEMaxCops;
    p.mDifficulty = SkipFEDifficulty;
    p.mDifficulty2 = SkipFEDifficulty;

    if (SkipFEControllerConfig1 != -1) gTheDALManager.SetInt(kDalControllerConfig, SkipFEControllerConfig1, 0);
    if (SkipFEControllerConfig2 != -1) gTheDALManager.SetInt(kDalControllerConfig, SkipFEControllerConfig2, 1);
    const int camera = GetPlayerCameraFromPOVType(SkipFEPovType1);
    gTheDALManager.SetInt(kDalCurrentCamera, camera, 0);
    gTheDALManager.SetInt(kDalCurrentCamera, camera, 1);

    p.mScales[0] = p.mScales[1] = 1.0f;
    p.mIntAfterIndices = 0;
    OSReport("race starter: track %d, %d laps, %d player car(s), %d AI car(s)%s\n", p.mTrackNumber, p.mNumLaps,
             p.mNumPlayerCars, p.mNumAICars, AIControlPlayerCar ? ", the AI drives the player car" : "");
    // The player's car as built from the part database; nothing drives from
    // it yet, but a disc without its parts shows here.
    ReportStockRide(SkipFEPlayerCar);
    if (Tweak_PrintVehicleConstruction) Physics::Info::PrintVehicleConstruction(SkipFEPlayerCar);
    HandleSkipFEOptions();
    StartRaceRegion();
}

// The career car's name goes to the data layer once the player car database
// exists; until then only the start mode and the region change happen.
void RaceStarter::StartCareerFreeRoam(int mode) {
    if (FEManager::mInstance) FEManager::mInstance->mStartMode = mode;
    int handle = 0;
    gTheDALManager.GetInt(kDalCareerCarHandle, handle);
    StartRaceRegion();
}

namespace {
int sCountdownFrames = -1;   // frames left for a start without a countdown; -1 none running
bool sCounting = false;      // from the region's start to MCountdownDone (or the fallback's go)
bool sEndShotPending = false; // the countdown began: the drive camera once the shot is taken up
Verude::HHANDLER sCountdownDone = nullptr;

void OnCountdownDone(const MCountdownDone&) {
    sCounting = false;
    sCountdownFrames = -1;
}
} // namespace

void RaceStarter::BeginCountdown() {
    CameraAI::TheRaceStartCamOn = true;
    sCountdownFrames = kCountdownFrames;
    sCounting = true;
    sEndShotPending = false;
    if (!sCountdownDone)
        sCountdownDone = Verude::Handler::Create<MCountdownDone>(&OnCountdownDone, Verude::kPortGameplay, 0);
}

void RaceStarter::EndStartShot() {
    if (!sCounting) return;
    sEndShotPending = true;
    sCountdownFrames = -1; // the HUD's countdown says when the go is
}

void RaceStarter::UpdateCountdown() {
    if (!sCounting || CameraAI::TheRaceStartCamOn) return; // not running, or the shot not taken up yet
    if (sEndShotPending) {
        sEndShotPending = false;
        CameraAI::TheRaceStartCamOff = true;
        return;
    }
    if (sCountdownFrames < 0 || --sCountdownFrames > 0) return;
    // No race script counted in: the shot ends on its own, as the go.
    CameraAI::TheRaceStartCamOff = true;
    sCountdownFrames = -1;
    sCounting = false;
}

bool RaceStarter::IsCountingDown() { return sCounting; }
