#include "tools/loc/loc_samples.h"

#include "tools/common/byte_writer.h"
#include "tools/loc/loc_writer.h"

namespace kltools {

namespace {

const char kEnglishGlobal[] = R"(# Shown when a label is missing from every loaded table.
DEBUG_UNLOCALIZED = ???
ID_COMMON_NUMBER = XXX,XXX.XX
ID_COMMON_CURRENCY = $XXX,XXX.XX
ID_COMMON_DATE_FORMAT = MM/dd/yyyy
ID_COMMON_DATE_FORMAT_EUROPE = dd/MM/yyyy
ID_COMMON_TIME_FORMAT = hh:mm:ss.ff
# Whether times keep their leading zero.
0xBE88E9C6 = false
ID_COMMON_YES = Yes
ID_COMMON_NO = No
ID_COMMON_OK = OK
ID_COMMON_BACK = Back
ID_COMMON_LOADING = Loading...
# The dialog's buttons, the on-screen keyboard's title and caps lock, and the
# sliders' percentage.
COMMON_OK_CAPS = OK
COMMON_CANCEL_CAPS = CANCEL
COMMON_YES_CAPS = YES
COMMON_NO_CAPS = NO
0xFD5DC341 = Enter a name
0xEE72A644 = CAPS ON
0xD83CCAE7 = caps off
0x5C9D9C7A = {0:d}%
# The memory-card flows' own dialogs (in every part of the game: the pause
# menu and the autosave reach them while racing).
0x8838942D = The saved data could not be read and was not loaded.
0x99C1B48A = The saved data belongs to another version of the game and was not loaded.
0xCDD5243D = Loading will replace the career in progress. Load anyway?
0x2FA2E96C = Loading will replace the profile in use. Load anyway?
0xB33794E9 = Turn autosave on? Your progress will then be saved automatically.
0xB04DA4AD = Autosave is off. Save from the options to keep your progress.
0x1F2BF631 = Looking for saved data...
)";

const char kEnglishFrontEnd[] = R"(ID_FE_PRESS_START = Press START
ID_FE_MAIN_MENU = Main Menu
ID_FE_CAREER = Career
ID_FE_QUICK_RACE = Quick Race
ID_FE_OPTIONS = Options
ID_FE_CASH = Cash: {0:$}
ID_FE_PLAYER_STATS = {0:s} won {1:d} of {2:d} races
# The memory card's title, banner comment, saved-data comment and save types.
0x0B9B97A1 = Kerbline
0xFAB1E830 = Kerbline
0x5DFD6218 = Street racing on the kerb
0x04D5F9E0 = Kerbline saved data
0xAE07B73F = Profile
0x9C9DB116 = Career
# The boot's splash, the main menu's tree and its dialogs.
MENU_SPLASH_START_PROMPT_REV = Press START
MENU_SPLASH_LICENSED_BY_NINTENDO = A clean-room rebuild
MAIN_MENU_TITLE = MAIN MENU
MAIN_CAREER = CAREER
MAIN_RACE_DAY = RACE DAY
MAIN_OPTIONS = OPTIONS
MAIN_PROFILE_MANAGER = PROFILE
MAIN_NEW_CAREER = NEW CAREER
MAIN_START_CAREER = START CAREER
MAIN_LOAD = LOAD
MAIN_SAVE = SAVE
MAIN_NEW = NEW
COMMON_CONTINUE = CONTINUE
MAIN_QUIT_GAME_CONFIRM_DIALOG = Quit the game?
0xC21E4CB5 = No profile is loaded.
0x6ACFD225 = Please connect a controller.
0xDA3876DB = Player 2: press START
OPTION_AUDIO = AUDIO
OPTION_GAMEPLAY = GAMEPLAY
OPTION_CONTROLS = CONTROLS
OPTION_VIBELIST = SOUNDTRACK
OPTION_CREDITS = CREDITS
FE_OPTIONS_MEMORY = MEMORY CARD
)";

const char kEnglishInGame[] = R"(ID_IG_GO = GO!
ID_IG_LAST_LAP = LAST LAP
ID_IG_WRONG_WAY = WRONG WAY
ID_IG_FINAL_TIME = Final time {0:s}
ID_IG_POSITION = {0:d} of {1:d}
# The race information's headers: progress, laps, checkpoints, the scores of
# each kind of race, and the staging header.
0x59BB1918 = PROGRESS
0x8569A51C = LAP
0x392A2DA7 = CHECKPOINT
0xEE933D71 = TIME
0x7A6F9F0A = TIME
0xD21CE4A7 = LAP TIME
0x1B06C2CB = SPEED
0xDABFCFED = WHEELIE
0x86E726FB = SCORE
0xC0EC87F3 = TIME
0xD76E4E1F = BEST LAP
0xFE28F8A7 = BEST LAP
0xA5D46B2B = TOP SPEED
0xDF94EBCF = DISTANCE
0xDA5DE198 = TARGET
0xDD729F67 = STAGING
# "of" a total, the lap flashers' headers and the split's header.
0x3794E1F3 = / {0:d}
0xAC0A3717 = LAP TIME
0xDC6CCFE0 = NEW BEST LAP
0xBF64ACCE = LAP TIME
0x8F138CC5 = FINAL LAP
0x7771A159 = SPLIT
# The launch ratings of a drag start, worst first, and the crash caption.
0x363765D5 = SLOW START
0x362ECC16 = GOOD START
0x02B6ADFE = GREAT START
0x5EBBB153 = PERFECT START
0x195F04B8 = CRASHED
# The intro's targets, its car line, and the drag and drift heats.
0xF545B4D4 = TIME TO BEAT
0xD83162D0 = LAP TO BEAT
0x7AF91F86 = {0:s} {1:d} HP
0xF497AA7A = HEAT {0:d}
0x35A66EB8 = HEAT {0:d} OF {1:d}
# The HUD's labels: lap and split flashers, the finish and the race-over verdicts.
DEFAULT_STRING = -
HUD_LAP_TIME_FLASHER = LAP TIME
HUD_FINAL_LAP = FINAL LAP
HUD_BEST_LAP_OWN = NEW BEST LAP {0:s}
HUD_BEST_LAP_LOST = {0:s} SETS THE BEST LAP {1:s}
HUD_CAR_AHEAD = AHEAD +{0:s}
HUD_CAR_BEHIND = BEHIND -{0:s}
HUD_FINISHED = FINISHED
HUD_TOTALLED = TOTALLED
HUD_BLOWN_ENGINE = ENGINE BLOWN
HUD_KNOCKED_OUT = KNOCKED OUT
HUD_TIME_UP = TIME UP
HUD_FINISH_FIRST = FINISHED IN TIME
HUD_FINISH_WINNER = YOU WIN
HUD_FINISH_YOU_LOST = YOU LOST
HUD_YOUR_TIME = TIME
)";

struct Samples {
    const char* mName;
    const char* mGlobal; // its own samples and translations, after the English
};

const Samples kLanguages[] = {
    {"ENGLISH", ""},
    {"FRENCH", "ID_COMMON_NUMBER = XXX XXX,XX\n"
               "ID_COMMON_CURRENCY = XXX XXX,XX\xC2\xA0\xE2\x82\xAC\n"
               "ID_COMMON_DATE_FORMAT_EUROPE = dd/MM/yyyy\n"
               "ID_COMMON_TIME_FORMAT = hh:mm:ss,ff\n"
               "ID_COMMON_YES = Oui\nID_COMMON_NO = Non\nID_COMMON_BACK = Retour\n"
               "ID_COMMON_LOADING = Chargement...\n"
               "COMMON_CANCEL_CAPS = ANNULER\nCOMMON_YES_CAPS = OUI\nCOMMON_NO_CAPS = NON\n"
               "0xFD5DC341 = Entrez un nom\n0xEE72A644 = MAJ\n0xD83CCAE7 = min\n0x5C9D9C7A = {0:d} %\n"},
    {"GERMAN", "ID_COMMON_NUMBER = XXX.XXX,XX\n"
               "ID_COMMON_CURRENCY = XXX.XXX,XX\xC2\xA0\xE2\x82\xAC\n"
               "ID_COMMON_DATE_FORMAT_EUROPE = dd.MM.yyyy\n"
               "ID_COMMON_TIME_FORMAT = hh:mm:ss,ff\n"
               "ID_COMMON_YES = Ja\nID_COMMON_NO = Nein\nID_COMMON_BACK = Zur\xC3\xBC" "ck\n"
               "ID_COMMON_LOADING = Wird geladen...\n"
               "COMMON_CANCEL_CAPS = ABBRECHEN\nCOMMON_YES_CAPS = JA\nCOMMON_NO_CAPS = NEIN\n"
               "0xFD5DC341 = Namen eingeben\n0xEE72A644 = GROSS\n0xD83CCAE7 = klein\n0x5C9D9C7A = {0:d} %\n"},
};

} // namespace

std::vector<SampleLanguage> SampleLanguages() {
    std::vector<SampleLanguage> out;
    for (const Samples& s : kLanguages)
        out.push_back({s.mName, std::string(kEnglishGlobal) + s.mGlobal, kEnglishFrontEnd, kEnglishInGame});
    return out;
}

bool WriteSampleLanguageFiles(const std::string& dir, std::string& error) {
    for (const SampleLanguage& l : SampleLanguages()) {
        const struct {
            const char* mSuffix;
            const char* mCategory;
            const std::string& mSource;
        } parts[] = {{"_GLOBAL.BIN", "GLOBAL", l.mGlobal}, {"_FRONTEND.BIN", "FRONTEND", l.mFrontEnd},
                     {"_INGAME.BIN", "INGAME", l.mInGame}};
        for (const auto& p : parts) {
            std::vector<LocText> texts;
            std::vector<uint8_t> file;
            const std::string path = dir + "/" + l.mName + p.mSuffix;
            if (!ParseLocSource(p.mSource, texts, error) || !WriteLanguageFile(texts, p.mCategory, file, error)) {
                error = path + ": " + error;
                return false;
            }
            if (!WriteFileBytes(path, file)) {
                error = path + ": cannot be written";
                return false;
            }
        }
    }
    return true;
}

} // namespace kltools
