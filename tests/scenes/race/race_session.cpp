// The whole-race tests' shared start-up, centreline and pad.

#include "tests/scenes/race/race_session.h"

#include "foundation/base/bmutex.h"
#include "foundation/joylog/joylog.h"
#include "game/quick_game.h"
#include "main/flow/game_flow.h"
#include "main/main_loop.h"
#include "platform/pad/kpad.h"
#include "platform/os_report.h"
#include "platform/pad/pad_host.h"
#include "sim/iface/game_state.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kltest {

// The same line goes to the console and, when a capture is named, to a .state file beside it, so
// two runs can be compared as text. At its widest the line has 73 characters, which fits the
// buffer.
void PrintDriveState(u32 hash, u32 vehicleSum, int frames) {
    char line[96];
    std::snprintf(line, sizeof line, "drive state: hash %08x, vehicle sum %04x over %d frames\n", unsigned(hash),
                  unsigned(vehicleSum), frames);
    std::fputs(line, stdout);
    if (const char* capture = std::getenv("KL_DRIVE_CAPTURE")) std::ofstream(std::string(capture) + ".state") << line;
}

// An unset variable becomes an empty name, which turns that mode off here and in Finish. Both may
// be set, and the replay is then started before the capture.
bool DriveLog::Start(std::string* error) {
    const char* capture = std::getenv("KL_DRIVE_CAPTURE");
    const char* replay = std::getenv("KL_DRIVE_REPLAY");
    mCapture = capture != nullptr ? capture : "";
    mReplay = replay != nullptr ? replay : "";
    if (!mReplay.empty() && !Joylog::StartReplaying(mReplay.c_str())) {
        *error = "cannot replay " + mReplay;
        return false;
    }
    PlatformPadUseNone();
    const std::string saved = mCapture + ".saved";
    if (!mCapture.empty() && !Joylog::StartCapturing(mCapture.c_str(), saved.c_str())) {
        *error = "cannot capture to " + mCapture;
        return false;
    }
    return true;
}

// The state line is printed before any check, so a failing run still shows its hash. If both
// checks fail, the capture's error replaces the replay's.
bool DriveLog::Finish(u32 hash, u32 vehicleSum, int frames, std::string* error) {
    PrintDriveState(hash, vehicleSum, frames);
    bool ok = true;
    if (!mReplay.empty()) {
        const bool inStep = Joylog::IsReplaying();
        std::printf("drive replay: %s\n", inStep ? "in step" : Joylog::GetReplayEndReason());
        // Having stopped replaying is a failure only if the log was left before its end. A run
        // that outlasts its log passes.
        if (!inStep && !Joylog::ReplayRanToEnd()) {
            *error = std::string("the replay ended: ") + Joylog::GetReplayEndReason();
            ok = false;
        }
    }
    if (!mCapture.empty()) {
        Joylog::HoldCapture(true);
        if (!Joylog::Save()) {
            *error = "the capture was not saved to " + mCapture;
            ok = false;
        }
        // Reached whether or not the save worked, so no capture is left running.
        Joylog::StopCapturing();
    }
    return ok;
}

// The singleton is null until a game exists, hence the first test. Loading must be past its last
// step and the game flow must be in its racing state as well. The cast relies on the game state
// being a QuickGame.
bool Racing() {
    QuickGame* game = static_cast<QuickGame*>(UTL::Singleton<IGameState>::Get());
    return game != nullptr && game->GetLoadingStep() > QuickGame::kLastLoadingStep &&
           TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
}

ISimable* PlayerCar() {
    for (IVehicle* v : IVehicle::GetList(VEHICLE_PLAYERS))
        if (ISimable* s = v->GetSimable()) return s;
    return nullptr;
}

// The car is looked up after each frame until found, then kept. Racing() is asked again at the
// end, so running out of frames gives null, as does a race without a player car.
ISimable* RunUntilRacing(int maxFrames) {
    ISimable* car = nullptr;
    for (int frame = 0; frame < maxFrames && !(car != nullptr && Racing()); ++frame) {
        StepFrame(16.0f);
        bThreadYield(1);
        if (car == nullptr) car = PlayerCar();
    }
    return Racing() ? car : nullptr;
}

namespace {
std::vector<std::string> sConsoleLines;
std::string sConsolePartial;
PlatformReportSink sConsoleNext = nullptr;
bool sConsoleKept = false;

// Text may arrive in pieces. After "ab" and then "c\nd", the line "abc" is stored and "d" waits
// for its newline. The text is also passed on unchanged to the earlier sink, or to stdout if there
// was none.
void KeepConsoleLines(const char* text) {
    sConsolePartial += text;
    for (size_t end; (end = sConsolePartial.find('\n')) != std::string::npos; sConsolePartial.erase(0, end + 1))
        sConsoleLines.push_back(sConsolePartial.substr(0, end));
    if (sConsoleNext != nullptr) sConsoleNext(text);
    else std::fputs(text, stdout);
}
} // namespace

void ConsoleLines::Start() {
    // A second installation would get this very sink back as the earlier one, and it would then
    // call itself without end.
    if (sConsoleKept) return;
    sConsoleKept = true;
    sConsoleNext = PlatformSetReportSink(&KeepConsoleLines);
}

const std::vector<std::string>& ConsoleLines::Lines() { return sConsoleLines; }

// Searches finished lines only, so text still waiting for its newline is not found.
bool ConsoleLines::Heard(const std::string& text) {
    return std::any_of(sConsoleLines.begin(), sConsoleLines.end(),
                       [&text](const std::string& l) { return l.find(text) != std::string::npos; });
}

bool Centreline::Load(std::string* error) {
    std::ifstream file(kltools::DevelopmentCircuitPath());
    std::stringstream text;
    text << file.rdbuf();
    if (!kltools::ParseCircuit(text.str(), &mPoints, error)) return false;
    if (mPoints.size() < 3) {
        *error = "the circuit has fewer than three points";
        return false;
    }
    // One entry more than there are points: mAt[i] is the distance at which segment i starts, and
    // the last entry is the full lap. A square with sides of 100 gives 0, 100, 200, 300, 400.
    mAt.assign(mPoints.size() + 1, 0.0f);
    for (size_t i = 0; i < mPoints.size(); ++i) {
        const kltools::CircuitPoint& a = mPoints[i];
        const kltools::CircuitPoint& b = mPoints[(i + 1) % mPoints.size()];
        mAt[i + 1] = mAt[i] + std::hypot(b.mX - a.mX, b.mZ - a.mZ);
    }
    mLength = mAt.back();
    return true;
}

// Tries every segment and keeps the nearest. The strict comparison leaves ties with the earlier
// one, so the start point gives 0 and not a full lap. For a segment from (0, 0) to (0, 10), the
// point (3, 4) gives t = 0.4, 4 along and an offset of 3 to the right. Either output pointer may
// be null.
float Centreline::Project(float x, float z, float* offset, float* halfWidth) const {
    float best = 1e30f, along = 0.0f;
    for (size_t i = 0; i < mPoints.size(); ++i) {
        const kltools::CircuitPoint& a = mPoints[i];
        const kltools::CircuitPoint& b = mPoints[(i + 1) % mPoints.size()];
        const float dx = b.mX - a.mX, dz = b.mZ - a.mZ, l = std::hypot(dx, dz);
        const float t = std::clamp(((x - a.mX) * dx + (z - a.mZ) * dz) / (l * l), 0.0f, 1.0f);
        const float px = a.mX + t * dx, pz = a.mZ + t * dz;
        const float d = std::hypot(x - px, z - pz);
        if (d < best) {
            best = d;
            along = mAt[i] + t * l;
            // Right of travel: x to the right, z forward.
            if (offset) *offset = ((x - px) * dz - (z - pz) * dx) / l;
            if (halfWidth) *halfWidth = 0.5f * (a.mWidth + t * (b.mWidth - a.mWidth));
        }
    }
    return along;
}

void Centreline::PointAt(float along, float* x, float* z) const {
    // Distances wrap in both directions: on a lap of 400, 450 becomes 50 and -50 becomes 350.
    along = std::fmod(along, mLength);
    if (along < 0.0f) along += mLength;
    // The search stops at the last segment, the one that closes the loop. A distance exactly on a
    // point stays with the segment ending there, at t = 1.
    size_t i = 0;
    while (i + 1 < mAt.size() - 1 && mAt[i + 1] < along) ++i;
    const kltools::CircuitPoint& a = mPoints[i];
    const kltools::CircuitPoint& b = mPoints[(i + 1) % mPoints.size()];
    const float t = (along - mAt[i]) / (mAt[i + 1] - mAt[i]);
    *x = a.mX + t * (b.mX - a.mX);
    *z = a.mZ + t * (b.mZ - a.mZ);
}

PadScript RacePad::Start(const char* name) {
    PadScript script;
    script.mName = name;
    PadScriptLine line;
    // This line also sets the attachment. The lines from Set leave that out, so the nunchuk stays
    // as set here.
    line.mSet = PadScriptLine::kSetButtons | PadScriptLine::kSetStick | PadScriptLine::kSetAttach;
    line.mValues.mAttach = WPAD_DEV_NUNCHUK;
    script.mLines.push_back(line);
    return script;
}

void RacePad::Set(bool gas, bool brake, float steer) {
    const u32 hold = (gas ? WPAD_BUTTON_A : 0u) | (brake ? WPAD_BUTTON_Z : 0u);
    steer = std::clamp(steer, -1.0f, 1.0f);
    // Steering is mapped onto the range beyond the dead zone, so that small values still act. With
    // a dead zone of 0.2, a steer of 0.5 becomes 0.6 and -0.5 becomes -0.6. Exact zero is kept
    // apart, as it would otherwise land on the dead zone's edge.
    const float stick = steer == 0.0f ? 0.0f : std::copysign(kStickDeadZone + (1.0f - kStickDeadZone) * std::fabs(steer), steer);
    // The script holds changes only, so calling this every frame with the same input adds no
    // lines.
    if (hold == mHold && stick == mStick) return;
    PadScriptLine line;
    line.mFrame = PlatformPadFrameNumber();
    line.mSet = PadScriptLine::kSetButtons | PadScriptLine::kSetStick;
    line.mValues.mHold = hold;
    line.mValues.mStick[0] = stick;
    if (PlatformPadAddScriptLine(line)) ++mLines;
    mHold = hold;
    mStick = stick;
}

} // namespace kltest
