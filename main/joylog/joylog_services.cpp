// Header, seed, checksum and save services of the input log.
#include "main/joylog/joylog_services.h"

#include "ai/driveline/collision_gates.h"
#include "audio/game_audio.h"
#include "fe/engine/fe_services.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/race/race_status.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/base/setting_registry.h"
#include "foundation/base/ticker.h"
#include "foundation/joylog/joylog.h"
#include "foundation/math/bmath.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/main_loop.h"
#include "main/real_time.h"
#include "platform/host_disc.h"
#include "platform/os_report.h"
#include "platform/sc_sound.h"
#include "save/fe_career.h"
#include "save/save_startup.h"
#include "script/runtime/lua_runtime.h"
#include "sim/iface/camera.h"
#include "sim/iface/input.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"

#include <cstring>

const char kJoylogBuildString[] = "REVOLUTION"
                                  " Release"
                                  "Opt";

namespace {

// Prints the text a replay recorded on the printed-text channel, line by line.
void PrintRecordedText(const char* fileName) {
    static JoylogBuffer sScan; // a window of its own: the replay's position stays at the start
    if (!sScan.OpenReplay(fileName)) return;
    constexpr int kLine = 510;
    char line[kLine + 1];
    int length = 0;
    JoylogEntry e;
    while (sScan.NextEntry(e)) {
        if (e.mChannel != JOYLOG_CHANNEL_PRINTF) continue;
        char c = static_cast<char>(e.mValue);
        if (c == 0) continue; // the end of one printed text
        line[length++] = c;
        if (c == '\n' || length == kLine) {
            line[length] = 0;
            OSReport("%s", line);
            length = 0;
        }
    }
    if (length) {
        line[length] = 0;
        OSReport("%s\n", line);
    }
}

// A replayed value must be one --set would take: a log's checksum guards
// against damage, not against a log written by hand.
void CheckRecorded(const char* name) {
    if (!Joylog::IsReplaying()) return;
    const SettingRegistration* setting = FindSetting(name);
    char why[160];
    if (setting && !setting->CheckValue(why, sizeof why)) RefuseGivenSetting(name, why);
}

template <class T>
void ConfigInt(const char* name, T& setting) {
    setting = static_cast<T>(Joylog::AddOrGetData(static_cast<int>(setting), 32, JOYLOG_CHANNEL_CONFIG));
    CheckRecorded(name);
}

void ConfigBool(const char* name, bool& setting) {
    setting = Joylog::AddOrGetData(setting ? 1u : 0u, 32, JOYLOG_CHANNEL_CONFIG) != 0;
    CheckRecorded(name);
}

void ConfigFloat(const char* name, float& setting) {
    setting = Joylog::AddOrGetData(setting, JOYLOG_CHANNEL_CONFIG);
    CheckRecorded(name);
}

// A text setting, as a narrow text entry: a replay takes the recorded text
// (at most the setting's buffer) and checks it as --set would.
void ConfigText(const char* name, char* setting, int size) {
    Joylog::AddOrGetData(setting, size, JOYLOG_CHANNEL_STRING);
    setting[size - 1] = '\0';
    CheckRecorded(name);
}

// A text setting a subsystem below registers and keeps itself: recorded as
// its text, and set from the replayed text.
void ConfigRegisteredText(const char* name, int size) {
    const SettingRegistration* setting = FindSetting(name);
    char text[64] = "";
    if (size > int(sizeof text)) size = int(sizeof text);
    if (setting) setting->Format(text, size);
    // Asked before the read: a log that ends with this entry stops replaying
    // as it is read, and its recorded text must still be set.
    const bool replaying = Joylog::IsReplaying();
    ConfigText(name, text, size);
    char why[160];
    if (setting && replaying && !setting->SetFromText(text, why, sizeof why)) RefuseGivenSetting(name, why);
}

// The disc a log was captured on, so that its replay reads the same files.
constexpr int kMaxDiscText = 255; // the most a narrow text entry holds
void DiscHeader() {
    const unsigned fingerprint = PlatformDiscFingerprint();
    const char* root = PlatformDiscGetRoot();
    char recordedRoot[kMaxDiscText + 1];
    const int length = bStrLen(root);
    // The path's end names the disc best where the whole does not fit.
    bSafeStrCpy(recordedRoot, root + (length > kMaxDiscText ? length - kMaxDiscText : 0),
                sizeof recordedRoot);
    const unsigned recorded = Joylog::AddOrGetData(fingerprint, 32, JOYLOG_CHANNEL_CONFIG);
    if (!Joylog::AddOrGetData(recordedRoot, sizeof recordedRoot, JOYLOG_CHANNEL_STRING) || !Joylog::IsReplaying())
        return;
    if (recorded != fingerprint)
        Joylog::AbandonReplay("input log: %s was captured on the disc %s (files 0x%08x); this run reads %s (files "
                              "0x%08x); refused",
                              Joylog::pReplayingBuffer->GetFileName(), recordedRoot, recorded, root, fingerprint);
}

bool sFixedSeed = false;
unsigned sSeed = kFixedRandomSeed;
unsigned sRunSeed = kFixedRandomSeed;
bool sRunClockIsVirtual = false;

unsigned AddWord(unsigned sum, float value) {
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (sum + bits) & 0xFFFFu;
}

// Both halves of the word: the values input takes most (0, 0.5, +-1) differ
// only in their upper half, which the truncated sum alone would never see.
unsigned AddInputWord(unsigned sum, float value) {
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (sum + bits + (bits >> 16)) & 0xFFFFu;
}

// A 16-bit sum of the position words (their bit patterns) of every car in
// the list of all cars, and of each car's driving input, the names of its
// AI goal and action and its predicted-collision records, so that a replay that moves or drives a car
// differently stops at the first frame it does; and of the player cameras'
// current keys (eye, direction and the time multiplier, which steers the
// simulation), so that one whose cameras drift stops too.
unsigned VehicleSum() {
    unsigned sum = 0;
    for (IVehicle* car : IVehicle::GetList(VEHICLE_ALL)) {
        const UMath::Vector3& p = car->GetPosition();
        for (float word : {p.x, p.y, p.z}) sum = AddWord(sum, word);
        ISimable* simable = car->GetSimable();
        if (const IInput* in = simable != nullptr ? UCOM::QueryInterface<IInput>(simable) : nullptr) {
            for (float word : {in->GetControlSteering(), in->GetControlGas(), in->GetControlBrake(),
                               in->GetControlHandBrake(), in->GetControlClutch(), in->GetControlOverSteer()})
                sum = AddInputWord(sum, word);
            sum = (sum + (in->GetControlNOS() ? 1u : 0u)) & 0xFFFFu;
        }
        if (const IVehicleAI* ai = simable != nullptr ? UCOM::QueryInterface<IVehicleAI>(simable) : nullptr) {
            sum = (sum + ai->GetGoalName().GetValue() + ai->GetActionName().GetValue()) & 0xFFFFu;
            unsigned count = 0;
            AI::CollisionInfo* const* records = ai->GetCollisionInfos(count);
            sum = (sum + count) & 0xFFFFu;
            for (unsigned i = 0; i < count; ++i) {
                const AI::CollisionInfo& r = *records[i];
                for (float word : {r.start_time, r.end_time, r.strength, r.room_left, r.room_right, r.clear_left,
                                   r.clear_right, r.gap, r.hit_time, r.contact_timer})
                    sum = AddWord(sum, word);
                sum = (sum + unsigned(r.resolution)) & 0xFFFFu;
            }
        }
    }
    for (const Camera* camera : {Player1Camera, Player2Camera}) {
        if (!camera) continue;
        const CameraParams& key = camera->GetCurrentKey();
        for (float word : {key.mPosition.x, key.mPosition.y, key.mPosition.z, key.mDirection.x, key.mDirection.y,
                           key.mDirection.z, key.mSimTimeMultiplier})
            sum = AddWord(sum, word);
    }
    return sum;
}

} // namespace

void JoylogConfigItems() {
    ConfigInt("SkipFE", SkipFE);
    ConfigInt("SkipFETrackNumber", SkipFETrackNumber);
    ConfigBool("AIControlPlayerCar", AIControlPlayerCar);
    ConfigInt("SkipFENumPlayerCars", SkipFENumPlayerCars);
    ConfigInt("SkipFENumAICars", SkipFENumAICars);
    ConfigInt("SkipFENumLaps", SkipFENumLaps);
    ConfigBool("SkipFEPracticeMode", SkipFEPracticeMode);
    ConfigInt("SkipFERaceType", SkipFERaceType);
    ConfigInt("SkipFEMaxCops", SkipFEMaxCops);
    ConfigBool("SkipFEHelicopter", SkipFEHelicopter);
    ConfigFloat("SkipFETrafficDensity", SkipFETrafficDensity);
    ConfigFloat("SkipFETrafficOncoming", SkipFETrafficOncoming);
    ConfigInt("SkipFEDifficulty", SkipFEDifficulty);
    ConfigBool("SkipFEBootFlow", SkipFEBootFlow);
    // The boot notice's frames come before the race's: a replay shows it too.
    ConfigBool("ShowStrapNotice", ShowStrapNotice);
    ConfigInt("IsSoundEnabled", IsSoundEnabled);
    ConfigInt("IsAudioStreamingEnabled", IsAudioStreamingEnabled);
    ConfigInt("IsSpeechEnabled", IsSpeechEnabled);
    ConfigInt("IsNISAudioEnabled", IsNISAudioEnabled);
    ConfigInt("SCSoundMode", SCSoundMode); // mono or stereo: what the sound output is
    ConfigInt("SkipMovies", SkipMovies);
    ConfigInt("IsMemcardEnabled", IsMemcardEnabled);
    ConfigInt("SkipMovies", SkipMovies);
    ConfigBool("UnlockAllThings", UnlockAllThings);
    ConfigInt("EmergencySaveMemory", EmergencySaveMemory);
    ConfigInt("SkipFETransmissionSetup", SkipFETransmissionSetup);
    ConfigInt("SkipFEAssistLevel", SkipFEAssistLevel);
    // The music's volumes: a replay hears the music the capture did.
    ConfigFloat("SkipFEMusicVolume", SkipFEMusicVolume);
    ConfigBool("SkipFEDemo", SkipFEDemo); // which pause menu the run has
    ConfigBool("HubAfterRaceDay", HubAfterRaceDay); // where a race-day race returns to
    // A career begun past its introduction is given its starter cars: without
    // it a replay of a career run lost step as it left the map.
    ConfigBool("SkipCareerIntro", SkipCareerIntro);
    // A new career's cash: a replay of a car lot run buys what the capture did.
    ConfigInt("StartingCash", gStartingCash);
    // Subtitles shown or not: the movie screen's text is part of the front
    // end a replay checks.
    ConfigInt("ForceSubtitles", ForceSubtitles);
    // Which scripted race a start-up race runs: without it a replay of a
    // race chosen by id raced another and lost step at once.
    ConfigText("SkipFERaceID", SkipFERaceID, kSkipFERaceIDSize);
    // The players' cars: a replay builds what the capture drove.
    ConfigText("SkipFEPlayerCar", SkipFEPlayerCar, kSkipFEPlayerCarSize);
    ConfigText("SkipFEPlayer2Car", SkipFEPlayer2Car, kSkipFEPlayerCarSize);
    ConfigText("SkipFEPlayer3Car", SkipFEPlayer3Car, kSkipFEPlayerCarSize);
    ConfigText("SkipFEPlayer4Car", SkipFEPlayer4Car, kSkipFEPlayerCarSize);
    // The race cars' turbo sound (game audio keeps it): the replay hears what the capture did.
    ConfigRegisteredText("SkipFETurboSFX", 32);
    // The development start's split-screen count (the data layer keeps it):
    // a replay makes as many local players as the capture did.
    ConfigRegisteredText("SkipFENumPlayerScreens", 8);
    // The flash stand-in's stop switch (the platform keeps it): a replay
    // writes no flash, so it never stops one; recorded as every setting is.
    ConfigRegisteredText("NandStopAfterSector", 12);
    // The movie a race's intro plays first (the script layer keeps it): the
    // replay plays it too, or its race starts a movie's length sooner.
    ConfigRegisteredText("RaceIntroPreMovie", 32);
}

void WriteJoylogFileHeader() {
    if (Joylog::IsCapturing()) {
        char build[64];
        bSafeStrCpy(build, kJoylogBuildString, sizeof build);
        Joylog::AddOrGetData(build, sizeof build, JOYLOG_CHANNEL_STRING);
    } else if (Joylog::IsReplaying()) {
        char build[64] = "";
        if (!Joylog::AddOrGetData(build, sizeof build, JOYLOG_CHANNEL_STRING) ||
            (!Joylog::IsReplaying() && !Joylog::ReplayRanToEnd())) {
            OSReport("Joylog: no build string at the start of the replay; it is not an input log of this program\n");
        } else {
            OSReport("Joylog Build Version: %s\n", build);
            if (bStrICmp(build, kJoylogBuildString) != 0) {
                OSReport("ERROR:  Joylog captured with %s, you're running %s\n", build, kJoylogBuildString);
                OSPanic(__FILE__, __LINE__, "%s: Joylog captured with %s, you're running %s",
                        Joylog::pReplayingBuffer ? Joylog::pReplayingBuffer->GetFileName() : "input log", build,
                        kJoylogBuildString);
            }
        }
    }
    OSReport("Build Type: %s\n", kJoylogBuildString);
    if (!Joylog::IsReplaying() && !Joylog::IsCapturing()) return;
    DiscHeader();
    if (Joylog::IsReplaying()) NoteSettingsFromInputLog(Joylog::pReplayingBuffer->GetFileName());
    JoylogConfigItems();
}

void InitJoylog() {
    if (Joylog::IsCapturing()) {
        bSetUserPutStringFunction(&Joylog::JoylogPutStringFunction);
    } else if (Joylog::IsReplaying()) {
        PrintRecordedText(Joylog::pReplayingBuffer->GetFileName());
    }
    WriteJoylogFileHeader();
}

void UseFixedRandomSeed(bool fixed, unsigned seed) {
    sFixedSeed = fixed;
    sSeed = seed;
}

void SeedRandomNumber() {
    unsigned seed;
    if (Joylog::IsReplaying()) {
        seed = Joylog::GetData(32, JOYLOG_CHANNEL_RANDOM);
        Joylog::AddData(seed, 32, JOYLOG_CHANNEL_RANDOM);
    } else {
        seed = sFixedSeed ? sSeed : bGetTicker() + 0x12345678u;
        Joylog::AddData(seed, 32, JOYLOG_CHANNEL_RANDOM);
    }
    sRunSeed = seed;
    bSetRandomSeed(seed, &bDefaultSeed);
    // Only the summary's name for the clock: it changes nothing the run does.
    const bool live = GetFramePacing() == FramePacing::kVideoField;
    sRunClockIsVirtual = Joylog::AddOrGetData(live ? 1u : 0u, 8, JOYLOG_CHANNEL_CONFIG) != 0;
}

unsigned GetRunSeed() { return sRunSeed; }
bool GetRunClockIsVirtual() { return sRunClockIsVirtual; }

JoylogChecksum ComputeJoylogChecksum() {
    JoylogChecksum c;
    c.mVehicleSum = VehicleSum() & 0xFFFF;
    c.mFrontEnd = FEngGetActiveScreensChecksum() & 0xFFFF;
    c.mSeed = TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING ? 0 : (bDefaultSeed & 0xFFFF);
    c.mLoop = static_cast<unsigned>(RealLoopCounter) & 0xFFFF;
    // A replay whose race drifts (clock, states, completion, ranks, finishes) stops here.
    c.mRaceStatus = GRaceStatus::fObj ? (GRaceStatus::fObj->ComputeChecksum() & 0xFFFF) : 0;
    return c;
}

void VerifyJoylogChecksum() {
    if (!Joylog::IsCapturing() && !Joylog::IsReplaying()) return;
    // A replay that is captured again records what it replays, so the new log replays too.
    bDefaultSeed = Joylog::AddOrGetData(bDefaultSeed, 32, JOYLOG_CHANNEL_RANDOM);
    JoylogChecksum now = ComputeJoylogChecksum();
    const unsigned values[kJoylogChecksums] = {now.mVehicleSum, now.mFrontEnd, now.mSeed, now.mLoop, now.mRaceStatus};
    if (Joylog::IsReplaying()) {
        static const char* const kNames[kJoylogChecksums] = {"vehicle sum", "front-end checksum", "seed",
                                                             "loop counter", "race status"};
        unsigned recorded[kJoylogChecksums];
        int read = 0;
        while (read < kJoylogChecksums && Joylog::IsReplaying()) recorded[read++] = Joylog::GetData(16, JOYLOG_CHANNEL_CHECKSUM);
        // A replay that ended on a lost step has reported why; compare what was read in step.
        if (!Joylog::IsReplaying() && !Joylog::ReplayRanToEnd()) read = 0;
        for (int i = 0; i < read; ++i) {
            if (recorded[i] != values[i]) {
                Joylog::AbandonReplay("input log: checksum differs at frame %d: %s recorded 0x%04x, now 0x%04x",
                                      RealLoopCounter, kNames[i], recorded[i], values[i]);
                break;
            }
        }
    }
    if (Joylog::IsCapturing()) {
        for (unsigned v : values) Joylog::AddData(v, 16, JOYLOG_CHANNEL_CHECKSUM);
    }
}

namespace {
unsigned Crc(unsigned crc, const void* data, int size) {
    return JoylogCrcUpdate(crc, static_cast<const u8*>(data), size);
}
unsigned CrcWord(unsigned crc, unsigned value) {
    u8 bytes[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    return Crc(crc, bytes, 4);
}
} // namespace

unsigned ComputeStateChecksum() {
    JoylogChecksum frame = ComputeJoylogChecksum();
    unsigned crc = kJoylogCrcStart;
    const unsigned counters[] = {frame.mVehicleSum, frame.mFrontEnd, frame.mSeed, frame.mLoop, frame.mRaceStatus,
                                 bDefaultSeed,
                                 static_cast<unsigned>(TheGameFlowManager.GetState()),
                                 static_cast<unsigned>(RealLoopCounter),
                                 static_cast<unsigned>(RealTimer.GetPackedTime()),
                                 static_cast<unsigned>(NumResourcesBeingLoaded)};
    for (unsigned v : counters) crc = CrcWord(crc, v);
    // The script heap only grows between resets, so its level follows what the scripts did.
    if (LuaRuntimeBase::mObj != nullptr) crc = CrcWord(crc, LuaRuntimeBase::mObj->GetUsed());
    for (ResourceFile* f = static_cast<ResourceFile*>(ResourceFileList.GetHead());
         f != static_cast<const bNode*>(ResourceFileList.EndOfList()); f = f->GetNext()) {
        const char* name = f->GetFilename() ? f->GetFilename() : "";
        crc = Crc(crc, name, bStrLen(name));
        crc = CrcWord(crc, static_cast<unsigned>(f->GetFlags()));
        crc = CrcWord(crc, static_cast<unsigned>(f->GetSize()));
        crc = CrcWord(crc, f->IsComplete() ? 1u : 0u);
        // The bytes as loaded, not as fixed up: pointer slots hold addresses of this binary's layout.
        if (f->IsComplete() && f->GetBuffer() && f->GetSize() > 0) crc = CrcWord(crc, f->GetContentChecksum());
    }
    return ~crc;
}

void ServiceJoylog() {
    if (!Joylog::SaveJoylog) return;
    Joylog::Save();
    Joylog::SaveJoylog = false;
}
