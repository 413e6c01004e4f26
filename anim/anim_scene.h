// A cinematic scene instance: made by the anim player from loaded scene data,
// it owns its entities (characters, props), a scene node placing them in the
// world, its clock and play status, a property list and the binding of the
// animated cars. The camera-track engine reads it as an ICEScene.
#pragma once
#include "anim/anim_ctrl.h"
#include "anim/cinematics/anim_scene_data.h"
#include "anim/skeleton/anim_cmd.h"
#include "foundation/base/list.h"
#include "foundation/math/umath.h"
#include "sim/iface/animated_driver.h"
#include "sim/iface/ice_scene.h"
#include "sim/iface/sim_handles.h"

class IVehicle;
class SpaceNode;
class WorldModel;
struct TextureInfo;

enum eAnimProperty : int {
    kAnimPropertyRaceStart = 0,       // no reader
    kAnimPropertyAnimatesCars = 1,    // the scene drives the cars
    kAnimPropertyReleaseCarsAtEnd = 2, // the cars go back to the game once the scene is finished
};

class CAnimProperty : public bTNode<CAnimProperty> {
public:
    CAnimProperty(eAnimProperty id, bool enabled) : mId(id), mEnabled(enabled) {}
    eAnimProperty mId;
    bool mEnabled;
};

// Everything a scene animates other than cars.
class IAnimEntity {
public:
    virtual ~IAnimEntity() = default;
    virtual bool Init(void* record, SpaceNode* parent) = 0;
    virtual void Purge() = 0;
    virtual u32 GetInstanceNameHash() const = 0;
    virtual SpaceNode* GetSpaceNode() const = 0;
    virtual void SetTime(float t) = 0;
    virtual void UpdateTimeStep(float dt) = 0;
    virtual void RenderEffects(void* view, int flags) { (void)view, (void)flags; }
    virtual void SetupWorldModel(const u32* modelHashes, u32 renderFlags, bool flag) { (void)modelHashes, (void)renderFlags, (void)flag; }
    virtual WorldModel* GetWorldModel() const { return nullptr; }
    virtual void UpdateGroundPlacement() {}
    virtual int GetTypeID() const { return 0; }
    virtual CAnimCtrl* GetAnimCtrl() const { return nullptr; }
    virtual float HandleSceneSkipped() { return -1.0f; }
    virtual void SetLoop(int) {}
    virtual void BreakLoop(int) {}
    virtual bool IsFinishedClips() const { return false; }
};

// The car a seated character sits in.
class CCharacterVehicle {
public:
    CCharacterVehicle();
    virtual ~CCharacterVehicle() = default;
    IVehicle* mCar = nullptr;        // null while unseated
    SpaceNode* mCarNode = nullptr;   // owned (a node of the pool)
    bMatrix4 mCarMatrix;             // identity until the car renderer hands one
};

class CBasicCharacterAnimEntity : public IAnimEntity, public IAnimatedDriver {
public:
    // Characters' roles, chosen from the skeleton name when the alternative animation is used.
    enum Role : int { kNone = -1, kFlagGirl = 0, kTrackSide = 1, kHub = 2, kFaceBlur = 4, kBip38 = 7, kFlares = 8, kBip28 = 10, kFloodLight = 11, kFlagMan = 12 };

    CBasicCharacterAnimEntity() { bIdentity(&mInitialLocalMatrix); }
    ~CBasicCharacterAnimEntity() override { Purge(); }
    bool Init(void* record, SpaceNode* parent) override;
    void Purge() override;
    u32 GetInstanceNameHash() const override { return mInstanceHash; }
    SpaceNode* GetSpaceNode() const override { return mNode; }
    void SetTime(float t) override;
    void UpdateTimeStep(float dt) override;
    void UpdateGroundPlacement() override;
    // The shadow under the role's two shadow bones, or the flood light's pool (role 11).
    void RenderEffects(void* view, int flags) override;
    void SetupWorldModel(const u32* modelHashes, u32 renderFlags, bool flag) override;
    WorldModel* GetWorldModel() const override { return mWorldModel; }
    // Shows or hides its world model (hidden while the car renderer draws it).
    void SetModelEnabled(bool on);
    int GetTypeID() const override { return int(mTypeId); }
    CAnimCtrl* GetAnimCtrl() const override { return mManager ? mManager->mCtrl : nullptr; }
    float HandleSceneSkipped() override { return mManager ? mManager->HandleSceneSkipped() : -1.0f; }
    void SetLoop(int clip) override;
    void BreakLoop(int clip) override;
    bool IsFinishedClips() const override { return mManager && mManager->mPastTheEnd; }
    // IAnimatedDriver: the car renderer's matrix of a seated character.
    void SetCarMatrix(const bMatrix4& carMatrix) override;

    // The clip segments of this character (by instance hash) go to its manager in their order.
    void InitClips(CAnimClipData* clips, int count);
    void ApplyCarRot();
    bool FindWorldBonePosition(int bone, bVector3* out) const;
    CCharacterVehicle& GetCharactersVehicle() { return mVehicle; }
    static void StartGroundPlacement();
    // Seats every character with a negative placement in its cinematic car.
    static void LinkCharacterParts(IAnimEntity* const* entities, int count);
    // A ground quad from bone a to bone b (render axes): d the unit ground-plane
    // direction from b to a ((1, 0) when they coincide) scaled by along, n =
    // (-d.y, d.x) scaled by across; corners a + d - n, a + d + n, b - d + n,
    // b - d - n, all at the height.
    static void GroundQuad(const bVector3& a, const bVector3& b, float height, float along, float across, float (*corners)[3]);
    // Columns 0 and 1: the two shadow bones (1 also the flares' bone), 4 the face-pixelation bone.
    static const int kBoneMap[12][5];

    u32 mTypeId = 0;
    u32 mInstanceHash = 0;
    SpaceNode* mNode = nullptr;          // owned
    const u32* mModelHashes = nullptr;   // in the record: the world model's names
    WorldModel* mWorldModel = nullptr;   // owned (the renderer's); null when none could be made
    bool mModelEnabled = true;           // false while the car renderer draws it
    CCharacterVehicle mVehicle;
    bool mPassenger = false;
    CAnimCtrlManager* mManager = nullptr; // owned; its controller animates the body
    bool mGroundPlacement = true;
    int mPlacement = 0;                  // 99 became 0; negative: seated in car -n
    bool mHasGroundHeight = false;
    bool mCastsShadow = true;
    bool mNamedSkeleton = false;         // false: the "ROOT" skeleton
    bool mNeverPlaceAgain = false;
    float mGroundHeight = 0.0f;
    int mRole = kNone;
    bMatrix4 mInitialLocalMatrix;

    static int gNewFrame[AnimSceneFormat::kGroundGroups];
    static float gGroupGroundHeight[AnimSceneFormat::kGroundGroups];
};

class CPropAnimEntity : public IAnimEntity {
public:
    ~CPropAnimEntity() override { Purge(); }
    bool Init(void* record, SpaceNode* parent) override;
    void Purge() override;
    u32 GetInstanceNameHash() const override { return mInstanceHash; }
    SpaceNode* GetSpaceNode() const override { return mNode; }
    void SetTime(float) override {}
    void UpdateTimeStep(float) override {}
    WorldModel* GetWorldModel() const override { return mWorldModel; }
    int GetTypeID() const override { return int(mTypeId); }

    u32 mTypeId = 0;
    u32 mInstanceHash = 0;
    SpaceNode* mNode = nullptr; // owned
    const u32* mModelHashes = nullptr;
    WorldModel* mWorldModel = nullptr; // owned (the renderer's)
    bool mPlaceOnGround = true;
};

// A motion-capture face: never stays in a scene (its Init fails).
class CUCapAnimEntity : public IAnimEntity {
public:
    bool Init(void*, SpaceNode*) override { return false; }
    void Purge() override {}
    u32 GetInstanceNameHash() const override { return 0; }
    SpaceNode* GetSpaceNode() const override { return nullptr; }
    void SetTime(float) override {}
    void UpdateTimeStep(float) override {}
};

namespace CAnimEntityFactory {
IAnimEntity* CreateAnimEntity(int typeId); // null for a type no entity has
}

// The characters' effects: 0 draws no shadows. The textures are looked up as a
// scene starts (InitCharacterEffects) and forgotten as it goes.
extern int RenderCharacterShadows;
extern TextureInfo* CharacterShadowTexture;
extern TextureInfo* FloodLightTexture;
void InitCharacterEffects();
// The effects of every live scene in a view the renderer draws (an eView).
void RenderAnimSceneEffects(void* view, int flags);

// One animated car of a scene.
struct CarAnimationState {
    CAnimCtrl* mMain = nullptr;     // the body
    CAnimCtrl* mSteering = nullptr; // bone 1 translation: steering, gas, brake
    CAnimCtrl* mControls = nullptr; // bone 1 translation: hand brake, clutch, nitrous
    HSIMABLE mVehicle = nullptr;
    int mPlacements = 0;            // since reset; 0: no previous position
    UMath::Vector3 mPrevious{0, 0, 0}; // simulation space
    int mIndex = -1;                // the slot number while used
    float mRideHeight = 0.0f;       // metres
    UMath::Matrix4 mPitch = UMath::Matrix4::kIdentity;

    IVehicle* GetVehicle() const;
    void SetVehicle(IVehicle* v);
};
constexpr int kCarAnimationStates = 38; // cars 1-30, "cop1", cops 2-8
extern CarAnimationState gCarAnimationStates[kCarAnimationStates];
extern bool gNISUseRoadOrientation;
void ResetCarAnimState(IVehicle* vehicle);

class CAnimScene : public ICEScene {
public:
    // The node in the player's list of live scenes (the scene itself is 16-byte aligned, its list's sentinel is not).
    class Link : public bTNode<Link> {
    public:
        explicit Link(CAnimScene* scene) : mScene(scene) {}
        bool IsLinked() const { return mNext != this; }
        void Unlink() {
            Remove();
            mNext = mPrev = this;
        }
        CAnimScene* mScene;
    };

    enum ePlayStatus : int { kStopped = 0, kPaused = 1, kPlaying = 2 };

    // A scene without data (tests of its users); the player makes scenes with data.
    CAnimScene() : CAnimScene(nullptr, 0) {}
    CAnimScene(CAnimSceneData* data, int cameraTrack);
    ~CAnimScene() override;
    CAnimScene(const CAnimScene&) = delete;
    CAnimScene& operator=(const CAnimScene&) = delete;

    static int GenerateHandle();
    static int& HandleCounter();

    bool Init();
    bool Purge();

    // ICEScene
    u32 GetSceneHash() const override;
    int GetCameraTrackNumber() const override { return mCameraTrack; }
    void HandleCameraFinished() override;
    bool IsControllingCamera() const override { return mControllingCamera; }
    // The scene lets go of the camera for the rest of its run.
    void StopControllingCamera() { mControllingCamera = false; }
    bool IsCameraFixingElevation() const override;
    float GetTimeTotalLength() const override { return mTotalLength; }
    float GetTimeElapsed() const override { return mElapsed; }
    void SetTime(float t) override;
    bool Pause() override { return ChangePlayStatus(kPaused); }
    bool UnPause() override { return ChangePlayStatus(kPlaying); }
    bool IsPlaying() const override { return mStatus == kPlaying; }
    bool IsPaused() const override { return mStatus == kPaused; }
    bool IsQueueing() const override { return false; }
    const bMatrix4& GetOrientation() const override { return mRotation; }
    const bVector4& GetPosition() const override { return mWorldMatrix.v3; }

    bool Play() { return ChangePlayStatus(kPlaying); }
    bool Stop() { return ChangePlayStatus(kStopped); }
    bool ChangePlayStatus(ePlayStatus request);
    void ResetTime();
    void JumpToEnd();
    void SkipOverNIS();
    bool IsFinished() const;
    void UpdateTime(float dt);
    bool BindToGame();
    bool UnBindToGame();
    bool IsBound() const { return mBound; }
    int GetKind() const;

    bool SetPropertyEnabled(eAnimProperty id, bool enabled);
    bool IsPropertyEnabled(eAnimProperty id) const;
    void AddProperty(eAnimProperty id, bool enabled);
    CAnimProperty* FindProperty(eAnimProperty id) const;

    bool FlagGirlExists() const;
    bool IsFlagGirlFinished() const;
    void SetFlagGirlLoop();
    void BreakFlagGirlLoop();
    bool FlagGirlCollisionExists(const bVector3& boxMin, const bVector3& boxMax, const bVector3& carPosition) const;

    void CreateAnimEntities();
    void ClearAnimEntities();
    void RenderEffects(void* view, int flags);
    int CountEntities() const { return mEntityCount; }
    IAnimEntity* Entity(int i) const { return mEntities[i]; }
    // The character whose world model carries the name (bStringHash of its
    // first model name); null when none does.
    CBasicCharacterAnimEntity* GetAnimEntityWithModelName(const char* name) const;

    // Animated cars.
    void SetCarAnimationPositions();
    void CreateCarAnimationControllers();
    void ClearCarAnimationController(int slot);
    void ClearCarAnimationControllers();
    void ClearCarAnimStates();
    void AnimatedCars_Bind();
    void AnimatedCars_UnBind();
    void AnimatedCars_ResetToBeginning();
    void AnimatedCars_ClearLastCarPosition();
    void AnimatedCars_SetTime(float t);
    void AnimatedCars_Update(float dt);
    void AnimatedCars_SetMainAndWheels(CarAnimationState* state, float dt);
    void EnableAICarControl(IVehicle* vehicle);

    Link mLink{this};
    int mID = 0; // the handle: 1 to 65,535
    CAnimSceneData* mData = nullptr;
    IAnimEntity** mEntities = nullptr; // owned, with the entities; mEntityCapacity long
    int mEntityCount = 0, mEntityCapacity = 0;
    CAnimClipData* mClips = nullptr; // owned copies the characters' clip managers point at
    ePlayStatus mStatus = kStopped;
    float mElapsed = 0.0f, mAnimTime = 0.0f, mLastStep = 0.0f, mEntityStep = 0.0f, mCarTime = 0.0f;
    int mFrameCounter = 0;
    float mTotalLength = 0.0f; // seconds
    bTList<CAnimProperty> mProperties;
    bool mFrameLocked = false;
    bool mBound = true;        // scenes without data count as bound (users' tests)
    int mCameraTrack = 0;
    bool mControllingCamera = true;
    bool mHasAnimatedCars = false;
    bool mLooping = false;
    bMatrix4 mRotation, mTranslation, mWorldMatrix;
    SpaceNode* mSceneNode = nullptr; // owned
    float mOriginHeight = 0.0f;
    bool mCameraFinished = false;
    bool mFlagGirl = false; // a flag girl was made (set by CreateAnimEntities; users' tests set it)
    bool mOwnedByPlayer = false;
    CAnimCmdManager* mCmdManager = nullptr; // owned; nothing sets it yet
    // The stop-motion look a cinematic's event switches, and its frame count
    // (restarted with each switch). Nothing draws the look yet.
    bool mStopMotion = false;
    int mStopMotionFrame = 0;
};
