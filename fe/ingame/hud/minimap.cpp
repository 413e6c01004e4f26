// The minimap: its files, the map texture, the transform and the icon pools.
#include "fe/ingame/hud/minimap.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/hud_calls.h"
#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/text_command.h"
#include "foundation/files/bfile.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Places a track's map image in the HUD and, at each update, projects world positions onto it as
// icons. Construction finds the package's art, clones the icon pools, reads the map's placement
// from text files and then asks for its texture, which arrives later through a static completion
// callback. The hash of that texture and the current instance are static, so the callback can tell
// whether the map that asked still exists. Each update first applies the player's map option, then
// hands pool icons out from the first slot and hides the ones left over. The placement has to be
// loaded before a position is projected, because both the icon's place and its angle depend on it.
constexpr int kDalEventVariant = 3014, kDalEventHash = 3023, kDalTrackMinimap = 3068, kMapDalMode = 5054;
constexpr int kSpeedVariant = 2, kSectorVariant = 4, kDriftVariant = 8;
constexpr unsigned kMapClockStopped = 0x7FFFFFFFu;
constexpr float kDegreesToRadians = 0.017453292f, kQuarterTurn = 1.5707964f;
constexpr float kFlipDegrees = 180.0f;
// 63 characters, the colon and the terminating null make 65 bytes.
constexpr int kNameBytes = MinimapFiles::kMaxName + 2; // the name and its ':'

const u32 kShow = bStringHash("SHOW");

// Only the text is upper-cased, so the word must be passed in capitals. The search is bounded by
// length and needs no terminator; null text gives false.
bool ContainsNoCase(const char* text, int length, const char* word) {
    const int n = int(std::strlen(word));
    for (int i = 0; text && i + n <= length; ++i) {
        int k = 0;
        while (k < n && std::toupper(static_cast<unsigned char>(text[i + k])) == word[k]) ++k;
        if (k == n) return true;
    }
    return false;
}

// The length test comes before the formatting, so a command is refused rather than cut: a
// shortened name could match another map's line.
bool CommandOf(const char* map, char (&command)[kNameBytes]) {
    if (!map || std::strlen(map) > size_t(MinimapFiles::kMaxName)) return false;
    std::snprintf(command, sizeof command, "%s:", map);
    return true;
}

// Rotates in place by degrees, taking the cosine as the sine a quarter turn on. The new x waits in
// x2 because the y line still needs the old one: 90 degrees turns (1, 0) into about (0, 1).
void RotateOnMap(float angle, float& x, float& y) {
    const float r = angle * kDegreesToRadians;
    const float c = bSin(r + kQuarterTurn);
    const float s = bSin(r);
    const float x2 = x * c - y * s;
    y = x * s + y * c;
    x = x2;
}

// A whole file through the file layer; null (size 0) when it cannot be read.
char* ReadWhole(const char* name, int& size) {
    // The caller owns the returned bytes and releases them with bFree, whichever branch supplied
    // them.
    size = 0;
    if (gMinimapCalls.mReadFile) {
        char* text = gMinimapCalls.mReadFile(name, size);
        if (!text) size = 0;
        return text;
    }
    char* text = static_cast<char*>(bGetFile(name, &size, 0));
    bFileFlushCachedFiles();
    if (!text) size = 0;
    return text;
}

// Gives 0 when no world timer is installed, which UpdateIcons treats as no running clock.
unsigned MapNow() { return Sim::CallOr(0u, gHudCalls.mWorldTimer); }

} // namespace

// Files -----------------------------------------------------------------------

bool MinimapFiles::ReadOffsets(const char* fileName, const char* text, int length, const char* map,
                               MinimapPlacement& out, char* error, int errorSize) {
    // Clearing the error first lets the caller tell two failures apart: false with an empty error
    // means the map is not listed, false with text means its line or the file was refused.
    if (error && errorSize > 0) error[0] = '\0';
    // Returns false in every case so that a check can report and leave in one statement; the
    // message is cut to the caller's buffer, and a null buffer is allowed.
    auto fail = [&](const char* what, const char* where) {
        if (error && errorSize > 0) std::snprintf(error, size_t(errorSize), "%s: %s at %s", fileName, what, where);
        return false;
    };
    char command[kNameBytes];
    if (!CommandOf(map, command) || length < 0) return false;
    // Mend: the offsets are data from the disc; another file pulled in would
    // be read with the reader's stop-on-error rule.
    if (ContainsNoCase(text, length, "INCLUDESCRIPT:")) return fail("included files are not read", fileName);
    VezevEdozer reader;
    reader.Init(fileName, text, length);
    // A map that is not listed leaves here with the error still empty.
    if (!reader.GetNextCommand(command)) return false;
    float v[4];
    for (float& f : v) {
        const char* word = reader.GetNextArgument();
        if (!word) return fail("the map's line needs four numbers", reader.GetPositionName());
        const char* end = nullptr;
        f = bStrToFloat(word, &end);
        // The number has to use up the whole word, so "12x" is refused, as are infinities and NaN,
        // which would otherwise spread into every icon position.
        if (!end || *end != '\0' || !std::isfinite(f)) return fail("a number is malformed", reader.GetPositionName());
    }
    // Mend: a scale of 0 would divide every position by zero; that map has no minimap.
    if (v[3] == 0.0f) return fail("the scale is 0", reader.GetPositionName());
    // Written only after all the checks, so a failed read leaves the caller's placement as it was.
    out = MinimapPlacement{v[0], v[1], v[2], v[3]};
    return true;
}

// There is no error to hand back: a name that is too long, a negative length or a file with an
// include gives the same false as a map that is not listed.
bool MinimapFiles::ListsMap(const char* fileName, const char* text, int length, const char* map) {
    char command[kNameBytes];
    if (!CommandOf(map, command) || length < 0 || ContainsNoCase(text, length, "INCLUDESCRIPT:")) return false;
    VezevEdozer reader;
    reader.Init(fileName, text, length);
    return reader.GetNextCommand(command) != nullptr;
}

// The element ------------------------------------------------------------------

Minimap* Minimap::mInstance = nullptr;
// 0 means no texture is asked for or held. The value can outlive the minimap that set it, while
// its texture is still streaming.
u32 Minimap::mMinimapTextureHash = 0;
bool Minimap::mMinimapVisibleToggle = true;
bool Minimap::mMinimapTextureLoaded = false;

Minimap::Minimap(const char* package, int settingsIndex) : HudElement(package), mSettingsIndex(settingsIndex) {
    mInstance = this;
    mMapBase = FE::Object::FindObject(package, bStringHash("MINIMAP_BASE"));
    if (mMapBase) mObjects.AddTail(mMapBase);
    mMasterGroup = FE::Object::FindGroup(package, bStringHash("MINIMAP_MASTER_GROUP"));
    if (mMapBase && mMapBase->mData) {
        // Pos is taken as the image's centre, so half the size is subtracted to get the corner
        // that map coordinates count from: centre 100 and width 60 give 70.
        mMapOrigin.x = mMapBase->mData->Pos.x - mMapBase->mData->Size.x * 0.5f;
        mMapOrigin.y = mMapBase->mData->Pos.y - mMapBase->mData->Size.y * 0.5f;
    }
    mPlayerIcon = FE::Object::FindObject(package, kPlayerArrow);
    if (mPlayerIcon) mObjects.AddTail(mPlayerIcon);
    mCarTemplate = FE::Object::FindObject(package, kCarTemplate);
    mCheckpointTemplate = FE::Object::FindObject(package, bStringHash("MINIMAP_ICON_CHECKPOINT"));
    mCarTexture = mCarTemplate ? mCarTemplate->mHandle : 0;
    mFinishIcon = FE::Object::FindObject(package, kFinishImage);
    if (mFinishIcon) mObjects.AddTail(mFinishIcon);
    // The templates only give their looks: they are never drawn themselves.
    FE::Object::SetVisibility(mCarTemplate, false);
    FE::Object::SetVisibility(mCheckpointTemplate, false);
    for (FEObject*& icon : mCarIcons) icon = CloneArt(mCarTemplate);
    for (FEObject*& icon : mCheckpointIcons) icon = CloneArt(mCheckpointTemplate);
    // The swatches are package objects that serve only as colour samples, read here and then
    // hidden.
    mFinishedColour = SwatchColour(kFinishedSwatch);
    mHumanColour = SwatchColour(kHumanSwatch);
    mOtherClassColour = SwatchColour(kOtherClassSwatch);
    for (u32 swatch : {kFinishedSwatch, kHumanSwatch, kOtherClassSwatch})
        FE::Object::SetVisibility(FE::Object::FindObject(package, swatch), false);
    mHasFinish = gMinimapCalls.mFinishLine && gMinimapCalls.mFinishLine(mFinishPosition, mFinishDirection);

    char name[MinimapFiles::kMaxName + 2] = "";
    bool named = false;
    if (gMinimapCalls.mTrackMinimap) {
        named = gMinimapCalls.mTrackMinimap(name, sizeof name);
    } else {
        int event = 0;
        // The event hash selects whose minimap name is read, so the string is looked up only once
        // the hash was obtained.
        named = gTheDALManager.GetInt(kDalEventHash, event, -1) &&
                gTheDALManager.GetString(kDalTrackMinimap, name, sizeof name, event) != 0;
    }
    if (!named || !LoadMapOffsets(name)) {
        HideMinimap();
        return;
    }
    // A texture an earlier minimap still streams (or asked for) goes first.
    if (mMinimapTextureHash != 0) Sim::Call(gMinimapCalls.mUnloadTexture, mMinimapTextureHash);
    // The hash and the cleared flag must be set before the load call: the completion compares
    // against the hash and sets the flag, and it may run before the call returns.
    mMinimapTextureHash = FE::String::HashString("%s", name);
    mMinimapTextureLoaded = false;
    Sim::Call(gMinimapCalls.mLoadTexture, mMinimapTextureHash, &Minimap::FinishLoadingTexture);

    int variant = 0;
    gTheDALManager.GetInt(kDalEventVariant, variant, -1);
    // Only the racers are dropped for this variant; ghosts are still drawn.
    if (variant == kDriftVariant) mShowRacers = false;
    if (variant == kSectorVariant || variant == kSpeedVariant) {
        mShowCheckpoints = true;
        bVector2 p{0.0f, 0.0f}, d{0.0f, 1.0f};
        // Marks are collected once and kept for all later updates. The loop ends at 16, at the
        // first index the hook refuses, or at once without a hook.
        for (int i = 0; i < kCheckpointIcons && gMinimapCalls.mMark && gMinimapCalls.mMark(variant, i, p, d); ++i)
            AddCheckpoint(p, d);
    }
}

Minimap::~Minimap() {
    // A newer minimap may already have registered itself, and its entry must stay.
    if (mInstance == this) mInstance = nullptr;
    // A texture still on its way is unloaded by the completion when it arrives.
    if (mMinimapTextureHash != 0 && mMinimapTextureLoaded) {
        Sim::Call(gMinimapCalls.mUnloadTexture, mMinimapTextureHash);
        mMinimapTextureHash = 0;
        mMinimapTextureLoaded = false;
    }
    ReleaseObjects();
}

// Falls back to white when the package lacks the swatch or its data.
u32 Minimap::SwatchColour(u32 hash) const {
    const FEObject* swatch = FE::Object::FindObject(mPackage, hash);
    return swatch && swatch->mData ? u32(FE::Object::GetObjectColor(swatch)) : kWhite;
}

// Without a template or master group the pool slot stays null, which the drawing code has to
// accept. A copy stays hidden until an update places it.
FEObject* Minimap::CloneArt(FEObject* templ) {
    if (!templ || !mMasterGroup) return nullptr;
    FEObject* copy = templ->Clone(false);
    if (!copy) return nullptr;
    mMasterGroup->AddObject(copy);
    FE::Object::SetVisibility(copy, false);
    mObjects.AddTail(copy);
    return copy;
}

FEObject* Minimap::NextCarIcon() { return mNextCarIcon < kCarIcons ? mCarIcons[mNextCarIcon++] : nullptr; }
FEObject* Minimap::NextCheckpointIcon() {
    return mNextCheckpointIcon < kCheckpointIcons ? mCheckpointIcons[mNextCheckpointIcon++] : nullptr;
}

// Hides the slots this update did not use and rewinds the pool. With 5 icons handed out, slots 5
// to 19 are hidden and the next update starts at 0 again; without the rewind the pool would run
// dry after a few updates.
void Minimap::ClearRemainingCarIcons() {
    for (int i = mNextCarIcon; i < kCarIcons; ++i) FE::Object::SetVisibility(mCarIcons[i], false);
    mNextCarIcon = 0;
}

void Minimap::ClearRemainingCheckpointIcons() {
    for (int i = mNextCheckpointIcon; i < kCheckpointIcons; ++i) FE::Object::SetVisibility(mCheckpointIcons[i], false);
    mNextCheckpointIcon = 0;
}

bool Minimap::LoadMapOffsets(const char* name) {
    if (!name || std::strlen(name) > size_t(MinimapFiles::kMaxName)) return false;
    int size = 0;
    char* text = ReadWhole(MinimapFiles::kOffsets, size);
    if (!text) {
        OSReport("minimap: %s cannot be read: no minimap\n", MinimapFiles::kOffsets);
        return false;
    }
    char error[MinimapFiles::kErrorSize];
    MinimapPlacement placement;
    const bool found = MinimapFiles::ReadOffsets(MinimapFiles::kOffsets, text, size, name, placement, error, sizeof error);
    // Freed before the result is looked at, so both outcomes release it; the error text is in its
    // own buffer.
    bFree(text);
    if (!found) {
        if (error[0]) OSReport("minimap: %s\n", error);
        else OSReport("minimap: %s places no map %s: no minimap\n", MinimapFiles::kOffsets, name);
        return false;
    }
    mPlacement = placement;
    // The placement is already accepted, so trouble with the flip file is reported but does not
    // fail the load.
    char* flip = ReadWhole(MinimapFiles::kFlip, size);
    // A list of text lines, each ended: an empty, cut or binary file is
    // reported rather than read as one that turns no map.
    if (!flip) OSReport("minimap: %s cannot be read: the map is not flipped\n", MinimapFiles::kFlip);
    else if (size <= 0) OSReport("minimap: %s is empty: the map is not flipped\n", MinimapFiles::kFlip);
    else if (std::memchr(flip, 0, size_t(size)) != nullptr)
        OSReport("minimap: %s is not text: the map is not flipped\n", MinimapFiles::kFlip);
    else if (flip[size - 1] != '\n')
        OSReport("minimap: %s is cut short (its last line has no end): the map is not flipped\n", MinimapFiles::kFlip);
    else if (MinimapFiles::ListsMap(MinimapFiles::kFlip, flip, size, name)) FE::Object::SetRotationZ(mMapBase, kFlipDegrees);
    bFree(flip);
    return true;
}

void Minimap::WorldSpaceToMapSpace(bVector2& p) const {
    bVector3 sim;
    CoordSys::RenderToSim(sim, bVector3(p.x, p.y, 0.0f));
    // The offset comes off first because the rotation turns about the map's origin, and the scale
    // then turns world units into map units. With offsets 100 and 100, no rotation, scale 10 and
    // origin (70, 50), simulation x 300 and z 500 become 20 and 40, and end at (90, 10).
    float x = sim.x - mPlacement.mOffsetX;
    float y = sim.z - mPlacement.mOffsetY;
    RotateOnMap(mPlacement.mRotation, x, y);
    p.x = x / mPlacement.mScale + mMapOrigin.x;
    // The y axis is mirrored between the two spaces, hence the minus; the origin is added after it
    // so that only the distance is mirrored.
    p.y = -(y / mPlacement.mScale) + mMapOrigin.y;
}

void Minimap::AddCheckpoint(const bVector2& position, const bVector2& direction) {
    if (mCheckpointCount >= kCheckpointIcons) return;
    mCheckpointPositions[mCheckpointCount] = position;
    mCheckpointDirections[mCheckpointCount] = direction;
    ++mCheckpointCount;
}

bool Minimap::IsMapVisible() const {
    return mMasterGroup && (mMasterGroup->mFlags & FE::kFlagHidden) == 0;
}

void Minimap::ShowMinimap() {
    if (!mMasterGroup) return;
    FE::Object::SetVisibility(mMasterGroup, true);
    mMinimapVisibleToggle = true;
}

// The choice is also kept in the static toggle, from which StartNewMode restores it. Without a
// master group neither the display nor the toggle changes.
void Minimap::HideMinimap() {
    if (!mMasterGroup) return;
    FE::Object::SetVisibility(mMasterGroup, false);
    mMinimapVisibleToggle = false;
}

void Minimap::FinishLoadingTexture(u32 hash) {
    Minimap* map = mInstance;
    // Mend: a texture asked for by an earlier minimap (already replaced) is
    // unloaded too, not put on the new map's base.
    if (!map || hash != mMinimapTextureHash) {
        Sim::Call(gMinimapCalls.mUnloadTexture, hash);
        // Cleared only when it is the current request, so a late arrival for an earlier map does
        // not wipe out the newer map's hash.
        if (hash == mMinimapTextureHash) mMinimapTextureHash = 0;
        return;
    }
    // Set before the base image is checked, so the destructor unloads the texture even if there
    // was no image to show it on.
    mMinimapTextureLoaded = true;
    if (!map->mMapBase || mMinimapTextureHash == 0) return;
    FE::Image::SetTextureHash(map->mMapBase, mMinimapTextureHash);
    FE::Object::SetScript(map->mMapBase, kShow, true);
}

void Minimap::StartNewMode(IPlayer*, int) {
    if (mMinimapVisibleToggle)
        ShowMinimap();
    else
        HideMinimap();
}

void Minimap::Update(IPlayer* player) {
    int mode = 1;
    // The option is read with the player's own settings index, and with the one from construction
    // when there is no player.
    gTheDALManager.GetInt(kMapDalMode, mode, player ? player->GetSettingsIndex() : mSettingsIndex);
    if (mInstance) {
        if (mode != 0)
            mInstance->ShowMinimap();
        else
            mInstance->HideMinimap();
    }
    // The group's hidden flag is tested after the option has been applied above, so a change of
    // the option counts in the same update.
    if (IsVisible() && IsMapVisible() && Sim::CallOr(false, gHudCalls.mRaceExists)) UpdateIcons(player);
}

void Minimap::UpdateElementArt(const bVector2& position, const bVector2& direction, FEObject* icon) {
    // Callers pass pool results and package objects straight in, so a missing icon is simply
    // skipped.
    if (!icon) return;
    bVector2 p = position;
    WorldSpaceToMapSpace(p);
    FE::Object::SetCenter(icon, p.x, p.y);
    FE::Object::SetVisibility(icon, true);
    const unsigned short angle = bATan(direction.y, direction.x);
    // A full turn is 65536 angle units, so 16384 becomes 90 degrees; less the 90 and a map
    // rotation of 0, the icon stays upright. The map's rotation is subtracted so that icons turn
    // with the positions around them.
    FE::Object::SetRotationZ(icon, float(angle) * 360.0f / 65536.0f - (90.0f + mPlacement.mRotation));
}

void Minimap::UpdateIcons(IPlayer* player) {
    bVector2 p{0.0f, 0.0f}, d{0.0f, 1.0f};
    if (!player || !gMinimapCalls.mPlayerCar || !gMinimapCalls.mPlayerCar(player, p, d)) return;
    UpdateElementArt(p, d, mPlayerIcon);
    // The second player's slot is never filled: split screen draws no other player.
    bool poolLeft = true;
    // Racers and ghosts share one pool of 20 and racers draw first: 15 racers leave 5 icons for
    // ghosts. Running out here also skips the ghosts.
    if (mShowRacers && gMinimapCalls.mRacer) {
        MinimapRacer r;
        for (int i = 0; poolLeft && gMinimapCalls.mRacer(player, i, r); ++i) {
            FEObject* icon = NextCarIcon();
            if (!icon) {
                poolLeft = false;
                break;
            }
            FE::Image::SetTextureHash(icon, mCarTexture); // the icon may have shown a ghost
            // The order decides when several apply: a human who has finished gets the finished
            // colour, and the class matters only for unfinished racers who are not human.
            FE::Object::SetColor(icon, r.mFinished ? mFinishedColour
                                       : r.mHuman  ? mHumanColour
                                       : r.mSameClass ? kWhite
                                                      : mOtherClassColour);
            UpdateElementArt(r.mPosition, r.mDirection, icon);
        }
    }
    if (poolLeft && gMinimapCalls.mGhost) {
        // The player's position and direction can be overwritten here because the arrow is already
        // placed.
        for (int i = 0; gMinimapCalls.mGhost(i, p, d); ++i) {
            FEObject* icon = NextCarIcon();
            if (!icon) break;
            FE::Object::SetColor(icon, kWhite);
            // Slots are dealt out afresh at each update, so this one may still carry the car
            // texture of a racer.
            FE::Image::SetTextureHash(icon, kGhostTexture);
            UpdateElementArt(p, d, icon);
        }
    }
    if (mShowCheckpoints)
        for (int i = 0; i < mCheckpointCount; ++i)
            UpdateElementArt(mCheckpointPositions[i], mCheckpointDirections[i], NextCheckpointIcon());
    // Runs even when no marks are shown, which keeps the whole pool hidden and its cursor at 0.
    ClearRemainingCheckpointIcons();
    const unsigned now = MapNow();
    // The finish line does not move, so it is placed at the first update with a running clock and
    // then again only after more than 10 s, which is 40000 ticks of 0.00025 s. The unsigned
    // difference stays right when the clock wraps.
    if (now != 0 && now != kMapClockStopped &&
        (!mSlowUpdated || float(now - mLastSlowUpdate) * 0.00025f > kSlowUpdateSeconds)) {
        mSlowUpdated = true;
        mLastSlowUpdate = now;
        if (mHasFinish) UpdateElementArt(mFinishPosition, mFinishDirection, mFinishIcon);
    }
    // Has to follow both the racers and the ghosts, since it hides whatever neither of them took.
    ClearRemainingCarIcons();
}
