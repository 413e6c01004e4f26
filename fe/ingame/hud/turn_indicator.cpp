// The turn arrow: its textures by kind, its fade scripts by side and its tint
// by the racer's turn level.
#include "fe/ingame/hud/turn_indicator.h"

#include "data/dal_hud_source.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "foundation/base/name_hash.h"

namespace {

// Player option, racer and vehicle ids, each read for the player's settings index.
constexpr int kTurnDalArrowsOption = 5046, kTurnDalLevel = 1095, kTurnDalWrongWay = 2021;

// Package names of one kind's two images; both are null for the kind that is known by hash only.
struct TurnTextures {
    const char* mInner;
    const char* mOuter;
};
// Kind 3 is named by hash (TurnIndicator::kSharperInner/Outer).
constexpr TurnTextures kTurnTextures[NUM_TURN_INDICATORS] = {
    {"ARROW_GENTLE_INNER", "ARROW_GENTLE_OUTER"}, {"ARROW_EASY_INNER", "ARROW_EASY_OUTER"},
    {"ARROW_SHARP_INNER", "ARROW_SHARP_OUTER"},   {nullptr, nullptr},
    {"ARROW_HAIRPIN_INNER", "ARROW_HAIRPIN_OUTER"}, {"ARROW_S_INNER", "ARROW_S_OUTER"},
    {"ARROW_CHICANE_INNER", "ARROW_CHICANE_OUTER"},
};

// The tint script of a turn level; 0 keeps the tint there is.
u32 TurnTintOf(int level) {
    // Update passes -1 when no level can be read, which lands in the default and leaves the tint
    // alone.
    switch (level) {
    case 0: return bStringHash("GREEN");
    case 1: return bStringHash("YELLOW");
    case 2: return bStringHash("RED");
    default: return 0;
    }
}

} // namespace

TurnIndicator* TurnIndicator::mInstance = nullptr;

TurnIndicator::TurnIndicator(UCOM::Object* owner, const char* package)
    : HudElement(package), ITurnIndicator(owner) {
    mArrow = FE::Object::FindObject(package, kArrowObject);
    mArrowImage = FE::Object::FindObject(package, FEHashUpper("TURN_INDICATOR_INNER"));
    mArrowOverlay = FE::Object::FindObject(package, FEHashUpper("TURN_INDICATOR_OUTER"));
    RegisterGroup(FEHashUpper("TURN_INDICATOR_GROUP"));
    mInstance = this;
}

TurnIndicator::~TurnIndicator() {
    // Cleared only if it still points here, so destroying an old element after a new one was built
    // does not unregister the new one.
    if (mInstance == this) mInstance = nullptr;
}

bool TurnIndicator::TexturesOf(int kind, u32& inner, u32& outer) {
    if (kind < 0 || kind >= NUM_TURN_INDICATORS) return false;
    // This kind must be caught before the table lookup, since its table entry holds null names
    // that cannot be hashed.
    if (kind == TURN_INDICATOR_SHARPER) {
        inner = kSharperInner;
        outer = kSharperOuter;
    } else {
        inner = bStringHash(kTurnTextures[kind].mInner);
        outer = bStringHash(kTurnTextures[kind].mOuter);
    }
    return true;
}

bool TurnIndicator::OptionOn() const {
    // Reads the option for mPlayer, which StartNewMode supplies, and counts as off when it cannot
    // be read.
    return DALHud::ReadInt(kTurnDalArrowsOption, 0, DALHud::SettingsIndex(mPlayer)) != 0;
}

void TurnIndicator::StartNewMode(IPlayer* player, int) {
    FE::Object::SetScript(mArrow, FEHashUpper("HIDE"), true);
    // A null player keeps the one remembered from before.
    if (player) mPlayer = player;
}

void TurnIndicator::ShowIndicator(eTURN_INDICATORS kind, bool left) {
    if (!OptionOn()) return;
    mIsLeft = left;
    u32 inner = 0, outer = 0;
    if (!TexturesOf(kind, inner, outer)) return;
    // Both textures are changed before the fade-in starts, so the arrow does not come in with the
    // picture of the previous turn.
    FE::Image::SetTextureHash(mArrowImage, inner);
    FE::Image::SetTextureHash(mArrowOverlay, outer);
    FE::Object::SetScript(mArrow, FEHashUpper(left ? "LEFT_FADEIN" : "RIGHT_FADEIN"), true);
    mShown = true;
    OSReport("hud: turn arrow %d for a %s turn\n", int(kind), left ? "left" : "right");
}

void TurnIndicator::HideIndicator() {
    // The fade-out runs only for an arrow that is showing, on the side it came in from; repeated
    // calls do nothing.
    if (mShown) {
        FE::Object::SetScript(mArrow, FEHashUpper(mIsLeft ? "LEFT_FADEOUT" : "RIGHT_FADEOUT"), true);
        OSReport("hud: turn arrow gone\n");
    }
    mShown = false;
}

void TurnIndicator::Update(IPlayer*) {
    if (!mShown || !mPlayer) return;
    const int index = DALHud::SettingsIndex(mPlayer);
    // Hiding clears mShown, so the arrow does not return by itself when the option or the car's
    // direction changes back; it takes another ShowIndicator.
    if (!OptionOn() || DALHud::ReadInt(kTurnDalWrongWay, 0, index) != 0) {
        HideIndicator();
        return;
    }
    const u32 tint = TurnTintOf(DALHud::ReadInt(kTurnDalLevel, -1, index));
    // The script is started only when the tint changes. Levels 1, 1, 2 run YELLOW once and then
    // RED, and an unknown level keeps the colour there is.
    if (tint == 0 || tint == mTint) return;
    mTint = tint;
    FE::Object::SetScript(mArrowImage, tint, true);
}
