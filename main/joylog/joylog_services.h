// The input log's services in start-up and the frame: the file header (build
// string and recorded development settings), the random seed, the per-frame
// checksum and the saving of a capture.
#pragma once

// This build's string: the platform name, " Release" and "Opt".
extern const char kJoylogBuildString[];

// Start-up: installs the print hook while capturing, else prints the text a
// replay recorded; then the file header.
void InitJoylog();
// Build string, then the development settings (JoylogConfigItems). A replay of
// another build stops the program; a log that yields no build string is refused.
void WriteJoylogFileHeader();
// The recorded development settings, in the header's order. A replay sets
// these and nothing else.
void JoylogConfigItems();
constexpr int kJoylogConfigItems = 23;

// Start-up: the base library's random seed from the ticker (recorded), or from the replay.
void SeedRandomNumber();
// Every full frame after drawing, only while capturing or replaying: the seed
// and four 16-bit checksums; a replayed checksum that differs ends the replay.
void VerifyJoylogChecksum();
// Every full frame: saves the capture when asked to (Joylog::SaveJoylog).
void ServiceJoylog();

// The four checksum values of this frame, in their recorded order.
struct JoylogChecksum {
    unsigned mVehicleSum;
    unsigned mFrontEnd;
    unsigned mSeed;
    unsigned mLoop;
};
JoylogChecksum ComputeJoylogChecksum();
