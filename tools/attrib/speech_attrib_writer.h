// Writer of the "speech" attribute class and its collections (one per speech
// event, keyed by the lower-case key of the event's Csis class name), over
// the runtime's layout (speech/manager/speech_format.h).
#pragma once
#include "tools/attrib/vault_writer.h"

#include <string>
#include <vector>

namespace kltools {

struct SpeechCollectionDesc {
    std::string mName;          // the event's Csis class name
    int mEventID = 0;
    std::vector<float> mCullingRange; // up to 2
    float mMinPlayerRired = 0.0f;
    float mRepeatDelay = 0.0f;
    bool mInterruptible = false;
    float mDelay = 0.0f;
    float mLifeTime = 10.0f;
    float mHoldTime = 0.0f;
    bool mAlwaysPlay = false;
    float mFollowWindow = 0.0f;
    int16_t mPriority = 1;
    bool mInterrupt = false;
    int mMaxPlays = -1;         // -1: no limit (the class default 0 drops after one play)
    float mMaxPlayerRired = 1000.0f;
    float mDeadAir = 0.0f;
    bool mMustBeInView = false;
    bool mVoveLOS = false;
    std::vector<std::string> mRecallList; // event names
    std::vector<std::string> mDepFollow;
};

AttribClassSpec SpeechClassSpec();
AttribCollectionSpec SpeechCollection(const SpeechCollectionDesc& desc);
// A vault of the class and the given collections (types included).
BuiltVault SpeechVault(const std::vector<SpeechCollectionDesc>& events, const std::string& name = "db");

// The sample disc's speech lines (tools/speech writes their sound) and the
// scene whose cut-scene audio it gives (the sample intro's).
struct SampleSpeechLine {
    const char* mFunction; // the speech function and its speech collection
    uint16_t mClassNumber; // its class number in the speech command data
    int mEventID;          // the speech manager's event id
    const char* mText;
};
inline constexpr uint16_t kSampleSpeechSystemId = 0x54E8;
inline constexpr SampleSpeechLine kSampleSpeechLines[] = {
    {"CountDown_", 0x25DF, 520, "Three. Two. One. Go!"},
    {"In_Start", 0x1435, 521, "And they're off!"},
};
inline constexpr const char* kSampleIntroSceneName = "Intro03";
// The speech system's tuning: the "speechtune" class and its default
// collection of these values (the sample disc's).
struct SpeechTuneDesc {
    float mOffTrackTime = 2.0f;       // s
    float mStagingDelayScale = 1.0f;
    float mOffTrackOffset = 10.0f;    // m from the road line
    float mIdleTime = 8.0f;           // s
    float mIdleRired = 5.0f;          // mph
    int32_t mSpinMinSamples = 2;
    float mSpinHoldTime = 1.0f;       // s
    float mSpinMaxTravel = 20.0f;     // m
    float mWallCrashRired = 6.0f;
    float mPropCrashRired = 5.0f;
    float mCarCrashRired = 5.0f;
    float mGripProgressMinRemaining = 200.0f; // m
    // A grip finish is worth a word on its margin up to this many seconds:
    // the margin words run from a photo finish to a win by 6 s and more.
    float mGripCloseMargin = 10.0f;   // s
    float mHubDominateShare = 0.9f;
    float mHubWinShare = 0.5f;
    float mShowdownBestShare = 0.9f;
    float mShowdownGoodShare = 0.6f;
    float mLaunchLineDistance = 30.0f; // m
    float mDriftRired[3] = {0.5f, 0.7f, 0.9f}; // low, mid, high
    float mDriftAngle[3] = {0.5f, 0.75f, 1.0f};
    float mDriftAngleBase = 30.0f;    // degrees
    float mTimeLostOffTrack = 5.0f;   // s
};
AttribClassSpec SpeechTuneClassSpec();
AttribCollectionSpec SpeechTuneCollection(const SpeechTuneDesc& desc);

// The sample database's speech, speech tuning and nis classes with their collections.
inline constexpr uint32_t kSpeechAttribClassCount = 3;
void AddSampleSpeechAttributes(VaultWriter& v);

} // namespace kltools
