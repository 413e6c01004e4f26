// The career overview: the progress figures read once the screen is up, the
// bar grown from its left edge with its end marker riding on it, and one
// package message per discipline naming how many are beaten.
#include "fe/career/career_overview.h"

#include "data/dal_manager.h"
#include "fe/career/career_map_flow.h"
#include "fe/career/hub_internal.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/localizer.h"
#include "fe/ui/widgets/streamed_icon.h"
#include "platform/os_report.h"

#include <algorithm>

// Shows how far the career has come: a percentage, a bar with an end marker, and messages that
// tell the package which kings and showdowns are beaten. The flow starts a camera take when it is
// created and pushes the package. Once the screen has been constructed, the flow has the data
// manager work out the progress and hands it to the screen's Init. The two classes meet through
// the screen's static instance, so the screen must exist before the figures are asked for. Ending
// the flow plays the camera's return take.
FECareerOverviewStateManager* FECareerOverviewStateManager::sInstance = nullptr;
FECareerOverview* FECareerOverview::sInstance = nullptr;

namespace {

// The camera hook is optional: without one the take is still traced, but nothing is played.
void OverviewPlayCam(const char* take) {
    if (FEStateManager::sTrace) OSReport("fe: camera take %s\n", take);
    if (gFECareerMapFlowCalls.mPlayICECam) gFECareerMapFlowCalls.mPlayICECam(take);
}

// The count becomes part of the message name before hashing: "DRIFT_DEFEATED_%d" with 3 is sent as
// the hash of "DRIFT_DEFEATED_3". The package has to know that exact name, so callers clamp the
// count first.
void OverviewPackageMessage(const char* package, const char* format, int count) {
    cFEng::Get().QueuePackageMessage(HubFE::Hashf(format, count), package, nullptr);
}

} // namespace

FECareerOverviewStateManager::FECareerOverviewStateManager(FEStateManager* parent, int entry)
    : FEStateManager(parent, entry) {
    sInstance = this;
    OverviewPlayCam("FEICECAM_CAM4");
}

FECareerOverviewStateManager::~FECareerOverviewStateManager() {
    // Clears the pointer only if it is still this flow's, so a newer flow created before this one
    // went keeps its place. The screen's destructor does the same.
    if (sInstance == this) sInstance = nullptr;
}

void FECareerOverviewStateManager::Start() { Push(kPackage, 0); }

void FECareerOverviewStateManager::HandleFlowDone() { OverviewPlayCam("FEICECAM_CAM4BCK"); }

void FECareerOverviewStateManager::HandlePadBack() {
    if (mCurrentState == 0) Exit(true);
}

void FECareerOverviewStateManager::HandleScreenConstructed(MenuScreen*) {
    // The screen passed in is not used; the static instance is, and without one the progress isn't
    // worked out at all.
    if (mCurrentState != 0 || FECareerOverview::sInstance == nullptr) return;
    DALCareerCommands::CalcCareerProgression progression;
    gTheDALManager.HandleCommand(&progression, -1);
    FECareerOverview::sInstance->Init(progression);
}

// ---- The screen ------------------------------------------------------------------------

FECareerOverview::FECareerOverview(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    const char* package = GetPackageName();
    // Measured here, before Init first narrows the bar. If the package has no bar object, the
    // extents stay 0.
    if (FEObject* bar = HubFE::Find(package, HubFE::Hash(kBar))) {
        float top = 0.0f, bottom = 0.0f;
        FE::Object::GetTopLeft(bar, mBarLeft, top);
        FE::Object::GetBottomRight(bar, mBarRight, bottom);
        mBarHeight = bottom - top;
    }
    FEObject* picture = HubFE::Find(package, kPictureHash);
    mPreviewIcon = FEStreamedIcon::CreateStreamedIcon(FE::Image::FindImage(package, kPictureHash));
    HubFE::Visible(picture, false);
    // If there is no icon for the handle, no texture is asked for and the picture stays hidden.
    if (FEStreamedIcon* icon = FEStreamedIcon::Get(mPreviewIcon)) icon->ShowIcon(kPictureHash);
}

FECareerOverview::~FECareerOverview() {
    if (mPreviewIcon != 0) FEStreamedIcon::DestroyStreamedIcon(mPreviewIcon);
    if (sInstance == this) sInstance = nullptr;
}

void FECareerOverview::Init(const DALCareerCommands::CalcCareerProgression& progression) {
    const char* package = GetPackageName();
    const int percent = progression.mPercentComplete;
    if (FEObject* text = HubFE::Find(package, HubFE::Hash(kPercentText)))
        FE::String::Printf(text, Uq::Localizer::LocalizerManager::GetPackedString(kPercentFormat, true),
                           {FE::String::LocArg::Int(percent)});
    // The bar grows from its left edge; its end marker keeps its height and
    // rides at the filled part's right edge.
    const float s = float(percent) / 100.0f;
    // The width is set first and the left edge put back afterwards, wherever the resize moved it.
    // For a bar from 100 to 500 at 25%, the width becomes 100, the left edge returns to 100 and
    // the end marker is centred at 100 * 0.75 + 500 * 0.25 = 200.
    if (FEObject* bar = HubFE::Find(package, HubFE::Hash(kBar))) {
        FE::Object::SetSize(bar, (mBarRight - mBarLeft) * s, mBarHeight);
        FE::Object::SetTopLeftX(bar, mBarLeft);
    }
    if (FEObject* end = HubFE::Find(package, HubFE::Hash(kBarEnd)))
        FE::Object::SetCenterX(end, mBarLeft * (1.0f - s) + mBarRight * s);

    // The order speed, drift, grip, drag must match the formats array below, as the two are paired
    // by index.
    const int kings[4] = {std::clamp(int(progression.mSpeedKingsDefeated), 0, kKingsPerDiscipline),
                          std::clamp(int(progression.mDriftKingsDefeated), 0, kKingsPerDiscipline),
                          std::clamp(int(progression.mGripKingsDefeated), 0, kKingsPerDiscipline),
                          std::clamp(int(progression.mDragKingsDefeated), 0, kKingsPerDiscipline)};
    const int showdowns = std::clamp(int(progression.mShowdownsDefeated), 0, kShowdowns);
    const char* const formats[4] = {kRiredKingsDefeated, kDriftKingsDefeated, kGripKingsDefeated, kDragKingsDefeated};
    for (int i = 0; i < 4; ++i) OverviewPackageMessage(package, formats[i], kings[i]);
    OverviewPackageMessage(package, kShowdownsDefeated, showdowns);
    if (FEStateManager::sTrace)
        OSReport("fe: career overview: %d%%, kings %d %d %d %d, showdowns %d\n", percent, kings[0], kings[1], kings[2],
                 kings[3], showdowns);
    // The counts are clamped by now, so equality is enough: 9 speed kings became 4 and still count
    // as all of them.
    const bool all = std::all_of(kings, kings + 4, [](int k) { return k == kKingsPerDiscipline; }) && showdowns == kShowdowns;
    if (all) cFEng::Get().QueuePackageMessage(HubFE::Hash(kAllKingsDefeated), package, nullptr);
}
