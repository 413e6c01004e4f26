// The speech class and its collections as the speech manager reads them.
#include "tools/attrib/speech_attrib_writer.h"

#include "foundation/base/name_hash.h"
#include "audio/system/nis_stream_format.h"
#include "speech/announcer/speechtune_format.h"
#include "speech/manager/speech_format.h"
#include "tools/anim/anim_scene_writer.h"
#include "tools/attrib/attrib_type_keys.h"
#include "tools/attrib/nis_audio_writer.h"
#include "tools/common/byte_writer.h"

#include <cctype>
#include <cstring>

namespace kltools {

namespace {

// The collection key in SpeechCollection and the references in SpeechRefs both come from here, so
// a reference finds its collection however the two names are cased. The cast to unsigned char
// matters because std::tolower is undefined for a negative char.
uint32_t LowerSpeechKey(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return stringhash32(lower.c_str());
}

// Packs one reference per name as three words: the speech class key, the collection key and a
// zero. The element size of 12 given to ArrayOf and the Attrib::RefSpec size in SpeechVault must
// stay in step with this. Names are not checked against the collections that exist.
std::vector<uint8_t> SpeechRefs(const std::vector<std::string>& names) {
    ByteWriter w;
    for (const std::string& n : names) {
        w.U32(Attrib::Gen::kSpeechClass);
        w.U32(LowerSpeechKey(n));
        w.U32(0);
    }
    return w.Take();
}

// Gives the float's bit pattern, since Inline entries take their value as a uint32_t. Word(1.0f)
// is 0x3F800000, while a plain conversion would give 1 and drop any fraction.
uint32_t Word(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

} // namespace

AttribClassSpec SpeechClassSpec() {
    using L = Attrib::Gen::SpeechLayout;
    AttribClassSpec c;
    c.mKey = Attrib::Gen::kSpeechClass;
    c.mCollectionSlots = 16;
    c.mDefinitions.push_back(DefinitionOf(stringhash32("EventID"), kIntType, offsetof(L, EventID), 4, Attrib::kDefInLayout));
    c.mDefinitions.push_back(
        DefinitionOf(stringhash32("Priority"), stringhash32("int16"), offsetof(L, Priority), 2, Attrib::kDefInLayout));
    // SpeechCollection sizes its layout bytes from the same struct, so the two agree.
    c.mLayoutSize = sizeof(L);
    return c;
}

AttribCollectionSpec SpeechCollection(const SpeechCollectionDesc& d) {
    // Value initialisation leaves every field not assigned below at zero.
    Attrib::Gen::SpeechLayout l{};
    l.CullingRange.mAlloc = 2;
    // The array has room for two values, so longer lists are cut: three values give a count of 2
    // and the third is dropped. An empty list gives a count of 0.
    l.CullingRange.mCount = uint16_t(d.mCullingRange.size() < 2 ? d.mCullingRange.size() : 2);
    l.CullingRange.mSize = 4;
    for (size_t i = 0; i < l.CullingRange.mCount; ++i) l.CullingRange.mRange[i] = d.mCullingRange[i];
    l.EventID = d.mEventID;
    l.MinPlayerRired = d.mMinPlayerRired;
    l.RepeatDelay = d.mRepeatDelay;
    l.Interruptible = d.mInterruptible;
    l.Delay = d.mDelay;
    l.LifeTime = d.mLifeTime;
    l.HoldTime = d.mHoldTime;
    l.AlwaysPlay = d.mAlwaysPlay;
    l.FollowWindow = d.mFollowWindow;
    l.Priority = d.mPriority;

    AttribCollectionSpec c;
    c.mKey = LowerSpeechKey(d.mName);
    c.mClass = Attrib::Gen::kSpeechClass;
    c.mLayout.resize(sizeof l);
    std::memcpy(c.mLayout.data(), &l, sizeof l);
    namespace K = Attrib::Gen::SpeechKeys;
    // These attributes travel as entries beside the layout bytes, and are written even when they
    // hold the descriptor's defaults.
    c.mEntries.push_back(AttribEntrySpec::Inline(K::kInterrupt, kBoolType, d.mInterrupt ? 1u : 0u));
    // A limit of -1 is stored as 0xFFFFFFFF, the same bits as the signed int.
    c.mEntries.push_back(AttribEntrySpec::Inline(K::kMaxPlays, kIntType, uint32_t(d.mMaxPlays)));
    c.mEntries.push_back(AttribEntrySpec::Inline(K::kMaxPlayerRired, kFloatType, Word(d.mMaxPlayerRired)));
    c.mEntries.push_back(AttribEntrySpec::Inline(K::kDeadAir, kFloatType, Word(d.mDeadAir)));
    c.mEntries.push_back(AttribEntrySpec::Inline(K::kMustBeInView, kBoolType, d.mMustBeInView ? 1u : 0u));
    c.mEntries.push_back(AttribEntrySpec::Inline(K::kVoveLOS, kBoolType, d.mVoveLOS ? 1u : 0u));
    // An empty list gets no entry at all. Three names give a count of 3 and 36 bytes of data; the
    // count is held in 16 bits.
    if (!d.mRecallList.empty())
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(K::kRecallList, kRefType, 12, uint16_t(d.mRecallList.size()),
                                                      SpeechRefs(d.mRecallList)));
    if (!d.mDepFollow.empty())
        c.mEntries.push_back(
            AttribEntrySpec::ArrayOf(K::kDepFollow, kRefType, 12, uint16_t(d.mDepFollow.size()), SpeechRefs(d.mDepFollow)));
    return c;
}

AttribClassSpec SpeechTuneClassSpec() {
    AttribClassSpec c;
    c.mKey = Attrib::Gen::kSpeechTuneClassKey;
    c.mCollectionSlots = 2;
    c.mLayoutSize = sizeof(Attrib::Gen::SpeechTuneLayout);
    return c;
}

AttribCollectionSpec SpeechTuneCollection(const SpeechTuneDesc& d) {
    Attrib::Gen::SpeechTuneLayout l{};
    l.OffTrackTime = d.mOffTrackTime;
    l.StagingDelayScale = d.mStagingDelayScale;
    l.OffTrackOffset = d.mOffTrackOffset;
    // The descriptor's drift arrays run low, mid, high, so index 0 goes to Low, 1 to Mid and 2 to
    // High. The assignments are spread over this function, so check all three when changing the
    // order.
    l.DriftRiredLow = d.mDriftRired[0];
    l.DriftAngleLow = d.mDriftAngle[0];
    l.IdleTime = d.mIdleTime;
    l.IdleRired = d.mIdleRired;
    l.SpinMinSamples = d.mSpinMinSamples;
    l.SpinHoldTime = d.mSpinHoldTime;
    l.SpinMaxTravel = d.mSpinMaxTravel;
    l.WallCrashRired = d.mWallCrashRired;
    l.PropCrashRired = d.mPropCrashRired;
    l.CarCrashRired = d.mCarCrashRired;
    l.DriftAngleBase = d.mDriftAngleBase;
    l.GripProgressMinRemaining = d.mGripProgressMinRemaining;
    l.GripCloseMargin = d.mGripCloseMargin;
    l.HubDominateShare = d.mHubDominateShare;
    l.HubWinShare = d.mHubWinShare;
    l.ShowdownBestShare = d.mShowdownBestShare;
    l.ShowdownGoodShare = d.mShowdownGoodShare;
    l.DriftRiredHigh = d.mDriftRired[2];
    l.DriftAngleHigh = d.mDriftAngle[2];
    l.LaunchLineDistance = d.mLaunchLineDistance;
    l.DriftRiredMid = d.mDriftRired[1];
    l.DriftAngleMid = d.mDriftAngle[1];

    AttribCollectionSpec c;
    // The tuning has a fixed key instead of a name, so a vault needs just one such collection.
    c.mKey = Attrib::kDefaultCollectionKey;
    c.mClass = Attrib::Gen::kSpeechTuneClassKey;
    c.mLayout.resize(sizeof l);
    std::memcpy(c.mLayout.data(), &l, sizeof l);
    // This time is carried as an entry and not in the layout; the default of 5 seconds is stored
    // as 0x40A00000.
    c.mEntries.push_back(AttribEntrySpec::Inline(Attrib::Gen::kTimeLostOffTrack, kFloatType, Word(d.mTimeLostOffTrack)));
    return c;
}

// The type table covers the types that SpeechCollection's layout and entries use, so a new
// attribute type has to be added here too. Event names that differ only in case would get the same
// key.
BuiltVault SpeechVault(const std::vector<SpeechCollectionDesc>& events, const std::string& name) {
    VaultWriter v(name);
    v.AddDatabase(1, {{"float", 4}, {"int", 4}, {"bool", 4}, {"int16", 2}, {"Attrib::RefSpec", 12}});
    v.AddClass(SpeechClassSpec());
    for (const SpeechCollectionDesc& e : events) v.AddCollection(SpeechCollection(e));
    return v.Build();
}

// Writes no type table or database record, so the caller has to supply them. It adds three
// classes, which kSpeechAttribClassCount must match.
void AddSampleSpeechAttributes(VaultWriter& v) {
    v.AddClass(SpeechClassSpec());
    for (const SampleSpeechLine& line : kSampleSpeechLines) {
        // A fresh descriptor for each line keeps the defaults for whatever is not set here, such
        // as a life time of 10 and no play limit.
        SpeechCollectionDesc d;
        d.mName = line.mFunction;
        d.mEventID = line.mEventID;
        d.mAlwaysPlay = true;
        d.mPriority = 50;
        v.AddCollection(SpeechCollection(d));
    }
    v.AddClass(SpeechTuneClassSpec());
    v.AddCollection(SpeechTuneCollection(SpeechTuneDesc{}));
    v.AddClass(NISAudioClassSpec());
    NISAudioDesc intro;
    intro.mScene = kSpeechIntroSceneName;
    intro.mStreamIndex = NISAudio::kSampleIntroStreamIndex;
    v.AddCollection(NISAudioCollection(intro));
    // The wheelie race's intro sounds as the other.
    NISAudioDesc wheelie = intro;
    // Only the scene changes in the copy, so both scenes keep the same stream index.
    wheelie.mScene = kSampleWheelieIntroSceneName;
    v.AddCollection(NISAudioCollection(wheelie));
}

} // namespace kltools
