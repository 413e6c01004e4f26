// The sector bar's toggle, marker, refresh, record pause and domination points.
#include "fe/ingame/hud/sector_display.h"

#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/hud/generic_message.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/hud/race_elements.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"

namespace {

constexpr int kSectorDalWidescreen = 5065;
constexpr unsigned kSectorTicksPerSecond = 4000;

unsigned SectorNow() { return Sim::CallOr(0u, gHudCalls.mWorldTimer); }
// Two clock values are reserved for "not set", 0 and 0x7FFFFFFF; elapsed time must not be computed
// from either.
bool SectorTimeSet(unsigned t) { return t != 0 && t != 0x7FFFFFFFu; }
float SectorSecondsSince(unsigned then) { return float(SectorNow() - then) / float(kSectorTicksPerSecond); }

FEObject* SectorObject(const char* package, const char* name) { return FE::Object::FindObject(package, FEHashUpper(name)); }

} // namespace

SectorDisplay::SectorDisplay(FEngHud* hud, const char* package) : HudElement(package), mHud(hud) {
    // The package numbers its sectors from 1 and the arrays from 0, so mSectorText[0] is
    // SECTORTEXT1.
    for (int i = 0; i < kSectors; ++i) {
        mSectorText[i] = FE::Object::FindObject(package, FE::String::HashString("SECTORTEXT%d", i + 1));
        mSectorTile[i] = FE::Object::FindObject(package, FE::String::HashString("SECTOR%d", i + 1));
        mSectorAnim[i] = FE::Object::FindObject(package, FE::String::HashString("SS_ANIM_GROUP_%d", i + 1));
    }
    mMarker = SectorObject(package, "POSITION_MARKER");
    float h = 0.0f;
    // The width of the backing is the track along which Update() moves the marker.
    FE::Object::GetSize(SectorObject(package, "BACKING_TINT"), mBarWidth, h);
    mFinishHandler = Verude::Handler::Create<MNotifyRacerFinished>(this, &SectorDisplay::OnRacerFinished,
                                                                   Verude::kPortGameplay, 0);
    mRecordHandler = Verude::Handler::Create<MNotifySectorRecordBroken>(this, &SectorDisplay::OnSectorRecordBroken,
                                                                        Verude::kPortFrontend, 0);
    RegisterGroup(FEHashUpper("SECTORSHOOTOUT"));
}

SectorDisplay::~SectorDisplay() {
    Verude::Handler::Destroy(mFinishHandler);
    Verude::Handler::Destroy(mRecordHandler);
}

// Returns 1 to 4, so callers subtract 1 to index an array. A boundary belongs to the earlier
// sector: 0.25 gives 1 and 0.26 gives 2. Values below 0 or above 1 fall into the first and last
// sector.
int SectorDisplay::CurrentSectorOf(float p) {
    if (p > 0.75f) return 4;
    if (p > 0.5f) return 3;
    if (p > 0.25f) return 2;
    return 1;
}

void SectorDisplay::StartNewMode(IPlayer* player, int eventType) {
    if (DALHud::RaceVariant() == kSectorRaceVariant)
        FE::Object::SetScript(mPackage, FEHashUpper("MAIN_GROUP"), FEHashUpper("SECTORSHOOTOUT"), true);
    mCommand.SetupNewRaceMode(player, eventType);
    mToggleClock = 0;
    mToggleState = kOwners;
    mPlayer = player;
    DALRacerView own;
    // A racer that dominates from the start has had its points: they are announced only when won later.
    mPointsShown = DALHud::PlayerRacer(player, mRacer, own) && own.mSectorDominated;
}

bool SectorDisplay::IsPlayersCar(const void* simable) const {
    const int index = Sim::CallOr(-1, gHudCalls.mRacerIndexOfSimable, simable);
    // Without the first test, an unknown car's -1 could match an mRacer that is itself -1.
    return index >= 0 && index == mRacer;
}

void SectorDisplay::OnSectorRecordBroken(const MNotifySectorRecordBroken& m) {
    if (!IsPlayersCar(m.GetRacer())) return;
    // Starts the pause during which the score stays hidden; Update() ends it. Another record
    // within the pause starts it afresh.
    mRecordBrokenAt = SectorNow();
    FE::Object::SetVisibility(SectorObject(mPackage, "PRIMARY_SCORE"), false);
}

void SectorDisplay::OnRacerFinished(const MNotifyRacerFinished& m) {
    if (DALHud::RaceVariant() == kSectorRaceVariant && IsPlayersCar(m.GetRacer()))
        FE::Object::SetVisibility(SectorObject(mPackage, "PRIMARY_SCORE"), false);
}

void SectorDisplay::Update(IPlayer* player) {
    const float dt = mHud ? mHud->GetFrameSeconds() : 0.0f;
    // This clock adds up frame time, unlike the world clock used for the record and the refresh. A
    // frame of 1/60 s is 66.7 ticks and counts as 67. Without a HUD it stands still, and so does
    // the toggle.
    mToggleClock += unsigned(dt * float(kSectorTicksPerSecond) + 0.5f);

    if (SectorTimeSet(mRecordBrokenAt) && SectorSecondsSince(mRecordBrokenAt) > kRecordSeconds) {
        int index = -1;
        DALRacerView own;
        const bool known = DALHud::PlayerRacer(mPlayer, index, own);
        // A player who finished during the pause is no longer racing, and the score that
        // OnRacerFinished() hid must stay hidden.
        if (known && own.mRacing) FE::Object::SetVisibility(SectorObject(mPackage, "PRIMARY_SCORE"), true);
        mRecordBrokenAt = 0;
        // Domination is looked at only when a record pause ends, so its flasher follows the
        // record's display.
        if (known && own.mSectorDominated && !mPointsShown) {
            DALRaceSource* race = DALHud::Race();
            const float points = race ? race->SectorDominationPoints() : 0.0f;
            char text[kPointsText];
            FE::String::LocSNPrintf(text, sizeof text, HudLocalisedLabel("HUD_SECTOR_DOMINATED"),
                                    {FE::String::LocArg::Decimal(double(points))});
            if (player && player->IsLocal()) {
                const bool wide = DALHud::ReadInt(kSectorDalWidescreen, 0) != 0;
                Sim::Call(gHudCalls.mFlasherGeneric, DALHud::SettingsIndex(player), static_cast<const char*>(text), 0u,
                          bStringHash(wide ? "SECTORPOINTS_WIDE" : "SECTORPOINTS"), int(MESSAGE_MODE_ONESHOT),
                          int(MESSAGE_PLACEMENT_PRIMARY), kPointsPriority);
            }
            // Set for players that are not local too, so the points are dealt with once per mode
            // either way.
            mPointsShown = true;
        }
    }

    const float seconds = float(mToggleClock) * 0.00025f;
    const u32 appear = FEHashUpper("APPEAR");
    // The bar cycles through owners, leaving, times and leaving again. The clock restarts when the
    // new side appears, so each side is held for kToggleSeconds regardless of how long the change
    // took. The first sector's animation stands for all of them.
    switch (mToggleState) {
    case kOwners:
        // The first sector must be owned, because only owned sectors are given the LEAVE script
        // and this state's successor waits on that sector's animation.
        if (seconds > kToggleSeconds && mCommand.IsSectorOwned(0)) {
            mToggleState = kToTimes;
            // A cleared time fails the SectorTimeSet() test further down, so RefreshSectors() runs
            // in this same update and starts LEAVE.
            mLastRefresh = 0; // Mend: leave now (below)
        }
        break;
    case kToTimes:
        if (FE::Object::IsScriptSet(mSectorAnim[0], appear)) {
            mToggleState = kTimes;
            mToggleClock = 0;
        }
        break;
    case kTimes:
        if (seconds > kToggleSeconds) {
            mToggleState = kToOwners;
            // Mend: the sectors leave at once. Waiting for the next refresh, the
            // APPEAR left from the last turn would end the leave before it began.
            mLastRefresh = 0;
        }
        break;
    case kToOwners:
        if (FE::Object::IsScriptSet(mSectorAnim[0], appear)) {
            mToggleState = kOwners;
            mToggleClock = 0;
        }
        break;
    }

    const float p = mCommand.GetPerectComplete() / 100.0f;
    // Measured from the middle of the bar: at a width of 200 and 25 percent the centre is -100 +
    // 50 = -50. The percentage dates from the last refresh, since the command is run only there.
    FE::Object::SetCenterX(mMarker, -mBarWidth * 0.5f + mBarWidth * p);

    const unsigned now = SectorNow();
    if (!SectorTimeSet(mLastRefresh) || SectorSecondsSince(mLastRefresh) >= kRefreshSeconds) {
        mLastRefresh = now;
        RefreshSectors(p);
    }
}

void SectorDisplay::RefreshSectors(float p) {
    gTheDALManager.HandleCommand(&mCommand, -1);
    const u32 leave = FEHashUpper("LEAVE"), normal = FEHashUpper("NORMAL");
    // While the sectors leave, the old text stays: owners are still shown in kToTimes, and times
    // in kToOwners.
    const bool times = mToggleState == kTimes || mToggleState == kToOwners;
    const bool leaving = mToggleState == kToTimes || mToggleState == kToOwners;
    for (int i = 0; i < kSectors; ++i) {
        const char* owner = mCommand.GetSectorOwner(i);
        const char* text = owner ? owner : "";
        // Sectors without an owner keep their plain text and take no part in the toggle.
        if (mCommand.IsSectorOwned(i)) {
            if (times) text = mCommand.GetSectorBestTime(i);
            // Started once; a LEAVE under way runs on.
            if (leaving && !FE::Object::IsScriptSet(mSectorAnim[i], leave)) FE::Object::SetScript(mSectorAnim[i], leave, true);
        }
        FE::String::Printf(mSectorText[i], "{0:s}", {FE::String::LocArg::Text(text)});
        // A colour script of 0 means there is none to set, and the tile keeps the one it has.
        if (const u32 colour = mCommand.GetSectorColorScript(i)) FE::Object::SetScript(mSectorTile[i], colour, false);
        FE::Object::SetScript(mSectorText[i], normal, false);
    }
    // Must follow the loop, which sets every text to NORMAL and would otherwise undo the
    // highlight.
    FE::Object::SetScript(mSectorText[CurrentSectorOf(p) - 1], FEHashUpper("CURRENT_POSITION"), true);
}
