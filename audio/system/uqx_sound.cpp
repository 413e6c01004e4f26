// The audio system's start-up, its phases, its frame and its lookups.
#include "audio/system/uqx_sound.h"

#include "audio/mixer/mix_map.h"
#include "audio/mixer/mixmap_format.h"

#include "audio/system/csis_bindings.h"
#include "audio/system/stitch_playback.h"

#include "data/dal_manager.h"
#include "foundation/base/setting_registry.h"
#include "foundation/files/bfile.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/heap.h"
#include "foundation/math/bmath.h"
#include "platform/os_report.h"
#include "platform/sc_sound.h"
#include "sim/iface/build_region.h"
#include "sim/sim/sim_system.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_system.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <initializer_list>
#include <new>

int IsSoundEnabled = 1;
int IsAudioStreamingEnabled = 1;
int IsSpeechEnabled = 1;
int IsNISAudioEnabled = 1;
int DisableSoundUpdate = 0;
int SkipFELanguage = 0;
unsigned SoundRandomSeed = 0;
static SettingRegistration sSoundSettings[] = {
    {"IsSoundEnabled", IsSoundEnabled, 0, 1},
    {"IsAudioStreamingEnabled", IsAudioStreamingEnabled, 0, 1},
    {"IsSpeechEnabled", IsSpeechEnabled, 0, 1},
    {"IsNISAudioEnabled", IsNISAudioEnabled, 0, 1},
    {"SkipFELanguage", SkipFELanguage, 0, 31},
    // The console's sound-output setting: 0 mono, 1 stereo.
    {"SCSoundMode", SCSoundMode, 0, 1},
};

UqXSound* g_pUqXSound = nullptr;

const char* AudioSettingString(u32 key, unsigned index) {
    const Attrib::Instance* a = g_pUqXSound ? g_pUqXSound->GetAudioSettings() : nullptr;
    const auto* s = a ? static_cast<const Attrib::StringKey*>(a->GetAttributePointer(key, index)) : nullptr;
    return s ? s->GetString() : "";
}
CSTATEMGR_Base* UqXSound::m_pStateMgr[UqXSound::kStateManagers] = {};
void* UqXSound::m_pMixMap = nullptr;

namespace {

constexpr int kPoolBytesSoundOn = 0x6C4000; // 7,094,272
constexpr int kPoolBytesSoundOff = 0x4000;  // 16,384
constexpr int kMixMapStates = 8;
constexpr int kOptionEventIsSplitScreen = 3035;
constexpr int kOptionFEMusicVolume = 5012;
constexpr int kOptionIGMusicVolume = 5014;
constexpr int kHomeMenuControlState = 17;
constexpr int kSpeechCutSceneControlState = 5;
constexpr float kWaitStep = 0.1f; // s, the frame the waits run

bool sTrace = false;
unsigned sReseedSource = 0x5EED0A1Du; // the seeds' own sequence
bool sFrontEndLoaded = false;
bool sInGameLoaded = false;

template <class Manager>
CSTATEMGR_Base* MakeManager(const char* label) {
    void* place = gAudioMemoryManager.AllocateMemory(int(sizeof(Manager)), label, false);
    return new (place) Manager;
}

template <class F, class... A>
void Call(F* f, A... a) {
    if (f) f(a...);
}

int NumUsers() { return Sim::GetNumUsers() > 1 ? 2 : 1; }

const char* PhaseName(UqXSound::Phase p) {
    switch (p) {
    case UqXSound::Phase::kBooted: return "booted";
    case UqXSound::Phase::kFrontEnd: return "front end";
    case UqXSound::Phase::kBetweenRegions: return "between regions";
    case UqXSound::Phase::kInGameLoading: return "in game, loading";
    case UqXSound::Phase::kInGamePlaying: return "in game, playing";
    case UqXSound::Phase::kTrackClosed: return "track closed";
    }
    return "?";
}

} // namespace

// SkipFE belongs to start-up, above this layer: read through its registration
// (off when no one registered it, as in tests).
bool UqXSkipFEIsSet() {
    const SettingRegistration* s = FindSetting("SkipFE");
    if (s == nullptr) return false;
    char text[32];
    s->Format(text, int(sizeof text));
    return std::atoi(text) != 0;
}

// ---- Construction and start-up ----------------------------------------------------

UqXSound::UqXSound() {
    // The system library's print service is the console output, always up here.
}

UqXSound::~UqXSound() {
    delete mStreamManager;
    DeletePlayers();
    delete mStitchPlayer;
    mStitchPlayer = nullptr;
    delete mWrapper;
    delete mLanguageSettings;
    delete mAudioSettings;
}

void UqXSound::InitializeDriver() {
    if (!IsSoundEnabled) return;
    mWrapper = new ("AUD:UqXSND8Wrapper") UqXSND8Wrapper;
    if (!mWrapper->Initialize()) {
        IsSoundEnabled = 0;
        return;
    }
    if (gAEMSMgr) gAEMSMgr->InitSPUram();
    mStitchPlayer = new ("AUD:cSTICH_PlayBack") cSTICH_PlayBack;
    g_pNISRevMgr = &NIS_RevManager::Get();
    for (CSTATEMGR_Base*& m : m_pStateMgr) m = nullptr;
    m_pStateMgr[0] = MakeManager<CSTATEMGR_Main>("AUD:CSTATEMGR_Main");
    m_pStateMgr[0]->Initialize(0);
    m_pStateMgr[1] = MakeManager<CSTATEMGR_Music>("AUD:CSTATEMGR_Music");
    m_pStateMgr[1]->Initialize(1);
    m_pStateMgr[2] = MakeManager<CSTATEMGR_PlayerCar>("AUD:CSTATEMGR_PlayerCar");
    m_pStateMgr[2]->Initialize(2);
    m_pStateMgr[3] = MakeManager<CSTATEMGR_AICar>("AUD:CSTATEMGR_AICar");
    m_pStateMgr[3]->Initialize(3);
    m_pStateMgr[5] = MakeManager<CSTATEMGR_Enviro>("AUD:CSTATEMGR_Enviro");
    m_pStateMgr[5]->Initialize(5);
    m_pStateMgr[6] = MakeManager<CSTATEMGR_Collision>("AUD:CSTATEMGR_Collision");
    m_pStateMgr[6]->Initialize(6);
    m_pStateMgr[7] = MakeManager<CSTATEMGR_DriveBy>("AUD:CSTATEMGR_DriveBy");
    m_pStateMgr[7]->Initialize(7);
    Velmoro::IDynamicMixer::MAP_CREATE_PARAMS params;
    params.mNumMapStates = kMixMapStates;
    params.mAllocator = &g_DMixCoreAllocator;
    mGameMixer.CreateMixer(params);
}

void UqXSound::InitializeSoundBootLoad() {
    if (!IsSoundEnabled) return;
    if (!mAudioSettings)
        mAudioSettings = new Attrib::Instance(Attrib::FindCollection(AudioSystemKeys::kClass, AudioSystemKeys::kMainCollection));
    RefreshLocalAttr();
    if (gAEMSMgr) gAEMSMgr->Init();
    CSTATEMGR_Base::ClearClassLists();
    CSTATEMGR_Base::RegisterStates();
    CSTATEMGR_Base::RegisterSFX();
}

int UqXSound::LanguageIndexOf(int language) {
    switch (language) {
    case BuildRegion::kFrench: return 1;
    case BuildRegion::kGerman: return 2;
    case BuildRegion::kItalian: return 3;
    case BuildRegion::kSpanish: return 4;
    case BuildRegion::kJapanese: return 5;
    case BuildRegion::kRussian: return 6;
    default: return 0;
    }
}

void UqXSound::RefreshLocalAttr() {
    delete mLanguageSettings;
    mLanguageSettings = nullptr;
    const int language = UqXSkipFEIsSet() ? SkipFELanguage : BuildRegion::CurrentLanguage();
    const int index = LanguageIndexOf(language);
    const Attrib::Collection* chosen = nullptr;
    if (mAudioSettings) {
        const auto* ref =
            static_cast<const Attrib::RefSpec*>(mAudioSettings->GetAttributePointer(AudioSystemKeys::kLanguageSettings, unsigned(index)));
        // A missing element gives the class's default collection.
        chosen = ref ? ref->GetCollectionWithDefault() : Attrib::RefSpec(AudioSystemKeys::kClass, 0).GetCollectionWithDefault();
    }
    mLanguageSettings = new Attrib::Instance(chosen);
}

// ---- The front end ------------------------------------------------------------------

void UqXSound::LoadFrontEndSoundBanks(SoundLoadCallback callback, void* param) {
    if (!IsSoundControlStateOn(kHomeMenuControlState)) ClearSoundControlStates();
    mUpdateSkips = kUpdateSkipsAfterFrontEnd;
    SetSndGameMode(eSND_GAMEMODE_FRONTEND);
    if (gAEMSMgr) gAEMSMgr->ResetBankLoadParams();
    if (!mStreamManager) mStreamManager = new ("AUD:UqXS_StreamManager") UqXS_StreamManager;
    mStreamManager->InitializeStreams(eGAMEMODE_FRONTEND);
    InitializeFrontEnd();
    if (mFrontEnd) mFrontEnd->Initialize();
    if (mCommon) mCommon->Initialize();
    LoadMixMap(0);
    StoreLoadCallback(1, callback, param);
    mPhase = Phase::kFrontEnd;
}

void UqXSound::InitializeFrontEnd() {
    if (!mAudioSettings)
        mAudioSettings = new Attrib::Instance(Attrib::FindCollection(AudioSystemKeys::kClass, AudioSystemKeys::kMainCollection));
    if (!mCommon) mCommon = new UqXCommon;
    if (!mFrontEnd) mFrontEnd = new UqXFrontEnd;
    AttachHUDToPlayers();
    RefreshLocalAttr();
    Call(Speech::gManagerEntries.mInit, 2);
    Reseed();
    if (gAEMSMgr) gAEMSMgr->InitializeSlots();
    for (int slot : {0, 1})
        if (m_pStateMgr[slot]) m_pStateMgr[slot]->EnterWorld(mGameMode);
}

void UqXSound::UnloadFrontEndSoundBanks() {
    WaitForLoads();
    Call(Speech::gManagerEntries.mDestroy);
    ExitWorldAll();
    delete mStreamManager;
    mStreamManager = nullptr;
    DestroyMixMap();
    DeletePlayers();
    UnloadListedAssets();
    mPhase = Phase::kBetweenRegions;
}

// ---- In game --------------------------------------------------------------------------

void UqXSound::LoadInGameSoundBanks(SoundLoadCallback callback, void* param) {
    if (!mStreamManager) mStreamManager = new ("AUD:UqXS_StreamManager") UqXS_StreamManager;
    int splitScreen = 0;
    gTheDALManager.GetInt(kOptionEventIsSplitScreen, splitScreen);
    mSplitScreen = splitScreen != 0 ? 1 : 0;
    mStreamManager->InitializeStreams(mSplitScreen ? eGAMEMODE_SPLITSCREEN : eGAMEMODE_INGAME);
    mGamePlayStarted = false;
    if (mWrapper) mWrapper->ReInit();
    SetSndGameMode(eSND_GAMEMODE_INGAME);
    if (gAEMSMgr) {
        gAEMSMgr->ResetBankLoadParams();
        gAEMSMgr->ClearAssetList();
    }
    RefreshLocalAttr();
    Call(Speech::gManagerEntries.mInit, mSplitScreen ? 3 : 1);
    if (gAEMSMgr) {
        // The phase waits for the engines' sample bank alone; the common
        // files follow it (PhaseLoaded), so a race starts when it did.
        gAEMSMgr->LoadInGameSampleBank();
    }
    StoreLoadCallback(2, callback, param);
    mPhase = Phase::kInGameLoading;
}

void UqXSound::StartNewGamePlay() {
    if (!IsSoundEnabled) return;
    CSTATEMGR_CarState::ResetCarBanks();
    if (mGamePlayStarted) {
        // A restart: everything of the last run goes but the music, which plays on.
        delete mCommon;
        mCommon = nullptr;
        if (mStreamManager) {
            for (int type : {eSTRM_SPEECH, eSTRM_NISSFX, eSTRM_NONE})
                if (UqXS_StreamChannel* c = mStreamManager->GetStreamChannel(type)) c->Stop();
        }
        ExitWorldAll();
        DestroyMixMap();
        if (gAEMSMgr) gAEMSMgr->DestroySlots();
    }
    CSTATEMGR_AICar::QueueSlots();
    const bool two = NumUsers() > 1;
    if (gAEMSMgr) {
        int* slots = gAEMSMgr->m_RequiredSlots;
        for (int type : {0, 1, 6, 9, 10}) slots[type] += two ? 2 : 1;
        slots[2] += two ? 0 : 1;
        for (int type : {7, 8, 11}) slots[type] += 1;
        gAEMSMgr->InitializeSlots();
    }
    mGamePlayStarted = true;
    const int raceMode = gUqXSoundGameCalls.mGetRaceMode ? gUqXSoundGameCalls.mGetRaceMode() : -1;
    int map = two ? 1 : 0;
    if (raceMode == 3) {
        SetSndGameMode(eSND_GAMEMODE_DRAGRACE);
        map = 0;
    } else if (raceMode >= 0) {
        // The music object's restart comes with the music.
        SetSndGameMode(eSND_GAMEMODE_INGAME);
    } else {
        SetSndGameMode(eSND_GAMEMODE_NORACE);
    }
    InitializeInGame();
    LoadMixMap(map);
    mSkipNextUpdate = true;
    ++mGamePlayStarts;
    mPhase = Phase::kInGamePlaying;
}

void UqXSound::InitializeInGame() {
    if (!mCommon) mCommon = new UqXCommon;
    mCommon->Initialize();
    AttachHUDToPlayers();
    Reseed();
    for (CSTATEMGR_Base* m : m_pStateMgr)
        if (m) m->EnterWorld(mGameMode);
}

void UqXSound::UnLoadInGameSoundBanks() {
    WaitForLoads();
    Call(Speech::gManagerEntries.mDestroy);
    if (m_pStateMgr[0]) m_pStateMgr[0]->ExitWorld();
    DestroyMixMap();
    // The reverb listing owns the preset images and frees them itself:
    // freeing them here as well would free them twice.
    for (void*& p : SFXObj_ReverbPresets::m_pFXEditPatch) p = nullptr;
    delete mCommon;
    mCommon = nullptr;
    UnloadListedAssets();
    delete mStreamManager;
    mStreamManager = nullptr;
    mPhase = Phase::kBetweenRegions;
}

void UqXSound::CloseSound() {
    ExitWorldAll();
    WaitForLoads();
    DestroyMixMap();
    if (g_pNISRevMgr) g_pNISRevMgr->CloseNIS();
    ++mCloses;
    mPhase = Phase::kTrackClosed;
}

// The sound-data manager calls the phase back through here, so that the
// trace counts the callbacks made.
void UqXSound::StoreLoadCallback(int kind, SoundLoadCallback callback, void* param) {
    mLoadKind = kind;
    mLoadCallback = callback;
    mLoadParam = param;
    if (gAEMSMgr) gAEMSMgr->SetLoadCallback(&UqXSound::PhaseLoaded, this);
}

void UqXSound::PhaseLoaded(void* self) {
    UqXSound& s = *static_cast<UqXSound*>(self);
    if (s.mLoadKind == 1) ++s.mFrontEndCallbacks, sFrontEndLoaded = true;
    if (s.mLoadKind == 2) ++s.mInGameCallbacks, sInGameLoaded = true;
    const SoundLoadCallback callback = s.mLoadCallback;
    s.mLoadCallback = nullptr;
    if (s.mLoadKind == 2 && gAEMSMgr) gAEMSMgr->LoadCommonIngameFiles();
    if (callback) callback(s.mLoadParam);
}

void UqXSound::SetSndGameMode(eSndGameMode mode) {
    mPreviousGameMode = mGameMode;
    mGameMode = mode;
}

void UqXSound::ExitWorldAll() {
    for (CSTATEMGR_Base* m : m_pStateMgr)
        if (m) m->ExitWorld();
}

// An unload would wait here for the sound-data queue; our queue's reads
// complete on the modelled disc clock, which does not move inside a frame, so
// such a wait would never end. An unload lets a read in flight go instead:
// its completion frees it (UnloadSndData).
void UqXSound::WaitForLoads() {}

void UqXSound::UnloadListedAssets() {
    // A phase unloaded before its data came in is never called back.
    mLoadCallback = nullptr;
    if (!gAEMSMgr) return;
    gAEMSMgr->SetLoadCallback(nullptr, nullptr);
    // A read in flight is listed too; unloading lets it go.
    gAEMSMgr->UnloadAll();
    gAEMSMgr->DestroySlots();
    gAEMSMgr->ResetBankLoadParams();
}

void UqXSound::DeletePlayers() {
    delete mFrontEnd;
    mFrontEnd = nullptr;
    delete mCommon;
    mCommon = nullptr;
}

// ---- Mix maps -----------------------------------------------------------------------------

void* UqXSound::DMixLoadFile(const char* name, void (*)(void*)) {
    m_pMixMap = nullptr;
    mMixMapSize = 0;
    const int size = bFileSize(name);
    // A size of 0 or less is no map at all: there is nothing to read or build.
    if (size <= 0) {
        OSReport("%s: no mix map (missing or empty); play goes on without a mix\n", name);
        return nullptr;
    }
    bFile* f = bOpen(name, 0);
    if (!f) {
        OSReport("%s: no mix map (cannot be opened); play goes on without a mix\n", name);
        return nullptr;
    }
    void* image = gAudioMemoryManager.AllocateMemory(size, "Main Dyn MixMap", false);
    // Bytes a failed read leaves behind read as zeros, which the mixer refuses.
    std::memset(image, 0, size_t(size));
    bRead(f, image, size);
    bClose(f);
    m_pMixMap = image;
    mMixMapSize = size;
    return image;
}

void UqXSound::LoadMixMap(int index) {
    mMixMapIndex = index;
    DMixLoadFile(szMixMapFiles[index], nullptr);
    // A damaged map is refused with its file and offset printed: play goes on without a mix.
    if (m_pMixMap) mGameMixer.InitMap(static_cast<int*>(m_pMixMap), size_t(mMixMapSize), szMixMapFiles[index]);
    MixMapReadyCallback();
}

void UqXSound::MixMapReadyCallback() {
    for (CSTATEMGR_Base* m : m_pStateMgr)
        if (m) m->SafeConnectOrphanObjects();
    AttachPlayerCars();
}

void UqXSound::DestroyMixMap() {
    // Links live in the map's pools: an object still holding one would read
    // and write freed blocks until the next map connects it.
    for (CSTATEMGR_Base* m : m_pStateMgr)
        for (int i = 0; m && i < m->GetStateCount(); ++i) {
            const CSTATE_Base* st = m->GetStateObj(i);
            for (SndBase* o = st->GetObjectList(); o; o = o->mNext) o->SetDMixIOPtr(nullptr);
            for (SndBase* c = st->GetControllerList(); c; c = c->mNext) c->SetDMixIOPtr(nullptr);
        }
    mGameMixer.DestroyMap();
    gAudioMemoryManager.FreeMemory(m_pMixMap);
    m_pMixMap = nullptr;
}

// ---- The frame ------------------------------------------------------------------------------

void UqXSound::Update(float dt) {
    if (!IsSoundEnabled || dt < 0.0f) return;
    if (mUpdateSkips > 0) {
        --mUpdateSkips;
        return;
    }
    if (mSkipNextUpdate) {
        mSkipNextUpdate = false;
        return;
    }
    if (DisableSoundUpdate) return;
    ++mUpdates;
    mLastStep = dt;
    if (IsSoundControlStateOn(kSpeechCutSceneControlState)) Call(Speech::gManagerEntries.mDeduce);
    if (gAEMSMgr) gAEMSMgr->Update();
    // The cars' sound connections: committed, loaded and listed for the car
    // managers; the player cars get their states before the listeners read them.
    Call(gUqXCarConnections);
    AttachPlayerCars();
    SndCamera::UpdateCameras();
    if (mWrapper) mWrapper->Update();
    if (g_pNISRevMgr) g_pNISRevMgr->Update(dt);
    if (mStitchPlayer) mStitchPlayer->Update(dt);
    Call(Speech::gManagerEntries.mUpdate, dt);
    if (mFrontEnd) mFrontEnd->Update(nullptr);
    SndBase::m_fDeltaTime = dt;
    SndBase::m_fRunningTime += dt;
    const float step = g_UqXIsPaused() ? 0.0f : dt;
    for (CSTATEMGR_Base* m : m_pStateMgr)
        if (m) m->UpdateParams(step);
    mGameMixer.SetCameraState(SndCamera::m_CurCamState[0]);
    mGameMixer.ProcessMixMap(dt);
    for (CSTATEMGR_Base* m : m_pStateMgr)
        if (m) m->ProcessUpdate();
    if (mCommon) mCommon->Update(nullptr);
    Call(Speech::gManagerEntries.mFlowsUpdate);
    mPreviousGameMode = mGameMode;
    // Car sound connections mark their assets loaded here once they exist.
    Call(gUqXLeastVoicesUpdate);
    SNDSYS_service();
    ++mServices;
}

// ---- Menu sounds and the cut-scene stream ---------------------------------------------------

void UqXSound::PlayUISoundFX(eMenuSoundTriggers trigger) {
    if (!IsSoundEnabled) return;
    if (trigger < 199 || (trigger >= 400 && trigger <= 419)) {
        if (mCommon) mCommon->Play(trigger);
    } else if (trigger >= 200 && trigger <= 398) {
        if (mFrontEnd) mFrontEnd->Play(trigger);
    }
}

namespace {
SFXObj_NISStream* NISStreamObject(UqXSound& s) {
    return static_cast<SFXObj_NISStream*>(s.GetSFXBase_Object(int(SndID::kNISStreamObject)));
}
} // namespace

void UqXSound::QueueNISStream(unsigned long key, int cameraTrack, void (*ready)(unsigned long, int)) {
    if (!IsSoundEnabled || !IsNISAudioEnabled) return;
    if (sTrace) OSReport("audio: cut-scene 0x%lx queued (camera track %d)\n", key, cameraTrack);
    if (SFXObj_NISStream* o = NISStreamObject(*this)) o->QueueNISStream(key, cameraTrack, ready);
}

void UqXSound::QueueNISButtonThrough(unsigned long key, int cameraTrack) {
    if (!IsSoundEnabled || !IsNISAudioEnabled) return;
    if (SFXObj_NISStream* o = NISStreamObject(*this)) o->QueueNISStream(key, cameraTrack, nullptr, true, false);
    Call(Speech::gManagerEntries.mClearPlayback);
    Call(Speech::gManagerEntries.mReleaseModule1);
}

bool UqXSound::IsNISStreamQueued() {
    if (!IsSoundEnabled || !IsNISAudioEnabled) return true;
    SFXObj_NISStream* o = NISStreamObject(*this);
    return o && !o->IsQueueRequestPending() && o->HasBufferedData();
}

void UqXSound::PlayNIS() {
    if (!IsSoundEnabled || !IsNISAudioEnabled) return;
    if (SFXObj_NISStream* o = NISStreamObject(*this)) o->StartNIS();
    SoundPause(true, 0);
}

void UqXSound::NISFinished() {
    for (int state : {6, 7, 9, 10}) SetSoundControlState(false, state, "UqXSound::NISFinished");
    if (!IsSoundEnabled || !IsAudioStreamingEnabled) return;
    if (SFXObj_NISStream* o = NISStreamObject(*this)) o->NISActivityDone();
    SoundPause(false, 0);
}

// ---- Lookup -----------------------------------------------------------------------------------

SndBase* UqXSound::GetSndBase_Object(int id) {
    const u32 key = u32(id);
    const int manager = SndID::Manager(key);
    // Ids come from map data: a manager number outside the table finds nothing.
    if (manager >= kStateManagers || !m_pStateMgr[manager]) return nullptr;
    CSTATE_Base* state = m_pStateMgr[manager]->GetStateObj(SndID::State(key));
    if (!state) return nullptr;
    const u32 kind = SndID::Kind(key);
    if (kind == SndID::kKindObject) return state->GetSFXObject(SndID::Object(key));
    if (kind == SndID::kKindController0 || kind == SndID::kKindController1) return state->GetSFXCTLObject(SndID::Object(key));
    return nullptr;
}

SFX_Base* UqXSound::GetSFXBase_Object(int id) {
    if (SndID::Kind(u32(id)) != SndID::kKindObject) return nullptr;
    return static_cast<SFX_Base*>(GetSndBase_Object(id));
}

void UqXSound::SetSFXBaseObject(SFX_Base* object, int mapState, int number, int) {
    if (mapState != 0) return;
    if (number == 0) Call(Speech::gManagerEntries.mAttachSFXOBJ, object, 0);
    if (number == 6) {
        if (mFrontEnd) mFrontEnd->AttachSFXOBJ(object, 6);
        if (mCommon) mCommon->AttachSFXOBJ(object, 6);
    }
}

// A player made after the front-end HUD object registered (a restart makes
// a new common player; the main state lives on) takes the object at once,
// or its triggers would never sound again.
void UqXSound::AttachHUDToPlayers() {
    SFX_Base* hud = GetSFXBase_Object(int(SndID::kFEHUDObject));
    if (!hud) return;
    if (mFrontEnd && !mFrontEnd->GetHUDObject()) mFrontEnd->AttachSFXOBJ(hud, 6);
    if (mCommon && !mCommon->GetHUDObject()) mCommon->AttachSFXOBJ(hud, 6);
}

void UqXSound::SetCsisName(const SndBase* object) {
    if (!object) return;
    std::snprintf(mCsisNameBuffer, sizeof mCsisNameBuffer, " %s, 0x%x ", object->GetTypeName(), object->GetRuntimeID());
    mCsisName = mCsisNameBuffer;
}

bool UqXSound::GameDMixImp::ConnectDMixIO(Velmoro::DMixIO* io) {
    // The mix map names a controller by its class 3 (011 in the top bits);
    // the lookup knows controllers as kind 100. Looked up unchanged, no
    // controller was ever linked: the volume options, pause and the sound
    // groups the main state's controllers write never reached the mix.
    u32 id = io->GetDMixID();
    if (MixMapFormat::IdClassOf(id) == MixMapFormat::kClassSfxCtl) id = (id & 0x1FFFFFFFu) | SndID::kKindController0 << 29;
    if (SndBase* o = mOwner->GetSndBase_Object(int(id))) o->SetDMixIOPtr(io);
    return true;
}

int UqXSound::GameDMixImp::GetStateCount(int manager) {
    if (manager < 0 || manager >= kStateManagers || !m_pStateMgr[manager]) return 0;
    return m_pStateMgr[manager]->GetStateCount();
}

void UqXSound::GameDMixImp::DMixPrintf(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OSReport("%s", text);
}

// ---- Options and numbers -----------------------------------------------------------------------

float UqXSound::GetCurMusicVolume() const {
    float volume = 1.0f; // full until an option answers
    if (gUqXSoundGameCalls.mGetFloatOption)
        gUqXSoundGameCalls.mGetFloatOption(mGameMode == eSND_GAMEMODE_FRONTEND ? kOptionFEMusicVolume : kOptionIGMusicVolume,
                                          volume);
    return volume;
}

int UqXSound::Random(int range) { return bRandom(range, &SoundRandomSeed); }

// Drawn from the audio's own sequence, not the base library's global one:
// a draw there would shift every later draw of the race (the race's
// preparation and the AI take theirs from it), so sound would change how a
// race runs. Runs still repeat: the sequence starts from the same number
// in every run.
void UqXSound::Reseed() { SoundRandomSeed = unsigned(bRandom(int(0xFFFFFFFFu), &sReseedSource)); }

void UqXSound::DestroyUqXCar(UqX_CarState* car) {
    if (!car) return;
    CSTATEMGR_CarState::DestroyCar(car);
    for (int slot : {2, 3})
        if (CSTATEMGR_Base* m = m_pStateMgr[slot])
            if (CSTATE_Base* s = m->GetStateObjFor(car)) s->Detach();
    for (UqXCar*& p : SndCamera::m_PLayerCars)
        if (p && p->GetCarAudioState() == car) p = nullptr;
}

UqXCar* UqXSound::FindCarSoundState(const UqX_CarState* car) const {
    if (!car) return nullptr;
    for (int slot : {2, 3})
        if (const CSTATEMGR_Base* m = m_pStateMgr[slot])
            if (CSTATE_Base* s = m->GetStateObjFor(car); s && s->IsAttached()) return static_cast<UqXCar*>(s);
    return nullptr;
}

// The local players' cars, in the order their connections opened, each get
// the player-car state of their number while they exist.
void UqXSound::AttachPlayerCars() {
    CSTATEMGR_Base* m = m_pStateMgr[2];
    if (!m || !m->IsInWorld()) return;
    int player = 0;
    for (int i = 0; i < UqX_CarState::GetNumListed() && player < m->GetStateCount(); ++i) {
        UqX_CarState* car = UqX_CarState::GetListed(i);
        if (car->mContext != 0) continue;
        CSTATE_Base* s = m->GetStateObj(player++);
        if (s->IsAttached() && s->GetAttachedThing() == car) continue;
        if (s->IsAttached()) s->Detach();
        s->Attach(car);
    }
}

CSTATE_Base* UqXSound::GetPlayerTunerCar(int index) const {
    return m_pStateMgr[2] ? m_pStateMgr[2]->GetStateObj(index) : nullptr;
}

// ---- The trace ----------------------------------------------------------------------------------

void UqXSound::SetTrace(bool on) {
    sTrace = on;
    SNDPLATFORM_tracecuts(on);
}
bool UqXSound::IsTracing() { return sTrace; }

void UqXSound::Trace(long frame) const {
    if (!sTrace) return;
    char streams[16] = "none";
    int n = 0;
    for (int t = 0; t < eSTRM_COUNT && mStreamManager; ++t)
        if (mStreamManager->GetStreamChannel(t)) n += std::snprintf(streams + n, sizeof streams - size_t(n), n ? "+%d" : "%d", t);
    char world[32] = "none";
    int w = 0;
    for (int s = 0; s < kStateManagers; ++s)
        if (m_pStateMgr[s] && m_pStateMgr[s]->IsInWorld())
            w += std::snprintf(world + w, sizeof world - size_t(w), w ? "+%d" : "%d", s);
    const int poolFree = AudioMemoryPool != int(0xFFFFFFFFu) ? bCountFreeMemory(AudioMemoryPool) : 0;
    OSReport("audio: frame %ld %s, mode %d (was %d), map %d%s, streams %s, in world %s; ran %d, callbacks front end %d "
             "in game %d, gameplay starts %d, closes %d; pool %d free\n",
             frame, PhaseName(mPhase), int(mGameMode), int(mPreviousGameMode), mMixMapIndex, m_pMixMap ? "" : " (no file)",
             streams, world, mUpdates, mFrontEndCallbacks, mInGameCallbacks, mGamePlayStarts, mCloses, poolFree);
    if (const ZqfMixMaster* master = mGameMixer.GetMaster(); master && master->IsReady() && master->GetMap()) {
        const ZqfMixMap& map = *master->GetMap();
        char copies[48] = "";
        int c = 0;
        for (int s = 0; s < kStateManagers; ++s) c += std::snprintf(copies + c, sizeof copies - size_t(c), s ? "/%d" : "%d", map.GetStateCopies(s));
        OSReport("audio: frame %ld mix map %d: instances %s, links %d, evaluated %ld\n", frame, mMixMapIndex, copies,
                 map.GetLinkCount(), map.GetFrames());
    }
    // The cars' audio states as their packets left them, with the listener
    // they are heard from (centimetres, render space) and the sound state
    // hearing each ("-" for none): manager and state number.
    if (UqX_CarState::GetNumListed() > 0) {
        const bVector3& l = SndCamera::m_CurCamPos[0];
        OSReport("audio: frame %ld listener 0 at (%d, %d, %d), camera state %d, players %d\n", frame, int(l.x * 100.0f),
                 int(l.y * 100.0f), int(l.z * 100.0f), SndCamera::m_CurCamState[0], SndCamera::NumPlayers);
    }
    for (int i = 0; i < UqX_CarState::GetNumListed(); ++i) {
        const UqX_CarState& c = *UqX_CarState::GetListed(i);
        const bVector3 p = c.GetPosition();
        const UqXCar* heard = FindCarSoundState(&c);
        char by[40] = "-";
        if (heard) {
            // The volume the mix gives the state's engine object.
            int mix = 0;
            for (int object : {2, 1, 0})
                if (const SFX_Base* engine = heard->GetSFXObject(object)) {
                    mix = engine->GetDMixOutput(0, SndBase::kDMixVolume);
                    break;
                }
            std::snprintf(by, sizeof by, "%d:%d mix %d", heard->GetManager()->GetSlot(), heard->GetStateNumber(), mix);
        }
        const SoundConn::CarServiceRecord& k = c.mLastPacket;
        OSReport("audio: frame %ld car %d: world 0x%x context %d %s at (%d, %d, %d), heard by %s; state gear %d throttle "
                 "%.3f brake %.3f steering %d damage %d context %d rpm %.3f load %.3f; packet gear %d throttle %.3f "
                 "brake %.3f steering %d damage %d context %d rpm %.3f torque %.3f; nitrous %d\n",
                 frame, i, c.mWorldID, c.mContext, c.mServiced ? "serviced" : "idle", int(p.x * 100.0f), int(p.y * 100.0f),
                 int(p.z * 100.0f), by, c.mDriveline.mGear, double(c.mEngine.mThrottle), double(c.mBrake),
                 int(c.mSteeringAngle), c.mEngine.mDamage, c.mContext, double(c.mEngine.mRPM), double(c.mLoadFactor), k.mGear,
                 double(k.mThrottle), double(k.mBrake), int(s16(int(k.mSteering * UqX_CarState::kSteeringScale))),
                 k.mEngineState, int(k.mContext), double(k.mRPMFraction), double(k.mTorqueRatio), int(c.mEngine.mNOSEngaged));
    }
    // The cut-scene stream while it has an item.
    if (const auto* nis = static_cast<const SFXObj_NISStream*>(const_cast<UqXSound*>(this)->GetSFXBase_Object(int(SndID::kNISStreamObject))))
        if (nis->GetCurrentIndex() >= 0 || nis->IsQueueRequestPending()) {
            const UqXS_StreamChannel* c = mStreamManager ? mStreamManager->GetStreamChannel(eSTRM_NISSFX) : nullptr;
            OSReport("audio: frame %ld cut-scene stream: index %d request %d%s%s, mix %d, volume %d, stream volume %d\n", frame,
                     nis->GetCurrentIndex(), nis->GetCurrentRequest(), nis->HasBufferedData() ? ", buffered" : "",
                     nis->IsLooping() ? ", looping" : "", nis->GetDMixOutput(0, SndBase::kDMixVolume), nis->GetVolume(),
                     c ? c->GetVolume() : -1);
        }
    if (w == 0) return;
    // Each manager's pool: states, their objects and their controllers.
    char pools[160] = "";
    int p = 0;
    for (int s = 0; s < kStateManagers && p < int(sizeof pools) - 24; ++s) {
        const CSTATEMGR_Base* m = m_pStateMgr[s];
        if (!m || !m->IsInWorld()) continue;
        int objects = 0, controllers = 0;
        for (int i = 0; i < m->GetStateCount(); ++i) {
            objects += m->GetStateObj(i)->GetObjectCount();
            controllers += m->GetStateObj(i)->GetControllerCount();
        }
        p += std::snprintf(pools + p, sizeof pools - size_t(p), " %d:%d/%d/%d", s, m->GetStateCount(), objects, controllers);
    }
    OSReport("audio: frame %ld pools%s, fountains %d, instances made %ld\n", frame, pools, CSTATEMGR_Enviro::GetFountainCount(),
             SndBase::GetInstancesMade());
    // The passes heard this frame: a prop's source is its model's handle, a world trigger's 0.
    if (const CSTATEMGR_Base* m = m_pStateMgr[7]; m && m->IsInWorld())
        for (int i = 0; i < m->GetStateCount(); ++i) {
            const auto* s = static_cast<const CSTATE_DriveBy*>(m->GetStateObj(i));
            if (!s->IsAttached()) continue;
            const stDriveByInfo& d = s->GetInfo();
            OSReport("audio: frame %ld drive-by %d: kind %d, closing %.1f m/s, source 0x%lx\n", frame, i, d.mKind,
                     double(d.mClosingSpeed), static_cast<unsigned long>(d.mSource));
        }
    // The collisions heard: each event's serial, what it is and how loud its stitch level plays.
    if (const CSTATEMGR_Base* m = m_pStateMgr[6]; m && m->IsInWorld())
        for (int i = 0; i < m->GetStateCount(); ++i) {
            const auto* s = static_cast<const CSTATE_Collision*>(m->GetStateObj(i));
            const Sound::CollisionEvent* e = s->IsAttached() ? s->GetEvent() : nullptr;
            if (!e) continue;
            const bVector3& at = e->mFirstPosition;
            OSReport("audio: frame %ld collision %d: event %u %s flags 0x%03x intensity %d level %d volume %d surface %d at (%d, %d, %d)\n",
                     frame, i, e->mSerial, (e->mFlags & Sound::CollisionEvent::kFlagScrape) ? "scrape" : "impact", e->mFlags,
                     e->mIntensity, e->mLevel, e->mLevelVolume, e->mScrapeValue, int(at.x * 100.0f), int(at.y * 100.0f),
                     int(at.z * 100.0f));
        }
    if (gUqXControllerTrace) gUqXControllerTrace(frame);
    for (UqXControllerTrace t : gUqXObjectTraces)
        if (t) t(frame);
}

// ---- The global functions ------------------------------------------------------------------------

void InitializeSoundDriver() {
    if (g_pUqXSound) return; // once: a reset runs the program afresh
    gAudioMemoryManager.InitMemoryPool(eAUDMEMPOOL_AUDIO, IsSoundEnabled ? kPoolBytesSoundOn : kPoolBytesSoundOff);
    g_pUqXSound = new ("AUD:UqXSound") UqXSound;
    g_pUqXSound->InitializeDriver();
}

void InitializeSoundLoad() {
    if (g_pUqXSound) g_pUqXSound->InitializeSoundBootLoad();
}

void LoadAemsFrontEnd(SoundLoadCallback callback, void* param) {
    if (IsSoundEnabled == 1 && g_pUqXSound) {
        g_pUqXSound->LoadFrontEndSoundBanks(callback, param);
        return;
    }
    sFrontEndLoaded = true;
    if (callback) callback(param);
}

void UnloadAemsFrontEnd() {
    sFrontEndLoaded = false;
    if (IsSoundEnabled == 1 && g_pUqXSound) g_pUqXSound->UnloadFrontEndSoundBanks();
}

void LoadAemsInGame(SoundLoadCallback callback, void* param) {
    if (IsSoundEnabled == 1 && g_pUqXSound) {
        g_pUqXSound->LoadInGameSoundBanks(callback, param);
        return;
    }
    sInGameLoaded = true;
    if (callback) callback(param);
}

void UnloadAemsInGame() {
    sInGameLoaded = false;
    if (IsSoundEnabled == 1 && g_pUqXSound) g_pUqXSound->UnLoadInGameSoundBanks();
}

void CloseSound() {
    if (IsSoundEnabled && g_pUqXSound) g_pUqXSound->CloseSound();
}

bool AreAemsFrontEndLoaded() { return sFrontEndLoaded; }
bool AreAemsInGameLoaded() { return sInGameLoaded; }
int GetInGameSoundBankHandle() { return gAEMSMgr ? gAEMSMgr->GetInGameBankHandle() : -1; }

void UqXSoundResetForTests() {
    delete g_pUqXSound;
    g_pUqXSound = nullptr;
    for (CSTATEMGR_Base*& m : UqXSound::m_pStateMgr) {
        if (m) m->~CSTATEMGR_Base(); // placed in the pool, which goes with the heap
        m = nullptr;
    }
    CSTATEMGR_AICar::bUsingQuenta = false;
    UqXSound::m_pMixMap = nullptr;
    gAudioMemoryManager.ResetForTests();
    gpUqXS_StrmMgr = nullptr;
    g_pNISRevMgr = nullptr;
    if (gAEMSMgr) gAEMSMgr->ResetForTests();
    gAEMSMgr = nullptr;
    Csis::ResetHandlesForTests();
    sFrontEndLoaded = sInGameLoaded = false;
    ClearSoundControlStates();
    UqXSND8Wrapper::ResetForTests();
    sReseedSource = 0x5EED0A1Du;
}
