// Our writer of interactive music maps ("WSDx" 5.3, big-endian) over the
// runtime's layout: nodes with branches, events with actions, named values,
// route sets, the segment table and track info records. Builds test maps and
// the fuzz seeds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct WsdBranch {
    int mMin = 0, mMax = 0; // signed bytes
    int mTarget = -1;
};

struct WsdNode {
    int mKind = 1; // above 0 a segment number; 0 marker, -1 loop, -2 random, -3 event
    int mTrack = 0;
    int mGroup = 0;
    int mRepeat = 0; // signed 5 bits
    int mBars = 1;
    int mBeatsPerBar = 4;
    int mRandomMode = 0;
    int mRouteSet = 0; // 1-based, 0 none
    int mPartner = 0xFFFF;
    int mSyncMode = 0;
    bool mHasChannelSet = false;
    int mGrouping = 1; // beat grouping (word 2 bits 4-7)
    uint32_t mEventId = 0;
    int mChannelSet = 0;
    std::vector<WsdBranch> mBranches;
};

struct WsdAction {
    uint32_t mWord[3] = {};
};

// Action builders (word 0 = the tracks it applies to).
WsdAction WsdActionOf(uint32_t tracks, int type, int kind1, int kind2, uint32_t params);
WsdAction WsdCondition(uint32_t tracks, int block, int compare, int kind1, int16_t op1, int kind2, int16_t op2);

struct WsdEvent {
    uint32_t mId = 0;
    int mPriority = 0; // -7..7
    bool mDisabled = false;
    uint32_t mTimeout = 0;
    std::vector<WsdAction> mActions;
};

struct WsdNamedValue {
    std::string mName; // stored in lower case, at most 16 characters
    int32_t mValue = 0;
};

struct WsdSegment {
    uint32_t mOffset = 0, mLength = 0;
};

struct WsdSubBank {
    uint32_t mWord = 0, mPriority = 0, mSizeKb1 = 1, mSizeKb2 = 1;
};

struct WsdMap {
    uint8_t mMajor = 5, mMinor = 3;
    uint16_t mIdentity = 1;
    uint8_t mProject = 0;
    int mTrackCount = 1;
    int mSubBanks = 0; // per track info record (priority = index, 1 KB + 1 KB), unless records are given
    std::vector<WsdSubBank> mSubBankRecords; // given: these, on every track
    int mUnloadPolicy = 0;   // 0 none, 1 least recently used, 2 lowest priority
    uint32_t mBudgetKb = 0;  // 0 unlimited
    std::vector<WsdNode> mNodes;
    std::vector<WsdEvent> mEvents;
    std::vector<WsdNamedValue> mNamed;
    std::vector<std::vector<std::pair<int, int>>> mRouteSets; // set k (1-based) = mRouteSets[k - 1]
    std::vector<WsdSegment> mSegments;
};

std::vector<uint8_t> WriteWsdMap(const WsdMap& map);

// Where the writer put things, for corrupting tests: header section offsets are at 0x14 + 4 × section.
uint32_t WsdNodeOffset(const std::vector<uint8_t>& bytes, int node);

} // namespace kltools
