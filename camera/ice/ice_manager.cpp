// The camera-track manager: choosing, binding and advancing the playing take,
// the channel handler list and the queries about takes.
#include "camera/ice/ice_manager.h"

#include "camera/ice/ice_camera_mover.h"
#include "sim/iface/ice_scene.h"

// These services belong to the manager: Register replaces and deletes them, and Purge deletes
// whatever is left.
ICETimer* ICEManager::sTimer = nullptr;
ICESceneManager* ICEManager::sSceneManager = nullptr;
ICEWorldManager* ICEManager::sWorldManager = nullptr;
ICEGenericManager* ICEManager::sGenericManager = nullptr;

ICEManager TheICEManager;

// The list owns its handlers. The next pointer is read before the delete because it lives inside
// the handler being freed.
ICEChannelManager::~ICEChannelManager() {
    while (mHead) {
        ICEChannelHandler* next = mHead->mNext;
        delete mHead;
        mHead = next;
    }
}

// Appends at the tail, so handlers are called in the order they were registered. The link is
// stored in the handler itself, so a handler can be in one list only, and once.
void ICEChannelManager::RegisterChannel(ICEChannelHandler* h) {
    if (!h) return;
    h->mNext = nullptr;
    if (mTail) mTail->mNext = h;
    else mHead = h;
    mTail = h;
    ++mCount;
}

void ICEChannelManager::Init() {
    mCursor = mHead;
    for (ICEChannelHandler* h = mHead; h; h = h->mNext) h->Init();
}
void ICEChannelManager::OnTakeSetup() {
    for (ICEChannelHandler* h = mHead; h; h = h->mNext) h->OnTakeSetup();
}
void ICEChannelManager::OnTakeChange() {
    for (ICEChannelHandler* h = mHead; h; h = h->mNext) h->OnTakeChange();
}
void ICEChannelManager::OnRelease() {
    for (ICEChannelHandler* h = mHead; h; h = h->mNext) h->OnRelease();
}
void ICEChannelManager::UpdateFrameBegin(ICETake* take, float dt) {
    if (!take) return;
    for (ICEChannelHandler* h = mHead; h; h = h->mNext) h->UpdateFrameBegin(take, dt);
}
void ICEChannelManager::UpdateFrameEnd(ICETake* take, float dt) {
    if (!take) return;
    for (ICEChannelHandler* h = mHead; h; h = h->mNext) h->UpdateFrameEnd(take, dt);
}

// mTake doubles as the "already initialised" flag: a second call does nothing, while a call after
// Purge builds everything again.
void ICEManager::Init() {
    if (mTake) return;
    mTake = new ICETake;
    InitICEDescriptions();
    // The take was made before the channel records were complete.
    mTake->SetData(nullptr, 0.0f);
    mChannels = new ICEChannelManager;
    mChannels->RegisterChannel(new ICEChannelMain);
    mChannels->RegisterChannel(new ICEChannelAssembly);
    mChannels->RegisterChannel(new ICEChannelSim);
    mChannels->RegisterChannel(new ICEChannelShake);
}

// Takes ownership and deletes the previous object. Registering the same pointer again keeps it,
// and null just removes the current one.
void ICEManager::Register(ICETimer* t) {
    if (sTimer != t) delete sTimer;
    sTimer = t;
}
void ICEManager::Register(ICESceneManager* m) {
    if (sSceneManager != m) delete sSceneManager;
    sSceneManager = m;
}
void ICEManager::Register(ICEWorldManager* m) {
    if (sWorldManager != m) delete sWorldManager;
    sWorldManager = m;
}
void ICEManager::Register(ICEGenericManager* m) {
    if (sGenericManager != m) delete sGenericManager;
    sGenericManager = m;
    if (m) m->InitCameraGroups();
}
// Unlike the services above, a replaced mover is not deleted here. The handlers are initialised
// only if the channel list exists, so Init has to come before the mover is registered.
void ICEManager::Register(ICECameraMover* m) {
    mMover = m;
    if (!m) return;
    m->SetTake(GetCameraTake());
    if (mChannels) mChannels->Init();
}

// Adds a camera group for each scene under its context and hash, the same pair
// ChooseCameraPlaybackTrack later looks up.
void ICEManager::Resolve() {
    if (!sSceneManager) return;
    unsigned n = sSceneManager->GetSceneCount();
    for (unsigned i = 0; i < n; ++i) {
        unsigned hash = sSceneManager->GetSceneHash(i);
        TheICEContextManager.AddCameraGroup(sSceneManager->GetSceneContext(hash), hash);
    }
}

// Only stores the choice; nothing plays until ChooseCameraPlaybackTrack reads it. A null name is
// hashed as an empty string.
void ICEManager::SetGenericCameraToPlay(const char* name, int track, int context) {
    mGenericKey = ICE::StringHash(name ? name : "");
    mGenericTrack = track;
    mGenericContext = context;
}

// Turning playback on keeps a key that is already chosen. Turning it off clears the key and track
// but leaves the context.
void ICEManager::SetGenericCameraPlaying(bool playing) {
    if (!playing) {
        mGenericKey = kNoGenericCamera;
        mGenericTrack = -1;
    } else if (mGenericKey == kNoGenericCamera) {
        mGenericKey = 0;
    }
}

// An assembly wins over a plain take with the same index; the take is used only when there is no
// such assembly.
ICETakeData* ICEManager::FindRecord(ICEGroup* g, int index) {
    if (!g) return nullptr;
    ICETakeData* r = g->GetAssembly(index);
    return r ? r : g->GetTake(index);
}

// Made on first use and shared by the queries below, so only one can use it at a time. Each query
// unbinds its record before returning; UnloadICECameras does not check this take, so a record left
// bound would dangle after an unload.
ICETake* ICEManager::Scratch() {
    if (!mScratch) mScratch = new ICETake;
    return mScratch;
}

// An active scene takes precedence over the generic choice, even when no record is found for the
// scene's track.
bool ICEManager::ChooseCameraPlaybackTrack() {
    if (ICEScene* scene = GetActiveScene()) {
        unsigned hash = scene->GetSceneHash();
        ICEGroup* g = TheICEContextManager.GetCameraGroup(sSceneManager->GetSceneContext(hash), hash);
        return SetPlaybackCamera(g, scene->GetCameraTrackNumber());
    }
    return SetPlaybackCamera(TheICEContextManager.GetCameraGroup(mGenericContext, mGenericKey), mGenericTrack);
}

bool ICEManager::SetPlaybackCamera(ICEGroup* group, int index) {
    mPlaying = false;
    if (ICETakeData* record = FindRecord(group, index); record && mTake) {
        mTake->SetData(record, 0.0f);
        if (mChannels) mChannels->OnTakeSetup();
        // A record of zero length is bound but never marked as playing, which keeps Update from
        // dividing by zero.
        if (record->mLength > 0.0f) {
            mPlaying = true;
            if (ICEScene* scene = GetActiveScene()) {
                // An assembly may enter its sub-take part way through, so the scene clock is moved
                // to match: parameter 0.25 of an 8-second sub-take sets it to 2 seconds.
                if (mTake->GetValueInt(ICE::CONTAINS_SUBTAKE) != 0)
                    scene->SetTime(mTake->GetSubTakeParameter() * mTake->GetSubTakeLength());
                SetupAnimElevation();
            }
        }
    }
    if (mMover) mMover->SetTake(GetCameraTake());
    return mPlaying;
}

// The handlers are told before mPlaying is cleared. The record stays bound to mTake, so a caller
// about to free it must also call SetData with null.
void ICEManager::ReleaseCameraTake() {
    if (mChannels) mChannels->OnRelease();
    mPlaying = false;
    if (mMover) mMover->SetTake(GetCameraTake());
}

void ICEManager::Update(float dt) {
    // The timer advances even while the mover is paused or nothing is playing.
    if (sTimer) sTimer->Update(dt);
    if ((mMover && mMover->IsPaused()) || !mPlaying) return;
    ICETake& take = *mTake;
    float length = take.GetData()->mLength;
    // With an active scene the position is derived from the scene's clock and dt is not used for
    // it.
    if (ICEScene* scene = GetActiveScene()) {
        const ICEChannel& assembly = take.GetChannel(ICE::CHANNEL_ASSEMBLY);
        if (assembly.mCurrent != ICEChannel::kNone) {
            // An interval without a sub-take marks the end of the assembly.
            if (take.GetValueInt(ICE::CONTAINS_SUBTAKE) == 0) {
                scene->HandleCameraFinished();
                return;
            }
            float sub = take.GetSubTakeLength();
            float p = assembly.GetIntervalParameter(assembly.mCurrent);
            // Converts scene time to an assembly parameter: the fraction of the sub-take played
            // since its start point, scaled to the assembly's length, plus the interval's start.
            // With sub 8, length 20, TAKE_START 0.25, p 0.5 and 4 seconds elapsed, (0.5 - 0.25) *
            // 0.4 + 0.5 = 0.6. A sub-take of no length holds at p.
            float t = sub > 0.0f ? (scene->GetTimeElapsed() / sub - take.GetValueFloat(ICE::TAKE_START)) * (sub / length) + p
                                 : p;
            // On a change of sub-take the scene clock must jump to the new start point, since the
            // next frame's formula measures from there.
            if (take.SetParameter(ICE::Clamp(t, 0.0f, 1.0f), false, false)) {
                if (mMover) mMover->OnTakeChange();
                scene->SetTime(take.GetSubTakeParameter() * take.GetSubTakeLength());
                if (sWorldManager) sWorldManager->ResetEffects();
            }
            return;
        }
        float t = scene->GetTimeElapsed() / length;
        take.SetParameter(t, false, false);
        if (t >= 1.0f) scene->HandleCameraFinished();
        return;
    }
    float scale = mMover ? mMover->GetTimeScale() : 1.0f;
    // Without a scene the parameter accumulates: time scale 0.5, dt 0.1 and length 2 add 0.025.
    float t = take.GetParameter() + scale * dt / length;
    take.SetParameter(t, false, false);
    if (t >= 1.0f) {
        mGenericKey = kNoGenericCamera;
        mGenericTrack = -1;
    }
}

// Counts the kind FindRecord prefers: a group with 2 assemblies and 5 takes reports 2.
int ICEManager::GetNumberOfAvailableCameras(int context, unsigned group) const {
    ICEGroup* g = TheICEContextManager.GetCameraGroup(context, group);
    if (!g) return 0;
    return g->mAssemblies.mCount > 0 ? g->mAssemblies.mCount : g->mTakes.mCount;
}

float ICEManager::GetCameraLength(int context, unsigned group, int index) {
    ICETakeData* record = FindRecord(TheICEContextManager.GetCameraGroup(context, group), index);
    if (!record) return 0.0f;
    if (!record->IsAssembly()) return record->mLength;
    ICETake& s = *Scratch();
    s.SetData(record, 0.0f);
    const ICEChannel& assembly = s.GetChannel(ICE::CHANNEL_ASSEMBLY);
    float length = record->mLength;
    // The last interval of an assembly is not counted: at length 20 with the last interval
    // starting at 0.9, the result is 18.
    if (length > 0.0f && s.GetValueInt(ICE::CONTAINS_SUBTAKE) != 0 && assembly.mIntervals >= 2)
        length *= assembly.GetIntervalParameter(static_cast<unsigned short>(assembly.mIntervals - 1));
    s.SetData(nullptr, 0.0f);
    return length;
}

// The eye is given in the space reported through eyeSpace, without conversion. eyeSpace may be
// null, eye may not, and neither is written when the record is missing.
bool ICEManager::GetCameraEyeAtTimeZero(int context, unsigned group, int index, ICE::Vector3* eye, int* eyeSpace) {
    ICETakeData* record = FindRecord(TheICEContextManager.GetCameraGroup(context, group), index);
    if (!record) return false;
    ICETake& s = *Scratch();
    s.SetData(record, 0.0f);
    *eye = ICE::Vector3(s.GetValueFloat(ICE::EYE_X), s.GetValueFloat(ICE::EYE_Y), s.GetValueFloat(ICE::EYE_Z));
    if (eyeSpace) *eyeSpace = s.GetValueInt(ICE::SPACE_EYE);
    s.SetData(nullptr, 0.0f);
    return true;
}

bool ICEManager::IsNisCameraViolatingTopology(unsigned sceneHash, int index) {
    if (!sSceneManager) return false;
    ICEGroup* g = TheICEContextManager.GetCameraGroup(sSceneManager->GetSceneContext(sceneHash), sceneHash);
    ICETakeData* record = FindRecord(g, index);
    if (!record) return false;
    ICE::Matrix4 m;
    ICE::Identity(&m);
    sSceneManager->PeekCameraAnchorMatrix(&m, 0, 0);
    ICETake& s = *Scratch();
    s.SetData(record, 0.0f);
    const ICEChannel& main = s.GetChannel(ICE::CHANNEL_MAIN);
    bool violated = false;
    for (unsigned short i = 0; i < main.mIntervals && !violated; ++i) {
        // Only shots placed relative to the player are checked.
        if (s.GetValueInt(ICE::SPACE_EYE, i) != 0 || s.GetValueInt(ICE::SPACE_LOOK, i) != 0) continue;
        // Only the key at the start of the interval is tested, not the path between keys.
        unsigned short k = main.GetKeyIndex(i);
        ICE::Vector3 eye(s.GetValueFloat(ICE::EYE_X, k), s.GetValueFloat(ICE::EYE_Y, k), s.GetValueFloat(ICE::EYE_Z, k));
        ICE::Vector3 look(s.GetValueFloat(ICE::LOOK_X, k), s.GetValueFloat(ICE::LOOK_Y, k),
                          s.GetValueFloat(ICE::LOOK_Z, k));
        ICE::MulMatrix(&eye, &m, &eye);
        ICE::MulMatrix(&look, &m, &look);
        // Tests the line from eye to look point. One hit ends the loop; without a world manager
        // nothing counts as a violation.
        violated = sWorldManager && sWorldManager->SegmentCollideWithWorld(&eye, &look);
    }
    s.SetData(nullptr, 0.0f);
    return violated;
}

// Called when a scene camera starts, so later fixups are measured from the scene's height at that
// moment.
void ICEManager::SetupAnimElevation() {
    mAnchorElevation = 0.0f;
    ICEScene* scene = GetActiveScene();
    if (scene && scene->IsCameraFixingElevation()) mAnchorElevation = scene->GetPosition().z;
}

// Returns how far the ground at p lies above the stored height: ground 12.5 with anchor 10 gives
// 2.5.
float ICEManager::GetAnimElevationFixup(const ICE::Vector3* p) const {
    ICEScene* scene = GetActiveScene();
    if (!scene || !scene->IsCameraFixingElevation() || !sWorldManager) return 0.0f;
    return sWorldManager->GetGroundElevation(mAnchorElevation, p) - mAnchorElevation;
}

void ICEManager::Purge() {
    delete mChannels;
    mChannels = nullptr;
    ICECameraMover* mover = mMover;
    // Cleared before the delete, so anything the mover's destructor runs that looks at mMover
    // finds null.
    mMover = nullptr;
    delete mover;
    delete sTimer;
    sTimer = nullptr;
    delete sSceneManager;
    sSceneManager = nullptr;
    delete sGenericManager;
    sGenericManager = nullptr;
    delete sWorldManager;
    sWorldManager = nullptr;
    delete mTake;
    mTake = nullptr;
    delete mScratch;
    mScratch = nullptr;
    mPlaying = false;
}

bool ICEManager::LoadICECameras(ICEChunk* root, uint32_t size, const char* file, DataFault* fault) {
    bool ok = ICELoadCameraSets(root, size, file, fault);
    // Runs even when loading reported a fault; the result is passed on unchanged.
    if (mMover) mMover->RegisterShakeData();
    return ok;
}

void ICEManager::UnloadICECameras(ICEChunk* root, uint32_t size) {
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(root);
    // Tests whether a record lies in the half-open range of size bytes starting at root.
    auto inside = [&](const ICETakeData* r) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(r);
        return r && p >= begin && p < begin + size;
    };
    // Nothing may keep reading records that are about to go.
    if (mTake && (inside(mTake->GetData()) || inside(mTake->GetSubTake()))) {
        ReleaseCameraTake();
        mTake->SetData(nullptr, 0.0f);
    }
    // Shake data is unbound before the sets are unloaded and registered again afterwards, so the
    // mover holds no binding across the unload.
    if (mMover) mMover->UnbindShakeData();
    ICEUnloadCameraSets(root, size);
    if (mMover) mMover->RegisterShakeData();
}
