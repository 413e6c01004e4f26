// The marker choice's screen: the face-down row, the pick, the marker's text
// and icon, the win-screen marker kept for the dominated basket's screen.
#include "fe/career/hub_marker_select.h"

#include "data/dal_career.h"
#include "data/dal_career_commands.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_rewards.h"
#include "fe/career/hub_flow.h"
#include "fe/career/hub_internal.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/streamed_icon.h"
#include "platform/os_report.h"
#include "save/marker_manager.h"

FeMarkerSelectionScreen* FeMarkerSelectionScreen::mInstance = nullptr;

namespace {

constexpr u32 kMarkerTitleObject = 0x2BD9F6BD, kMarkerTextObject = 0x94AF4029, kMarkerRowObject = 0x07533C97;
constexpr u32 kMarkerTextCash = 0xEAD7915D, kMarkerTextRepair = 0x96DC0382, kMarkerTextTotalRepair = 0x6025AC26,
              kMarkerTextFreeCar = 0x85853AB5, kMarkerTextPart = 0x1D541FE6;
constexpr int kMarkerSlotNameId = 4014; // the localised name of a package slot

// The result of GetInt is dropped, so callers can't tell a failed read from a stored 0.
int MarkerDal(int id, int a1 = -1, int a2 = -1, int a3 = -1) {
    int v = 0;
    gTheDALManager.GetInt(id, v, a1, a2, a3);
    return v;
}

// Never returns null, as its result is used as a format string for Printf.
const char* MarkerLoc(u32 text) {
    const char* s = Localize::GetLocalizedString(text);
    return s ? s : "";
}

} // namespace

FeMarkerSelectionScreen::FeMarkerSelectionScreen(ScreenConstructorData* data) : ArrayScrollerMenu(data, kSlots, 1, true, false) {
    mInstance = this;
}

FeMarkerSelectionScreen::~FeMarkerSelectionScreen() {
    // Cleared only if it still points here: when a second screen was made before the first is
    // destroyed, the pointer already belongs to the second.
    if (mInstance == this) mInstance = nullptr;
    if (mRevealedIcon) FEStreamedIcon::DestroyStreamedIcon(mRevealedIcon);
    if (mChosenIcon) FEStreamedIcon::DestroyStreamedIcon(mChosenIcon);
}

// Returns a default WinMarker when there is nothing usable. Init compares its slot with each card,
// so that default must match none of them.
FeMarkerSelectionScreen::WinMarker FeMarkerSelectionScreen::ReadWinMarker() {
    WinMarker w;
    const FEMarkerManager* markers = FEMarkerManager::sInstance;
    if (markers == nullptr) return w;
    const FEMarkerManager::WinScreenSelectedMarker saved = markers->GetWinSelectedMarker();
    // The slot comes from the save file: only one of the five cards may be
    // taken as the revealed one, whatever the file holds.
    const int slot = int(saved.mExtra[0]);
    // The range is tested unsigned: 0xFFFFFFFF would be slot -1 as an int, but here it is simply
    // too large and is refused.
    if (saved.mMarker.mKind == FEMarkerManager::kNone || saved.mExtra[0] >= u32(kSlots)) return w;
    w.mMarker = {saved.mMarker.mKind, saved.mMarker.mFirst, saved.mMarker.mSecond};
    w.mSlot = slot;
    w.mIcon = saved.mExtra[1];
    return w;
}

void FeMarkerSelectionScreen::Init(const ScreenData& data) {
    mData = data;
    const bool dominated = data.mBasketFlag == 1;
    HubFE::Label(mPackageName, kMarkerTitleObject, dominated ? 0x28A34713 : 0x3343C112);
    HubFE::Label(mPackageName, kMarkerTextObject, dominated ? 0x95CF6414 : 0x19CD6D13);
    mWinMarker = dominated ? ReadWinMarker() : WinMarker{};
    const bool showdown = MarkerDal(DALHub::kIsShowdownHub) != 0;
    const u32 faceDown = FEHashUpper(dominated && showdown ? "HUB_37" : "CROWNSMALL");
    for (int c = 0; c < kSlots; ++c) {
        // An empty card gets neither datum nor slot, so a position in the scroller isn't a card
        // number. The card number travels in the datum instead. With card 1 revealed, the
        // positions 0 to 3 hold cards 0, 2, 3 and 4.
        if (mData.mMarkers[c].mKind == 0) continue;
        FEImage* image = FE::Image::FindImage(mPackageName, HubFE::Hashf("MARKER_%d", c + 1));
        // The card won on the earlier screen is shown face up and kept out of the scroller, so it
        // can't be picked a second time.
        if (c == mWinMarker.mSlot) {
            if (mRevealedIcon == 0) mRevealedIcon = FEStreamedIcon::CreateStreamedIcon(image);
            if (FEStreamedIcon* icon = FEStreamedIcon::Get(mRevealedIcon)) icon->ShowIcon(mWinMarker.mIcon);
            continue;
        }
        AddDatum(new ArrayDatum(faceDown, u32(c)));
        AddSlot(new ImageArraySlot(image));
    }
    SetInitialPosition(0, -1);
    RefreshHeader();
    HubFE::Script(mPackageName, kMarkerRowObject, "SHOW");
}

void FeMarkerSelectionScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    ArrayScrollerMenu::NotificationMessage(message, object, param1, param2);
    if (message == 0x406415E3) FESound::Play("SOUND_HUB_MARKER_SELECT");
}

// Grants the highlighted card, then shows it. Without a current datum nothing is granted and mUsed
// stays as it was. Flow may be null; it only supplies a car's name.
void FeMarkerSelectionScreen::UtilizeMarker(FEHubStateManager* flow) {
    ArrayDatum* current = GetCurrentDatum();
    if (current == nullptr) return;
    const int basket = mData.mBasketFlag == 1 ? 2 : 1;
    mUsed = true;
    // The other cards are disabled so the highlight can't leave the one turned over.
    for (int i = 0; ArrayDatum* d = GetDatumAt(i); ++i)
        if (d != current) d->mEnabled = false;
    RefreshHeader();
    // The card number Init stored with the datum. Position 1 in the example there gives 2 here,
    // and so the object MARKER_3.
    const int e = int(current->mDescHash);
    if (e < 0 || e >= kSlots) return;
    mChosenSlot = e;
    const MarkerInfo& m = mData.mMarkers[e];
    const FEMarkerManager* held = FEMarkerManager::sInstance;
    // Both figures must be read before the marker is added and the cash paid, or the trace would
    // show no change.
    const int cashBefore = MarkerDal(DALCareer::kCash);
    const int kindBefore = held ? held->GetNumMarkers(FEMarkerManager::ePossibleMarker(m.mKind)) : 0;
    if (FEMarkerManager* markers = FEMarkerManager::sInstance)
        markers->AddPlayerMarker(FEMarkerManager::ePossibleMarker(m.mKind), m.mValue, m.mExtra, basket);
    // The basket's cash is paid on top of whichever card was picked. With none, the winnings
    // command isn't sent either.
    if (mData.mCash >= 1) {
        gTheDALManager.IncrementInt(DALCareer::kCash, mData.mCash);
        DALOnlineCommands::SendRVarCareerWinnings winnings;
        winnings.Execute();
    }
    // Before and after, so a run can see the pick paid exactly what it shows.
    if (FEStateManager::sTrace)
        OSReport("fe: marker choice: basket %d, card %d: kind %d, value %u, basket cash %d; cash %d to %d, markers of the kind %d to %d\n",
                 basket, e + 1, m.mKind, unsigned(m.mValue), mData.mCash, cashBefore, MarkerDal(DALCareer::kCash), kindBefore,
                 held ? held->GetNumMarkers(FEMarkerManager::ePossibleMarker(m.mKind)) : 0);
    if (mChosenIcon == 0)
        mChosenIcon = FEStreamedIcon::CreateStreamedIcon(FE::Image::FindImage(mPackageName, HubFE::Hashf("MARKER_%d", e + 1)));
    FEObject* text = HubFE::Find(mPackageName, kMarkerTextObject);
    bool described = true;
    switch (m.mKind) {
    case FEMarkerManager::kCash:
        if (text) FE::String::Printf(text, MarkerLoc(kMarkerTextCash), {FE::String::LocArg::Int(int(m.mValue))});
        break;
    case FEMarkerManager::kFreeRepair: FE::String::SetLanguageHash(text, kMarkerTextRepair); break;
    case FEMarkerManager::kFreeTotalRepair: FE::String::SetLanguageHash(text, kMarkerTextTotalRepair); break;
    case FEMarkerManager::kFreeCar: FE::String::SetLanguageHash(text, kMarkerTextFreeCar); break;
    case FEMarkerManager::kPerformancePart: {
        FEMarkerManager::PackageMarkerInfo info;
        // If the part's details aren't found the prompt stays, but the icon is still looked up, as
        // described remains true.
        if (FEMarkerManager::sInstance && FEMarkerManager::sInstance->GetPackageMarkerInfo(basket, m.mExtra, info) && text) {
            const char* slot = Localize::GetLocalizedString(u32(MarkerDal(kMarkerSlotNameId, int(info.mCarSlot))));
            const char* car = flow ? Localize::GetLocalizedString(flow->GetCarNameHash(m.mExtra, 0)) : nullptr;
            FE::String::Printf(text, MarkerLoc(kMarkerTextPart),
                               {FE::String::LocArg::Int(int(info.mPartTier)), FE::String::LocArg::Text(slot ? slot : ""),
                                FE::String::LocArg::Text(car ? car : "")});
        }
        break;
    }
    // An unknown kind keeps the prompt set by Init and shows icon 0.
    default: described = false; break;
    }
    u32 icon = 0;
    if (described) {
        const bool part = m.mKind == FEMarkerManager::kPerformancePart;
        // The last index means different things: the basket for a part, the marker's own extra
        // value for the other kinds.
        icon = u32(MarkerDal(DALRewards::kRewardIcon, m.mKind, int(m.mValue), part ? basket : int(m.mExtra)));
    }
    if (FEStreamedIcon* i = FEStreamedIcon::Get(mChosenIcon)) i->ShowIcon(icon);
    // Only the win screen stores its pick; ReadWinMarker takes it back for the dominated basket.
    // Picking the third card stores slot 2 and its icon, and that screen then shows MARKER_3 face
    // up.
    if (mData.mBasketFlag == 0 && FEMarkerManager::sInstance) {
        FEMarkerManager::WinScreenSelectedMarker w;
        w.mMarker = {m.mKind, m.mValue, m.mExtra};
        w.mExtra[0] = u32(e);
        w.mExtra[1] = icon;
        FEMarkerManager::sInstance->SetWinSelectedMarker(w);
    }
}

// Call it after UtilizeMarker, which needs the scroller's data to find the pick. The flag is
// mapped to a basket the same way in both, so the basket emptied is the one the marker came from.
void FeMarkerSelectionScreen::ClearMarkers() {
    ClearData();
    HubEmptyRewardBasket(mData.mBasketFlag == 1 ? 2 : 1);
}
