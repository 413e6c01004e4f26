// The two tuning collections of events and computer-car matching: the
// performancematch class (how far computer cars are tuned from the players'
// average) and the results class (the points of an event), each read from its
// collection "default". Shared by the runtime and the writers in tools/.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

namespace PerformanceMatchKeys {
inline constexpr u32 kClass = stringhash32("performancematch");
inline constexpr u32 kCollection = stringhash32("default");
inline constexpr u32 kMulticlassShift = stringhash32("MulticlassShift"); // int32 percent
// int32 percent by opponent type 0..3.
inline constexpr u32 kOpponentTypeShift[4] = {0xB91CE82Fu, 0x752676E4u, 0xBA4569DFu, 0x03BFCA4Du};
// int32 percent {minimum, maximum} by race-day difficulty 0..3.
inline constexpr u32 kDifficultyShiftRange[4][2] = {
    {0xCB5B6B04u, 0x25EA665Du}, {0xC2C870AAu, 0x3EFAD158u}, {0x6B7B93F0u, 0x585B116Du}, {0x7DB37024u, 0xE7616F56u}};
// float performance level {minimum, maximum} by race-day difficulty 0..3.
inline constexpr u32 kDifficultyClamp[4][2] = {
    {0xAC7F9852u, 0xAEF194C0u}, {0x2B3EF1D7u, 0xF408C462u}, {0x8AA1CC77u, 0xAABDA12Cu}, {0x1C78B737u, 0xBA2A4A57u}};
} // namespace PerformanceMatchKeys

namespace EventResultsKeys {
inline constexpr u32 kClass = stringhash32("results");
inline constexpr u32 kCollection = stringhash32("default");
inline constexpr u32 kRankingPoints = 0x7FF11311u; // float array, by rank - 1
inline constexpr u32 kMaxEventBonus = stringhash32("MaxEventBonus");       // float
inline constexpr u32 kMaxNoDamageBonus = stringhash32("MaxNoDamageBonus"); // float
} // namespace EventResultsKeys

// What the writers put in the two collections (the runtime reads the keys above).
struct GPerformanceMatchTuning {
    s32 mMulticlassShift = 0;
    s32 mOpponentTypeShift[4] = {};
    s32 mDifficultyShift[4][2] = {};     // {minimum, maximum} percent
    float mDifficultyClamp[4][2] = {};   // {minimum, maximum} performance level
};

struct GEventResultsTuning {
    static constexpr int kMaxRanks = 8;
    float mRankingPoints[kMaxRanks] = {}; // by rank - 1
    int mNumRankingPoints = 0;
    float mMaxEventBonus = 0.0f;
    float mMaxNoDamageBonus = 0.0f;
};
