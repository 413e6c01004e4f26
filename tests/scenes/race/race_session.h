// What the whole-race tests share: the quick race on the sample disc brought
// up to racing, the player's car, the circuit's centreline from the track's
// development file, and the player's pad driven through the running pad script.
#pragma once

#include "platform/os_types.h"
#include "platform/pad/pad_script.h"
#include "tools/track/dev_track.h"

#include <string>
#include <vector>

class ISimable;

namespace kltest {

// The quick race has loaded and the game flow is racing.
bool Racing();
// The first player's car, or null before it spawns.
ISimable* PlayerCar();
// Steps 16 ms frames until the race runs with the player's car in it, at most
// maxFrames of them; the car, or null when the race never came up.
ISimable* RunUntilRacing(int maxFrames = 5000);

// The console's lines, kept whole as they are printed and passed on to the
// sink that was there before.
struct ConsoleLines {
    // Puts the keeper in front of the report sink (once; later calls do nothing).
    static void Start();
    static const std::vector<std::string>& Lines();
    // Whether a kept line holds text.
    static bool Heard(const std::string& text);
};

// Prints a drive's state line, which race_drive_repeat.cmake compares between
// the captured drive and its replay. A captured drive (KL_DRIVE_CAPTURE=FILE)
// also leaves the line in FILE.state: the drive's own test is the capture,
// and the replay reads it from there.
void PrintDriveState(u32 hash, u32 vehicleSum, int frames);

// A drive's input log as race_drive_repeat.cmake asks for it:
// KL_DRIVE_CAPTURE=FILE records the race's input, KL_DRIVE_REPLAY=FILE
// replays one; the pads are off either way.
struct DriveLog {
    // False, with the fault in *error, when the log cannot be started.
    bool Start(std::string* error);
    // Prints the drive's state line the repeat compares (and how a replay
    // ended) and saves a capture; false, with the fault in *error, when a
    // replay fell out of step or a capture was not saved.
    bool Finish(u32 hash, u32 vehicleSum, int frames, std::string* error);

    std::string mCapture, mReplay;
};

// The circuit's centreline as a closed polyline, with the distance along it.
struct Centreline {
    std::vector<kltools::CircuitPoint> mPoints;
    std::vector<float> mAt; // metres from point 0 to point i; one more entry than points
    float mLength = 0.0f;   // metres round the lap

    bool Load(std::string* error);
    // The distance along the line of the point nearest (x, z), its signed
    // offset (positive to the right of the direction of travel) and the
    // road's half width there; either pointer may be null.
    float Project(float x, float z, float* offset = nullptr, float* halfWidth = nullptr) const;
    // The point `along` metres round the lap (any value: it wraps).
    void PointAt(float along, float* x, float* z) const;
};

// The player's pad on port 0: a remote with its nunchuk, A the gas, Z the
// brake and the stick steering (positive to the right), each change a line
// added to the running pad script for the frame about to be read.
struct RacePad {
    static constexpr float kStickDeadZone = 0.1f; // the driving set's stick entries start here

    u32 mHold = 0;
    float mStick = 0.0f;
    int mLines = 0; // lines the running script took

    // The script to start the pads with: the nunchuk attached on frame 0.
    static PadScript Start(const char* name);
    // steer in -1..1: the stick is set past its dead zone so the car sees steer.
    void Set(bool gas, bool brake, float steer);
};

} // namespace kltest
