// The video shows a frame at the retrace after the one that drew it (the
// display copy is made when the next frame begins), so the notes are kept one
// frame and reported only when that retrace wrote a screenshot. A frame keeps
// its notes in fixed storage: nothing is allocated while screenshots are taken.
#include "main/screenshot_notes.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/fe_hud.h"
#include "gameplay/race/race_status.h"
#include "platform/gx/gx_display.h"
#include "platform/os_report.h"
#include "render/engine/render_target.h"
#include "render/engine/view.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <cmath>

namespace {

constexpr int kMaxCars = 10;
constexpr int kHudRaceTimeBytes = 32;

struct FrameNotes {
    bool mValid = false;
    u32 mPresented = 0; // frames shown when the notes were kept
    bMatrix4 mView, mProjection;
    int mViewport[4] = {};
    int mNumCars = 0;
    struct Car {
        u32 mWorldID;
        bool mPlayer;
        float mPosition[3]; // simulation space, metres
        float mSpeed;       // m/s
    } mCars[kMaxCars];
    // The race clock, and the race time as the first local player's HUD
    // prints it, so a reader can tell a clock that stands from one that runs.
    bool mRacing = false;
    float mRaceClock = 0.0f;
    char mHudRaceTime[kHudRaceTimeBytes] = {};
};

FrameNotes sKept;
u32 sShotsSeen = 0;
bool sTrace = false;

bool IsPlayer(const IVehicle* car) {
    for (const IVehicle* p : IVehicle::GetList(VEHICLE_PLAYERS))
        if (p == car) return true;
    return false;
}

void Report(const FrameNotes& n) {
    const u32 shown = n.mPresented + 1;
    const float(*v)[4] = n.mView.Rows();
    const float(*p)[4] = n.mProjection.Rows();
    OSReport("screenshot %06u: view 1 viewport %d %d %d %d\n", shown, n.mViewport[0], n.mViewport[1], n.mViewport[2],
             n.mViewport[3]);
    for (int r = 0; r < 4; ++r)
        OSReport("screenshot %06u: view 1 view row %d %.9g %.9g %.9g %.9g\n", shown, r, v[r][0], v[r][1], v[r][2], v[r][3]);
    for (int r = 0; r < 4; ++r)
        OSReport("screenshot %06u: view 1 projection row %d %.9g %.9g %.9g %.9g\n", shown, r, p[r][0], p[r][1], p[r][2],
                 p[r][3]);
    for (int i = 0; i < n.mNumCars; ++i) {
        const FrameNotes::Car& c = n.mCars[i];
        OSReport("screenshot %06u: car %08x%s at %.9g %.9g %.9g speed %.3f\n", shown, c.mWorldID,
                 c.mPlayer ? " (player)" : "", c.mPosition[0], c.mPosition[1], c.mPosition[2], double(c.mSpeed));
    }
    if (n.mRacing)
        OSReport("screenshot %06u: race clock %.3f s, HUD race time \"%s\"\n", shown, double(n.mRaceClock), n.mHudRaceTime);
}

// The text of the race information panel's primary score: the race time in a race against the clock.
void KeepHudRaceTime(char* out, int size) {
    out[0] = 0;
    for (IPlayer* player : IPlayer::GetList(PLAYER_LOCAL)) {
        const FEngHud* hud = player->GetHud();
        const FEString* text =
            hud ? FE::String::FindString(hud->GetPackageName(), FEHashUpper("PRIMARY_SCORE_STRING")) : nullptr;
        if (text) text->mString.ConvertFromSpecial(out, u32(size));
        return;
    }
}

void Keep(FrameNotes& n) {
    n.mValid = false;
    const View& view = View::sViews[EVIEW_PLAYER1];
    if (!view.IsActive() || !view.mCamera || !view.mRenderTarget || !view.mPlatInfo) return;
    n.mPresented = GxDisplayFramesPresented();
    n.mView = view.mPlatInfo->mViewMatrix;
    n.mProjection = view.mPlatInfo->mProjectionMatrix;
    const eRenderTarget& t = *view.mRenderTarget;
    n.mViewport[0] = t.mX, n.mViewport[1] = t.mY, n.mViewport[2] = t.mWidth, n.mViewport[3] = t.mHeight;
    n.mNumCars = 0;
    for (IVehicle* car : IVehicle::GetList(VEHICLE_ALL)) {
        const ISimable* simable = car->GetSimable();
        if (!simable || n.mNumCars >= kMaxCars) continue;
        FrameNotes::Car& c = n.mCars[n.mNumCars++];
        const UMath::Vector3& at = simable->GetPosition();
        c.mWorldID = simable->GetWorldID();
        c.mPlayer = IsPlayer(car);
        c.mPosition[0] = at.x, c.mPosition[1] = at.y, c.mPosition[2] = at.z;
        UMath::Vector3 v;
        simable->GetLinearVelocity(v);
        c.mSpeed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }
    n.mRacing = GRaceStatus::fObj && GRaceStatus::fObj->HasCurrentRace();
    n.mRaceClock = n.mRacing ? GRaceStatus::fObj->GetRaceTimeElapsed() : 0.0f;
    KeepHudRaceTime(n.mHudRaceTime, kHudRaceTimeBytes);
    n.mValid = true;
}

} // namespace

void SetScreenshotNotesTrace(bool trace) { sTrace = trace; }

void NoteScreenshotFrame() {
    if (!sTrace || !GxDisplayIsOpen()) return;
    const u32 shots = GxDisplayScreenshotsWritten();
    // Only a picture shown by the one retrace since the notes were kept is the frame they describe.
    if (shots != sShotsSeen && sKept.mValid && GxDisplayFramesPresented() == sKept.mPresented + 1) Report(sKept);
    sShotsSeen = shots;
    Keep(sKept);
}
