// The HUD's map of the track in a corner of the player's view: the track's
// map texture streamed onto the base image and placed by the offsets file
// (turned by 180 degrees when the flip file lists the map), with the player's
// arrow, the other racers and ghosts, the finish line and the checkpoint or
// sector marks on it. Car and checkpoint icons are clones made once at
// construction into pools of 20 and 16 and handed out again every update.
#pragma once
#include "fe/ingame/hud/hud_element.h"
#include "foundation/math/bvector.h"

class FEObject;
class FEGroup;

// Another racer as the map draws it (plane positions: simulation (x, y, z) is (z, -x)).
struct MinimapRacer {
    bVector2 mPosition{0.0f, 0.0f};
    bVector2 mDirection{0.0f, 1.0f};
    bool mFinished = false;  // every bit of the finished reasons set
    bool mHuman = false;
    bool mSameClass = true; // counted in the player's car class
};

// What the map asks of the layers above the front end. Installed by the
// program; an empty entry gives the answer its comment names.
struct MinimapCalls {
    // A whole file as bMalloc'd bytes (the map frees them with bFree), null
    // when it cannot be read; empty: the file layer.
    char* (*mReadFile)(const char* name, int& size) = nullptr;
    // The track's map texture name (at most size - 1 characters); empty: read
    // through the event hash and the track's minimap data.
    bool (*mTrackMinimap)(char* out, int size) = nullptr;
    // Streams one texture; done runs with the hash once it is in. Empty: it never arrives.
    void (*mLoadTexture)(u32 hash, void (*done)(u32 hash)) = nullptr;
    void (*mUnloadTexture)(u32 hash) = nullptr; // empty: nothing
    // The player's car; empty: none (nothing is drawn).
    bool (*mPlayerCar)(const IPlayer* player, bVector2& position, bVector2& direction) = nullptr;
    // The i-th racer to draw besides the player (racers that are out, hidden
    // or not racing are left out by the caller); false past the last. Empty: none.
    bool (*mRacer)(const IPlayer* player, int i, MinimapRacer& out) = nullptr;
    // The i-th active ghost car; false past the last. Empty: none.
    bool (*mGhost)(int i, bVector2& position, bVector2& direction) = nullptr;
    // The finish line, snapped to the road; empty: none.
    bool (*mFinishLine)(bVector2& position, bVector2& direction) = nullptr;
    // The i-th mark of the race variant (2: the race's checkpoints, 4: the
    // world's sector triggers); false past the last. Empty: none.
    bool (*mMark)(int variant, int i, bVector2& position, bVector2& direction) = nullptr;
};
inline constinit MinimapCalls gMinimapCalls;

// Where a map sits: the world point (simulation x and z) at the map's origin,
// the map's rotation in degrees and world units per map unit.
struct MinimapPlacement {
    float mOffsetX = 0.0f, mOffsetY = 0.0f;
    float mRotation = 0.0f;
    float mScale = 1.0f;
};

namespace MinimapFiles {
inline constexpr const char* kOffsets = "MINI_MAPS\\MinimapOffsets.moo";
inline constexpr const char* kFlip = "MINI_MAPS\\MinimapFlip.hoo";
inline constexpr int kMaxName = 63;
inline constexpr int kErrorSize = 256;

// The map's placement from the offsets file's text: its command ("NAME:")
// followed by four numbers. False when the map is not listed, and false with
// error naming the file and the line when its line is malformed (fewer or
// bad numbers, a scale of 0 or included files).
bool ReadOffsets(const char* fileName, const char* text, int length, const char* map, MinimapPlacement& out,
                 char* error, int errorSize);
// The flip file lists the map's command (arguments, if any, are ignored).
bool ListsMap(const char* fileName, const char* text, int length, const char* map);
} // namespace MinimapFiles

class Minimap : public HudElement {
public:
    static constexpr int kCarIcons = 20, kCheckpointIcons = 16;
    static constexpr u32 kPlayerArrow = 0xB32FCC0Eu, kCarTemplate = 0xFD82C857u, kFinishImage = 0xE926598Au;
    static constexpr u32 kFinishedSwatch = 0x00EC8F7Au, kHumanSwatch = 0x69BB9F9Au, kOtherClassSwatch = 0x66C12A18u;
    static constexpr u32 kGhostTexture = 0x2E3680ECu;
    static constexpr u32 kWhite = 0xFFFFFFFFu;
    static constexpr float kSlowUpdateSeconds = 10.0f;

    Minimap(const char* package, int settingsIndex);
    ~Minimap() override;

    const char* GetDebugName() const override { return "HUD_Minimap"; }
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;

    // False for no name or one over 63 characters, a file that cannot be
    // read, a map it does not list or a malformed line (reported).
    bool LoadMapOffsets(const char* name);
    // A plane point to the package position at which an icon is centred.
    void WorldSpaceToMapSpace(bVector2& p) const;
    void ShowMinimap();
    void HideMinimap();
    // Ignored once 16 are stored.
    void AddCheckpoint(const bVector2& position, const bVector2& direction);

    // The streamer's completion: the base gets the texture, or the texture
    // goes at once when its minimap went first.
    static void FinishLoadingTexture(u32 hash);

    static Minimap* mInstance;
    static u32 mMinimapTextureHash;
    static bool mMinimapVisibleToggle;
    static bool mMinimapTextureLoaded; // the texture of the hash is in (not only asked for)

    const MinimapPlacement& GetPlacement() const { return mPlacement; }
    const bVector2& GetMapOrigin() const { return mMapOrigin; }
    int GetCheckpointCount() const { return mCheckpointCount; }
    bool ShowsRacers() const { return mShowRacers; }
    bool ShowsCheckpoints() const { return mShowCheckpoints; }
    FEObject* GetCarIcon(int i) const { return i >= 0 && i < kCarIcons ? mCarIcons[i] : nullptr; }
    FEObject* GetCheckpointIcon(int i) const { return i >= 0 && i < kCheckpointIcons ? mCheckpointIcons[i] : nullptr; }
    bool IsMapVisible() const;

private:
    FEObject* CloneArt(FEObject* templ);
    FEObject* NextCarIcon();
    FEObject* NextCheckpointIcon();
    void ClearRemainingCarIcons();
    void ClearRemainingCheckpointIcons();
    void UpdateElementArt(const bVector2& position, const bVector2& direction, FEObject* icon);
    void UpdateIcons(IPlayer* player);
    u32 SwatchColour(u32 hash) const;

    int mSettingsIndex;
    FEObject* mMapBase = nullptr;
    FEGroup* mMasterGroup = nullptr;
    MinimapPlacement mPlacement;
    bVector2 mMapOrigin{0.0f, 0.0f};
    FEObject* mPlayerIcon = nullptr;
    FEObject* mCarTemplate = nullptr;
    u32 mCarTexture = 0; // the template's, which racer icons keep
    FEObject* mCheckpointTemplate = nullptr;
    FEObject* mCarIcons[kCarIcons] = {};
    int mNextCarIcon = 0;
    FEObject* mCheckpointIcons[kCheckpointIcons] = {};
    int mNextCheckpointIcon = 0;
    FEObject* mFinishIcon = nullptr;
    bool mHasFinish = false;
    bVector2 mFinishPosition{0.0f, 0.0f}, mFinishDirection{0.0f, 1.0f};
    u32 mFinishedColour = kWhite, mHumanColour = kWhite, mOtherClassColour = kWhite;
    bool mShowRacers = true;
    bool mShowCheckpoints = false;
    bVector2 mCheckpointPositions[kCheckpointIcons] = {};
    bVector2 mCheckpointDirections[kCheckpointIcons] = {};
    int mCheckpointCount = 0;
    unsigned mLastSlowUpdate = 0;
    bool mSlowUpdated = false; // the finish line is placed at the first update
};
