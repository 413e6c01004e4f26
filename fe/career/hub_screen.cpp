// The hub screen's objects: title, cash, score bar, damage and markers, the
// events' raced markers and track preview, the help bar; the score bar's
// fill animation; the hub progress screen.
#include "fe/career/hub_screen.h"

#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/career/hub_internal.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

// Draws race-day data onto the objects of a screen package, which it addresses by name hash,
// mostly by running scripts, setting texts or queueing package messages. Callers push values in:
// the score bar takes its marks once through Init and then moves one step for each notification
// the hub screen receives, starting the crowns when it is full. Event details come from the track
// list the screen holds, and both the event markers and the preview read it. Split screen and the
// non-career marker display are flags on the screen that later calls consult, so they must be set
// before damage, markers or previews are drawn.
static_assert(offsetof(FEHubScreen::TrackInfo, mEventNameHash) == 64 && offsetof(FEHubScreen::TrackInfo, mLapsText) == 68 &&
              offsetof(FEHubScreen::TrackInfo, mPlayerRecord) == 132 && offsetof(FEHubScreen::TrackInfo, mHolderText) == 140 &&
              offsetof(FEHubScreen::TrackInfo, mModeIcon) == 204 && offsetof(FEHubScreen::TrackInfo, mRaced) == 216 &&
              offsetof(FEHubScreen::TrackInfo, mAltRecord) == 220 && sizeof(FEHubScreen::TrackInfo) == 224);

namespace {

using HubFE::Find;
using HubFE::Hash;
using HubFE::Hashf;
using HubFE::Script;

// The type check comes before the cast: an object that exists under this hash but isn't image-like
// gives null, which SetFillU accepts.
FEImage* HubBarImage(const char* package, u32 hash) {
    FEObject* o = Find(package, hash);
    return o && FE::IsImageLike(o) ? static_cast<FEImage*>(o) : nullptr;
}
FEString* HubBarString(const char* package, u32 hash) {
    return package ? FE::String::FindString(package, hash) : nullptr;
}
// The value starts at 0, so a read that writes nothing shows as 0.
int HubScreenInt(int id, int a1) {
    int v = 0;
    gTheDALManager.GetInt(id, v, a1, -1, -1);
    return v;
}
const char* HubText(u32 hash) { return Localize::GetLocalizedString(hash); }

} // namespace

// ---- The score bar ------------------------------------------------------------

FEHubBarWidget::FEHubBarWidget(const char* package)
    : mFillToWin(HubBarImage(package, kFillToWin)), mFillToScore(HubBarImage(package, kFillToScore)),
      mBarStart(Find(package, kBarStart)), mWinText(HubBarString(package, kWinText)),
      mEndText(HubBarString(package, kEndText)), mBarEnd(Find(package, kBarEnd)), mWinMarkObject(Find(package, kWinMark)),
      mNoCrown(Find(package, kNoCrownObject)), mWonCrownObject(Find(package, kWonCrown)),
      mDominatedCrownObject(Find(package, kDominatedCrown)) {
    // The name is copied because Init needs it later for its package messages. A null package
    // leaves the copy empty, and Init then sends none.
    if (package) std::snprintf(mPackage, sizeof mPackage, "%s", package);
}

void FEHubBarWidget::Init(int score, int win, int dominate, CrownStatus crown) {
    // A dominate mark of 0 or less gives an empty bar and no win mark: the
    // fractions below would divide by it.
    if (dominate < 1) dominate = 0;
    // From here on a win mark of 0 means "no win mark". With a dominate mark of 100, a win mark of
    // 99 stays, while 100 or 120 becomes 0; a dominate mark of 0 drops every win mark.
    if (win < 1 || win >= dominate) win = 0;
    // A fill of 0 instead of -1 is what lets Update start moving the bar.
    mScore = score, mDominate = dominate, mWin = win, mCrown = crown, mFill = 0;
    // The crowns go back to the empty state because Update brings them in only once the fill has
    // arrived, also when the bar is set up a second time.
    Script(mNoCrown, "SHOW");
    Script(mWonCrownObject, "HIDE");
    Script(mDominatedCrownObject, "HIDE");
    const char* package = mPackage[0] ? mPackage : nullptr;
    if (package) {
        // The message goes out at once, not when the fill arrives. Only one is sent, with
        // dominated taking precedence, and a bar without a win mark counts as won at any score
        // below the dominate mark.
        if (dominate > 0 && score >= dominate) cFEng::Get().QueuePackageMessage(kMsgDominated, package, nullptr);
        else if (win == 0 || score >= win) cFEng::Get().QueuePackageMessage(kMsgWon, package, nullptr);
    }
    const bool scoreFill = score >= 1 && dominate > 0;
    const bool winFill = scoreFill && win != 0;
    HubFE::Visible(mFillToScore, scoreFill);
    HubFE::Visible(mFillToWin, winFill);
    mWinMarkShown = win != 0;
    if (mWinMarkShown) {
        if (mWinText) FE::String::Printf(mWinText, "{0:d}", {FE::String::LocArg::Int(win)});
        float startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
        FE::Object::GetTopLeft(mBarStart, startX, startY);
        FE::Object::GetCenter(mBarEnd, endX, endY);
        // The mark sits at its share of the way from the bar's left edge to the centre of the end
        // object. With a win mark of 50 of 200, a start at 100 and an end at 500, it lands at 200.
        // The divisor can't be 0 here, since a win mark that survived is below the dominate mark.
        FE::Object::SetCenterX(mWinMarkObject, startX + (endX - startX) * float(win) / float(dominate));
    }
    HubFE::Visible(mWinMarkObject, mWinMarkShown);
    // The number at the bar's end grows with the score: 150 points against a dominate mark of 100
    // show 150.
    mEndValue = std::max(score, dominate);
    if (mEndText) FE::String::Printf(mEndText, "{0:d}", {FE::String::LocArg::Int(mEndValue)});
    mFillFraction = 0.0f;
    mScoreU = mWinU = kEmptyU;
    mDone = false;
}

// Slides a window one strip wide over the texture: a fraction of 0.5 gives a left U of 108 and a
// right U of 364. The V coordinates are read first and written back unchanged. The left U is
// recorded before the null check, so the getters follow the fill even without an image.
void FEHubBarWidget::SetFillU(FEImage* image, float fraction, float& shownU) {
    shownU = kEmptyU * (1.0f - fraction);
    if (image == nullptr) return;
    float u = 0.0f, v = 0.0f, u2 = 0.0f, v2 = 0.0f;
    FE::Object::GetTopLeftUV(image, u, v);
    FE::Object::GetBottomRightUV(image, u2, v2);
    FE::Object::SetTopLeftUV(image, shownU, v);
    FE::Object::SetBottomRightUV(image, kStripU + shownU, v2);
}

void FEHubBarWidget::Update() {
    if (mDone || mFill == -1 || mScore == -1 || mDominate == -1 || mWin == -1) return;
    // The test runs before the step, so the crowns start one notification after the fill arrives,
    // and that last call still steps: at 45 of 40 the fill reaches 40, then ends at 42. It must
    // also stay ahead of the return below, or a bar with a dominate mark of 0 would never be done.
    if (mFill >= std::min(mScore, mDominate)) {
        StartWinDominateCrownAnimations();
        mDone = true;
    }
    if (mDominate <= 0) return; // an empty bar stays empty
    // A dominate mark of 200 gives steps of 10. One of 10 gives 0.5, which truncates to 0, so the
    // minimum of 1 keeps the fill moving.
    const int step = std::max(1, int(float(mDominate) * (1.0f / kAnimationLength)));
    mFill = std::min(mFill + step, mScore);
    mFillFraction = std::min(1.0f, float(mFill) / float(mDominate));
    SetFillU(mFillToScore, mFillFraction, mScoreU);
    // The win fill follows the score fill and stops at the win mark's share: with 50 of 100 it
    // goes no further than 0.5.
    if (mWin != 0) SetFillU(mFillToWin, std::min(mFillFraction, std::min(1.0f, float(mWin) / float(mDominate))), mWinU);
}

// Update calls this once per Init, as it sets the done flag right after. The two "Appear" states
// play the crown's entrance, the other two show it straight away.
void FEHubBarWidget::StartWinDominateCrownAnimations() {
    if (mCrown == kNoCrown) return;
    ++mCrownsStarted;
    Script(mNoCrown, "HIDE");
    switch (mCrown) {
    case kDominatedAppear: Script(mDominatedCrownObject, "APPEAR"); break;
    case kDominated: Script(mDominatedCrownObject, "SHOW"); break;
    case kWonAppear: Script(mWonCrownObject, "APPEAR"); break;
    case kWon: Script(mWonCrownObject, "SHOW"); break;
    default: break;
    }
}

// ---- The hub screen -------------------------------------------------------------

FEHubScreen* FEHubScreen::spInstance = nullptr;

FEHubScreen::FEHubScreen(ScreenConstructorData* data) : FEAnimMenu(data), mBar(new FEHubBarWidget(mPackageName)) {
    HubFE::Label(mPackageName, 0xAB520357, 0x9140B543);
    HubFE::Label(mPackageName, 0xD87D56E6, 0xF28340B2);
    spInstance = this;
}

FEHubScreen::~FEHubScreen() {
    // Cleared only if it still points here, since a screen created later may already have taken
    // the pointer over.
    if (spInstance == this) spInstance = nullptr;
    delete mBar;
}

void FEHubScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // Any message moves the bar one step, whatever its meaning, so the fill's speed follows the
    // rate of notifications.
    mBar->Update();
    FEAnimMenu::NotificationMessage(message, object, param1, param2);
}

void FEHubScreen::HideCashWidget() { Script(mPackageName, 0x3F8644CA, "HIDE"); }
void FEHubScreen::HideProgressBar() { Script(mPackageName, 0x7BFF347F, "HIDE"); }
void FEHubScreen::HideCompareButton() { Script(mPackageName, 0xE8D76632, "HIDE"); }
void FEHubScreen::SetChallengeHub() {
    Script(mPackageName, 0xEAE8B26D, "HIDE");
    Script(mPackageName, 0x9A794106, "HIDE");
}
void FEHubScreen::ShowNonCareerMarkerDisplay() {
    Script(mPackageName, 0xF9B1DAFF, "SHOW");
    // UpdateDamageLevel reads this flag to choose which pair of texts gets the marker counts.
    mNonCareerMarkersShown = true;
}

void FEHubScreen::SetSplitScreen() {
    // Call this before the damage, event markers or preview are drawn: they pick their objects by
    // this flag, and nothing in the class resets it.
    mSplitScreen = true;
    cFEng::Get().QueuePackageMessage(Hash("SPLIT"), mPackageName, nullptr);
    Script(mPackageName, 0x9A794106, "HIDE");
    char text[128];
    std::snprintf(text, sizeof text, "%s %s", HubText(0x21D6CC3D), HubText(0x62C864E4));
    HubFE::Text(mPackageName, 0xC7BBD8D7, text);
    std::snprintf(text, sizeof text, "%s %s", HubText(0x21D6CC3E), HubText(0x62C864E4));
    HubFE::Text(mPackageName, 0xC7BBD8D8, text);
}

void FEHubScreen::UpdateScoreWinDominateInfo(int score, int win, int dominate, int crown) {
    // A crown value outside 0 to 4 becomes 0, no crown, before the cast to the enum.
    mBar->Init(score, win, dominate, FEHubBarWidget::CrownStatus(crown >= 0 && crown <= 4 ? crown : 0));
}

void FEHubScreen::UpdateSplitScreenScore(int score, int player) {
    HubFE::Label(mPackageName, 0xB3F89120, 0x7B070984);
    HubFE::Label(mPackageName, 0xB3F89121, 0x7B070985);
    // Players count from 0 but the object names from 1: player 0 writes to DATA_P1_POINTS.
    HubFE::Number(mPackageName, Hashf("DATA_P%d_POINTS", player + 1), score);
}

void FEHubScreen::UpdateDamageLevel(int level, int player) {
    const int markers = HubScreenInt(DALCareer::kRepairMarkers, player);
    const int totals = HubScreenInt(DALCareer::kTotalRepairMarkers, player);
    char repair[51], totalled[51];
    FE::String::LocSNPrintf(repair, sizeof repair, HubText(0xD6245D5C), {FE::String::LocArg::Int(markers)});
    FE::String::LocSNPrintf(totalled, sizeof totalled, HubText(0xD6245D5C), {FE::String::LocArg::Int(totals)});
    int firstBar = 1;
    if (mSplitScreen) {
        HubFE::Text(mPackageName, Hashf("HEADER_REPAIR_NUMBER_%d", player + 1), repair);
        HubFE::Text(mPackageName, Hashf("HEADER_TOTALED_NUMBER_%d", player + 1), totalled);
        // Bars 1 to 3 belong to the single-player display, 4 to 6 to the first split-screen player
        // and 7 to 9 to the second.
        firstBar = player == 0 ? 4 : 7;
        // Split screen stops at level 2. The lowered level is also written back to the career
        // data, so this call changes more than the display.
        if (level == 3) {
            gTheDALManager.SetInt(DALCareer::kCurrentCarDamageLevel, 2, player, -1, -1);
            level = 2;
        }
    } else if (mNonCareerMarkersShown) {
        HubFE::Text(mPackageName, 0x65CF62ED, repair);
        HubFE::Text(mPackageName, 0x666AE0D7, totalled);
    } else {
        HubFE::Text(mPackageName, 0x2F71C441, repair);
        HubFE::Text(mPackageName, 0xAB9B15EB, totalled);
    }
    // A level out of range leaves the bars and the remembered level as they were, though the
    // marker texts above are already updated.
    if (level < 0 || level > 3) return;
    mDamageShown[player == 1 ? 1 : 0] = level;
    // Level 2 fills the first two bars and sets the third to unfilled, so a lower level also
    // clears bars filled earlier.
    for (int i = 0; i < 3; ++i)
        Script(mPackageName, Hashf("DAMAGE_BAR_%d", firstBar + i), i < level ? "FILLED" : "UNFILLED");
}

void FEHubScreen::ShowEventsFlyInfos() {
    // Events past the ninth get no marker. Slots beyond a shorter list aren't touched here;
    // HideEventsFlyInfos clears all nine whatever the list's length.
    const int n = std::min(int(mTrackInfos.size()), kFlyInfos);
    for (int i = 0; i < n; ++i) {
        const TrackInfo& t = mTrackInfos[size_t(i)];
        const int slot = i + 1;
        if (!t.mRaced) {
            Script(mPackageName, Hashf("RACE_CHECKMARK_%d", slot), "HIDE");
            if (!mSplitScreen) Script(mPackageName, Hashf("EVENT_RACED_%d", slot), "HIDE");
        } else if (mSplitScreen) {
            Script(mPackageName, Hashf("RACE_CHECKMARK_%d", slot), "SHOW");
        } else {
            HubFE::Number(mPackageName, Hashf("EVENT_RACED_SCORE_%d", slot), int(t.mEventScore));
            char ranking[64] = {};
            gTheDALManager.GetString(4013, ranking, int(sizeof ranking), int(t.mRanking), -1, -1);
            // The forced terminator keeps the text bounded even if the buffer was filled to its
            // last byte.
            ranking[sizeof ranking - 1] = 0;
            HubFE::Text(mPackageName, Hashf("EVENT_RACED_POSITION_DATA_%d", slot), ranking);
            Script(mPackageName, Hashf("RACE_CHECKMARK_%d", slot), "SHOW");
            Script(mPackageName, Hashf("EVENT_RACED_%d", slot), "SHOW");
        }
    }
}

void FEHubScreen::HideEventsFlyInfos() {
    for (int slot = 1; slot <= kFlyInfos; ++slot) {
        Script(mPackageName, Hashf("EVENT_RACED_%d", slot), "HIDE");
        Script(mPackageName, Hashf("RACE_CHECKMARK_%d", slot), "HIDE");
    }
}

void FEHubScreen::RefreshTrackPreview(int index) {
    if (index < 0 || index >= int(mTrackInfos.size())) return;
    const TrackInfo& t = mTrackInfos[size_t(index)];
    // Asked for only when hidden, because each call plays the sound and hides the track icon;
    // moving between events with the preview open does neither.
    if (!mTrackPreviewVisible) SetTrackPreviewVisibility(true);
    if (mSplitScreen) {
        // Split screen blanks the ranking, the score and the player's own record, and makes the
        // best record and its holder invisible.
        for (u32 o : {0x23C542F4u, 0x4A46C3F5u, 0x0036F344u, 0x7EEB8794u}) HubFE::Text(mPackageName, o, "");
        for (u32 o : {0xD87D56E6u, 0x3CC6F8B7u, 0x75C56F88u, 0x501DD5D7u}) HubFE::Visible(mPackageName, o, false);
    } else {
        if (t.mRaced) {
            char ranking[64] = {};
            gTheDALManager.GetString(4013, ranking, int(sizeof ranking), int(t.mRanking), -1, -1);
            ranking[sizeof ranking - 1] = 0;
            HubFE::Text(mPackageName, 0x23C542F4, ranking);
            HubFE::Number(mPackageName, 0x4A46C3F5, int(t.mEventScore));
        } else {
            // Blanked so that the ranking and score of the event previewed before don't stay on an
            // unraced one.
            HubFE::Text(mPackageName, 0x23C542F4, "");
            HubFE::Text(mPackageName, 0x4A46C3F5, "");
        }
        HubFE::Label(mPackageName, 0x0036F344, 0x8699590F);
        HubFE::Number(mPackageName, 0x7EEB8794, int(t.mPlayerRecord));
    }
    HubFE::Text(mPackageName, 0xC23A23A3, t.mRouteName);
    HubFE::Text(mPackageName, 0x1435B947, HubText(t.mEventNameHash));
    HubFE::Text(mPackageName, 0x644AB208, t.mLapsText);
    HubFE::Number(mPackageName, 0x501DD5D7, int(t.mBestRecord));
    HubFE::Label(mPackageName, 0xD87D56E6, 0xF28340B2);
    HubFE::Text(mPackageName, 0x3CC6F8B7, t.mHolderText);
    FE::Image::SetTextureHash(Find(mPackageName, 0xF5FF3DBC), t.mModeIcon);
    HubFE::Visible(mPackageName, 0x66C057BA, t.mRaced != 0);
}

void FEHubScreen::SetTrackPreviewVisibility(bool visible) {
    // The icon goes in both directions, so a preview opens without one until
    // DisplayTrackPreviewIcon supplies the texture.
    HideTrackPreviewIcon();
    if (visible) {
        Script(mPackageName, kTrackPreview, "SHOW");
        FESound::Play(kSoundPreviewOn);
    } else {
        cFEng::Get().QueuePackageMessage(Hash("HIDE_COMPARE"), mPackageName, nullptr);
        Script(mPackageName, kTrackPreview, "HIDE");
        FESound::Play(kSoundPreviewOff);
    }
    mTrackPreviewVisible = visible;
}

void FEHubScreen::DisplayTrackPreviewIcon(u32 texture) {
    // The preview must be visible first, so call RefreshTrackPreview before this; a texture of 0
    // leaves the current icon alone.
    if (!mTrackPreviewVisible || texture == 0) return;
    FEObject* icon = Find(mPackageName, kTrackIcon);
    HubFE::Visible(icon, true);
    FE::Image::SetTextureHash(icon, texture);
    mShownTrackIcon = texture;
}

void FEHubScreen::HideTrackPreviewIcon() {
    HubFE::Visible(mPackageName, kTrackIcon, false);
    mShownTrackIcon = 0;
}

void FEHubScreen::ShowYHelp(bool show) {
    if (show) {
        Script(mPackageName, 0x257AA2CE, "SHOW");
        // The short help replaces the long one, but hiding the short help leaves the long one as
        // it is.
        HubFE::Visible(mPackageName, 0x32048027, false);
        Script(mPackageName, 0x32048027, "HIDE");
    } else {
        Script(mPackageName, 0x257AA2CE, "HIDE");
    }
}

void FEHubScreen::ShowYHelpLong(bool show) {
    HubFE::Visible(mPackageName, 0x32048027, show);
    Script(mPackageName, 0x32048027, show ? "SHOW" : "HIDE");
}

void FEHubScreen::ShowDefaultsButton(bool show) {
    Script(mPackageName, 0xDF4CBC6A, show ? "SHOW" : "HIDE");
    Script(mPackageName, 0x47E534AE, show ? "HIDE" : "SHOW");
}

// ---- Hub progress -------------------------------------------------------------------

FEHubProgress* FEHubProgress::spInstance = nullptr;

// Both marks write the same label, and the last write wins, so the dominate test has to follow the
// win test. With marks of 50 and 100, a score of 30 shows 20 and 70 points to go, 60 gives the win
// label and 40 to go, and 120 ends on the dominate label. Equalling a mark counts as reaching it.
void FEHubProgress::Update(const HubProgressData& d, bool challengeOrShowdown) {
    HubFE::Label(mPackageName, 0x6AF9734C, 0x6984B5B7);
    if (!challengeOrShowdown) {
        if (d.mScore - d.mWin >= 0) {
            HubFE::Label(mPackageName, 0x6AF9734C, 0x93613905);
            Script(mPackageName, 0x413AC5F1, "SHOW");
        } else {
            HubFE::Number(mPackageName, 0x48E22B08, d.mWin - d.mScore);
        }
    } else {
        // A challenge or showdown has no win goal here, so its two objects are hidden and only the
        // dominate mark is judged.
        Script(mPackageName, 0xCA45C2B7, "HIDE");
        Script(mPackageName, 0x413AC5F1, "HIDE");
    }
    if (d.mScore - d.mDominate >= 0) {
        HubFE::Label(mPackageName, 0x6AF9734C, 0xCE45A946);
        Script(mPackageName, 0x9ACB14D4, "SHOW");
    } else {
        HubFE::Number(mPackageName, 0x5039D68B, d.mDominate - d.mScore);
    }
    HubFE::Number(mPackageName, 0x55D52EBD, d.mScore);
    HubFE::Number(mPackageName, 0xB5B110D6, d.mBest);
}

void FEHubProgress::HideTopFriendScoreData() { cFEng::Get().QueuePackageMessage(0x7D5DA7A2, mPackageName, nullptr); }
