// Light flares: loading the sections' flare packs, the parameter table of the
// flare types, and drawing one flare as one or two camera-facing quads.
#include "render/shading/light_flare.h"

#include "foundation/base/data_fault.h"
#include "foundation/base/setting_registry.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "render/assets/texture_pack.h"
#include "render/engine/render_hooks.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/shading/aligned_sub_chunk.h"
#include "render/shading/light_material.h"
#include "render/shading/render_maths.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/camera.h"
#include "sim/iface/nis.h"

#include <cmath>
#include <cstring>


int DrawLightFlares = 1;
int poolOFF = 0;
int flarelogic = 1;
int FGstate = 0;
// How far the box around a flare is grown for the visibility test of environment-map flares.
float LightFlareEnvmapExpandSize = 2.0f;
// Degrees a normal flare turns while it crosses the full width of the view.
float FlareSweep = 240.0f;
// Cosine of the half angle of the cone in which headlight beams show: 0.96 is about 16 degrees.
float RainInTheHeadlights = 0.96f;
float MINreflectionStretch = 1.2f;
float MAXreflectionStretch = 10.0f;
// Overwritten for every reflected flare from the minimum and maximum above, so a value set here
// from outside doesn't last.
float reflectionStretch = 10.0f;
// Non-zero while the attribute data has still to be read; UpdateLightFlareParameters clears it
// after one successful pass.
int LightFlareParametersVoveUpdating = 1;
namespace {
const SettingRegistration sDrawLightFlaresSetting("DrawLightFlares", DrawLightFlares, 0, 1);
const SettingRegistration sPoolOffSetting("poolOFF", poolOFF, 0, 1);
} // namespace
// When set, it receives each quad just before the quad is rendered.
void (*gLightFlareQuadObserver)(const View*, const eLightFlare*, int, const ePoly&, TextureInfo*) = nullptr;

// ---- packs

namespace {

// The first sNumPacks entries are in use, without gaps. They point into the loaded chunks' own
// memory, so an entry must go before its chunk does.
eLightFlarePackHeader* sPacks[kMaxLightFlarePacks];
int sNumPacks = 0;

using SubData = AlignedSubData;

bool AlignedData(bChunk* c, u8* base, SubData* out, DataFault* fault) {
    return AlignedSubChunkData(c, base, LightFlareData::kDataAlignment, "flare pack", out, fault);
}

// Finds the header and the flare array and checks the count against the
// array's chunk; a pack that is not version 3 is no pack, flares and all.
bool CheckPack(bChunk* pack, eLightFlarePackHeader** header, SubData* flares, DataFault* fault) {
    u8* base = reinterpret_cast<u8*>(pack);
    if (!pack->IsContainer()) return SetDataFault(fault, 0, "flare pack 0x%X is not a container", pack->GetID());
    bChunk* end = pack->GetNext();
    *header = nullptr;
    *flares = SubData{nullptr, 0};
    for (bChunk* c = pack->GetFirstChunk(); c < end; c = c->GetNext()) {
        const u64 at = u64(reinterpret_cast<u8*>(c) - base);
        // The room for a chunk header is tested first, because GetSize reads that header. Sizes
        // are compared with the bytes left, so a huge size can't wrap an address.
        if (reinterpret_cast<u8*>(end) - reinterpret_cast<u8*>(c) < ptrdiff_t(sizeof(bChunk)) ||
            c->GetSize() > u64(reinterpret_cast<u8*>(end) - c->GetData()))
            return SetDataFault(fault, at, "flare pack sub-chunk overruns the pack");
        SubData d{};
        if (c->GetID() == LightFlareData::kChunkHeader) {
            if (!AlignedData(c, base, &d, fault)) return false;
            // The header is used in place through a cast, so a shorter one would be read past its
            // end.
            if (d.mSize < sizeof(eLightFlarePackHeader))
                return SetDataFault(fault, at, "flare pack header of %u bytes, %u needed", d.mSize,
                                    unsigned(sizeof(eLightFlarePackHeader)));
            if (*header) return SetDataFault(fault, at, "flare pack with a second header");
            *header = reinterpret_cast<eLightFlarePackHeader*>(d.mData);
        } else if (c->GetID() == LightFlareData::kChunkFlares) {
            if (!*header) continue; // flares before any header belong to no pack
            if (!AlignedData(c, base, &d, fault)) return false;
            if (flares->mData) return SetDataFault(fault, at, "flare pack with a second flare array");
            *flares = d;
        }
    }
    const eLightFlarePackHeader* h = *header;
    // A missing header or another version is no fault. The loader sees the same two cases and
    // keeps no pack for them.
    if (!h || h->mVersion != LightFlareData::kVersion) return true;
    // Computed in 64 bits, so a huge count can't wrap round to a small size and pass the test.
    const u64 bytes = u64(h->mNumFlares) * sizeof(eLightFlare);
    if (bytes > flares->mSize)
        return SetDataFault(fault, flares->mData ? u64(flares->mData - base) : u64(reinterpret_cast<const u8*>(h) - base) + 0x50,
                            "flare count %u exceeds the flare array's %u bytes", h->mNumFlares, flares->mSize);
    if (flares->mData)
        for (u32 i = 0; i < h->mNumFlares; ++i) {
            // The type selects parameter entries when the flare is drawn, so the whole array is
            // checked once here. The field is signed, hence the test for negative values.
            const eLightFlare& f = reinterpret_cast<const eLightFlare*>(flares->mData)[i];
            if (f.mType < 0 || f.mType >= LightFlareData::kNumTypes)
                return SetDataFault(fault, u64(flares->mData - base) + u64(i) * sizeof(eLightFlare) + offsetof(eLightFlare, mType),
                                    "flare %u has type %d, not 0 to 31", i, f.mType);
        }
    return true;
}

// The fault's offset counts from the pack's start; adding the pack's place in the bundle gives a
// position that can be looked up in the file.
void Report(bChunk* pack, u64 offset, const char* text) {
    OSReport("%s @0x%X: flare pack refused: %s\n", bChunkLoadingBundleName(), unsigned(bChunkLoadingBundleOffset(pack) + offset),
             text);
}

} // namespace

int GetNumLightFlarePacks() { return sNumPacks; }
eLightFlarePackHeader* GetLightFlarePack(int index) { return index >= 0 && index < sNumPacks ? sPacks[index] : nullptr; }
// Only forgets the packs; the detach hook isn't called.
void eResetLightFlarePacksForTests() { sNumPacks = 0; }

// Returns 0 only for a chunk of another kind. A refused pack still returns 1, since the chunk was
// this loader's to handle.
int LoaderLightFlares(bChunk* chunk) {
    if (chunk->GetID() != LightFlareData::kChunkPack) return 0;
    eLightFlarePackHeader* h = nullptr;
    SubData flares{};
    DataFault fault;
    if (!CheckPack(chunk, &h, &flares, &fault)) {
        Report(chunk, fault.mOffset, fault.mText);
        return 1;
    }
    if (!h) return 1;
    const bool convert = h->mSwapped == 0; // the file's byte order is the host's: only the colours change order
    // Marks the pack in its own memory, so loading the same memory again doesn't convert the
    // colours a second time.
    h->mSwapped = 1;
    if (h->mVersion != LightFlareData::kVersion) return 1;
    if (sNumPacks >= kMaxLightFlarePacks) {
        OSReport("%s: flare pack of section %u refused: all %d packs in use\n", bChunkLoadingBundleName(), h->mSectionNumber,
                 kMaxLightFlarePacks);
        return 1;
    }
    eLightFlare* list = reinterpret_cast<eLightFlare*>(flares.mData);
    // An empty pack stores null, which is why code that walks a pack tests the pointer as well as
    // the count.
    if (!h->mFlares.TrySet(h->mNumFlares ? list : nullptr)) {
        Report(chunk, 0, "placed above 4 GB");
        return 1;
    }
    if (convert)
        for (u32 i = 0; i < h->mNumFlares; ++i) list[i].mColour = PlatConvertColor(list[i].mColour);
    // Listed only after every check and the colour conversion, so a pack in the list is ready to
    // draw, and the hook is told last.
    sPacks[sNumPacks++] = h;
    if (gLightFlareHooks.mAttach) gLightFlareHooks.mAttach(int(h->mSectionNumber), h);
    return 1;
}

int UnloaderLightFlares(bChunk* chunk) {
    if (chunk->GetID() != LightFlareData::kChunkPack) return 0;
    for (int i = 0; i < sNumPacks; ++i) {
        eLightFlarePackHeader* h = sPacks[i];
        const u8* p = reinterpret_cast<const u8*>(h);
        // The stored header lies inside the data of the chunk it came from, so its address tells
        // which entry belongs to the chunk being unloaded.
        if (p < chunk->GetData() || p >= chunk->GetData() + chunk->GetSize()) continue;
        // Closes the gap and keeps the load order; for the last entry it moves nothing.
        std::memmove(&sPacks[i], &sPacks[i + 1], sizeof(sPacks[0]) * size_t(sNumPacks - i - 1));
        --sNumPacks;
        if (gLightFlareHooks.mDetach) gLightFlareHooks.mDetach(int(h->mSectionNumber));
        return 1;
    }
    return 1; // refused at load or not version 3
}

namespace {
const bChunkLoader sLightFlareLoader(LightFlareData::kChunkPack, &LoaderLightFlares, &UnloaderLightFlares);
}

// ---- parameters and textures

namespace {

// The built-in look of the 32 entries, until the attribute data replaces it.
constexpr LightFlareParams kInitialParams[LightFlareData::kNumTypes] = {
    {0, 64, 100, 120, 170, 80, 1.45f, 0.8f, 0.01f, 0.048f, 0},     // 0
    {28, 28, 100, 120, 140, 20, 3, 0.8f, 0.01f, 0.015f, 1},        // 1
    {20, 30, 128, 25, 25, 120, 0.45f, 0.2f, 0.01f, 0.03f, 2},      // 2
    {20, 30, 128, 25, 25, 120, 0.45f, 0.2f, 0.01f, 0.03f, 2},      // 3
    {20, 20, 255, 255, 255, 128, 1.2f, 0.2f, 0.005f, 0.01f, 2},    // 4
    {20, 20, 128, 128, 128, 128, 1, 0.2f, 0.005f, 0.01f, 2},       // 5
    {40, 50, 128, 0, 0, 150, 1, 1, 0.01f, 0.02f, 0},               // 6
    {40, 50, 0, 0, 128, 150, 1, 1, 0.01f, 0.02f, 0},               // 7
    {30, 40, 128, 128, 128, 128, 1, 1, 0.01f, 0.02f, 0},           // 8
    {40, 50, 128, 0, 0, 150, 1, 1, 0.01f, 0.02f, 0},               // 9
    {40, 50, 0, 0, 128, 150, 1, 1, 0.01f, 0.02f, 0},               // 10
    {30, 40, 128, 128, 128, 128, 1, 1, 0.01f, 0.02f, 0},           // 11
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 12
    {1, 4, 100, 120, 140, 16, 1, 0, 0, 0.1f, 1},                   // 13
    {10, 10, 110, 75, 0, 150, 1, 2.7f, 0.001f, 0.1f, 2},           // 14
    {10, 10, 110, 0, 0, 150, 1, 4, 0.001f, 0.1f, 2},               // 15
    {10, 10, 0, 0, 120, 150, 1, 4, 0.001f, 0.1f, 2},               // 16
    {30, 30, 110, 75, 0, 150, 1, 4, 0.001f, 0.1f, 2},              // 17
    {30, 30, 110, 10, 0, 150, 1, 4, 0.001f, 0.1f, 2},              // 18
    {1, 10, 0, 100.5f, 20, 70, 1, 1, 0.07f, 0.07f, 2},             // 19
    {1, 10, 105, 26.5f, 0, 70, 1, 1, 0.07f, 0.07f, 2},             // 20
    {1, 20, 255, 255.5f, 255, 255, 1, 5, 0.8f, 1, 1},              // 21
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 22
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 23
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 24
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 25
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 26
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 27
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 28
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 29
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 30
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},            // 31
};

// All zero until Params has copied the built-in values, so readers go through Params.
LightFlareParams SingleLightFlareParameters[LightFlareData::kNumTypes] = {};
bool sParamsSet = false;

// Fills the table on first use and again after eResetLightFlareParameters has cleared the flag.
LightFlareParams* Params() {
    if (!sParamsSet) {
        std::memcpy(SingleLightFlareParameters, kInitialParams, sizeof SingleLightFlareParameters);
        sParamsSet = true;
    }
    return SingleLightFlareParameters;
}

eTexture sFlareTextures[LightFlareData::kNumTextures];
eTexture sReflectionTexture;
bool sTexturesNamed = false;

void NameTextures() {
    if (sTexturesNamed) return;
    sTexturesNamed = true;
    for (int i = 0; i < LightFlareData::kNumTextures; ++i) sFlareTextures[i].SetNameHash(LightFlareData::kTextureHashes[i], nullptr);
}

// A texture may be known by name while its image isn't loaded; such a texture can't be drawn with.
bool HasData(const TextureInfo* t) { return t != nullptr && t->mImageData.Get() != nullptr; }

} // namespace

LightFlareParams* QueryLightFlareParams(int entry) { return entry >= 0 && entry < LightFlareData::kNumTypes ? &Params()[entry] : nullptr; }

// Writes the parameter entries for a type and returns how many there are, 0 for a type out of
// range. Two entries mean two quads for one flare.
int GetLightFlareParameterEntries(int type, int out[2]) {
    if (type < 0 || type >= LightFlareData::kNumTypes) return 0;
    if (type == 0 || type == 8 || type == 9) {
        out[0] = 0, out[1] = 1;
        return 2;
    }
    // Types 1 to 7 move up by one, types 10 to 13 move down by one, and the rest stay: 7 gives 8,
    // 10 gives 9, 14 gives 14.
    out[0] = type <= 7 ? type + 1 : type <= 13 ? type - 1 : type;
    return 1;
}

// Makes the next query start from the built-in values and lets the attribute data be read again.
void eResetLightFlareParameters() {
    sParamsSet = false;
    LightFlareParametersVoveUpdating = 1;
}

void UpdateLightFlareParameters() {
    if (!LightFlareParametersVoveUpdating) return;
    // The database exists once any collection of the class can be asked for;
    // the first one stands for the class.
    bool any = false;
    for (u32 key : LightFlareData::kAttribKeys) any = any || Attrib::FindCollection(LightFlareData::kAttribClass, key) != nullptr;
    if (!any) return;
    // Cleared only once data was found, so calls made before the database exists simply try again
    // later.
    LightFlareParametersVoveUpdating = 0;
    // Params copies the built-in values first if needed. Writing to the table without it would let
    // a later first call overwrite the attribute data.
    LightFlareParams* p = Params();
    for (int i = 0; i < LightFlareData::kNumTypes; ++i) {
        Attrib::Instance inst(Attrib::FindCollection(LightFlareData::kAttribClass, LightFlareData::kAttribKeys[i]));
        inst.SetDefaultLayout(sizeof(LightFlareAttribLayout));
        LightFlareAttribLayout l{};
        // An instance without a layout takes the shared default data, so each entry is replaced
        // even when its own collection is missing.
        if (const void* data = inst.GetLayoutPointer()) std::memcpy(&l, data, sizeof l);
        else std::memcpy(&l, Attrib::DefaultDataArea, sizeof l);
        LightFlareParams& e = p[i];
        // Colours are stored as 0 to 1 and used as 0 to 255.
        e.mRed = l.mColour[0] * 255.0f, e.mGreen = l.mColour[1] * 255.0f, e.mBlue = l.mColour[2] * 255.0f;
        e.mAlpha = l.mColour[3] * 255.0f;
        e.mCameraOffset = l.mCameraOffset;
        e.mFacingPower = l.mFacingPower;
        e.mMinSize = l.mMinSize;
        e.mMinDepthScale = l.mMinDepthScale;
        e.mMaxSize = l.mMaxSize;
        e.mMaxDepthScale = l.mMaxDepthScale;
        e.mTexture = l.mTexture;
    }
}

TextureInfo* GetLightFlareTexture(int index) {
    NameTextures();
    return index >= 0 && index < LightFlareData::kNumTextures ? sFlareTextures[index].GetTextureInfo() : nullptr;
}

TextureInfo* GetLightFlareReflectionTexture() {
    // A zero name hash means the texture hasn't been named yet, so the name is set on the first
    // call only.
    if (sReflectionTexture.GetNameHash() == 0) sReflectionTexture.SetNameHash(LightFlareData::kReflectionTextureHash, nullptr);
    return sReflectionTexture.GetTextureInfo();
}

void eInitLightFlareTextures() { NameTextures(); }

// ---- drawing one flare

namespace {

// False when no game-flow hook is set.
bool Racing() { return gRenderHooks.mGameFlowState && gRenderHooks.mGameFlowState() == 6; }

bool IsHeadlightBeam(int type) { return (type >= 14 && type <= 16) || (type >= 22 && type <= 28) || type == 30; }

float Channel(float v) { return v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v; }

// Starts from a box with no size at the point and grows it, so a flare whose centre is just off
// screen still counts as visible.
bool BoxVisible(const View* view, const bVector3& p, float grow) {
    bVector3 lo = p, hi = p;
    bExpandBoundingBox(&lo, &hi, &p, grow);
    return view->GetVisibleState(&lo, &hi, nullptr) != EVISIBLESTATE_NOT_VISIBLE;
}

// Changes from the simulation's axes to the renderer's: (1, 2, 3) becomes (3, -1, 2). The
// world-height query below does the reverse with (-y, z, x).
bVector3 RenderFromSim(const bVector3& s) { return bVector3(s.z, -s.x, s.y); }

const bMatrix4 kFlareIdentity = [] {
    bMatrix4 m;
    bIdentity(&m);
    return m;
}();

} // namespace

// Red goes in the top byte and alpha in the lowest: 255, 128, 0, 64 gives 0xFF800040.
u32 PackLightFlareColour(float r, float g, float b, float a) {
    return u32(Channel(r)) << 24 | u32(Channel(g)) << 16 | u32(Channel(b)) << 8 | u32(Channel(a));
}

void eBuildAssociatedLight(eLightFlare*, float) {}

// Returns 0 when the flare is culled or can't be drawn, and 1 when it got as far as the quads,
// even if each was skipped for lack of a texture. A non-zero colour replaces the computed one and
// has the alpha ORed into it, so its low byte should be 0.
int eRenderLightFlare(View* view, eLightFlare* flare, const bMatrix4* local, float intensity, eLightReflexionType reflexion,
                      flareType kind, float, float mirrorHeight, unsigned colour, float sizeScale) {
    if (!DrawLightFlares || !flare || !local || !view || !view->GetCamera()) return 0;
    const Camera* camera = view->GetCamera();
    const bVector3 eye = camera->GetPosition();
    const float w = 0.0f; // the wetness of the view's rain: no view has rain yet
    // Set before the visibility test below, which grows its box by this value.
    if (kind == FLARE_REFLECT) reflectionStretch = MINreflectionStretch + w * (MAXreflectionStretch - MINreflectionStretch);
    const bVector3 stored(flare->mPosition[0], flare->mPosition[1], flare->mPosition[2]);
    bVector3 p;
    eMulVector(&p, local, &stored);

    // The reflection views work out the height of the mirrored flare and store it in the flare
    // itself, where a later call of kind FLARE_REFLECT finds it.
    if (view->mID == EVIEW_PLAYER1_REFLECTION || view->mID == EVIEW_PLAYER2_REFLECTION) {
        if (mirrorHeight != 0.0f) {
            if (p.z < eye.z - 10.0f) return 0;
            // Mirrors the height about the surface: a flare at 4 over a surface at 1 lands at -2.
            flare->mReflectionHeight = 2.0f * mirrorHeight - p.z;
        } else if (flare->mReflectionHeight == eLightFlare::kReflectionUnknown || reflexion == LIGHT_REFLEXION_RECOMPUTE) {
            if (p.z < eye.z - 10.0f) return 0;
            float h = 0.0f;
            // Reached only while the height is unknown or a new one is asked for, so a flare that
            // moves needs LIGHT_REFLEXION_RECOMPUTE. A failed query stores kNoReflection, which
            // keeps the query from being repeated every frame.
            if (!Racing()) flare->mReflectionHeight = p.z;
            else if (gLightFlareHooks.mWorldHeight && gLightFlareHooks.mWorldHeight(bVector3(-p.y, p.z, p.x), &h))
                flare->mReflectionHeight = 2.0f * h - p.z;
            else flare->mReflectionHeight = eLightFlare::kNoReflection;
        }
    }

    bVector3 dir(flare->mDirection[0], flare->mDirection[1], flare->mDirection[2]);
    if (kind == FLARE_REFLECT) {
        if (flare->mReflectionHeight == eLightFlare::kReflectionUnknown || flare->mReflectionHeight == eLightFlare::kNoReflection)
            return 0;
        p.z = flare->mReflectionHeight;
        if (!BoxVisible(view, p, reflectionStretch)) return 0;
        // Mirroring in a level surface turns only the vertical part of the direction round.
        dir.z = -dir.z;
    } else if (kind == FLARE_ENVMAP) {
        if (!BoxVisible(view, p, LightFlareEnvmapExpandSize)) return 0;
    } else if (eViewPlatInterface::GetVisibleStateSB(view, &p, nullptr) == EVISIBLESTATE_NOT_VISIBLE) {
        return 0;
    }

    if (IsHeadlightBeam(flare->mType)) {
        // Beams show in the two players' main views only, not in reflections, glow or the
        // environment map.
        if (view->mID != EVIEW_PLAYER1 && view->mID != EVIEW_PLAYER2) return 0;
        const ICameraMover* mover = view->GetCameraMover();
        if (const CameraAnchor* anchor = mover ? mover->GetAnchor() : nullptr) {
            const bVector3 at = RenderFromSim(anchor->mGeomPos);
            const bVector3 forward = RenderFromSim(bVector3(anchor->mGeomRot.v0.x, anchor->mGeomRot.v0.y, anchor->mGeomRot.v0.z));
            bVector3 u = bSub(stored, at);
            bNormalize(&u, &u);
            const float c = bDot(&forward, &u);
            // Outside the cone nothing is drawn, so the division below starts at 0 on its edge.
            if (c < RainInTheHeadlights) return 0;
            const bVector3 look = camera->GetDirection();
            const float ahead = bDot(&forward, &look);
            // Replaces the caller's intensity. It rises from 0 at the cone's edge to 1 on its
            // axis, so 0.98 gives 0.02 / 0.04 = 0.5, and fades out as the camera turns away from
            // the car's forward direction.
            intensity = (c - RainInTheHeadlights) / (1.0f - RainInTheHeadlights) * (ahead > 0.0f ? ahead : 0.0f);
        }
    }

    const bVector3 toEye = bSub(eye, p);
    const float d2 = bDot(&toEye, &toEye);
    // Squared distances: fading starts at about 173 units and ends at 200. The environment map
    // uses about 55 and 77 instead.
    float nearD2 = 30000.0f, farD2 = 40000.0f;
    if (kind == FLARE_ENVMAP) {
        intensity *= 1.5f;
        sizeScale *= 2.5f;
        nearD2 = 3000.0f, farD2 = 6000.0f;
    } else if (kind == FLARE_REFLECT) {
        intensity *= w;
    }
    if (d2 > farD2) return 0;
    // Linear in the squared distance, so 35000 gives 0.5. The early return above keeps the result
    // from going below 0.
    const float fade = d2 > nearD2 ? 1.0f - (d2 - nearD2) / (farD2 - nearD2) : 1.0f;

    bVector3 t;
    bNormalize(&t, &toEye);
    // Only the three axis rows are used, since a direction must not pick up the matrix's
    // translation.
    bVector3 worldDir(dir.x * local->v0.x + dir.y * local->v1.x + dir.z * local->v2.x,
                      dir.x * local->v0.y + dir.y * local->v1.y + dir.z * local->v2.y,
                      dir.x * local->v0.z + dir.y * local->v1.z + dir.z * local->v2.z);
    float facing = bDot(&t, &worldDir);
    // A two-sided flare is as bright from behind; a one-sided one drops to 0 there.
    if (flare->mFlags & eLightFlare::kTwoSided) facing = std::fabs(facing);
    else if (facing < 0.0f) facing = 0.0f;

    const bMatrix4& cm = camera->GetCameraMatrix();
    // The third column of the camera matrix gives the depth along the view direction.
    const float depth = p.x * cm.v0.z + p.y * cm.v1.z + p.z * cm.v2.z + cm.v3.z;
    // A size that grows with depth looks constant on screen. The clamp to each entry's depth
    // scales further down limits this, so the flare shrinks when far off and grows when very near.
    const float s = view->mH != 0.0f ? depth / view->mH : 0.0f;

    int entries[2];
    const int numEntries = GetLightFlareParameterEntries(flare->mType, entries);
    const bool glow = view->mID == EVIEW_PLAYER1_GLOW || view->mID == EVIEW_PLAYER2_GLOW;
    const bool nis = UTL::Singleton<INIS>::Exists();
    for (int k = 0; k < numEntries; ++k) {
        const LightFlareParams& e = *QueryLightFlareParams(entries[k]);
        TextureInfo* texture = kind == FLARE_REFLECT ? GetLightFlareReflectionTexture() : GetLightFlareTexture(int(e.mTexture));
        if (!HasData(texture)) continue;
        // A copy for each entry, because the steps below change it and the second quad must start
        // from the same intensity.
        float i = intensity;
        // Only directional flares are capped at 1. Others can exceed it: an intensity of 1.5 with
        // sizes 20 and 30 gives 35.
        if (flare->mFlags & eLightFlare::kDirectional) {
            i *= ePowf(facing, e.mFacingPower);
            if (i > 1.0f) i = 1.0f;
        }
        float size = e.mMinSize + i * (e.mMaxSize - e.mMinSize);
        if (size <= 0.0f) continue;
        bVector3 centre;
        // Moves the quad from the flare towards the eye, so that it stands in front of the surface
        // it belongs to. The offset is halved while an INIS instance exists.
        bScaleAdd(&centre, &p, &t, nis ? e.mCameraOffset * 0.5f : e.mCameraOffset);
        const float depthScale = s < e.mMinDepthScale ? e.mMinDepthScale : s > e.mMaxDepthScale ? e.mMaxDepthScale : s;
        size *= depthScale * sizeScale;
        // Taken before the glow reduction, which is meant for the colour alone; swapping the two
        // lines would dim the alpha too.
        const float alpha = fade * e.mAlpha * i;
        if (glow) i *= 0.46f;
        const float red = e.mRed * i, green = e.mGreen * i, blue = e.mBlue * i;

        // The first two columns of the camera matrix are the view's right and up axes in world
        // space, so the quad faces the camera.
        bVector3 right(cm.v0.x, cm.v1.x, cm.v2.x), up(cm.v0.y, cm.v1.y, cm.v2.y);
        if (kind == FLARE_NORMAL) {
            bVector3 screen;
            eViewPlatInterface::GetScreenPosition(view, &screen, &p);
            const int width = eViewPlatInterface::GetPixelWidth(view);
            // A view without a width would divide by zero; its quad stays unturned.
            if (width > 0) {
                // A full turn is 65536 steps. In the middle of the view the flare has turned 120
                // of its 240 degrees, which is 21845 steps. The cast to 16 bits wraps negative
                // angles and those over a full turn.
                const long long turns = (long long)(65536.0f * FlareSweep * screen.x / float(width));
                const u16 angle = u16(turns / 360);
                // Turning about the view's own depth axis spins the quad without tilting it away
                // from the camera.
                bVector3 axis(cm.v0.z, cm.v1.z, cm.v2.z);
                bNormalize(&axis, &axis);
                bMatrix4 turn;
                eCreateAxisRotationMatrix(&turn, axis, angle);
                bVector3 r2, u2;
                bVector4 r4(right.x, right.y, right.z, 0.0f), u4(up.x, up.y, up.z, 0.0f), o;
                eMulVector(&o, &turn, &r4);
                r2 = bVector3(o.x, o.y, o.z);
                eMulVector(&o, &turn, &u4);
                u2 = bVector3(o.x, o.y, o.z);
                right = r2, up = u2;
            }
        }
        bScale(&right, &right, size);
        bScale(&up, &up, size);
        // Only the up axis is stretched, which draws the reflection out into a tall streak.
        if (kind == FLARE_REFLECT)
            bScale(&up, &up, flare->mPosition[2] - flare->mReflectionHeight < 4.0f ? reflectionStretch * 0.5f : reflectionStretch);

        // Each channel is kept within its byte, so a bright flare cannot spill into its neighbour.
        const u32 word = colour != 0 ? colour | u32(Channel(alpha)) : PackLightFlareColour(red, green, blue, alpha);
        ePoly poly;
        // Signs for right and up at each corner, going round the quad in order.
        const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        for (int c = 0; c < 4; ++c) {
            poly.mCorners[c][0] = centre.x + sx[c] * right.x + sy[c] * up.x;
            poly.mCorners[c][1] = centre.y + sx[c] * right.y + sy[c] * up.y;
            poly.mCorners[c][2] = centre.z + sx[c] * right.z + sy[c] * up.z;
            poly.mCorners[c][3] = 0.0f;
            poly.mColours[c] = word;
        }
        if (gLightFlareQuadObserver) gLightFlareQuadObserver(view, flare, entries[k], poly, texture);
        // The corners are already in world space, so the matrix is the identity.
        eViewPlatInterface::Render(view, &poly, texture, &kFlareIdentity, 0, 0.0f);
    }
    return 1;
}

// Draws the flares of the sections around the eye. It needs both section hooks and does nothing
// outside the racing state.
void eRenderWorldLightFlares(View* view, int kind) {
    if (!DrawLightFlares || !Racing() || !view || !view->GetCamera() || !gLightFlareHooks.mVisibleSections ||
        !gLightFlareHooks.mSectionPack)
        return;
    const bVector3 eye = view->GetCamera()->GetPosition();
    const s16* sections = nullptr;
    const int n = gLightFlareHooks.mVisibleSections(eye.x, eye.y, &sections);
    for (int i = 0; i < n; ++i) {
        eLightFlarePackHeader* pack = gLightFlareHooks.mSectionPack(sections[i]);
        // A visible section need not have a flare pack.
        if (!pack) continue;
        const bVector3 lo(pack->mBBoxMin[0], pack->mBBoxMin[1], pack->mBBoxMin[2]);
        const bVector3 hi(pack->mBBoxMax[0], pack->mBBoxMax[1], pack->mBBoxMax[2]);
        // One test on the pack's box saves testing each of its flares.
        if (view->GetVisibleState(&lo, &hi, nullptr) == EVISIBLESTATE_NOT_VISIBLE) continue;
        // Flares in a pack are stored in world space, hence the identity matrix, and they stand
        // still, so a reflection height found once is kept.
        eLightFlare* flares = pack->mFlares.Get();
        for (u32 f = 0; flares && f < pack->mNumFlares; ++f)
            eRenderLightFlare(view, &flares[f], &kFlareIdentity, 1.0f, LIGHT_REFLEXION_KEEP, flareType(kind), 1.0f, 0.0f, 0,
                              1.0f);
    }
}
