// What the renderer keeps for one drawn car: the model of every part slot at
// every LOD the car is drawn with, the body and brake markers, wheel sizes,
// the positions effects leave the car from, and the small lookups other
// subsystems make on it.
#pragma once
#include "cars/data/ride_info.h"
#include "cars/loading/car_texture_inventory.h"
#include "cars/rendering/car_part_culler.h"
#include "cars/rendering/car_sculpt.h"
#include "physics/damage/damage_zone.h"
#include "render/shading/dynamic_light.h"
#include "render/shading/light_flare.h"
#include "render/assets/replacement_textures.h"
#include "foundation/math/bvector.h"

class eModel;
class View;
struct TextureInfo;
namespace Attrib {
class Collection;
}
struct ePositionMarker;

inline constexpr int kNumCarPartModelSlots = 113; // part slots 0..112
inline constexpr int kNumCarPartLods = 5;
inline constexpr int kNumCarEffectPositions = 28;

// A slot's model at one LOD and whether it is hidden.
class CarPartModel {
public:
    eModel* GetModel() const { return mModel; }
    void SetModel(eModel* model) { mModel = model; } // keeps the hidden bit
    void Hide(bool hide) { mHidden = hide ? 1 : 0; }
    bool IsHidden() const { return mHidden != 0; }

private:
    eModel* mModel = nullptr;
    u8 mHidden = 0;
};

// A position effects leave the car from: car space, render axes.
struct CarEmitterPosition {
    CarEmitterPosition* mNext = nullptr;
    bVector3 mPosition{0.0f, 0.0f, 0.0f};
    const ePositionMarker* mMarker = nullptr; // null for a position made from numbers
};

// The 1,024-handle pool the part models come from: six cars at up to five
// LODs of their drawn slots (see the note in the source).
inline constexpr int kCarPartModelPoolSlots = 1024;
void InitCarRenderPools(); // the model pool (start-up calls it through InitCarRender)
void InitCarEffects();
void CloseCarEffects();
// Tests only: forgets the pools before the heap is reset under them.
void CarRenderResetForTests();
// Parts left undrawn because the model pool was full (since start-up).
int GetNumCarPartModelsRefused();

const char* GetCarRenderUsageString(CarRenderUsage u);
// 0 (count 0) for a position taken from the wheels, else 1 with the entry's marker count.
int GetNumCarEffectMarkerHashes(int position, int& count);

// What each of a car's lights glows with this frame, before the clamp to 1.
struct CarLightIntensities {
    float mHead[2] = {};    // left, right
    float mBrake[3] = {};   // left, right, centre
    float mReverse[2] = {}; // left, right
    float mCop[3] = {};     // red, blue, white
    bool mWhiteOn = false;
};

// Debug switch: 0 draws no car (a car's Render then reports it drawn). Start value 1.
extern int DrawCars;

class CarRenderInfo {
public:
    explicit CarRenderInfo(RideInfo* ride);
    ~CarRenderInfo();
    CarRenderInfo(const CarRenderInfo&) = delete;
    CarRenderInfo& operator=(const CarRenderInfo&) = delete;

    // After loading: forgets the damage state last shown, so the next one is shown whatever it is.
    void Init();
    void UpdateCarParts();
    void UpdateWheelYRenderOffset();
    // Fills the texture names of the ride and sets every table's names.
    void UpdateReplacementTextures();
    void SwitchSkin(RideInfo* ride);
    void RefreshParts();
    // Repairs the marker pointers after the car's memory moved.
    void Refresh();
    void InitEmitterPositions(const bVector4* wheels);
    // The head and tail light of the car's light pack, named after its type.
    void InitCarDynamicLights();
    void CloseCarDynamicLights();
    // One flare per light marker of the models at the lowest LOD, made again
    // from the models there are now; none without a car type record.
    void CreateCarLightFlares();
    int GetNumLightFlares() const { return mNumLightFlares; }
    const eLightFlare* GetLightFlare(int i) const { return i >= 0 && i < mNumLightFlares ? &mLightFlares[i] : nullptr; }
    int GetEmitterPositions(CarEmitterPosition*& list, const unsigned* hashes, int count);
    // Lights (car_lights.cpp): the light textures from the light bits; the
    // flares at the light markers (the number drawn); the projected headlight.
    void UpdateLightStateTextures();
    CarLightIntensities GetLightIntensities(int forceFlags) const;
    int RenderFlaresOnCar(View* view, const bVector3* pos, const bMatrix4* matrix, int forceFlags, int reflection, int filter,
                          int twoPlayer);
    void RenderTextureHeadlights(View* view, bMatrix4* matrix, unsigned);

    // Damage display (car_damage.cpp). The entries of mWindowTextures; each
    // window shows its undamaged texture until its zone is damaged.
    enum CarReplacementTexIDWindows : unsigned {
        REPLACETEX_WINDOW_SKIN = 0,
        REPLACETEX_WINDOW_FRONT = 1,
        REPLACETEX_WINDOW_REAR = 2,
        REPLACETEX_WINDOW_REAR_DEFROST = 3,
        REPLACETEX_WINDOW_LEFT_FRONT = 4,
        REPLACETEX_WINDOW_LEFT_REAR = 5,
        REPLACETEX_WINDOW_RIGHT_FRONT = 6,
        REPLACETEX_WINDOW_RIGHT_REAR = 7,
        NUM_REPLACETEX_WINDOWS = 8,
    };
    // Every frame from the render connection: a new state shows its dents and cracked glass.
    void SetDamageInfo(const DamageZone::Info& info);
    void SetPlayerDamage(const DamageZone::Info& info);
    // Shows (damaged) or hides the models of slots first to last at every LOD of the range.
    void SetCarDamageState(bool damaged, unsigned firstSlot, unsigned lastSlot);
    // Texture name hashes: undamaged for level 0, damaged for 1, damagedMore above.
    void SetFrontCarGlassDamageState(unsigned level, CarReplacementTexIDWindows window, unsigned undamaged,
                                     unsigned damaged, unsigned damagedMore);
    void SetSideAndRearCarGlassDamageState(unsigned level, CarReplacementTexIDWindows window, unsigned undamaged,
                                           unsigned damaged);
    // The zone takes its first damage between the two states: its glass shatters this frame.
    static bool WillGlassBreak(const DamageZone::Info& current, const DamageZone::Info& before, DamageZone::ID zone);

    // The body's custom paint as 0xRRGGBBAA from its material's diffuse low
    // end (colour times scale, and its alpha); 0 without a custom body paint.
    u32 GetBodyPaint() const;
    u32 FindCarPart(int slot) const;
    u32 HideCarPart(int slot, bool hide);
    eModel* GetModel(int slot, int lod) const;
    bool IsHidden(int slot, int lod) const;
    const ePositionMarker* GetMarker(int i) const { return i >= 0 && i < kNumMarkers ? mMarkers[i] : nullptr; }
    void SetMarkerForTests(int i, const ePositionMarker* m) {
        if (i >= 0 && i < kNumMarkers) mMarkers[i] = m;
    }
    const CarEmitterPosition* GetEmitterPositionList(int p) const {
        return p >= 0 && p < kNumCarEffectPositions ? mEmitterPositions[p] : nullptr;
    }
    // Tests only: a position of kind p at a marker, as a model's marker gives it.
    void AddEmitterPositionForTests(int p, const ePositionMarker* marker);

    // Drawing in one view (car_drawing.cpp). GetLOD: the body LOD, -1 when
    // the car is not drawn. PreRender: 1 when it is to be drawn. Render: 1 when
    // drawn or deliberately not (the flash's off phase), 0 when culled. The
    // wheel arrays hold four body-space matrices each.
    int GetLOD(View* view, const bVector3* pos, const bMatrix4* body, int reduced, int& bodyLOD, int& tireLOD);
    int PreRender(View* view, const bVector3* pos, const bMatrix4* world, const bMatrix4* body, int reduced);
    int Render(View* view, const bVector3* pos, const bMatrix4* world, const bMatrix4* body, const bMatrix4* wheels,
               const bMatrix4* wheelSteering, const bMatrix4* wheelSpin, u32 flags, int, unsigned options, int reduced,
               float shadowParam);
    // The sculpt highlight over a front-end car placed by body; nothing while
    // no sculpt renderer is set up for the car.
    void RenderHighlight(View* view, const bMatrix4* body);
    // The ground shadow under the car: a 4 x 4 grid over the body's box
    // (widened, pushed away from the sun) in the space it is drawn in, with
    // its texture coordinates and the alpha its height above the ground leaves.
    struct ShadowGrid {
        bVector3 mVertices[16];
        float mUV[16][2];
        u8 mAlpha;
        bool mCarSpace; // drawn with the car's matrix (the front end), else in world space
    };
    void BuildAmbientShadow(const bVector3* pos, const bMatrix4* car, ShadowGrid& grid) const;
    void DrawAmbientShadow(View* view, const bVector3* pos, const bMatrix4* car);
    // The reset flash: the timer runs from -0.07 to 0.05 s while flashing, the car hidden above 0.
    void UpdateFlashing(float wallDt);

    static constexpr int kNumMarkers = 10;
    // A car's lights and cop lights: markers past this are left without a flare and counted.
    static constexpr int kMaxLightFlares = 32;
    int mNumLightFlaresRefused = 0;
    // Model textures pointed at the car's own: the rear copies of front
    // models, painted parts (by paint mode), windows, lights, skinned windows.
    eReplacementTextureTable<9> mMiscTextures;
    eReplacementTextureTable<2> mPaintTextures;
    eReplacementTextureTable<2> mBodyPaintTextures;
    eReplacementTextureTable<8> mWindowTextures;
    eReplacementTextureTable<11> mLightTextures;
    eReplacementTextureTable<8> mSkinnedWindowTextures;
    UsedCarTextureInfo mUsedTextureInfo{};
    RideInfo* mRideInfo;
    const CarTypeInfo* mCarTypeInfo = nullptr;
    CARPART_LOD mMinLOD = CARPART_LOD_A, mMaxLOD = CARPART_LOD_A;
    int mKitArtIndex = 0;
    bVector3 mBoundingBoxMin{0.0f, 0.0f, 0.0f}, mBoundingBoxMax{0.0f, 0.0f, 0.0f}, mBoundingBoxCentre{0.0f, 0.0f, 0.0f};
    bVector3 mPivotPosition{0.0f, 0.0f, 0.0f};
    // The car's ecar record (the type's own, else the class default); null when neither exists.
    const Attrib::Collection* mAttributes = nullptr;
    bVector4 mTireOffsets[4] = {};     // x, y, z and the tyre radius in w
    float mCamber[2] = {};             // the ecar's front and rear camber (0 without)
    float mWheelYRenderOffsets[4] = {};
    float mWheelWidthScales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mWheelRadiusScales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mWheelWidths[2] = {0.225f, 0.225f};
    float mWheelRadii[2] = {0.32f, 0.32f};
    float mBrakeMarkerY[2] = {0.0f, 0.0f};
    u16 mEmitterPositionsReady = 0;
    float mFlareTimeOffset = 0.0f; // 0..1, added to the time for flare flicker; drawn per car
    float mBoundingRadius = 3.0f;  // m, for the car's on-screen size
    float mFlashTimer = 0.0f;
    u32 mHeadlightColour = 0x80605050u; // what the render connection gives the headlight
    eDynamicLightPack mDynamicLightPack;
    eDynamicLight mDynamicLights[2]; // headlight, tail light: linked into the pack while the car lives
    CarPartCuller mPartCuller;
    // The outline of the zone being sculpted, named by the shapes bound when the state was made.
    AutoSculptRender mAutoSculptRender;
    // Handed over by the render connection every served frame.
    u8 mFlashing = 0;
    bool mNitrous = false;
    u16 mSteerAngles[2] = {};  // 65,536 per turn
    float mWheelSpeeds[4] = {}; // m/s
    float mAnimTime = 0.0f;     // s
    float mFrameDt = 0.0f;      // s
    DamageZone::Info mDamageInfo;       // the last state received
    DamageZone::Info mPlayerDamageInfo; // the last state shown
    u32 mLitLights = 0, mBrokenLights = 0, mGlassOffLights = 0, mDamagedWindows = 0, mCrackedWindows = 0;
    // Written by drawing.
    int mBodyLOD = -1, mTireLOD = -1;
    int mPreRenderFrame = -1;
    float mCameraDistance = 0.0f;
    int mNumModelsSubmitted = 0; // by the last Render: what tests and traces read
    u32 mLastRenderFlags = 0;    // the flags the last Render drew the body with
    TextureInfo* mShadowTexture = nullptr; // "CARSHADOW", the default standing in; not owned
    float mGroundHeight = 0.0f;      // under the car, set by each Render
    float mShadowFloorOffset = 0.0f; // a front-end car's origin above its floor

private:
    void FreeModel(int slot, int lod);
    bool NewModel(int slot, int lod, u32 hash);
    void ExpandBox(const eModel* model);
    const ePositionMarker* Marker(int slot, int lod, const char* name) const;
    void ShowGlassDamage(const DamageZone::Info& info);

    CarPartModel mPartModels[kNumCarPartModelSlots][kNumCarPartLods];
    const ePositionMarker* mMarkers[kNumMarkers] = {};
    CarEmitterPosition* mEmitterPositions[kNumCarEffectPositions] = {};
    eLightFlare mLightFlares[kMaxLightFlares] = {};
    s16 mLightFlareSlots[kMaxLightFlares] = {}; // the slot each flare's marker came from
    int mNumLightFlares = 0;
    bool mBoxEmpty = true;
    bool mLightsLinked = false; // both dynamic lights are in the pack's list
};
