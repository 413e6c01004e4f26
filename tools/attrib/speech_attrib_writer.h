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

// The sample disc's speech lines (tools/speech writes their sound): every
// function of the announcer's vocabulary, each with a sentence of our own;
// and the scene whose cut-scene audio it gives (the sample intro's).
struct SampleSpeechLine {
    const char* mFunction; // the speech function and its speech collection
    uint16_t mClassNumber; // its class number in the speech command data
    int mEventID;          // the speech manager's event id
    const char* mText;
    uint8_t mCodes = 2;    // the values its record carries after the speaker id
};
inline constexpr uint16_t kSampleSpeechSystemId = 0x54E8;
inline constexpr SampleSpeechLine kSampleSpeechLines[] = {
    {"CountDown_", 0x25DF, 520, "Three. Two. One. Go!", 2},
    {"In_Start", 0x1435, 521, "And they're off!", 2},
    {"Hub_NO", 0x0349, 300, "A new crew runs these streets.", 3},
    {"Hub_CrrProg", 0x448A, 301, "Another king falls.", 1},
    {"Hub_SDInvite", 0x7B76, 302, "The showdown is calling.", 1},
    {"Hub_EliteInvt", 0x6850, 303, "The elite want you.", 1},
    {"Hub_SDH_", 0x057C, 482, "Showdown day.", 3},
    {"Hub_Kings_", 0x5797, 456, "The king is waiting.", 3},
    {"Hub_Ca_", 0x06FF, 304, "Look at that car.", 1},
    {"Hub_Cc1", 0x17AC, 305, "Fresh paint.", 1},
    {"Hub_Cc2", 0x5384, 306, "Big engine.", 1},
    {"Hub_Cc3", 0x2F9D, 307, "Nice wheels.", 1},
    {"Hub_Cd", 0x6B05, 308, "Right class.", 1},
    {"Hub_Aa_", 0x46D3, 309, "Welcome to race day.", 3},
    {"Hub_Ab", 0x1F6D, 455, "Here is where you stand.", 3},
    {"Hub_Pnk", 0x3BB9, 493, "Pink slips changed hands.", 3},
    {"Hub_DamgAa1", 0x4113, 310, "That paint is scratched.", 1},
    {"Hub_DamgAa2", 0x053B, 311, "That engine smokes.", 1},
    {"Hub_DamgAa3", 0x7922, 312, "Those wheels are bent.", 1},
    {"Hub_DamgAb_", 0x3975, 313, "Rough race.", 1},
    {"Hub_EntCrash", 0x7D55, 489, "Somebody wrecked out.", 1},
    {"Hub_EntDefeat", 0x2835, 490, "You beat them.", 1},
    {"Hub_EntLose", 0x26A7, 491, "They beat you.", 2},
    {"Hub_Prog_", 0x0B74, 314, "Your name is spreading.", 2},
    {"Hub_Ba_", 0x3910, 459, "Big names today.", 2},
    {"Hub_Bc", 0x5999, 483, "Watch that team.", 2},
    {"Hub_Int_", 0x295F, 315, "Hey.", 0},
    {"Hub_E_", 0x602A, 316, "The crew is here.", 1},
    {"Hub_Exit_", 0x6216, 317, "Pick a race.", 1},
    {"Hub_ConsecLoss", 0x6374, 318, "Bad run.", 0},
    {"Hub_ConsecWin", 0x6133, 319, "Hot streak.", 0},
    {"Pre_Aa", 0x74AC, 467, "Here we go.", 2},
    {"Pre_Ab", 0x1AAD, 320, "Full grid.", 2},
    {"Pre_Ba", 0x363A, 469, "Big rival tonight.", 1},
    {"Pre_Bb", 0x3358, 321, "Show them.", 2},
    {"Pre_Ca", 0x6171, 501, "Old rivals.", 1},
    {"Pre_Cb", 0x2E24, 322, "Settle it.", 1},
    {"Pre_Da", 0x36A8, 498, "Wrong car for this.", 1},
    {"Pre_Db", 0x52D5, 323, "Good luck.", 1},
    {"Pre_Ea", 0x6B63, 499, "Old against new.", 1},
    {"Pre_Eb", 0x4110, 500, "Generations collide.", 1},
    {"Pre_Fa", 0x4765, 503, "Same make.", 1},
    {"Pre_Fb", 0x01F4, 324, "Prove it.", 1},
    {"Pre_Ha", 0x4733, 496, "That team again.", 1},
    {"Pre_Hb", 0x3815, 325, "Eyes up.", 1},
    {"Pre_M_Aa", 0x3CA8, 473, "Your class.", 1},
    {"Pre_M_Ab", 0x338E, 326, "Make it count.", 1},
    {"Pre_HandiA_", 0x24F1, 475, "Head start for them.", 1},
    {"Pre_HandiB_", 0x3E41, 327, "Catch them.", 1},
    {"Pre_Ga", 0x3842, 328, "Quiet one.", 0},
    {"Pre_Gb", 0x34DB, 329, "Stay sharp.", 0},
    {"Pre_KingA", 0x5E75, 330, "The king.", 0},
    {"Pre_KingB", 0x32D4, 331, "Take the crown.", 0},
    {"DragBurn_", 0x1261, 332, "Heat those tyres.", 1},
    {"DragTree_", 0x327D, 333, "Watch the tree.", 1},
    {"Gp_LpC", 0x0104, 334, "Lap done.", 3},
    {"Gp_Filler", 0x5E67, 335, "Still racing.", 2},
    {"Gp_Prog", 0x79FE, 336, "Leader pulls away.", 2},
    {"Dg_OffLine", 0x5AEB, 337, "Off the line!", 1},
    {"Dg_Wheelie", 0x4366, 338, "Wheels up!", 1},
    {"Dg_Prog", 0x7F2D, 339, "Halfway there.", 1},
    {"Dg_Disq", 0x3FB3, 340, "Disqualified!", 1},
    {"Df_Crnr", 0x1263, 341, "Into the corner.", 3},
    {"Dfs_Clip", 0x2656, 342, "Clipped it.", 2},
    {"Df_Done", 0x6CB0, 343, "Nice drift.", 2},
    {"Dft_Off", 0x4833, 344, "Off the road.", 1},
    {"Dft_Lost", 0x2B67, 345, "Lost it.", 1},
    {"In_Spin", 0x7848, 346, "Spun out!", 2},
    {"In_Idle", 0x70F7, 347, "Move it.", 1},
    {"In_CrA", 0x6C07, 348, "Big crash!", 3},
    {"In_CrB", 0x0988, 349, "Ouch.", 2},
    {"Dft_Clip", 0x6798, 350, "Clip.", 0},
    {"Dft_Touch", 0x60A1, 351, "Touch.", 0},
    {"In_CrR", 0x66CC, 352, "Wrecked.", 0},
    {"Pst_Woohoo", 0x355D, 353, "Woohoo!", 1},
    {"Pst_Rec", 0x16BC, 354, "New record!", 3},
    {"Pst_Winner", 0x3FE4, 545, "We have a winner.", 1},
    {"Pst_Wdg", 0x2629, 355, "Drag won.", 3},
    {"Pst_Wd", 0x294E, 356, "Drift won.", 3},
    {"Pst_WG", 0x6528, 357, "What a finish.", 2},
    {"Pst_DragTrnyA", 0x7726, 358, "Good heat.", 1},
    {"Pst_DriftTrnyA", 0x7306, 359, "Good runs.", 1},
    {"Pst_DragTrnyB", 0x4564, 360, "Next heat.", 1},
    {"Pst_DriftTrnyB", 0x0830, 361, "Next round.", 1},
    {"Pst_Wheelie", 0x4D30, 362, "Long wheelie.", 1},
    {"Pst_DisqA", 0x7E94, 363, "You're out.", 1},
    {"Pst_DisqB", 0x3533, 364, "Shame.", 1},
    {"Pst_DisqC", 0x67A1, 365, "Still won it.", 0},
    {"Pst_Ext", 0x421B, 366, "That's the race.", 3},
    {"Pst_NextRound", 0x1818, 367, "Next round.", 0},
    {"Pst_Qaul", 0x1991, 368, "You qualified.", 0},
};
inline constexpr const char* kSpeechIntroSceneName = "Intro03"; // the scene the intro speech plays in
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
