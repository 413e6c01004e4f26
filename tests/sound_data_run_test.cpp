// The sample disc's sound data through kerbline's own queue: the event
// systems once at start-up, the front end's batch and common banks, the race's sample bank
// and then its common files once each, in the order the audio settings list
// them, each phase's callback once.
#include "tests/heard_race.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The "sound data:" lines (or those after another prefix) of the front end's
// run or, with --skip-fe in args, the race's: each made once for both tests
// (the ctest fixtures shared_run_sound_data_fe and shared_run_sound_data_race).
std::vector<std::string> SoundDataLines(const std::string& args, const std::string& prefix = "sound data: ") {
    const bool race = args == "--skip-fe";
    std::istringstream in(heard::SharedRunLog(KL_KERBLINE, KL_SAMPLE_DISC, race ? KL_SOUND_DATA_RACE_DIR : KL_SOUND_DATA_FE_DIR,
                                              race ? KL_SOUND_DATA_RACE_ARGS : KL_SOUND_DATA_FE_ARGS));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

const std::vector<std::string> kEventSystems = {
    "read sound\\evt_sys\\MAIN_AEMS.csi", "read sound\\evt_sys\\ENGINES_AEMS2.csi", "read sound\\evt_sys\\AEMS_AUDIO_CG.csi",
    "read sound\\evt_sys\\ENVIRO_AEMS.csi", "read sound\\evt_sys\\FE_AEMS.csi",    "read sound\\evt_sys\\BLOWER.csi",
    "read sound\\evt_sys\\DAMAGE.csi",      "read sound\\evt_sys\\STITCH.csi",     "read sound\\evt_sys\\TURBO.csi"};

TEST(SoundDataRun, TheFrontEndAndTheRaceLoadTheirSoundDataOnceInOrder) {
    // The front end's one file: the music object's map.
    std::vector<std::string> expected = kEventSystems;
    expected.push_back("read sound\\WSData\\WSDATA.bin");
    expected.push_back("batch of 1 files in");
    // Once the front end's sound is in, the common object's banks: the shared
    // one and the front end's own (its menu samples).
    expected.push_back("read sound\\Global\\MAIN_AEMS.abk");
    expected.push_back("read sound\\FE\\FE_GLOBAL.abk");
    EXPECT_EQ(SoundDataLines(""), expected);

    // The race waits for the engines' sample bank; the common files follow,
    // then the player's synthesised engine's two recordings and, once every
    // car's sound is in, its sweeteners, the reverb's nine preset files (in
    // their slots' order, each once) and its gear changes.
    expected = kEventSystems;
    expected.push_back("read sound\\INGAME.BNK");
    expected.push_back("batch of 1 files in");
    for (const char* file : {"sound\\Global\\MAIN_AEMS.abk", "sound\\IG_Global\\FE_AEMS.abk",
                             "sound\\IG_Global\\ENVIRO_AEMS.abk", "sound\\IG_Global\\AEMS_AUDIO_CG.abk",
                             "sound\\IG_Global\\ENGINES_AEMS2.abk", "sound\\IG_Global\\STITCH.abk",
                             "sound\\Damage\\FX_SCRAPE.abk", "sound\\IG_Global\\INDUCTION.abk", "sound\\Skids\\FX_SKID.abk",
                             "sound\\WSData\\WSDATA.bin", "sound\\Engine\\QNT\\SAMPLECAR_ON.QNT",
                             "sound\\Engine\\QNT\\SAMPLECAR_OFF.QNT", "sound\\Engine\\SWTN_001.abk",
                             "sound\\FXEdit\\City_Dense.fx", "sound\\FXEdit\\Alley.fx", "sound\\FXEdit\\City_Open.fx",
                             "sound\\FXEdit\\Garage.fx", "sound\\FXEdit\\Garage_sml.fx", "sound\\FXEdit\\Simple_Tunnel.fx",
                             "sound\\FXEdit\\Simple_Tunnel_Sml.fx", "sound\\FXEdit\\Hills_Close.fx", "sound\\FXEdit\\Hills.fx",
                             "sound\\Shifting\\GEARS_01.abk"})
        expected.push_back(std::string("read ") + file);
    EXPECT_EQ(SoundDataLines("--skip-fe"), expected);
}

// The race's mix map is built over the live states and evaluated once a frame.
TEST(SoundDataRun, TheMixMapIsBuiltOverTheLiveStatesAndEvaluatedEveryFrame) {
    for (const char* args : {"", "--skip-fe"}) {
        long last = -1;
        int frames = 0;
        std::string instances;
        for (const std::string& line : SoundDataLines(args, "audio: frame ")) {
            const auto at = line.find(" mix map 0: instances ");
            if (at == std::string::npos) continue;
            instances = line.substr(at + 22, line.find(',', at) - at - 22);
            const long evaluated = std::stol(line.substr(line.rfind(' ') + 1));
            if (last >= 0) {
                EXPECT_GE(evaluated, last) << line; // one build: its count only grows
            }
            last = evaluated;
            ++frames;
        }
        EXPECT_GT(frames, 50) << args;
        EXPECT_GT(last, 50) << args;
        // The main and music states always; a race adds its cars, collisions, drive-bys and fountains.
        EXPECT_EQ(instances.rfind("1/1/", 0), 0u) << args << " " << instances;
        if (*args) {
            EXPECT_NE(instances, "1/1/0/0/0/0/0/0") << "the race's states are live";
        }
    }
}

} // namespace
