// Skid marks: strips of at most eight ground points that a tyre's skid maker
// lays one sample at a time, grouped for culling into clans (64 m square
// cells of the ground). Sets and clans come from fixed pools and are recycled
// least recently used first, so the marks on the track cost a fixed budget.
// The display frame draws the clans of each player view after the scenery.
#pragma once
#include "foundation/base/list.h"
#include "foundation/base/plist.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class Clan;
class SkidMaker;
class SlotPool;
class View;
class VehicleRenderConn;
class eView;
struct TextureInfo;

void RenderClans(View* view); // the clans of a player view, after the scenery

enum eDecalEffectType : int { DECAL_SKID = 0, DECAL_SCRAPE = 1, NUM_DECAL_TYPES = 2 };
enum eSkidTextureSegment : int { SKID_BAND_0 = 0, SKID_BAND_1 = 1, SKID_BAND_2 = 2, SKID_BAND_3 = 3 };

// One point of a mark, 16 bytes: the across vector in 1/64 units, the intensity as 255ths.
struct SkidSegment {
    float mCentre[3];
    s8 mAcross[3];
    u8 mIntensity;

    void SetPoints(const bVector3* centre, const bVector3* across);
    void GetPoints(bVector3* centre, bVector3* across) const; // across may be null
    void GetEndPoints(bVector3* left, bVector3* right) const;
};
static_assert(sizeof(SkidSegment) == 16);

class SkidSet : public bTNode<SkidSet> {
public:
    static constexpr int kMaxSegments = 8;
    static constexpr float kMinLength[NUM_DECAL_TYPES] = {0.25f, 0.1f};
    static constexpr float kMaxLength[NUM_DECAL_TYPES] = {3.0f, 1.0f};
    static constexpr int kLayoutColumns[NUM_DECAL_TYPES] = {1, 1};
    static constexpr int kLayoutRows[NUM_DECAL_TYPES] = {4, 4};
    static constexpr u32 kDefaultColour = 0x80808080u;
    // A road surface's skid decal index (0 to 7) to its texture band.
    static constexpr eSkidTextureSegment Decal2TextureMap[8] = {SKID_BAND_2, SKID_BAND_1, SKID_BAND_0, SKID_BAND_3,
                                                                SKID_BAND_3, SKID_BAND_2, SKID_BAND_1, SKID_BAND_0};

    SkidSet(SkidMaker* maker, bVector3* centre, bVector3* across, eDecalEffectType type, eSkidTextureSegment band,
            float intensity);
    virtual ~SkidSet();
    SkidSet(const SkidSet&) = delete;
    SkidSet& operator=(const SkidSet&) = delete;

    // From the set pool; null when it is missing or full (the maker recycles first).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    // 0: the point was taken or the set was finished (a sharp bend drops the
    // point); 1: the set is full and nothing changed.
    virtual int AddSegment(bVector3* centre, bVector3* across, bool, float intensity);
    void SetTextureCoord(int columns, int rows);
    void FinishedAddingSkids();
    float GetLastIntensity() const;
    void Render(eView* view, u8 fade);

    int GetNumSegments() const { return mNumSegments; }
    const SkidSegment& GetSegment(int i) const { return mSegments[i]; }
    eSkidTextureSegment GetBand() const { return mBand; }
    eDecalEffectType GetType() const { return mType; }
    SkidMaker* GetMaker() const { return mMaker; }
    Clan* GetClan() const { return mClan; }
    const bVector3& GetBoxMin() const { return mBoxMin; }
    const bVector3& GetBoxMax() const { return mBoxMax; }
    const bVector3& GetCentre() const { return mCentre; }
    float GetSegmentLength() const { return mSegmentLength; }
    const float* GetTextureCoord(int corner) const { return mUV[corner]; }

    static void InitSkids(int count);
    static void CloseSkids();
    static void DeleteAllSkids();
    static int GetNumSkidSets();  // pool size; 0 when closed
    static int GetNumLiveSets();  // sets on the ground
    static bList m_SkidSetList;   // all sets, most recently drawn or created first
    static SlotPool* SkidSetSlotPool;
    static TextureInfo* SkidTextureInfo[NUM_DECAL_TYPES];
    // The car's base paint colour (0xRRGGBBAA) for sets a car lays; empty: the default colour.
    static u32 (*sBasePaintColour)(const VehicleRenderConn* car);

    static int sQuadsDrawn; // every quad handed to the draw since start-up (tests and the frame's checks read it)

    u32 mColour = kDefaultColour;

private:
    friend class Clan;
    friend class SkidMaker;
    bVector3 mDirection{0.0f, 0.0f, 0.0f};
    float mSegmentLength = 0.0f;
    Clan* mClan = nullptr;
    bPNode* mClanNode = nullptr;
    SkidMaker* mMaker;
    eDecalEffectType mType;
    bVector3 mBoxMax, mBoxMin;
    SkidSegment mSegments[kMaxSegments];
    eSkidTextureSegment mBand;
    int mNumSegments = 0;
    bVector3 mCentre;
    float mUV[4][2];
};

class SkidMaker {
public:
    SkidMaker() = default;
    ~SkidMaker() { MakeNoSkid(); }
    SkidMaker(const SkidMaker&) = delete;
    SkidMaker& operator=(const SkidMaker&) = delete;

    void MakeSkid(const VehicleRenderConn* car, bVector3* centre, bVector3* across, eDecalEffectType type,
                  eSkidTextureSegment band, float intensity);
    void MakeNoSkid();
    // Null when no set pool exists.
    SkidSet* CreateNewSkidSet(bVector3* centre, bVector3* across, eDecalEffectType type, eSkidTextureSegment band,
                              float intensity);
    SkidSet* GetCurrentSet() const { return mCurrentSkidSet; }

private:
    friend class SkidSet;
    SkidSet* mCurrentSkidSet = nullptr;
};

class Clan : public bTNode<Clan> {
public:
    static constexpr int kNumClans = 40;
    static constexpr u32 kRefreshFrames = 300; // a drawn clan moves to the front at most this often

    Clan(const bVector3* p, u32 key);
    ~Clan();
    Clan(const Clan&) = delete;
    Clan& operator=(const Clan&) = delete;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    // The cell of a point: floor(x / 64) and floor(y / 64), kept in range for any coordinate.
    static int CellOf(float v);
    static u32 GetKey(const bVector3* p);
    // The clan of p's cell, made (recycling the least recently used when the pool is full) when missing.
    // Null when no clan pool exists.
    static Clan* GetClan(const bVector3* p);
    void Render(View* view);

    u32 GetCellKey() const { return mKey; }
    u32 GetLastUsed() const { return mLastUsed; }
    const bVector3& GetBoxMin() const { return mBoxMin; }
    const bVector3& GetBoxMax() const { return mBoxMax; }
    bPList<SkidSet>& Sets() { return mSets; }

    static bList ClanList; // most recently used first
    static SlotPool* ClanSlotPool;
    static int GetNumClans();

private:
    friend class SkidSet;
    friend void RenderClans(View* view);
    bPList<SkidSet> mSets; // oldest first
    u32 mKey;
    u32 mLastUsed = 0;
    [[maybe_unused]] bVector3 mPoint;
    bVector3 mBoxMin, mBoxMax;
};

// WorldTime frames (1/60 s) the clans stamp their use with.
u32 SkidWorldFrames();
// Tests set the clock the clans read; null returns to the world timer.
void SetSkidClockForTests(u32 (*clock)());
