// Inside render/assets only: the side records that hold a loaded list's and a
// loaded solid's lists (handles may live anywhere in the host's address space,
// so these lists keep native links outside the 4-byte slots of the records),
// and the children of a checked solid container.
#pragma once
#include "foundation/base/list.h"
#include "foundation/base/plist.h"
#include "render/assets/solid.h"

class TexturePack;

struct eSolidListRuntime {
    bNode mLink; // on SolidListHeaderList; first, so a node is its record
    eSolidListHeader* mHeader;
    bPList<TexturePack> mPacks;           // packs the list's solids draw from
    bPList<eSolidTextureEntry> mPending;  // one record per texture still on the default
};

struct eSolidRuntime {
    bNode mLink; // on SolidList or InvalidSolidList; first, so a node is its record
    eSolid* mSolid;
    eSolidListHeader* mHeader; // null: loaded without a list
    bTList<eModel> mModels;    // handles connected to the solid
    Ptr32<eSolidTextureEntry> mTextureTable;
    Ptr32<eSolidLightMaterialEntry> mLightMaterials;
    bool mValid;
};

// The loaded lists (their side records), most recently searched first.
extern bList SolidListHeaderList;
inline eSolidListRuntime* SolidListOf(bNode* n) { return reinterpret_cast<eSolidListRuntime*>(n); }
// Loaded solids (their side records) whose platform data was accepted, and those whose was not.
extern bList SolidList, InvalidSolidList;

// After a list or entry loads: handles waiting for their solid connect, or,
// during a move, the moved handles rejoin their solids.
void NotifySolidLoader();
// A solid leaves: its handles go to its other copy, wait unattached, or, during a move, wait for it.
void NotifySolidUnloader(eSolid* solid);

// The children of one solid container, found by its check.
struct SolidParts {
    eSolid* mSolid = nullptr;
    eSolidTextureEntry* mTextures = nullptr;
    eSolidLightMaterialEntry* mLightMaterials = nullptr;
    u32* mAddressTable = nullptr;   // the count word; the offsets follow
    u8* mAddressBase = nullptr;     // where the offsets count from
    eSmoothingHeader* mSmoothing = nullptr;
    u8* mSmoothingKeys = nullptr;
    u32 mNumSmoothingKeys = 0;
    u8* mSmoothVertices = nullptr;
    u32 mNumSmoothVertices = 0;
    ePositionMarker* mMarkers = nullptr;
    u32 mNumMarkers = 0;
    eMorphTarget* mMorphTargets = nullptr;
    eSolidSelectionHeader* mSelection = nullptr;
    eSolidSelectionSet* mSelectionSets = nullptr;
    static constexpr int kMaxBlocks = 64;
    u16* mSelectionBlocks[kMaxBlocks] = {};
    int mNumSelectionBlocks = 0;
    eSolidPcaHeader* mPca = nullptr;
    u8* mPcaA = nullptr;
    u8* mPcaB = nullptr;
    bChunk* mPlatform = nullptr;
    eSolidPlatInfo* mPlatInfo = nullptr;
    eSolidStrip* mStrips = nullptr;
    u8* mVertexData = nullptr;
    u8* mMorphSource = nullptr;
    u8* mMorphed = nullptr;
    u16* mMorphIndex = nullptr;
};

// Checks a solid container at offset at (for the fault) and finds its children.
// A list header container at offset at: its header record (its index attached) on success.
bool CheckSolidListHeaderContainer(bChunk* container, u32 at, DataFault* fault, eSolidListHeader** header);
bool CheckSolidParts(bChunk* solid, u32 at, const eSolidListHeader* header, DataFault* fault, SolidParts* parts);
