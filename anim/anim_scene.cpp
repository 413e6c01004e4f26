// The cinematic scene's clock, play status, properties and entity list, and
// its placement in the world.
#include "anim/anim_scene.h"

#include "anim/anim_player.h"
#include "anim/anim_scene_internal.h"
#include "anim/scenegraph/space_node.h"
#include "anim/skeleton/anim_skeleton.h"
#include "foundation/base/name_hash.h"
#include "sim/iface/nis.h"

namespace {
int sHandleCounter = 0; // CAnimScene::mHandleCounter
constexpr float kFrame = 1.0f / 30.0f;
} // namespace

// Returned by reference, so a caller can set the counter as well as read it.
int& CAnimScene::HandleCounter() { return sHandleCounter; }

int CAnimScene::GenerateHandle() {
    // The first handle is 1, and 65535 is followed by 1 again. Counting thus passes over 0, which
    // FindAnimScene treats as no scene.
    if (++sHandleCounter > 65535) sHandleCounter = 1;
    return sHandleCounter;
}

CAnimScene::CAnimScene(CAnimSceneData* data, int cameraTrack) : mID(GenerateHandle()), mData(data), mCameraTrack(cameraTrack) {
    bIdentity(&mRotation);
    bIdentity(&mTranslation);
    bIdentity(&mWorldMatrix);
    // A scene with data starts unbound, so that the BindToGame call in Init does its work. Without
    // data mBound stays true and binding does nothing.
    if (data) mBound = mControllingCamera = false;
}

CAnimScene::~CAnimScene() {
    // Leaves the player's list and global slot first, so the player cannot reach a scene that is
    // half torn down.
    CAnimPlayer::ForgetScene(this);
    if (mData) Purge();
    delete mCmdManager;
}

u32 CAnimScene::GetSceneHash() const { return mData ? mData->mHeader->mSceneHash : 0; }
int CAnimScene::GetKind() const { return mData ? int(mData->mHeader->mKind) : int(AnimSceneFormat::kNoCars); }

bool CAnimScene::Init() {
    using namespace AnimSceneFormat;
    const int kind = GetKind();
    // Four kinds ask for ground placement, with one scene excepted by its name hash.
    const bool ground = (kind == kRaceStart || kind == kFromActivity2 || kind == kRaceStartGrid || kind == kNoCars) &&
                        GetSceneHash() != bStringHash("TracksideCharHD");
    CAnimLocator::GetInitialAnimMatricies(&mRotation, &mTranslation, ground);
    mOriginHeight = mTranslation.v3.z;
    bMulMatrix(&mWorldMatrix, &mTranslation, &mRotation);
    // Must exist before CreateAnimEntities, which hands it to each entity as the parent node.
    mSceneNode = CreateSpaceNode(nullptr);
    if (mSceneNode) {
        mSceneNode->SetLocalMatrix(&mWorldMatrix);
        mSceneNode->SetDirty();
    }
    ClearCarAnimationControllers();
    SetCarAnimationPositions();
    CreateCarAnimationControllers();
    CreateAnimEntities();
    if (kind == kRaceStart || kind == kRaceStartGrid) {
        AddProperty(kAnimPropertyRaceStart, true);
        AddProperty(kAnimPropertyReleaseCarsAtEnd, true);
    }
    // Binding also computes mTotalLength. The scene is bound from here on although its status is
    // still stopped, so the first Play finds it bound already.
    BindToGame();
    AnimatedCars_ResetToBeginning();
    InitCharacterEffects();
    return true;
}

bool CAnimScene::Purge() {
    // Entities go before the scene node because their own nodes were created under it.
    ClearAnimEntities();
    ClearCarAnimationControllers();
    DeleteSpaceNode(mSceneNode);
    mSceneNode = nullptr;
    // These are globals shared by all scenes; the pointers are only dropped here, nothing is
    // freed.
    CharacterShadowTexture = FloodLightTexture = nullptr;
    return true;
}

bool CAnimScene::ChangePlayStatus(ePlayStatus request) {
    switch (mStatus) {
    case kStopped:
        // A stopped scene reacts only to a play request; a pause request leaves it stopped. The
        // function returns true even then.
        if (request == kPlaying) {
            ResetTime();
            BindToGame();
            mStatus = kPlaying;
        }
        break;
    case kPaused:
    case kPlaying:
        if (request == kStopped) {
            mStatus = kStopped;
            UnBindToGame();
            ResetTime();
        } else if (request == kPlaying) {
            // Resuming from pause keeps the clock where it was; only a start from stopped resets
            // it.
            mStatus = kPlaying;
        } else {
            mStatus = kPaused;
        }
        break;
    }
    return true;
}

void CAnimScene::ResetTime() {
    mCameraFinished = false;
    mElapsed = mAnimTime = 0.0f;
    SetTime(0.0f);
}

void CAnimScene::SetTime(float t) {
    // Repeating a nonzero time is skipped, but time 0 always goes through. ResetTime relies on
    // this: it has already zeroed mElapsed, and the entities must still be put back to the start.
    if (t == mElapsed && mElapsed != 0.0f) return;
    mElapsed = mAnimTime = t;
    mLastStep = mEntityStep = 0.0f;
    CBasicCharacterAnimEntity::StartGroundPlacement();
    for (int i = 0; i < mEntityCount; ++i) mEntities[i]->SetTime(mAnimTime);
    if (mHasAnimatedCars) AnimatedCars_SetTime(t);
}

void CAnimScene::JumpToEnd() {
    // The stored previous positions belong to the time before the jump, so they are dropped before
    // the cars are placed at the end.
    AnimatedCars_ClearLastCarPosition();
    SetTime(mTotalLength);
}

void CAnimScene::SkipOverNIS() {
    for (int i = 0; i < mEntityCount; ++i) {
        float t = mEntities[i]->HandleSceneSkipped();
        // A negative result means the entity offers no time; among the others the last one wins.
        // mElapsed is written directly, so the entities are not set to that time.
        if (t >= 0.0f) mElapsed = t;
    }
    AnimatedCars_ClearLastCarPosition();
    // The cars are placed one frame before the end, at about 2.97 s for a 3 s scene, and this
    // happens before the scene unbinds them.
    if (mHasAnimatedCars) AnimatedCars_SetTime(mTotalLength - kFrame);
    UnBindToGame();
}

bool CAnimScene::IsFinished() const {
    // While the hub cinematic runs, neither the clock nor the camera can finish the scene.
    if (HubCinematicRuns()) return false;
    if (mCameraFinished) return true;
    // Strictly greater: a 3.0 s scene at exactly 3.0 s, as JumpToEnd leaves it, is not finished
    // yet.
    return mElapsed > mTotalLength;
}

bool CAnimScene::IsCameraFixingElevation() const { return !HubCinematicRuns(); }

void CAnimScene::HandleCameraFinished() {
    // With a flag girl only the flag is set and the clock runs on. Otherwise the clock jumps one
    // frame past the end, which satisfies the strict comparison in IsFinished.
    if (FlagGirlExists()) mCameraFinished = true;
    else SetTime(mTotalLength + kFrame);
}

void CAnimScene::UpdateTime(float dt) {
    mElapsed += dt;
    mLastStep = dt;
    // When frame-locked, the animation time comes from the frame counter (45 gives 1.5 s) and
    // entities are set to it instead of stepped. mElapsed still advances by dt, so the scene's end
    // follows real time.
    if (mFrameLocked) {
        mEntityStep = 0.0f;
        mAnimTime = float(mFrameCounter) / 30.0f;
    } else {
        mEntityStep = dt;
        mAnimTime += dt;
    }
    for (int i = 0; i < mEntityCount; ++i) {
        if (mFrameLocked) mEntities[i]->SetTime(mAnimTime);
        else mEntities[i]->UpdateTimeStep(mEntityStep);
    }
    // Ground placement runs as a second pass, after all entities have moved to the new time.
    CBasicCharacterAnimEntity::StartGroundPlacement();
    for (int i = 0; i < mEntityCount; ++i) mEntities[i]->UpdateGroundPlacement();
    if (GetKind() == AnimSceneFormat::kRaceStart && IsFinished() && mControllingCamera) mControllingCamera = false;
    // The restart goes to exactly 0 and drops any overshoot: a 3.0 s scene that reaches 3.02 s
    // begins again at 0, not at 0.02.
    if (mLooping && mElapsed >= mTotalLength) {
        SetTime(0.0f);
        if (mHasAnimatedCars) AnimatedCars_ResetToBeginning();
    } else if (mHasAnimatedCars) {
        AnimatedCars_SetTime(mAnimTime);
    }
}

bool CAnimScene::BindToGame() {
    if (mBound) return true;
    mControllingCamera = true;
    // The data stores the length in frames at 30 per second, so 135 frames give 4.5 s.
    mTotalLength = mData ? float(mData->mHeader->mLengthFrames) / 30.0f : 0.0f;
    AnimatedCars_Bind();
    mBound = true;
    return true;
}

bool CAnimScene::UnBindToGame() {
    if (!mBound) return true;
    if (mControllingCamera) mControllingCamera = false;
    AnimatedCars_UnBind();
    mBound = false;
    return true;
}

CAnimProperty* CAnimScene::FindProperty(eAnimProperty id) const {
    // The list is circular and ends at its sentinel, not at null. The cast is there to call
    // EndOfList from a const method.
    for (CAnimProperty* p = mProperties.GetHead(); p != const_cast<bTList<CAnimProperty>&>(mProperties).EndOfList(); p = p->GetNext())
        if (p->mId == id) return p;
    return nullptr;
}

// The result tells whether the property existed already; it takes the given value in both cases.
bool CAnimScene::SetPropertyEnabled(eAnimProperty id, bool enabled) {
    if (CAnimProperty* p = FindProperty(id)) {
        p->mEnabled = enabled;
        return true;
    }
    mProperties.AddTail(new CAnimProperty(id, enabled));
    return false;
}

bool CAnimScene::IsPropertyEnabled(eAnimProperty id) const {
    CAnimProperty* p = FindProperty(id);
    return p && p->mEnabled;
}

void CAnimScene::AddProperty(eAnimProperty id, bool enabled) {
    // Unlike SetPropertyEnabled, this leaves the value of an existing property alone.
    if (!FindProperty(id)) mProperties.AddTail(new CAnimProperty(id, enabled));
}

namespace {
bool IsFlagGirl(const IAnimEntity* e) {
    // The type is compared first because the cast below is valid only for character entities.
    return e->GetTypeID() == AnimSceneFormat::kCharacter &&
           static_cast<const CBasicCharacterAnimEntity*>(e)->mRole == CBasicCharacterAnimEntity::kFlagGirl;
}
} // namespace

bool CAnimScene::FlagGirlExists() const {
    if (mFlagGirl) return true;
    for (int i = 0; i < mEntityCount; ++i)
        if (IsFlagGirl(mEntities[i])) return true;
    return false;
}

bool CAnimScene::IsFlagGirlFinished() const {
    for (int i = 0; i < mEntityCount; ++i)
        if (IsFlagGirl(mEntities[i]) && mEntities[i]->IsFinishedClips()) return true;
    return false;
}

void CAnimScene::SetFlagGirlLoop() {
    for (int i = 0; i < mEntityCount; ++i)
        if (IsFlagGirl(mEntities[i])) mEntities[i]->SetLoop(1);
}

void CAnimScene::BreakFlagGirlLoop() {
    for (int i = 0; i < mEntityCount; ++i)
        if (IsFlagGirl(mEntities[i])) mEntities[i]->BreakLoop(2);
}

bool CAnimScene::FlagGirlCollisionExists(const bVector3& boxMin, const bVector3& boxMax, const bVector3& car) const {
    constexpr float kTolerance = 0.1f;
    for (int i = 0; i < mEntityCount; ++i) {
        if (!IsFlagGirl(mEntities[i])) continue;
        bVector3 bone;
        if (!static_cast<const CBasicCharacterAnimEntity*>(mEntities[i])->FindWorldBonePosition(30, &bone)) continue;
        // The bone is taken relative to the car but along the world axes, so the box must be given
        // that way too. With the car at x = 10 and boxMax.x = 1.0, a bone at 11.05 is inside (1.05
        // against 1.1) and one at 11.2 is not.
        const float p[3] = {bone.x - car.x, bone.y - car.y, bone.z - car.z};
        const float lo[3] = {boxMin.x, boxMin.y, boxMin.z}, hi[3] = {boxMax.x, boxMax.y, boxMax.z};
        bool inside = true;
        for (int a = 0; a < 3; ++a) inside = inside && p[a] >= lo[a] - kTolerance && p[a] <= hi[a] + kTolerance;
        if (inside) return true;
    }
    return false;
}

void CAnimScene::CreateAnimEntities() {
    // Makes a repeated call start from nothing instead of losing the earlier arrays.
    ClearAnimEntities();
    if (!mData) return;
    CBasicCharacterAnimEntity::StartGroundPlacement();
    // An upper limit: entities that cannot be made or initialised are left out, and mEntityCount
    // covers only those kept, without gaps.
    mEntityCapacity = mData->CountEntities();
    const int clips = mData->CountClips();
    if (clips > 0) {
        // The characters' clip managers hold the segments: copies of the data's, in its order.
        mClips = new CAnimClipData[size_t(clips)];
        int i = 0;
        for (CAnimClipData* c = mData->mClips.GetHead(); c != mData->mClips.EndOfList(); c = c->GetNext())
            mClips[i++].mSegment = c->mSegment;
    }
    if (mEntityCapacity == 0) return;
    mEntities = new IAnimEntity*[size_t(mEntityCapacity)];
    for (CAnimEntityData* d = mData->mEntities.GetHead(); d != mData->mEntities.EndOfList(); d = d->GetNext()) {
        IAnimEntity* e = CAnimEntityFactory::CreateAnimEntity(int(d->mTypeId));
        if (!e) continue;
        // A failed Init drops just this entity and the scene goes on without it; CUCapAnimEntity
        // always ends here.
        if (!e->Init(d->mRecord, mSceneNode)) {
            e->Purge();
            delete e;
            continue;
        }
        if (d->mTypeId == AnimSceneFormat::kCharacter) {
            auto* c = static_cast<CBasicCharacterAnimEntity*>(e);
            // Each character is offered the whole clip array and picks its own segments by
            // instance hash.
            c->InitClips(mClips, clips);
        }
        mEntities[mEntityCount++] = e;
    }
}

void CAnimScene::ClearAnimEntities() {
    // Entities must go before mClips, since the characters' clip managers point into that array.
    // The pointers and counts are cleared afterwards, so a second call does nothing.
    for (int i = 0; i < mEntityCount; ++i) {
        mEntities[i]->Purge();
        delete mEntities[i];
    }
    delete[] mEntities;
    delete[] mClips;
    mEntities = nullptr;
    mClips = nullptr;
    mEntityCount = mEntityCapacity = 0;
}

void CAnimScene::RenderEffects(void* view, int flags) {
    for (int i = 0; i < mEntityCount; ++i) mEntities[i]->RenderEffects(view, flags);
}

CBasicCharacterAnimEntity* CAnimScene::GetAnimEntityWithModelName(const char* name) const {
    if (name == nullptr || name[0] == '\0') return nullptr;
    const u32 key = bStringHash(name);
    // Only the first model name of each character is compared, and the first match wins; the
    // dynamic_cast passes over props.
    for (int i = 0; i < mEntityCount; ++i)
        if (auto* c = dynamic_cast<CBasicCharacterAnimEntity*>(mEntities[i]))
            if (c->mModelHashes != nullptr && c->mModelHashes[0] == key) return c;
    return nullptr;
}
