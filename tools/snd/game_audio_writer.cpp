// The sample disc's game-audio sound data: event systems and common banks.
#include "tools/snd/game_audio_writer.h"

#include "audio/sfx/engine_audio_keys.h"
#include "audio/system/audiosystem_format.h"
#include "audio/system/csis_class_table.h"
#include "tools/common/byte_writer.h"
#include "tools/snd/csis_system_writer.h"
#include "tools/snd/fx_preset_writer.h"
#include "tools/snd/module_bank_writer.h"
#include "tools/snd/sound_bank_writer.h"
#include "tools/snd/stream_writer.h"
#include "tools/snd/wsd_map_writer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace kltools {

namespace {
using namespace AemsDef;

// The system id of each event system, in the settings' order.
constexpr uint16_t kSystemIds[AudioSystemKeys::kEventSystems] = {0x3095, 0x3AF4, 0x574F, 0x593D, 0x4284,
                                                                 0x5DBD, 0x0EBC, 0x344F, 0x5EF2};

// Which file implements which class, and with which family's tone.
struct Implementation {
    const char* mClass;
    const char* mFile;
    SoundFamily mFamily;
    bool mOneShot;
    // Played on the library's hardware voices: the software ones (16) are
    // full in a pile-up of knocks, where one more looped tone has a knock
    // take another's voice, which clicks across every band.
    bool mHardwareVoice = false;
};
constexpr uint16_t kHardwareVoices = 0x200; // the render mask of the hardware device

// The record words that drive the player of a class whose record is not the
// common one: pitch, volume, azimuth, low-pass, the reverb send, and the
// record's length.
struct WordMap {
    const char* mClass;
    int mPitch, mVolume, mAzimuth, mLowPass, mWet, mWords;
    bool mEnds; // the instance ends when its one-shot does (the game sees its reference count fall)
};
// The stitches' Filter_WetFX word is the send to the reverb's FX bus: what
// the mix gives it there, the preset in force echoes.
constexpr WordMap kWordMaps[] = {
    {"AEMS_StichCollision", 3, 2, 4, 8, 7, kWideModuleWords, true}, // Type, ID, Vol, Pitch, Az, Offset, Dry, Wet, LoPass, HiPass
    {"AEMS_StichWoosh", 3, 2, 4, 8, 7, kWideModuleWords, true},
    {"FX_SCRAPE", 4, 1, 3, 5, -1, kWideModuleWords, false}, // the dry level is its volume: Vol, Dry, Wet, Azi, Pitch, LoPass, HiPass, Rired, Intensity, Surface
};
// The classes whose records are longer than the common one, with the words
// that drive the player (-1: none; the input keeps its start value). A gate
// word scales the volume by min(|gate|, cap) / cap, so the sound is silent
// while it reads 0.
//
// A class of several tones plays each at its own frequency from a player of
// its own, none of them pitched: the mixer's linear resampler would fold a
// pitched copy of one high tone into the bands of other families' tones.
// The tone that plays is picked by a word: tone k while (word - offset) /
// width is k; the others' players stand stopped.
struct ToneChoice {
    int mWord = -1, mOffset = 0, mWidth = 1;
    int mTones = 1;
    double mHz[4] = {};
};
struct LongMap {
    const char* mClass;
    int mPitch, mVolume, mAzimuth, mLowPass, mMembers;
    int mGate, mGateCap;
    ToneChoice mChoice;
    bool mGateStops = false; // the gate word silences the sound instead: heard while it reads 0
    bool mLevelHolds = false; // the voice is held only while the volume word is above 0 too
    // Variable-timer time units (ms) the gated level takes to reach a new
    // level, up or down, through a ramp block; 0: none, the level steps. A
    // voice stopped at its level has the mixer fade its last sample over 16
    // samples, which clicks across every band: with a fade the voice is held
    // until the ramp has brought it to 0 and stops silent a tick later.
    int mFadeMs = 0;
};
// The mix puts each wheel's squeal half a semitone above the one before
// (4096, 4216, 4339, 4466 as pitch words): the word picks the wheel's tone.
constexpr ToneChoice kSkidToneOfWheel = {13, 4096 - 61, 122, 4, {kSkidHz[0], kSkidHz[1], kSkidHz[2], kSkidHz[3]}};
constexpr ToneChoice kRollToneOfSurface = {13, 0, 1, kRollSurfaces,
                                           {kRollSurfaceHz[0], kRollSurfaceHz[1], kRollSurfaceHz[2], kRollSurfaceHz[3]}};
constexpr LongMap kLongMaps[] = {
    // Dry_Fwd, gated by Long_Slip: a spinning or locked wheel squeals, a
    // rolling one does not. A squeal sets in and dies away over two ticks
    // (40 ms): its gate drops from full to 0 within a frame, and the wheel
    // is quiet two frames after it grips.
    {"FX_SKID", 13, 1, 12, 14, 24, 18, 2048, kSkidToneOfWheel, false, false, 40},
    // Dry_Road, gated by Rired (silent at rest), its tone by Surface_ID.
    {"FX_ROLL", 4, 1, 3, 5, 18, 12, 500, kRollToneOfSurface},
    // Dry_Rumble, gated by RumbleStrip: heard only on a strip.
    {"FX_RUMBLE", 4, 1, 3, 5, 9, 8, 1, {}},
    // Dry_Rocks, gated by Rired: the grit the tyres throw at the body once
    // the car moves, full from the roll's 5 mph; a side the mix leaves
    // silent holds no voice.
    {"FX_BODY", 4, 1, 3, 5, 12, 7, 500, {}, false, true},
    // Dry_Wind, rising with Rired to its full level at 80 mph: no wind at rest.
    {"FX_WIND", 2, 1, -1, 3, 30, 26, 8000, {}},
    // The rest gated by their own level: a module the mix leaves silent holds no voice.
    {"FX_ROLL_TRANS", 4, 1, 3, 5, 9, 1, 1, {}},
    {"FX_SHIFTING_01", 2, 1, 3, -1, 6, 1, 1, {}},
    {"CAR_SWTN", -1, 3, 4, -1, 7, 3, 1, {}},
    {"CAR_WHINE", -1, 2, 3, 6, 9, 2, 1, {}},
    // NIT_volume, heard until NIT_STOP: the hiss stops with its burn. It
    // sets in and dies away over two ticks as a squeal does: a 3 kHz tone
    // stepped on at its level spreads 500 Hz up, into the module speech's band.
    {"FX_NITROUS", -1, 1, 2, -1, 9, 3, 1, {}, true, false, 40},
    {"FX_PURGE", 3, 0, 1, -1, 8, 0, 1, {}},
    // Dry_Blow, its level following the spool (full from a quarter of it).
    {"FX_BLOWER", -1, 1, 12, -1, 24, 15, 8192, {}},
    // Dry_DMG, gated by Damage: an intact engine is not heard knocking, a
    // damaged one louder with its damage, at full level from a tenth of a
    // wreck on.
    {"FX_DAMAGE", -1, 1, 3, 5, 11, 9, 3277, {}},
    // The radiator's heard only while it fails (Rad).
    {"FX_RAD", -1, 1, 3, 5, 8, 7, 1, {}},
};
constexpr int kLongModuleWords = 30; // FX_WIND's members, the most of any

const LongMap* LongMapOf(const char* name) {
    for (const LongMap& m : kLongMaps)
        if (std::strcmp(m.mClass, name) == 0) return &m;
    return nullptr;
}

constexpr Implementation kImplementations[] = {
    {"CAR", "ENGINES_AEMS2.abk", SoundFamily::kEngines, false},
    {"CAR_SWTN", DrivetrainSoundKeys::kSampleSweetBank, SoundFamily::kEngines, true},
    {"CAR_WHINE", "ENGINES_AEMS2.abk", SoundFamily::kEngines, false},
    {"CAR_TRANNY", "ENGINES_AEMS2.abk", SoundFamily::kEngines, false},
    {"CAR_Sputter", "ENGINES_AEMS2.abk", SoundFamily::kEngines, true},
    {"CAR_SputOutput", "ENGINES_AEMS2.abk", SoundFamily::kEngines, true},
    {"FX_BOG", "ENGINES_AEMS2.abk", SoundFamily::kEngines, true},
    {"FX_Backfire", "ENGINES_AEMS2.abk", SoundFamily::kEngines, true},
    // On a hardware voice too: its level glides over an audio frame (3 ms)
    // where a software voice's steps in 16 samples, and a squeal's fade
    // steps from full to half to 0 a tick apart.
    {"FX_SKID", "FX_SKID.abk", SoundFamily::kSkids, false, true},
    {"FX_ROLL", "AEMS_AUDIO_CG.abk", SoundFamily::kRoll, false},
    {"FX_BODY", "AEMS_AUDIO_CG.abk", SoundFamily::kImpacts, false, true},
    {"FX_ROLL_TRANS", "AEMS_AUDIO_CG.abk", SoundFamily::kRoll, true},
    {"FX_RUMBLE", "AEMS_AUDIO_CG.abk", SoundFamily::kRumble, false},
    {"FX_ROADNOISE", "ENVIRO_AEMS.abk", SoundFamily::kRoll, false},
    {"FX_ROADNOISE_TRANS", "ENVIRO_AEMS.abk", SoundFamily::kRoll, true},
    {"FX_WIND", "ENVIRO_AEMS.abk", SoundFamily::kWind, false, true},
    {"FX_WIND_Weather", "ENVIRO_AEMS.abk", SoundFamily::kWind, false},
    {"PlayCommonSample", "FE_AEMS.abk", SoundFamily::kMenuBlips, true},
    {"PlayFrontEndSample", "FE_AEMS.abk", SoundFamily::kMenuBlips, true},
    {"FX_Wind_Tunnel", "FE_AEMS.abk", SoundFamily::kWind, false},
    // On a hardware voice as the squeal is, its level gliding over an audio frame.
    {"FX_NITROUS", CarExtraSoundKeys::kSampleNosBank, SoundFamily::kNitrous, false, true},
    {"FX_PURGE", CarExtraSoundKeys::kSampleNosBank, SoundFamily::kNitrous, true},
    {"FX_SHIFTING_01", DrivetrainSoundKeys::kSampleShiftBank, SoundFamily::kShifting, true},
    {"FX_Weather", "MAIN_AEMS.abk", SoundFamily::kWind, false},
    {"FX_Camera", "MAIN_AEMS.abk", SoundFamily::kWooshes, true},
    {"FX_UVES", "MAIN_AEMS.abk", SoundFamily::kWooshes, true},
    {"FX_BLOWER", CarExtraSoundKeys::kSampleTurboBank, SoundFamily::kBlower, false},
    {"FX_TURBO_01", "INDUCTION.abk", SoundFamily::kWooshes, false},
    // Each engine-damage bank implements the damage sound, the radiator's bank its own.
    {"FX_DAMAGE", CarExtraSoundKeys::kSampleDamageBanks[0], SoundFamily::kDamage, false},
    {"FX_DAMAGE", CarExtraSoundKeys::kSampleDamageBanks[1], SoundFamily::kDamage, false},
    {"FX_RAD", CarExtraSoundKeys::kSampleRadBanks[0], SoundFamily::kRadiator, false},
    {"FX_SCRAPE", "FX_SCRAPE.abk", SoundFamily::kScrapes, false},
    {"AEMS_StichCollision", "STITCH.abk", SoundFamily::kStitchImpacts, true},
    {"AEMS_StichWoosh", "STITCH.abk", SoundFamily::kStitchWooshes, true},
    // The front end's own menu samples (its common bank, sound\FE\): the in-game ones are not loaded there.
    {"PlayCommonSample", "FE_GLOBAL.abk", SoundFamily::kMenuBlips, true},
    {"PlayFrontEndSample", "FE_GLOBAL.abk", SoundFamily::kMenuBlips, true},
};


struct ClassRow {
    const char* mName;
    uint16_t mSystemId;
    int16_t mEntryId;
};
constexpr ClassRow kClasses[] = {
#define KL_CLASS_ROW(name, system, number, group) {#name, uint16_t(system), int16_t(number)},
    KL_GAME_AUDIO_CLASSES(KL_CLASS_ROW)
#undef KL_CLASS_ROW
};

const ClassRow* IdOf(const char* name) {
    for (const ClassRow& c : kClasses)
        if (std::strcmp(c.mName, name) == 0) return &c;
    return nullptr;
}

// The instance of every sample class: destructor flag, the record, the
// player with its four inputs, the outputs of the nodes.
template <int Words>
struct SampleInstanceOf {
    s32 mReleased;
    s32 mRecord[Words];
    PLAYERSTATE mPlayer;
    PLAYERINPUT mInputs[4]; // pitch, volume, azimuth, low-pass
    s32 mOutputs[2 + Words];
};
// The wide records' instances also hold the records of the blocks that end
// a one-shot's instance with its tone (a subtraction and a destroy block).
template <>
struct SampleInstanceOf<kWideModuleWords> {
    s32 mReleased;
    s32 mRecord[kWideModuleWords];
    PLAYERSTATE mPlayer;
    PLAYERINPUT mInputs[5]; // and the reverb send, where the record has one
    s32 mEnd[3]; // 1 and the player's output; the destroy flag
    s32 mOutputs[2 + kWideModuleWords];
};


// The voice priority of a looped tone. Module tones share the library's
// software voices, and a new sound takes the oldest voice of its own
// priority once they are full: a pile-up of knocks at the start would take
// the voices of the rolls and squeals, which have sounded longest, and a
// looped tone's player never asks for its voice again. Above the one-shots
// (0), a knock takes only another knock's voice.
constexpr uint8_t kLoopTonePriority = 10;

// A 0.1 s tone for one-shots, else a loop of whole cycles (about 0.1 s).
// A tone that sets in or stops at full level clicks across every band: the
// one-shots fade in and out over 2 ms, a loop fades in over the `attack`
// samples before its loop (2 ms unless given). The loop's tone is the one
// its whole cycles make, so that its end runs on into its start without a step.
constexpr int kToneFadeSamples = 64;
// A fading class's loop sets in over 10 ms: a 2 ms rise spreads its tone
// some 500 Hz either side, over the next wheel's squeal half a semitone off.
constexpr int kFadingToneAttackSamples = 320;
SoundPatchSpec TonePatch(double hz, bool oneShot, int attack = kToneFadeSamples) {
    const double kPi = 3.14159265358979323846;
    const int cycles = std::max(1, int(std::lround(hz * 0.1)));
    const int loop = int(std::lround(cycles * 32000.0 / hz));
    const int fadeIn = oneShot ? kToneFadeSamples : attack;
    const int samples = oneShot ? 3200 : fadeIn + loop;
    const double played = oneShot ? hz : cycles * 32000.0 / loop;
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const int edge = oneShot ? std::min(i, samples - 1 - i) : i;
        const double fade = edge < fadeIn ? std::pow(std::sin(0.5 * kPi * edge / fadeIn), 2.0) : 1.0;
        pcm[size_t(i)] = int16_t(std::lround(8000.0 * fade * std::sin(2.0 * kPi * played * i / 32000.0)));
    }
    SoundTimbreSpec t;
    t.mCodec = kCodecPcm16;
    t.mSampleCount = samples;
    if (!oneShot) {
        t.mLoopStart = fadeIn;
        t.mLoopEnd = samples - 1;
    }
    t.mRenderMask = 0x4;
    t.mVolume = 64;
    t.mPriority = oneShot ? 0 : kLoopTonePriority;
    t.mSampleData = Pcm16Bytes(pcm);
    return SoundPatchSpec{{t}};
}

const WordMap* WordMapOf(const char* name) {
    for (const WordMap& m : kWordMaps)
        if (std::strcmp(m.mClass, name) == 0) return &m;
    return nullptr;
}

template <int Words>
ModuleClassSpec SampleClassOf(const Implementation& impl, int patch) {
    using SampleInstance = SampleInstanceOf<Words>;
    const ClassRow* id = IdOf(impl.mClass);
    const bool menu = std::strcmp(impl.mClass, "PlayCommonSample") == 0 || std::strcmp(impl.mClass, "PlayFrontEndSample") == 0;
    const WordMap* map = WordMapOf(impl.mClass);
    // Record words that drive the player's inputs.
    const int pitchWord = map ? map->mPitch : menu ? 2 : 0, volumeWord = map ? map->mVolume : 1;
    const int azimuthWord = map ? map->mAzimuth : menu ? 3 : 2, lowPassWord = map ? map->mLowPass : menu ? -1 : 3;
    const int wetWord = map ? map->mWet : -1;
    const int inputs = wetWord >= 0 ? 5 : 4;

    SampleInstance t{};
    t.mRecord[pitchWord] = 4096;
    t.mRecord[volumeWord] = 0x7FFF;
    if (lowPassWord >= 0) t.mRecord[lowPassWord] = 25000;
    t.mPlayer.mVoice = -1;
    t.mPlayer.mKind = kPlayerNone;
    t.mPlayer.mInputCount = uint8_t(inputs);
    t.mPlayer.mStateInput = 1;
    t.mInputs[0] = {kInPitch, {}, 4096, 4096};
    t.mInputs[1] = {kInVolume, {}, 0x7FFF, 0x7FFF};
    t.mInputs[2] = {kInAzimuth, {}, 0, 0};
    t.mInputs[3] = {kInLowPass, {}, 25000, 25000};
    if constexpr (Words == kWideModuleWords)
        if (wetWord >= 0) t.mInputs[4] = {kInWet, {}, 0, 0};

    constexpr auto at = [](size_t off) { return uint16_t(off); };
    const uint16_t out = at(offsetof(SampleInstance, mOutputs));
    std::vector<AemsNode> nodes = {{kFnClassDestructor, 0, 4, out, 0, 0}};
    std::vector<AemsWire> wires;
    // Class-data nodes 1.. for each driven word, then the player.
    // Player input k is driven by record word driven[k]; the class-data
    // nodes' records must come in ascending order, so they go by word.
    const int driven[5] = {pitchWord, volumeWord, azimuthWord, lowPassWord, wetWord};
    std::vector<AemsWire> playerWires;
    for (int word = 0; word < Words; ++word) {
        int k = 0;
        while (k < inputs && driven[k] != word) ++k;
        if (k == inputs) continue;
        const uint16_t node = uint16_t(nodes.size());
        nodes.push_back({kFnClassData, at(offsetof(SampleInstance, mRecord) + 4 * size_t(driven[k])), 4,
                         uint16_t(out + 4 * node), 0, 0});
        playerWires.push_back({node, at(sizeof(PLAYERSTATE) + size_t(k) * sizeof(PLAYERINPUT) + offsetof(PLAYERINPUT, mValue))});
    }
    nodes.push_back({kFnPlayer, at(offsetof(SampleInstance, mPlayer)), uint16_t(sizeof(PLAYERSTATE) + size_t(inputs) * sizeof(PLAYERINPUT)), out,
                     0, uint16_t(playerWires.size())});
    wires = playerWires;
    // The instance ends with its tone: a destroy block set by 1 - the
    // player's output (0 once its voice is over).
    if constexpr (Words == kWideModuleWords)
        if (map && map->mEnds) {
            const uint16_t player = uint16_t(nodes.size() - 1);
            t.mEnd[0] = 1;
            nodes.push_back({kFnSubtract, at(offsetof(SampleInstance, mEnd)), 8, uint16_t(out + 4 * nodes.size()),
                             uint16_t(wires.size()), 1});
            wires.push_back({player, 4});
            nodes.push_back({kFnDestroy, at(offsetof(SampleInstance, mEnd) + 8), 4, uint16_t(out + 4 * nodes.size()),
                             uint16_t(wires.size()), 1});
            wires.push_back({uint16_t(player + 1), 0});
        }

    ModuleClassSpec c;
    c.mClass = {impl.mClass, uint16_t(id->mSystemId), id->mEntryId};
    // The stitch modules sound as many samples as the stitch player lets play (25 of a type).
    c.mMaxInstances = map && map->mEnds ? 25 : 8;
    t.mPlayer.mSampleIndex = 0;
    c.mTemplate = RecordBytes(t);
    c.mGraph = WriteModuleGraph(sizeof(SampleInstance), nodes, wires);
    c.mPointers = {{offsetof(SampleInstance, mPlayer) + offsetof(PLAYERSTATE, mBank), ModulePointerSpec::kBankItself},
                   {offsetof(SampleInstance, mPlayer) + offsetof(PLAYERSTATE, mSamples), uint32_t(patch)}};
    // A menu one-shot plays out after its binding lets it go; the others stop with theirs.
    c.mHasDestructor = !menu;
    c.mDestructorFlag = 0;
    c.mMemberDataWords = uint16_t(map ? map->mWords : menu ? 5 : 4);
    c.mMemberData = offsetof(SampleInstance, mRecord);
    return c;
}

// The blocks' records lie in the order the graph runs them: the record's
// words, the arithmetic, then the players.
struct TonePlayer {
    PLAYERSTATE mPlayer;
    PLAYERINPUT mInputs[4]; // pitch, volume, azimuth, low-pass
};
// Whether tone k is the one picked, and plays: 1 - min(|choice - k|, 1), and the gate's say.
struct ToneGate {
    TWOSTATE mAbove; // choice - k
    TWOSTATE mBelow; // k - choice
    TWOSTATE mApart; // |choice - k|
    TWOSTATE mFar;   // min(|choice - k|, 1)
    TWOSTATE mNear;  // 1 - far
    TWOSTATE mPlays; // min(on, near): the player's state
};
constexpr int kMostTones = 4;
struct LongSampleInstance {
    s32 mReleased;
    s32 mRecord[kLongModuleWords];
    TWOSTATE mNegated;      // 0 - gate
    TWOSTATE mMagnitude;    // max(gate, -gate)
    TWOSTATE mCapped;       // min(|gate|, cap)
    TWOSTATE mOn;           // min(|gate|, 1): the player's state, stopped (its voice given up) while the gate reads 0
    SCALE2STATE mGated;     // volume x capped / cap
    TWOSTATE mLevelOn;      // min(volume, 1)
    TWOSTATE mBothOn;       // min(on, level on): the player's state where the level holds the voice too
    RAMPSTATE mFade;        // the gated level, ramped (where the class fades)
    TWOSTATE mFadeHeld;     // max(fade, the fade a tick before)
    TWOSTATE mFadeHeld2;    // max(that, the fade two ticks before)
    TWOSTATE mFadeHeld3;    // max(that, the fade three ticks before): sounding while any is above 0
    TWOSTATE mFadeOn;       // min(held, 1): the player's state where the class fades
    TWOSTATE mShifted;      // choice word - offset
    TWOSTATE mChoice;       // shifted / width: the tone picked
    ToneGate mGates[kMostTones];
    TonePlayer mPlayers[kMostTones];
    // Run after the players, the last first: what the held levels read next tick.
    TWOSTATE mFadeEcho3;    // the second echo's last: the fade three ticks before, as read next tick
    TWOSTATE mFadeEcho2;    // the first echo's last: the fade two ticks before
    TWOSTATE mFadeEcho;     // max(fade, 0): the fade a tick before
    s32 mOutputs[2 + kLongModuleWords + 64];
};

// The table of a class's samples, one a tone.
struct ToneTable {
    s32 mCount;
    AEMSSAMPLE mEntries[kMostTones];
};

ModuleClassSpec LongSampleClass(const Implementation& impl, const LongMap& map, int patch) {
    using I = LongSampleInstance;
    const ClassRow* id = IdOf(impl.mClass);
    const ToneChoice& choice = map.mChoice;
    const int tones = std::clamp(choice.mTones, 1, kMostTones);
    I t{};
    if (map.mPitch >= 0) t.mRecord[map.mPitch] = 4096;
    t.mRecord[map.mVolume] = 0x7FFF;
    if (map.mLowPass >= 0) t.mRecord[map.mLowPass] = 25000;
    for (int k = 0; k < tones; ++k) {
        TonePlayer& p = t.mPlayers[k];
        p.mPlayer.mVoice = -1;
        p.mPlayer.mKind = kPlayerNone;
        p.mPlayer.mInputCount = 4;
        p.mPlayer.mStateInput = tones > 1 ? 0 : 1;
        p.mPlayer.mSampleIndex = k;
        p.mInputs[0] = {kInPitch, {}, 4096, 4096};
        p.mInputs[1] = {kInVolume, {}, 0x7FFF, 0x7FFF};
        p.mInputs[2] = {kInAzimuth, {}, 0, 0};
        p.mInputs[3] = {kInLowPass, {}, 25000, 25000};
        ToneGate& g = t.mGates[k];
        g.mAbove.mB = k;
        g.mBelow.mA = k;
        g.mFar.mB = 1;
        g.mNear.mA = 1;
        g.mPlays.mB = 1;
    }
    t.mCapped.mB = map.mGateCap;
    if (map.mGateStops) t.mOn.mA = 1;
    else t.mOn.mB = 1;
    t.mLevelOn.mB = 1;
    t.mBothOn.mB = 1;
    t.mGated.mFactor = map.mGateCap > 0 ? 1.0f / float(map.mGateCap) : 0.0f;
    t.mShifted.mB = choice.mOffset;
    t.mChoice.mB = choice.mWidth;
    t.mFade.mTime = map.mFadeMs;
    t.mFade.mRate = 4096;
    t.mFadeOn.mB = 1;

    constexpr auto at = [](size_t off) { return uint16_t(off); };
    const uint16_t out = at(offsetof(I, mOutputs));
    std::vector<AemsNode> nodes = {{kFnClassDestructor, 0, 4, out, 0, 0}};
    std::vector<AemsWire> wires;
    auto add = [&](uint16_t fn, size_t state, uint16_t size, std::vector<AemsWire> in) {
        const uint16_t node = uint16_t(nodes.size());
        nodes.push_back({fn, at(state), size, uint16_t(out + 4 * node), uint16_t(wires.size()), uint16_t(in.size())});
        wires.insert(wires.end(), in.begin(), in.end());
        return node;
    };
    // Class-data nodes by ascending word for every word read.
    int nodeOf[kLongModuleWords];
    for (int& n : nodeOf) n = -1;
    const int read[] = {map.mPitch, map.mVolume, map.mAzimuth, map.mLowPass, map.mGate, tones > 1 ? choice.mWord : -1};
    for (int word = 0; word < kLongModuleWords; ++word)
        for (int r : read)
            if (r == word && nodeOf[word] < 0) nodeOf[word] = add(kFnClassData, offsetof(I, mRecord) + 4 * size_t(word), 4, {});
    int volume = nodeOf[map.mVolume], on = -1;
    // A class of several tones plays them unpitched.
    const int pitch = tones == 1 && map.mPitch >= 0 ? nodeOf[map.mPitch] : -1;
    if (map.mGate >= 0) {
        const uint16_t g = uint16_t(nodeOf[map.mGate]);
        const uint16_t neg = add(kFnSubtract, offsetof(I, mNegated), 8, {{g, 4}});
        const uint16_t mag = add(kFnMax2, offsetof(I, mMagnitude), 8, {{g, 0}, {neg, 4}});
        const uint16_t cap = add(kFnMin2, offsetof(I, mCapped), 8, {{mag, 0}});
        // A stopping gate: on = 1 - min(|gate|, 1).
        on = map.mGateStops ? add(kFnSubtract, offsetof(I, mOn), 8, {{cap, 4}}) : add(kFnMin2, offsetof(I, mOn), 8, {{mag, 0}});
        const uint16_t level = uint16_t(volume);
        volume = add(kFnScale2, offsetof(I, mGated), sizeof(SCALE2STATE),
                     {{level, offsetof(SCALE2STATE, mA)}, {uint16_t(map.mGateStops ? on : cap), offsetof(SCALE2STATE, mB)}});
        if (map.mLevelHolds) {
            const uint16_t levelOn = add(kFnMin2, offsetof(I, mLevelOn), 8, {{level, 0}});
            on = add(kFnMin2, offsetof(I, mBothOn), 8, {{uint16_t(on), 0}, {levelOn, 4}});
        }
    }
    // The fade: the players sound the ramped level, and keep their voices
    // while it or any of the three ticks before's is above 0. The driver
    // glides a hardware voice to the 0 it is handed at its next 100 Hz
    // service, in a later pass than the tick's (the service runs first in
    // each pass), and its 111 calls a second skip one in ten; ticks come a
    // call or two apart. Let go the tick after its 0, a voice was stopped
    // in the pass whose service glides it, at the level it faded from, and
    // clicked across every band: three ticks leave at least two passes
    // between, one of which serves it.
    int fade = -1, echoWires[3] = {-1, -1, -1}; // the ramp's node; the wires reading the echoes, set once their nodes are made
    if (map.mFadeMs > 0 && on >= 0) {
        fade = add(kFnRamp, offsetof(I, mFade), sizeof(RAMPSTATE), {{uint16_t(volume), offsetof(RAMPSTATE, mTarget)}});
        uint16_t held = uint16_t(fade);
        const size_t heldAt[3] = {offsetof(I, mFadeHeld), offsetof(I, mFadeHeld2), offsetof(I, mFadeHeld3)};
        for (int k = 0; k < 3; ++k) {
            echoWires[k] = int(wires.size()) + 1;
            held = add(kFnMax2, heldAt[k], 8, {{held, 0}, {held, 4}});
        }
        on = add(kFnMin2, offsetof(I, mFadeOn), 8, {{held, 0}});
        volume = fade;
    }
    int plays[kMostTones] = {on, -1, -1, -1};
    if (tones > 1) {
        const uint16_t shifted = add(kFnSubtract, offsetof(I, mShifted), 8, {{uint16_t(nodeOf[choice.mWord]), 0}});
        const uint16_t picked = add(kFnDivide, offsetof(I, mChoice), 8, {{shifted, 0}});
        for (int k = 0; k < tones; ++k) {
            const size_t g = offsetof(I, mGates) + size_t(k) * sizeof(ToneGate);
            const uint16_t above = add(kFnSubtract, g + offsetof(ToneGate, mAbove), 8, {{picked, 0}});
            const uint16_t below = add(kFnSubtract, g + offsetof(ToneGate, mBelow), 8, {{picked, 4}});
            const uint16_t apart = add(kFnMax2, g + offsetof(ToneGate, mApart), 8, {{above, 0}, {below, 4}});
            const uint16_t far = add(kFnMin2, g + offsetof(ToneGate, mFar), 8, {{apart, 0}});
            const uint16_t near = add(kFnSubtract, g + offsetof(ToneGate, mNear), 8, {{far, 4}});
            plays[k] = on >= 0 ? add(kFnMin2, g + offsetof(ToneGate, mPlays), 8, {{uint16_t(on), 0}, {near, 4}}) : near;
        }
    }
    const int drive[4] = {pitch, volume, map.mAzimuth >= 0 ? nodeOf[map.mAzimuth] : -1,
                          map.mLowPass >= 0 ? nodeOf[map.mLowPass] : -1};
    ModuleClassSpec c;
    for (int k = 0; k < tones; ++k) {
        std::vector<AemsWire> player;
        for (int d = 0; d < 4; ++d)
            if (drive[d] >= 0)
                player.push_back({uint16_t(drive[d]), at(sizeof(PLAYERSTATE) + size_t(d) * sizeof(PLAYERINPUT) + offsetof(PLAYERINPUT, mValue))});
        if (plays[k] >= 0) player.push_back({uint16_t(plays[k]), at(offsetof(PLAYERSTATE, mStateInput))});
        const size_t p = offsetof(I, mPlayers) + size_t(k) * sizeof(TonePlayer);
        add(kFnPlayer, p, sizeof(TonePlayer), player);
        c.mPointers.push_back({uint32_t(p + offsetof(PLAYERSTATE, mBank)), ModulePointerSpec::kBankItself});
        c.mPointers.push_back({uint32_t(p + offsetof(PLAYERSTATE, mSamples)), uint32_t(patch)});
    }
    if (fade >= 0) {
        // Each echo reads the one before it as that one stood last tick: they run from the last to the first.
        const uint16_t third = add(kFnMax2, offsetof(I, mFadeEcho3), 8, {{0, 0}});
        const uint16_t second = add(kFnMax2, offsetof(I, mFadeEcho2), 8, {{0, 0}});
        const uint16_t first = add(kFnMax2, offsetof(I, mFadeEcho), 8, {{uint16_t(fade), 0}});
        wires[nodes[third].mFirstWire].mSourceNode = second;
        wires[nodes[second].mFirstWire].mSourceNode = first;
        const uint16_t echoes[3] = {first, second, third};
        for (int k = 0; k < 3; ++k) wires[size_t(echoWires[k])].mSourceNode = echoes[k];
    }

    c.mClass = {impl.mClass, uint16_t(id->mSystemId), id->mEntryId};
    c.mMaxInstances = 8;
    c.mTemplate = RecordBytes(t);
    c.mGraph = WriteModuleGraph(sizeof(I), nodes, wires);
    c.mHasDestructor = true;
    c.mDestructorFlag = 0;
    c.mMemberDataWords = uint16_t(map.mMembers);
    c.mMemberData = offsetof(I, mRecord);
    return c;
}

ModuleClassSpec SampleClass(const Implementation& impl, int patch) {
    if (const LongMap* m = LongMapOf(impl.mClass)) return LongSampleClass(impl, *m, patch);
    return WordMapOf(impl.mClass) ? SampleClassOf<kWideModuleWords>(impl, patch) : SampleClassOf<kSampleModuleWords>(impl, patch);
}

// Every class has its sample module; the two menu classes a second one, in
// the front end's bank, and the engine damage one in each of its banks.
constexpr size_t kFrontEndMenuModules = 2;
constexpr size_t kMoreDamageModules = std::size(CarExtraSoundKeys::kSampleDamageBanks) - 1;
static_assert(std::size(kImplementations) == std::size(kClasses) + kFrontEndMenuModules + kMoreDamageModules,
              "every class has its sample module");

} // namespace

std::vector<std::string> GameAudioEventSystemNames() {
    return std::vector<std::string>(std::begin(AudioSystemKeys::kSampleEventSystems), std::end(AudioSystemKeys::kSampleEventSystems));
}

std::vector<uint8_t> BuildGameAudioEventSystem(int index) {
    if (index < 0 || index >= AudioSystemKeys::kEventSystems) return {};
    CsisSystemSpec system;
    system.mSystemId = int16_t(kSystemIds[index]);
    for (const ClassRow& c : kClasses)
        if (c.mSystemId == kSystemIds[index]) system.mClasses.push_back({c.mName, c.mEntryId, 0});
    return WriteCsisSystem(system);
}

std::vector<uint8_t> BuildGameAudioBank(const std::string& fileName) {
    ModuleBankSpec desc;
    std::vector<SoundPatchSpec> patches;
    for (const Implementation& impl : kImplementations) {
        if (fileName != impl.mFile) continue;
        const LongMap* map = LongMapOf(impl.mClass);
        const int tones = map ? std::clamp(map->mChoice.mTones, 1, kMostTones) : 1;
        ToneTable samples{tones, {}};
        for (int k = 0; k < tones; ++k) {
            samples.mEntries[k] = {int(patches.size()), {}, kPlayerBank};
            patches.push_back(TonePatch(tones > 1 ? map->mChoice.mHz[k] : kFamilyToneHz[int(impl.mFamily)], impl.mOneShot,
                                        map && map->mFadeMs > 0 ? kFadingToneAttackSamples : kToneFadeSamples));
            if (impl.mHardwareVoice) patches.back().mTimbres[0].mRenderMask = kHardwareVoices;
        }
        std::vector<uint8_t> table = RecordBytes(samples);
        table.resize(4 + sizeof(AEMSSAMPLE) * size_t(tones));
        desc.mBlobs.push_back(table);
        desc.mClasses.push_back(SampleClass(impl, int(desc.mBlobs.size()) - 1));
    }
    if (desc.mClasses.empty()) return {};
    desc.mPatchBank = WriteSoundBank(patches);
    return WriteModuleBank(desc);
}

int SampleReverbEchoMs(const std::string& presetFile) {
    // Multiples of 16 ms: the echo's line is 16 samples times the prime at or
    // above rate x (ms / 16) / 1000, so only whole sixteenths tell presets apart
    // (at 32 kHz these sound 18.5, 33.5, 48.5, ... 146.5 ms after their input).
    static const struct {
        const char* mFile;
        int mMs;
    } kEchoes[] = {{"Garage_sml.fx", 16},  {"Garage.fx", 32},       {"Alley.fx", 48},
                   {"Hills.fx", 64},       {"City_Open.fx", 80},    {"City_Dense.fx", 96},
                   {"Hills_Close.fx", 112}, {"Simple_Tunnel_Sml.fx", 128}, {"Simple_Tunnel.fx", 144}};
    for (const auto& e : kEchoes)
        if (presetFile == e.mFile) return e.mMs;
    return 0;
}

namespace {
// The music stream's segments in the map's order: the front end's score, the
// in-game score's two short segments, then the two songs; samples at 32 kHz.
constexpr uint32_t kMusicSegmentSamples[5] = {16000, 8000, 8000, 32000, 32000};
constexpr int kMusicAmplitude = 1500; // -27 dBFS: below the speech and the engines
constexpr uint32_t kStreamUnit = 128; // a segment's offset counts these
// Offsets of the segments, in 128-byte units, as the stream file lays them out.
std::vector<uint32_t> MusicSegmentOffsets(std::vector<uint8_t>* file) {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> at;
    for (uint32_t samples : kMusicSegmentSamples) {
        at.push_back(uint32_t(bytes.size() / kStreamUnit));
        SoundStreamSpec s;
        s.mChannels = {ToneSamples(kFamilyToneHz[int(SoundFamily::kMusic)], 32000, samples, kMusicAmplitude)};
        const std::vector<uint8_t> one = WriteStream({s});
        bytes.insert(bytes.end(), one.begin(), one.end());
        PadStream(bytes, kStreamUnit);
    }
    if (file) *file = std::move(bytes);
    return at;
}
} // namespace

std::vector<uint8_t> BuildSampleMusicStream() {
    std::vector<uint8_t> file;
    MusicSegmentOffsets(&file);
    return file;
}

std::vector<uint8_t> BuildSampleMusicMap() {
    const std::vector<uint32_t> at = MusicSegmentOffsets(nullptr);
    WsdMap m;
    for (size_t i = 0; i < at.size(); ++i) m.mSegments.push_back({at[i], kMusicSegmentSamples[i]});
    // Node k plays segment k; the front end's score and each song loop, the
    // in-game score alternates its two segments.
    const int next[5] = {0, 2, 1, 3, 4};
    for (int k = 0; k < 5; ++k) {
        WsdNode n;
        n.mKind = k + 1;
        n.mBranches = {{-128, 127, next[k]}};
        m.mNodes.push_back(n);
    }
    // Each event starts its node at once on track 0 (0xFF00: no wait for a beat).
    auto play = [](uint32_t event, int node) {
        return WsdEvent{event & 0xFFFFFFu, 0, false, 0, {WsdActionOf(1u, 4, 0, 0, uint32_t(node) << 16 | 0xFF00)}};
    };
    m.mEvents = {play(MusicKeys::kSampleFrontEndScoreEvent, 0), play(MusicKeys::kSampleInGameScoreEvent, 1),
                 play(MusicKeys::kSampleSongEvents[0], 3), play(MusicKeys::kSampleSongEvents[1], 4)};
    m.mNamed = {{"trackid", 0}, {"orgid", 0}};
    return WriteWsdMap(m);
}

bool WriteGameAudioSoundData(const std::filesystem::path& root) {
    const std::filesystem::path sound = root / "SOUND"; // one folder whatever the case asked
    bool ok = true;
    using namespace AudioSystemKeys;
    for (int i = 0; i < kEventSystems; ++i)
        ok = ok && WriteFileBytes((sound / "evt_sys" / kSampleEventSystems[i]).string(), BuildGameAudioEventSystem(i));
    const struct {
        const char* mFolder;
        std::string mName;
    } banks[] = {{"Global", kSampleCommonBanks[1]},  {"IG_Global", kSampleMiscBanks[0]}, {"IG_Global", kSampleMiscBanks[1]},
                 {"IG_Global", kSampleMiscBanks[2]}, {"IG_Global", kSampleIGGlobalBank}, {"IG_Global", kSampleStitchBanks[0]},
                 {"Damage", "FX_SCRAPE.abk"},        {"IG_Global", kSampleIGGlobalBank2}, {"Skids", kSampleSkidBank},
                 {"FE", kSampleCommonBanks[0]},      {"Engine", DrivetrainSoundKeys::kSampleSweetBank},
                 {"Shifting", DrivetrainSoundKeys::kSampleShiftBank}, {"NOS", CarExtraSoundKeys::kSampleNosBank},
                 {"Blower", CarExtraSoundKeys::kSampleTurboBank},       {"Damage", CarExtraSoundKeys::kSampleDamageBanks[0]},
                 {"Damage", CarExtraSoundKeys::kSampleDamageBanks[1]},  {"Damage", CarExtraSoundKeys::kSampleRadBanks[0]}};
    for (const auto& b : banks) ok = ok && WriteFileBytes((sound / b.mFolder / b.mName).string(), BuildGameAudioBank(b.mName));
    // The reverb's presets; a file serving two slots is written once over.
    for (const char* file : ReverbPresetKeys::kFiles)
        ok = ok && WriteFileBytes((sound / "FXEdit" / file).string(), BuildEchoFxPreset(SampleReverbEchoMs(file)));
    // The interactive music's data file, read whole and kept as raw data, and the stream it plays from.
    ok = ok && WriteFileBytes((sound / "WSData" / kSampleWSDataFile).string(), BuildSampleMusicMap());
    ok = ok && WriteFileBytes((sound / "WSData" / kSampleMusicStreamFile).string(), BuildSampleMusicStream());
    return ok;
}

} // namespace kltools
