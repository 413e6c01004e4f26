// The car gauges of the HUD as `kerbline --skip-fe` runs the sample races,
// the AI at the wheel. In the drag race (1_7_1) the drag HUD package is up,
// its rev ring has the 55 pieces of a one-screen drag race and lights the
// pieces of the frame's engine speed; its script stages the cars before the
// count, and while they stage the staging meter lights ceil(41 x rpm / scale)
// pieces, the waits around the staging lock the input under the staging
// camera. In the grip race (1_1_1) the ring's gear letter and speed follow
// the car's gear and speed in the unit the option gives. The drawn drag race shows the staging meter's and the ring's first
// piece lit and their first unlit piece in their colours.
#include "ai/ai_input.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/drag_staging_meter.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/hud/tachometer.h"
#include "foundation/base/name_hash.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "main/dev_settings.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/gx/gx_png.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/events/event_registry.h"
#include "sim/iface/engine.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "tests/drawn_runs.h"
#include "tests/scenes/race/race_session.h"
#include "tools/fng/fng_hud_packages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void StartRace(const char* id) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", id);
    AIControlPlayerCar = true;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ASSERT_NE(kltest::RunUntilRacing(), nullptr) << "the race did not run";
}

IPlayer* LocalPlayer() {
    const auto& players = IPlayer::GetList(PLAYER_LOCAL);
    return players.empty() ? nullptr : players[0];
}

// The player's HUD once its package has loaded and its elements are made.
FEngHud* WaitForHud(const char* package) {
    for (int f = 0; f < 600; ++f) {
        IPlayer* p = LocalPlayer();
        FEngHud* hud = p ? p->GetHud() : nullptr;
        if (hud && hud->WasInitialized() && cFEng::Get().FindLoadedPackage(package)) return hud;
        StepFrame(16.0f);
    }
    return nullptr;
}

bool IsLit(const FEObject* piece) {
    for (const char* s : {"ACTIVE", "ACTIVE GREEN", "ACTIVE RED"})
        if (FE::Object::IsScriptSet(piece, bStringHash(s))) return true;
    return false;
}

FEObject* Piece(const char* package, const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return FE::Object::FindObject(package, bStringHash(name));
}

constexpr const char* kDragPackage = "HUD_SingleRaceDrag.fng";

TEST(RaceHudGauges, TheDragRaceRingAndStagingMeterLightThePiecesOfTheFramesRevs) {
    StartRace("1_7_1");
    FEngHud* hud = WaitForHud(kDragPackage);
    ASSERT_NE(hud, nullptr) << "no drag HUD";
    EXPECT_STREQ(hud->GetPackageName(), kDragPackage);
    IPlayer* player = LocalPlayer();
    auto& tach = *static_cast<DigitalTachometer*>(hud->GetElement(FEngHud::kTach));
    ASSERT_EQ(tach.GetPieceCount(), 55) << "a one-screen drag race outside staging";

    // The script stages the cars before its count: a wait under the staging
    // camera with the input locked and the HUD hidden, the staging with the
    // meter up, a second wait, then the count with the camera off again.
    GRacerInfo* racer = GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerInfo(player->GetSimable()) : nullptr;
    ASSERT_NE(racer, nullptr);
    ISimable* car = player->GetSimable();
    IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car);
    IInputPlayer* input = UCOM::QueryInterface<IInputPlayer>(car);
    ASSERT_TRUE(vehicle && input);
    auto& meter = *static_cast<DragStagingMeter*>(hud->GetElement(FEngHud::kStaging));
    int waitFrames = 0, blockedRun = 0, shownInWait = 0, stagedFrames = 0, meterWrong = 0, litLast = 0, cameraOff = 0;
    bool staged = false;
    for (int frame = 0; frame < 60 * 60 && hud->IsPreRace(); ++frame) {
        StepFrame(16.0f);
        ASSERT_EQ(player->GetHud(), hud);
        if (vehicle->IsDragStaging()) staged = true;
        if (!staged) continue;
        // The HUD hides by the frame after the input locks: its message comes with the next run of the queue.
        blockedRun = input->IsBlocked() ? blockedRun + 1 : 0;
        waitFrames += blockedRun > 0;
        shownInWait += blockedRun > 1 && hud->IsHudVisible();
        // From the first wait to the last one's end the staging camera is on.
        if (!vehicle->ShouldUseDragStagingCamera() && (vehicle->IsDragStaging() || input->IsBlocked())) ++cameraOff;
        if (!vehicle->IsDragStaging() || input->IsBlocked() || !meter.IsVisible()) continue;
        ++stagedFrames;
        EXPECT_FALSE(tach.IsVisible()) << "the staging meter takes the ring's place";
        const int want = HudRevPieceCeil(meter.GetCommand().mRPM, meter.GetScaleMax(), 41);
        int shown = 0;
        for (int n = 1; n <= 41; ++n) shown += IsLit(Piece(kDragPackage, "STAGING_REVPIECE_%d", n));
        const int expected = want < 0 ? 0 : want > meter.GetRedlinePiece() ? meter.GetRedlinePiece() : want;
        if (shown != expected && ++meterWrong < 5)
            ADD_FAILURE() << "frame " << frame << ": " << shown << " pieces lit for " << meter.GetCommand().mRPM << " rpm";
        litLast = shown;
    }
    ASSERT_TRUE(staged) << "the script never staged the player's car";
    ASSERT_FALSE(hud->IsPreRace()) << "no go";
    EXPECT_GT(stagedFrames, 100) << "the staging meter is shown while the car stages";
    EXPECT_EQ(meterWrong, 0);
    EXPECT_GT(litLast, 0) << "a revving engine lights the first pieces";
    EXPECT_GT(waitFrames, 30) << "the waits before and after staging lock the input";
    EXPECT_EQ(shownInWait, 0) << "the HUD is hidden while the input is locked";
    EXPECT_EQ(cameraOff, 0);
    EXPECT_FALSE(vehicle->ShouldUseDragStagingCamera()) << "the last wait turns the staging camera off";
    EXPECT_FALSE(input->IsBlocked());

    // The ring, every frame the tachometer is shown: below the red zone and
    // outside the window, piece i (from 0) is lit exactly when i <= (int)(rpm / scale x 55).
    int ringFrames = 0, ringWrong = 0, highest = 0;
    for (int frame = 0; frame < 20 * 60 && GRaceStatus::fObj; ++frame) {
        StepFrame(16.0f);
        if (player->GetHud() != hud) break; // the race is over
        if (!tach.IsVisible() || !hud->IsHudVisible()) continue;
        const auto& c = tach.GetCommand();
        const int lit = int(c.mRPM / float(tach.GetScaleMax()) * 55.0f);
        const int low = int(std::floor(c.mShiftLow / float(tach.GetScaleMax()) * 55.0f));
        const int high = int(std::ceil(c.mShiftHigh / float(tach.GetScaleMax()) * 55.0f));
        ++ringFrames;
        for (int i = 0; i < tach.GetRedStartPiece(); ++i) {
            if (i >= low && i <= high) continue;
            if (IsLit(Piece(kDragPackage, "REVPIECE_%d", i + 1)) != (i <= lit) && ++ringWrong < 5)
                ADD_FAILURE() << "frame " << frame << " piece " << i << " lit " << lit << " window " << low << "-" << high
                              << " red " << tach.GetRedStartPiece() << " rpm " << c.mRPM;
        }
        if (lit > highest) highest = lit;
    }
    EXPECT_GT(ringFrames, 150);
    EXPECT_EQ(ringWrong, 0);
    EXPECT_GT(highest, 10) << "the revs rose during the race";
}

// The staging waits fired as stored data fires them (the event's key, then
// its flag), each after the last: the camera follows the flags alone, the
// input locks and unlocks, and the HUD hides and comes back.
TEST(RaceHudGauges, TheStagingWaitsTurnTheStagingCameraByTheirFlagsOnly) {
    StartRace("1_7_1");
    FEngHud* hud = WaitForHud(kDragPackage);
    ASSERT_NE(hud, nullptr);
    for (int f = 0; f < 60 * 60 && hud->IsPreRace(); ++f) StepFrame(16.0f);
    ASSERT_FALSE(hud->IsPreRace()) << "no go";
    ISimable* car = LocalPlayer()->GetSimable();
    IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car);
    IInputPlayer* input = UCOM::QueryInterface<IInputPlayer>(car);
    ASSERT_TRUE(vehicle && input);
    ASSERT_FALSE(vehicle->ShouldUseDragStagingCamera());
    const struct {
        const char* mEvent;
        u32 mFlag;
        bool mCamera, mBlocked, mHudShown;
    } cases[] = {
        {"EEnterStagingWait", 1, false, true, false}, // the wait after staging leaves the camera off
        {"EExitStagingWait", 0, false, false, true},
        {"EEnterStagingWait", 0, true, true, false}, // the wait before staging turns it on
        {"EExitStagingWait", 0, true, false, true},  // and leaving with 0 keeps it
        {"EEnterStagingWait", 2, true, true, false}, // any other flag leaves it as it is
        {"EExitStagingWait", 1, false, false, true}, // leaving with 1 turns it off
    };
    for (const auto& c : cases) {
        const EventSys::EventDefinition* def = EventSys::Registry::LookupEvent(EventSys::Hash32(c.mEvent));
        ASSERT_TRUE(def && def->mFire) << c.mEvent;
        EXPECT_EQ(def->mFlags & 3u, 3u) << c.mEvent << " is fired by scripts and stored data";
        alignas(4) u8 record[8];
        const u32 key = def->mKey;
        std::memcpy(record, &key, 4);
        std::memcpy(record + 4, &c.mFlag, 4);
        ASSERT_NE(def->mFire(reinterpret_cast<const EventSys::StaticData*>(record), nullptr), nullptr);
        for (int f = 0; f < 3; ++f) StepFrame(16.0f);
        EXPECT_EQ(vehicle->ShouldUseDragStagingCamera(), c.mCamera) << c.mEvent << " " << c.mFlag;
        EXPECT_EQ(input->IsBlocked(), c.mBlocked) << c.mEvent << " " << c.mFlag;
        EXPECT_EQ(hud->IsHudVisible(), c.mHudShown) << c.mEvent << " " << c.mFlag;
    }
}

TEST(RaceHudGauges, TheGripRaceRingShowsTheCarsGearAndSpeed) {
    StartRace("1_1_1");
    constexpr const char* kPackage = "HUD_SingleRace.fng";
    FEngHud* hud = WaitForHud(kPackage);
    ASSERT_NE(hud, nullptr);
    IPlayer* player = LocalPlayer();
    auto& tach = *static_cast<DigitalTachometer*>(hud->GetElement(FEngHud::kTach));
    EXPECT_EQ(tach.GetPieceCount(), 41);
    auto text = [&](const char* name) {
        std::string out;
        const FEString* s = FE::String::FindString(kPackage, bStringHash(name));
        for (const char16_t* c = s ? s->mString.GetString() : nullptr; c && *c; ++c) out += char(*c);
        return out;
    };
    int frames = 0, gearWrong = 0, speedWrong = 0, fastest = 0;
    for (int frame = 0; frame < 40 * 60; ++frame) {
        StepFrame(16.0f);
        if (!tach.IsVisible()) continue;
        ISimable* car = player->GetSimable();
        ITransmission* gearbox = car ? UCOM::QueryInterface<ITransmission>(car) : nullptr;
        IVehicle* vehicle = car ? UCOM::QueryInterface<IVehicle>(car) : nullptr;
        ASSERT_TRUE(gearbox && vehicle);
        ++frames;
        gearWrong += text("GEAR_GROUP") != DigitalTachometer::GetLetterForGear(int(gearbox->GetGear()));
        const bool metric = tach.GetCommand().mSpeedoUnits == 1;
        const float speed = std::fabs(vehicle->GetRired()) * (metric ? 3.6f : 2.23699f);
        const int shown = std::atoi(text("RIRED_TEXT").c_str());
        speedWrong += std::abs(shown - int(speed)) > 1;
        if (shown > fastest) fastest = shown;
        EXPECT_EQ(text("KMH_GROUP"), metric ? "KM/H" : "MPH");
    }
    EXPECT_GT(frames, 600);
    EXPECT_LE(gearWrong, frames / 50) << "the gear letter follows the gearbox (a shift's own frame aside)";
    EXPECT_LE(speedWrong, frames / 50) << "the speed follows the car";
    EXPECT_GT(fastest, 30) << "the car drove off";
}

// The looks a ring piece is drawn in, by its scripts.
enum PieceLook { kUnlit, kLit, kGreenLit, kGreenUnlit, kRedLit, kRedUnlit, kNotAPiece };

bool LooksLit(PieceLook l) { return l == kLit || l == kGreenLit || l == kRedLit; }

PieceLook LookOf(const u8* p) {
    const struct {
        unsigned mRgb;
        PieceLook mLook;
    } looks[] = {{kltools::kHudRevPieceUnlitColour, kUnlit},   {kltools::kHudRevPieceLitColour, kLit},
                 {kltools::kHudRevPieceGreenLit, kGreenLit},   {kltools::kHudRevPieceGreenUnlit, kGreenUnlit},
                 {kltools::kHudRevPieceRedLit, kRedLit},       {kltools::kHudRevPieceRedUnlit, kRedUnlit}};
    for (const auto& l : looks)
        if (std::abs(p[0] - int(l.mRgb >> 16)) <= 16 && std::abs(p[1] - int((l.mRgb >> 8) & 0xFF)) <= 16 &&
            std::abs(p[2] - int(l.mRgb & 0xFF)) <= 16)
            return l.mLook;
    return kNotAPiece;
}

// The ring as drawn in the lower left corner (left of the boost pieces): the
// patches of the pieces' colours on the circle, in the ring's order from its
// lower left end round the top (neighbouring pieces of one look may run into one patch).
std::vector<PieceLook> RingAsDrawn(const std::vector<u8>& rgba, u32 w, u32 h) {
    constexpr int kLeft = 0, kRight = 193, kTop = 260;
    struct Patch {
        float mX, mY;
        PieceLook mLook;
    };
    std::vector<Patch> patches;
    std::vector<int> seen(size_t(w) * h, 0);
    for (int y = kTop; y < int(h); ++y)
        for (int x = kLeft; x < kRight; ++x) {
            const size_t at = size_t(y) * w + size_t(x);
            const PieceLook look = LookOf(&rgba[at * 4]);
            if (look == kNotAPiece || seen[at]) continue;
            std::vector<std::pair<int, int>> stack{{x, y}}, pixels;
            seen[at] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                pixels.push_back({px, py});
                const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
                for (const auto& n : next) {
                    if (n[0] < kLeft || n[0] >= kRight || n[1] < kTop || n[1] >= int(h)) continue;
                    const size_t i = size_t(n[1]) * w + size_t(n[0]);
                    if (!seen[i] && LookOf(&rgba[i * 4]) == look) {
                        seen[i] = 1;
                        stack.push_back({n[0], n[1]});
                    }
                }
            }
            if (pixels.size() < 6) continue;
            float sx = 0.0f, sy = 0.0f;
            for (const auto& [px, py] : pixels) sx += float(px), sy += float(py);
            patches.push_back({sx / float(pixels.size()), sy / float(pixels.size()), look});
        }
    std::vector<PieceLook> ring;
    if (patches.empty()) return ring;
    float x0 = patches[0].mX, x1 = x0, y0 = patches[0].mY;
    for (const Patch& p : patches) x0 = std::min(x0, p.mX), x1 = std::max(x1, p.mX), y0 = std::min(y0, p.mY);
    const float r = 0.5f * (x1 - x0), xc = 0.5f * (x0 + x1), yc = y0 + r;
    auto along = [&](const Patch& p) {
        const float deg = std::atan2(-(p.mY - yc), p.mX - xc) * 57.29578f;
        return std::fmod(225.0f - deg + 720.0f, 360.0f);
    };
    // The shift zone inside the ring is no piece.
    patches.erase(std::remove_if(patches.begin(), patches.end(),
                                 [&](const Patch& p) { return std::hypot(p.mX - xc, p.mY - yc) < 0.7f * r; }),
                  patches.end());
    std::sort(patches.begin(), patches.end(), [&](const Patch& a, const Patch& b) { return along(a) < along(b); });
    for (const Patch& p : patches) ring.push_back(p.mLook);
    return ring;
}

// The staging meter as drawn: its row of pieces across the lower half, read
// along the picture's row with the most pixels in the pieces' colours, one
// look for each run of pixels of one look (the pieces past the rev limit are
// off and not drawn). A picture with the ring up has no such row of pieces.
std::vector<PieceLook> StagingMeterAsDrawn(const std::vector<u8>& rgba, u32 w, u32 h) {
    int bestRow = -1, bestCount = 0;
    for (int y = int(h / 2); y < int(h); ++y) {
        int count = 0;
        for (int x = 0; x < int(w); ++x) count += LookOf(&rgba[(size_t(y) * w + size_t(x)) * 4]) != kNotAPiece;
        if (count > bestCount) bestCount = count, bestRow = y;
    }
    std::vector<PieceLook> meter;
    if (bestRow < 0) return meter;
    PieceLook last = kNotAPiece;
    for (int x = 0; x < int(w); ++x) {
        const PieceLook look = LookOf(&rgba[(size_t(bestRow) * w + size_t(x)) * 4]);
        if (look != kNotAPiece && look != last) meter.push_back(look);
        last = look;
    }
    return meter;
}

TEST(RaceHudGauges, TheDrawnDragRaceShowsTheRingsFirstLitAndFirstUnlitPieces) {
    const std::string dir = kltest::drawn::SharedRun("drag_race", KL_DRAWN_DRAG_RACE_ARGS);
    ASSERT_FALSE(HasFailure());
    int shots = 0, ringShown = 0, read = 0, plainUnlit = 0, meterShown = 0, meterRead = 0, meterPlainUnlit = 0;
    for (int frame = 10; frame <= 1200; frame += 10) {
        char file[32];
        std::snprintf(file, sizeof file, "frame_%06d.png", frame);
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        if (!GxReadPng((dir + "/shots/" + file).c_str(), rgba, w, h)) continue;
        ++shots;
        // While the car stages the meter's row is up and the ring is not.
        const std::vector<PieceLook> meter = StagingMeterAsDrawn(rgba, w, h);
        if (meter.size() >= 20) {
            ++meterShown;
            size_t first = 0;
            while (first < meter.size() && LooksLit(meter[first])) ++first;
            // Lit from the first piece, in the lit colour, to the first unlit
            // one, in an unlit colour, and nothing lit after it.
            if (meter[0] == kLit && first < meter.size() && std::none_of(meter.begin() + long(first), meter.end(), LooksLit))
                ++meterRead;
            if (first < meter.size() && meter[first] == kUnlit) ++meterPlainUnlit;
            continue;
        }
        const std::vector<PieceLook> ring = RingAsDrawn(rgba, w, h);
        // The first piece is lit at any engine speed: the ring is up.
        if (ring.size() < 10 || ring[0] != kLit) continue;
        ++ringShown;
        // Lit up to the first unlit piece and never after it.
        size_t first = 0;
        while (first < ring.size() && LooksLit(ring[first])) ++first;
        if (first == ring.size()) continue;
        if (std::none_of(ring.begin() + long(first), ring.end(), LooksLit)) ++read;
        if (ring[first] == kUnlit) ++plainUnlit;
    }
    EXPECT_GT(shots, 40);
    EXPECT_GE(meterShown, 10) << "pictures with the staging meter up while the car stages";
    EXPECT_GE(meterRead * 10, meterShown * 9) << "pictures whose meter is lit from its first piece to its first unlit one";
    EXPECT_GT(meterPlainUnlit, 0) << "a first unlit piece outside the window and the red zone, in the unlit colour";
    EXPECT_GE(ringShown, 10) << "pictures with the ring up";
    EXPECT_GE(read * 10, ringShown * 9) << "pictures whose ring is lit from its first piece to its first unlit one";
    EXPECT_GT(plainUnlit, 0) << "a first unlit piece below the window and the red zone, drawn in the unlit colour";
}

} // namespace
