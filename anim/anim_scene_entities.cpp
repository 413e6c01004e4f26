// Cinematic scene entities: characters with their body controller, roles,
// ground groups and seats in cars, their world models and their blob shadows
// (or flood-light pools) on the ground; props placed on the terrain with
// their world models; faces that never stay.
#include "anim/anim_scene.h"

#include "anim/lib/anim_bank.h"
#include "anim/scenegraph/space_node.h"
#include "anim/skeleton/anim_skeleton.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/setting_registry.h"
#include "foundation/math/coord_sys.h"
#include "sim/iface/nis.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/vehicle.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

// Builds and updates the characters and props of a scene. Init makes an entity's node, world model
// and, for a character, its controller from a data record; characters then get their clips and
// perhaps a seat in a car. Each time step advances the pose and hands it to the node, either as
// bones for skinning or as movement of the whole node. Characters of one placement group share a
// ground height through these static tables, which StartGroundPlacement marks as out of date.
// Purge gives seats, model and nodes back and also runs at the start of Init.
int CBasicCharacterAnimEntity::gNewFrame[AnimSceneFormat::kGroundGroups];
float CBasicCharacterAnimEntity::gGroupGroundHeight[AnimSceneFormat::kGroundGroups];

namespace {

bool SkeletonIs(u32 hash, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (hash == bStringHash(names[i])) return true;
    return false;
}

// Characters on these skeletons keep just their first model: Init clears the hashes 1 to 3 in the
// record.
const char* const kClearedModelSkeletons[] = {"FGirl3Askl", "GenMaleSkel01", "FGirl3AsklSD", "MPhoneSkel01"};
// Characters on these skeletons take the passenger seat even when the driver's seat is free.
const char* const kPassengerSkeletons[] = {"RaceOfficial01Skel", "FGirl1Bskl"};
// Init passes the length 12 by hand, so it has to change together with this list.
const char* const kFlagGirlSkeletons[] = {"FGirl3Askl",   "FGirl1Askl",   "FGirl1Bskl",   "FGirl2Askl",
                                          "FGirl2Bskl",   "RaceOfficial01Skel", "FGirl3AsklSD", "FGirl1AsklSD",
                                          "FGirl1BsklSD", "FGirl2AsklSD", "FGirl2BsklSD", "RO01SkelSD"};

// Placement groups outside the table count as group 0 (alone): the tables are never indexed past their end.
int Group(int placement) { return placement > 0 && placement < AnimSceneFormat::kGroundGroups ? placement : 0; }

// A raw copy: rows must hold as many bytes as a bMatrix4, in the same row order.
void CopyMatrix(bMatrix4& out, const float* rows) { std::memcpy(&out, rows, sizeof out); }

} // namespace

// With an identity car matrix, a seated character stands at its initial place until SetCarMatrix
// supplies a real one.
CCharacterVehicle::CCharacterVehicle() { bIdentity(&mCarMatrix); }

int RenderCharacterShadows = 1;
static SettingRegistration sCharacterShadowsSetting("RenderCharacterShadows", RenderCharacterShadows, 0, 1);
TextureInfo* CharacterShadowTexture = nullptr;
TextureInfo* FloodLightTexture = nullptr;

// Must run before shadows can appear: RenderEffects draws nothing while the shadow texture is
// null, and no flood light while its own texture is null.
void InitCharacterEffects() {
    CharacterShadowTexture = Sim::CallOr<TextureInfo*>(nullptr, Sim::gRenderCalls.mGetTexture, bStringHash("CHARACTERSHADOW"));
    FloodLightTexture = Sim::CallOr<TextureInfo*>(nullptr, Sim::gRenderCalls.mGetTexture, bStringHash("FLOODLIGHTSPOT"));
}

// Rows 0 (flag girls) and 2 (hub characters) cast their shadow between bones 4 and 8.
const int CBasicCharacterAnimEntity::kBoneMap[12][5] = {
    {4, 8, 0, 0, 0}, {}, {4, 8, 0, 0, 0}, {}, {}, {}, {}, {}, {}, {}, {}, {},
};

void CBasicCharacterAnimEntity::GroundQuad(const bVector3& a, const bVector3& b, float height, float along, float across,
                                           float (*corners)[3]) {
    float dx = a.x - b.x, dy = a.y - b.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Two points in the same place have no direction; the x axis stands in, which avoids a
    // division by zero and still gives a full rectangle.
    if (length > 0.0f) dx /= length, dy /= length;
    else dx = 1.0f, dy = 0.0f;
    const float nx = -dy * across, ny = dx * across;
    dx *= along, dy *= along;
    const float xy[4][2] = {{a.x + dx - nx, a.y + dy - ny},
                            {a.x + dx + nx, a.y + dy + ny},
                            {b.x - dx + nx, b.y - dy + ny},
                            {b.x - dx - nx, b.y - dy - ny}};
    for (int c = 0; c < 4; ++c) corners[c][0] = xy[c][0], corners[c][1] = xy[c][1], corners[c][2] = height;
}

void CBasicCharacterAnimEntity::RenderEffects(void* view, int flags) {
    // Handled before the shadow checks, so the face location is still reported when shadows are
    // switched off or the character casts none.
    if (mRole == kFaceBlur) {
        bVector3 face;
        if (FindWorldBonePosition(kBoneMap[kFaceBlur][4], &face)) {
            const float at[3] = {face.x, face.y, face.z};
            Sim::Call(Sim::gRenderCalls.mSetFacePixelationLocation, static_cast<const float*>(at));
        }
    }
    // The role range is tested here because the role indexes the 12 rows of kBoneMap further down.
    if (!RenderCharacterShadows || !mCastsShadow || flags != 0 || !CharacterShadowTexture || mRole < 0 || mRole >= 12 || !mNode)
        return;
    const bool flood = mRole == kFloodLight;
    if (flood && !FloodLightTexture) return;
    bVector3 a, b;
    // A role whose row is all zeros uses bone 0 for both ends, so its shadow is a 0.5 by 0.7 patch
    // around that bone.
    if (!FindWorldBonePosition(kBoneMap[mRole][0], &a) || !FindWorldBonePosition(kBoneMap[mRole][1], &b)) return;
    float along = 0.25f, across = 0.35f, size = 4.6f;
    u32 colour = 0x80808080u;
    if (flood) {
        // Passed by reference so the renderer can replace both values. If size stays at 4.6, along
        // becomes 2.3 and across 3.22.
        Sim::Call(Sim::gRenderCalls.mGetFloodLight, std::ref(size), std::ref(colour));
        along = 0.5f * size, across = 0.7f * size;
    }
    float corners[4][3];
    // Just above the ground the character stands on, so the ground does not hide it.
    GroundQuad(a, b, mNode->GetWorldMatrix()->v3.z + 0.01f, along, across, corners);
    Sim::Call(Sim::gRenderCalls.mRenderWorldQuad, view, flood ? FloodLightTexture : CharacterShadowTexture,
              static_cast<const float(*)[3]>(corners), colour);
}

void CBasicCharacterAnimEntity::SetModelEnabled(bool on) {
    mModelEnabled = on;
    if (mWorldModel) Sim::Call(Sim::gRenderCalls.mSetWorldModelEnabled, mWorldModel, on);
}

// Replaces any earlier model. The new one is tied to mNode, so the node has to exist before this
// call.
void CBasicCharacterAnimEntity::SetupWorldModel(const u32* modelHashes, u32 renderFlags, bool) {
    if (mWorldModel) Sim::Call(Sim::gRenderCalls.mDeleteWorldModel, mWorldModel);
    mWorldModel = Sim::CallOr<WorldModel*>(nullptr, Sim::gRenderCalls.mCreateNodeWorldModel, mNode, modelHashes, renderFlags);
}

// The new entity is empty until its Init is called. An unknown type gives null.
IAnimEntity* CAnimEntityFactory::CreateAnimEntity(int typeId) {
    switch (typeId) {
    case AnimSceneFormat::kCharacter: return new CBasicCharacterAnimEntity;
    case AnimSceneFormat::kProp: return new CPropAnimEntity;
    case AnimSceneFormat::kFace: return new CUCapAnimEntity;
    default: return nullptr;
    }
}

// Marks the height of each group as out of date, so the next member to be placed probes the ground
// anew and the rest reuse its result.
void CBasicCharacterAnimEntity::StartGroundPlacement() {
    for (int& f : gNewFrame) f = 1;
}

// Builds the character from its record. On false, whatever was already made stays in place until
// Purge or the next Init removes it. The record must outlive the character, because mModelHashes
// points into it.
bool CBasicCharacterAnimEntity::Init(void* data, SpaceNode* parent) {
    Purge();
    auto* r = static_cast<AnimCharacterRecord*>(data);
    mTypeId = r->mType;
    mInstanceHash = r->mInstanceHash;
    mManager = new CAnimCtrlManager();
    // A full node pool (reported by the pool) leaves the character out.
    mNode = CreateSpaceNode(parent);
    if (!mNode) return false;
    mNode->mNameHash = mInstanceHash;
    CopyMatrix(mInitialLocalMatrix, r->mLocalMatrix);
    mNode->SetLocalMatrix(&mInitialLocalMatrix);
    mNode->SetDirty();

    // This changes the loaded record itself, and it has to come before SetupWorldModel reads the
    // hashes.
    if (SkeletonIs(r->mSkeletonHash, kClearedModelSkeletons, 4)) r->mModelHashes[1] = r->mModelHashes[2] = r->mModelHashes[3] = 0;
    mPassenger = SkeletonIs(r->mSkeletonHash, kPassengerSkeletons, 2);
    mModelHashes = r->mModelHashes;
    mModelEnabled = true;
    SetupWorldModel(r->mModelHashes, 0, true);

    // A full controller pool (reported by the pool) leaves the character out too.
    CAnimCtrl* body = CAnimCtrl::Create();
    if (!body) return false;
    mManager->mCtrl = body;
    // A rate of 0 in the record means normal speed, not a standstill.
    body->mRate = r->mRate == 0.0f ? 1.0f : r->mRate;
    u32 flags = 0;
    // A loop range implies looping, so it wins over the plain loop flag and sets both controller
    // flags.
    if (r->mFlags & kCharacterLoopRange) flags |= CAnimCtrl::kLoopRange | CAnimCtrl::kLoop;
    else if (r->mFlags & kCharacterLoop) flags |= CAnimCtrl::kLoop;
    flags |= (r->mFlags & kCharacterPingPong) ? u32(CAnimCtrl::kPingPong) : u32(CAnimCtrl::kPlayForward);
    // These bits are copied across without translation, so they must have the same values in the
    // record and in the controller.
    flags |= r->mFlags & kCharacterPassThrough;
    // A record without a skeleton hash falls back to "ROOT" and moves as a whole. A hash that is
    // given but not loaded makes Init fail instead of falling back.
    CAnimSkeleton* skeleton = r->mSkeletonHash ? GetSkeletonFromList(r->mSkeletonHash) : nullptr;
    mNamedSkeleton = skeleton != nullptr;
    if (!skeleton) skeleton = GetSkeletonFromList(bStringHash("ROOT"));
    if (!skeleton || (r->mSkeletonHash && !mNamedSkeleton)) return false; // the named skeleton is not loaded
    flags |= mNamedSkeleton ? u32(CAnimCtrl::kCorrectCharacters) : 0x2u;
    body->mFlags = flags;
    if (!body->mPart.Init(skeleton)) return false;

    for (int ch = 0; ch < 3; ++ch)
        if (r->mAnims[ch]) body->CreateFnAnimFromNamehash(r->mAnims[ch], ch);
    const bool alternative = mNamedSkeleton && r->mAltAnim != 0;
    // The alternative animation is requested on channel 0 after the record's own clips. The rate
    // is halved only if it was found, for example from 1.0 to 0.5.
    if (alternative && body->CreateFnAnimFromNamehash(r->mAltAnim, 0)) body->mRate *= 0.5f;
    if (!body->mHasAnimation) return false;
    if (r->mFlags & kCharacterLoopRange) {
        body->SetLoopRange(r->mLoopStartFrame, r->mLoopEndFrame);
        body->mStartDelay = r->mStartDelay;
    }

    // Zero means standing alone, a positive number is a ground group, and a negative one is a
    // seat: -3 belongs to car3. The fixed value becomes 0 with ground placement turned off.
    mPlacement = r->mPlacement;
    if (mPlacement == AnimSceneFormat::kPlacementFixed) {
        mPlacement = 0;
        mGroundPlacement = false;
    } else if (mPlacement < 0) {
        // A seated character hangs below a node of its own for the car, and its height comes from
        // the car and not from the ground.
        mVehicle.mCarNode = CreateSpaceNode(parent);
        if (!mVehicle.mCarNode) return false;
        mNode->SetParent(mVehicle.mCarNode);
        mGroundPlacement = false;
        ApplyCarRot();
    }
    if (mGroundPlacement) {
        // The pose has to exist first, since ground placement probes below bone 1. Characters on
        // "TSSkel01" are placed this once and then left at that height.
        body->UpdateAnimPose(true);
        if (body->mPart.mBoneCount > 1) UpdateGroundPlacement();
        if (r->mSkeletonHash == bStringHash("TSSkel01")) mNeverPlaceAgain = true;
    }

    // Roles are given only to characters with a named skeleton and an alternative animation. The
    // role selects the shadow bones, and several roles turn the shadow off.
    if (alternative) {
        const u32 s = r->mSkeletonHash;
        if (SkeletonIs(s, kFlagGirlSkeletons, 12)) mRole = kFlagGirl;
        else if (s == bStringHash("FlagMSkel01")) mRole = kFlagMan, mCastsShadow = false;
        else if (s == bStringHash("TSSkel01")) mRole = kTrackSide, mCastsShadow = false, mManager->mClipMode = CAnimCtrlManager::kRandom;
        else if (s == bStringHash("HUBSkel01")) mRole = kHub;
        else if (s == bStringHash("Bip28")) mRole = kBip28, mCastsShadow = false;
        else if (s == bStringHash("Bip38")) mRole = kBip38, mCastsShadow = false;
    }
    return true;
}

// Gives the manager the clips whose id matches this character. They are counted first because the
// space is allocated once for the exact number. Init must have run before, as it creates the
// manager, and the manager is initialised even when no clip matches.
void CBasicCharacterAnimEntity::InitClips(CAnimClipData* clips, int count) {
    int mine = 0;
    for (int i = 0; i < count; ++i) mine += clips[i].mSegment.mId == mInstanceHash;
    if (mine > 0 && mManager->AllocateClips(mine))
        for (int i = 0; i < count; ++i)
            if (clips[i].mSegment.mId == mInstanceHash) mManager->AddClipSegment(&clips[i].mSegment);
    mManager->Init();
}

// Takes the character apart in dependency order: first the seat, so the car no longer refers to
// it, then the controller manager, the model and the nodes.
void CBasicCharacterAnimEntity::Purge() {
    const Sim::AnimatedDriverCalls& calls = Sim::gAnimatedDriverCalls;
    if (mVehicle.mCar && calls.mSetAnimatedDriver) {
        // Only this character's seat is given up: the other one may belong to a character still in the car.
        IAnimatedDriver* d = calls.mGetAnimatedDriver ? calls.mGetAnimatedDriver(mVehicle.mCar) : nullptr;
        IAnimatedDriver* p = calls.mGetAnimatedPassenger ? calls.mGetAnimatedPassenger(mVehicle.mCar) : nullptr;
        calls.mSetAnimatedDriver(mVehicle.mCar, d == this ? nullptr : d, p == this ? nullptr : p);
    }
    mVehicle.mCar = nullptr;
    if (mManager) {
        mManager->Purge();
        delete mManager;
        mManager = nullptr;
    }
    // The model first: it holds a lock on the node.
    if (mWorldModel) Sim::Call(Sim::gRenderCalls.mDeleteWorldModel, mWorldModel);
    mWorldModel = nullptr;
    // The character's node goes before the car node, which is its parent when it is seated.
    DeleteSpaceNode(mNode);
    DeleteSpaceNode(mVehicle.mCarNode);
    mNode = mVehicle.mCarNode = nullptr;
    mModelHashes = nullptr;
}

// Starts a clip and keeps it looping until BreakLoop. Without a manager, as before Init or after
// Purge, nothing happens.
void CBasicCharacterAnimEntity::SetLoop(int clip) {
    if (!mManager) return;
    mManager->TriggerClip(clip);
    mManager->mLoopClip = true;
}

// The loop flag is cleared before the trigger, so the clip is started with looping already off.
void CBasicCharacterAnimEntity::BreakLoop(int clip) {
    if (!mManager) return;
    mManager->mLoopClip = false;
    mManager->TriggerClip(clip);
}

void CBasicCharacterAnimEntity::SetCarMatrix(const bMatrix4& carMatrix) {
    mVehicle.mCarMatrix = carMatrix;
    ApplyCarRot();
}

// Applies the initial place first and the car matrix second. It starts from the stored initial
// matrix each time, so repeated calls do not add up. Characters that are not seated are left
// alone.
void CBasicCharacterAnimEntity::ApplyCarRot() {
    if (mPlacement >= 0 || !mNode) return;
    bMatrix4 local;
    bMulMatrix(&local, &mVehicle.mCarMatrix, &mInitialLocalMatrix);
    mNode->SetLocalMatrix(&local);
    mNode->SetDirty();
}

// Gives a bone's place in render world space from the latest pose, so the pose must be updated
// first. A bone number outside the pose returns false and leaves out untouched.
bool CBasicCharacterAnimEntity::FindWorldBonePosition(int bone, bVector3* out) const {
    CAnimCtrl* body = GetAnimCtrl();
    if (!body || !mNode || bone < 0 || bone >= body->mPart.mBoneCount || !body->mPart.mMatrices) return false;
    // The pose matrices are global bone transforms: the translation row is the bone's place in the node.
    const float* t = body->mPart.mMatrices[bone].m[3];
    const bVector3 local(t[0], t[1], t[2]);
    bMulMatrix(out, mNode->GetWorldMatrix(), &local);
    return true;
}

namespace {
// The controller's bone matrices as the node's pose (the renderer skins with them).
void SetPose(SpaceNode* node, const CAnimCtrl* body) {
    // The cast below is valid only while both matrix types have the same size; a change to either
    // one stops the build here.
    static_assert(sizeof(UqGL4::Transform) == sizeof(bMatrix4));
    // The node points straight at the controller's matrices without a copy, so it sees later pose
    // changes but must not use them once the controller is gone.
    node->mPose = reinterpret_cast<const bMatrix4*>(body->mPart.mMatrices);
    node->mPoseCount = node->mPose ? body->mPart.mBoneCount : 0;
}
} // namespace

// Advances time, computes the pose and then places the node. A character with a named skeleton
// passes its bones on for skinning; one on "ROOT" moves its whole node instead.
void CBasicCharacterAnimEntity::UpdateTimeStep(float dt) {
    CAnimCtrl* body = GetAnimCtrl();
    if (!body) return;
    mManager->AdvanceAnimTime(dt);
    body->UpdateAnimPose(true);
    ApplyCarRot();
    if (mNamedSkeleton) {
        SetPose(mNode, body);
    } else if (body->mPart.mBoneCount > 1 && body->mPart.mMatrices) {
        // A "ROOT" character moves as its bone 1: from its initial place, so the motion does not compound frame by frame.
        mNode->mPose = nullptr, mNode->mPoseCount = 0;
        // With an initial x of 5 and a bone offset of 1 and then 2, the node goes to 6 and then 7.
        // Starting from the last local matrix would give 8. A seated character starts from its car
        // matrix as well.
        bMatrix4 bone, base = mInitialLocalMatrix, local;
        if (mPlacement < 0) bMulMatrix(&base, &mVehicle.mCarMatrix, &mInitialLocalMatrix);
        std::memcpy(&bone, body->mPart.mMatrices[1].m, sizeof bone);
        bMulMatrix(&local, &base, &bone);
        mNode->SetLocalMatrix(&local);
        mNode->SetDirty();
    }
}

// Works in both directions by rewinding to zero and advancing t in one step. The ground placement
// follows the update because it needs the new position of bone 1.
void CBasicCharacterAnimEntity::SetTime(float t) {
    if (!mManager) return;
    mManager->mEvalTime = 0.0f;
    if (mManager->mCtrl) mManager->mCtrl->mCurrentTime = 0.0f;
    UpdateTimeStep(t);
    UpdateGroundPlacement();
    ApplyCarRot();
}

void CBasicCharacterAnimEntity::UpdateGroundPlacement() {
    if (!mNamedSkeleton || !mGroundPlacement || mNeverPlaceAgain || !mNode) return;
    const int group = Group(mPlacement);
    const SpaceNode* parent = mNode->GetParent();
    const float parentHeight = parent ? parent->mLocalMatrix.v3.z : 0.0f;
    float height = 0.0f;
    // The first member of a group to be placed probes the ground and the others take its height,
    // so a group stands on one level. Group 0 probes for each character.
    if (group != 0 && gNewFrame[group] == 0) {
        height = gGroupGroundHeight[group];
    } else {
        bVector3 bone;
        if (!FindWorldBonePosition(1, &bone)) return;
        bVector3 sim;
        CoordSys::RenderToSim(sim, bone);
        // The probe starts 2 units above the bone, so ground slightly higher than the bone can
        // still be found.
        const float point[3] = {sim.x, sim.y + 2.0f, sim.z};
        float normal[3];
        if (!ANIM_GetWorldHeight(point, height, normal)) return; // no ground: stays where it was
        // Marked as done only after a successful probe; after a failed one the next member of the
        // group tries again.
        gNewFrame[group] = 0;
        gGroupGroundHeight[group] = height;
    }
    mHasGroundHeight = true;
    mGroundHeight = height;
    bMatrix4 local = mNode->mLocalMatrix;
    // The node stores its height relative to its parent: ground at 12.5 under a parent at 10 gives
    // 2.5. The x and y position is not changed.
    local.v3.z = height - parentHeight;
    mNode->SetLocalMatrix(&local);
    mNode->SetDirty();
    if (CAnimCtrl* body = GetAnimCtrl()) SetPose(mNode, body);
}

// Seats the characters with a negative placement in their cars. It works on the given list and not
// on this object. Characters whose car is missing or whose render connection state is 1 or less
// are skipped and keep their own model.
void CBasicCharacterAnimEntity::LinkCharacterParts(IAnimEntity* const* entities, int count) {
    INIS* nis = INIS::Get();
    const Sim::AnimatedDriverCalls& calls = Sim::gAnimatedDriverCalls;
    for (int i = 0; i < count; ++i) {
        if (entities[i]->GetTypeID() != AnimSceneFormat::kCharacter) continue;
        auto* c = static_cast<CBasicCharacterAnimEntity*>(entities[i]);
        if (c->mPlacement >= 0 || !nis) continue;
        char name[16];
        std::snprintf(name, sizeof name, "car%d", -c->mPlacement);
        IVehicle* car = nis->GetCar(stringhash32(name));
        if (!car || !calls.mRenderConnState || calls.mRenderConnState(car) <= 1 || !calls.mSetAnimatedDriver) continue;
        // Remembered so that Purge can give the seat back.
        c->mVehicle.mCar = car;
        IAnimatedDriver* driver = calls.mGetAnimatedDriver ? calls.mGetAnimatedDriver(car) : nullptr;
        IAnimatedDriver* passenger = calls.mGetAnimatedPassenger ? calls.mGetAnimatedPassenger(car) : nullptr;
        // The seat not being filled keeps its character.
        if (!driver || driver == c) {
            if (c->mPassenger) calls.mSetAnimatedDriver(car, driver, c);
            else calls.mSetAnimatedDriver(car, c, passenger == c ? nullptr : passenger);
        } else {
            calls.mSetAnimatedDriver(car, driver, c);
        }
        c->SetModelEnabled(false); // the car renderer draws it
    }
}

// Builds a prop from its record. False means that no node was available. The record must stay
// loaded, since the model hashes are read from it in place.
bool CPropAnimEntity::Init(void* data, SpaceNode* parent) {
    Purge();
    auto* r = static_cast<AnimPropRecord*>(data);
    mTypeId = r->mType;
    mInstanceHash = r->mInstanceHash;
    mNode = CreateSpaceNode(parent);
    if (!mNode) return false;
    mNode->mNameHash = mInstanceHash;
    bMatrix4 local;
    CopyMatrix(local, r->mLocalMatrix);
    mNode->SetLocalMatrix(&local);
    mNode->SetDirty();
    // Probes from 2 units above the prop. The ground height belongs to the world, so it is written
    // to the world matrix and not to the local one. Where no ground is found, the prop keeps the
    // height from its record.
    if (mPlaceOnGround) {
        bMatrix4 world = *mNode->GetWorldMatrix();
        bVector3 render(world.v3.x, world.v3.y, world.v3.z), sim;
        CoordSys::RenderToSim(sim, render);
        const float point[3] = {sim.x, sim.y + 2.0f, sim.z};
        float height = 0.0f, normal[3];
        if (ANIM_GetWorldHeight(point, height, normal)) {
            world.v3.z = height;
            mNode->SetWorldMatrix(&world);
        }
    }
    mModelHashes = r->mModelHashes;
    mWorldModel = Sim::CallOr<WorldModel*>(nullptr, Sim::gRenderCalls.mCreateNodeWorldModel, mNode, mModelHashes, 0u);
    return true;
}

// The model is deleted while its node still exists, in the same order as for characters.
void CPropAnimEntity::Purge() {
    if (mWorldModel) Sim::Call(Sim::gRenderCalls.mDeleteWorldModel, mWorldModel);
    mWorldModel = nullptr;
    DeleteSpaceNode(mNode);
    mNode = nullptr;
    mModelHashes = nullptr;
}
