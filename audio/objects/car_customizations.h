// The audio attributes a car sounds with, chosen from its installed parts
// and its vehicle attributes when its car audio state is made.
#pragma once

namespace Attrib {
class Collection;
}
struct UqX_CarState;

namespace CarAudioParts {

// The car-part slots whose upgrades change the car's sounds.
inline constexpr int kDrivetrainSlot = 123;
inline constexpr int kCarAudioSlot = 124;
inline constexpr int kTurboSlot = 125;
inline constexpr int kNitrousSlot = 131;
// The share of its levels at which a drivetrain part counts as high-performance.
inline constexpr float kHighPerformanceShare = 0.8f;

// Which of a part's `audio` entries an installed part at `upgradeLevel`
// gives: its level when the part has as many audio as physics entries (else
// level 0), at most the last entry; -1 when the level is below 1 (stock, not
// upgraded) or the part has no audio entries.
int AudioEntryFor(int upgradeLevel, int audioEntries, int physicsEntries);
} // namespace CarAudioParts

// Fills the car's engine figures and chooses its caraudio, turbo, nitrous,
// shift-pattern and engine-audio instances; false (the others untouched) when
// neither its vehicle attributes nor their parent name a caraudio collection.
// `pvehicle` is the car's attribute collection (class pvehicle), may be null.
bool UpdateCustomizations(UqX_CarState& car, const Attrib::Collection* pvehicle);
