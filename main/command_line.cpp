// Command-line parsing for the executable.
#include "main/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

// Turns argv into a CommandLine and settles where saves and input logs go. ParseCommandLine first
// fills in the defaults, with DefaultSaveDirectory reading the environment, then walks the
// arguments once from left to right, and last checks the combinations that cannot go together. It
// reports through a bool and one line of error text; it prints nothing and makes no directory.
// MakeSaveDirectory is a separate step that touches the disk, and InputLogPath only joins strings,
// so neither runs as part of parsing. A new option needs its branch in the parser, its field in
// CommandLine and its lines in the usage text here.
const char* CommandLineUsage() {
    // The whole text is one string literal joined from adjacent pieces, so each piece must bring
    // its own \n and its own padding. It has static storage: the caller may keep the pointer and
    // must not free it.
    return "usage: kerbline [--disc DIR] [--save DIR] [--frames N] [--capture FILE] [--replay FILE]\n"
           "                [--audio-out FILE.wav] [--wall-clock] [--skip-fe] [--seed N] [--set NAME=VALUE]...\n"
           "                [--abort-on-stop] [--pad-script FILE] [--trace-input] [--trace-engines] [--trace-ai-input]\n"
           "                [--trace-rumble] [--trace-race-frames] [--trace-fe-frames] [--trace-screenshots] [--trace-platform] [--trace-audio]\n"
           "                [--trace-disc] [--trace-gx] [--trace-fe] [--trace-speech]\n"
           "                [--headless] [--no-display] [--screenshot-every N DIR] [--draw-frames A-B[,C-D]...]\n"
           "                [--list-settings] [--help]\n"
           "  --disc DIR      game disc directory (default: the built sample disc)\n"
           "  --save DIR      directory for save files (default: $XDG_DATA_HOME/kerbline)\n"
           "  --frames N      stop after N frames\n"
           "  --capture FILE  record the run's input log into FILE (a bare name goes to the save\n"
           "                  directory); at exit it is also saved as ReplayJoylog.jlg beside it\n"
           "  --replay FILE   replay the input log FILE; the run ends with the log\n"
           "  --audio-out FILE  write the sound into the WAV file FILE (32 kHz stereo; the run's\n"
           "                  steps pace it, so it repeats exactly)\n"
           "  --wall-clock    pace frames and disc reads by the wall clock, seed from the time, as a\n"
           "                  window does (headless default: one video field per frame, modelled disc\n"
           "                  timing, a fixed seed: runs repeat); without --audio-out the sound plays\n"
           "                  on the audio device\n"
           "  --skip-fe       start a race on the development track (SkipFE) instead of the front end\n"
           "  --seed N        the random seed (default 0x12345678)\n"
           "  --set NAME=VALUE  set a development setting by name (e.g. SkipFENumAICars=5)\n"
           "  --abort-on-stop the system's stop aborts (a core for a debugger) instead of exiting with 3\n"
           "  --pad-script FILE  drive the controllers from a pad script instead of the host's\n"
           "  --trace-input   print every action an action queue accepts\n"
           "  --trace-engines print each frame every heard car's engine speed, its voice's pitch and\n"
           "                  level, and the audio frames rendered so far\n"
           "  --trace-audio   print each frame the audio system's phase, sound game mode, mix map,\n"
           "                  streams, callbacks and free audio memory; each commit of the car sound\n"
           "                  data, the front-barrier reflections heard, the game flow's sound states and\n"
           "                  the road-noise switch\n"
           "  --trace-ai-input print each tick every AI-driven car whose driving input is not at rest\n"
           "  --trace-rumble  print each local player's feedback update (steering, each wheel's shock,\n"
           "                  slip and skid, rpm, shift advice, nitrous, engine) and its hits, with\n"
           "                  what the remote's rumble motor then does; each drift chain the player's\n"
           "                  drift score files and its total at the finish\n"
           "  --trace-race-frames print each race frame the heap's allocation counts and the\n"
           "                  animated props' headings, and each glass burst a car fires\n"
           "  --trace-fe-frames print each front-end frame the heap's allocation counts\n"
           "  --trace-speech  print when the sound AI comes and goes, each call the announcer\n"
           "                  records, each line it schedules, and each frame's input-log checksums\n"
           "  --trace-screenshots print with each screenshot view 1's matrices, every car's position\n"
           "                  and speed and, in a race, its clock and the race time the HUD shows\n"
           "  --trace-platform print what SDL, ALSA, EGL and Mesa write as the display, the sound and\n"
           "                  the controllers start and stop (kept off the console otherwise)\n"
           "  --trace-disc    print every disc file opened, with its size, and each one asked for\n"
           "                  and missing\n"
           "  --trace-gx      print each drawing pass's draws, vertices, textures decoded and time\n"
           "  --trace-fe      print each front-end package push and pop and flow state change\n"
           "  --headless      draw off-screen (EGL), with no window (also where there is no display)\n"
           "  --no-display    draw nothing (the simulation runs as it does headless)\n"
           "  --screenshot-every N DIR  write every N-th shown frame as DIR/frame_NNNNNN.png\n"
           "                  (DIR is created when missing)\n"
           "  --draw-frames A-B[,C-D]...  draw only the shown frames A to B (and C to D...); the\n"
           "                  others are run undrawn and not screenshot (the simulation is the same)\n"
           "  --list-settings print every development setting --set takes (type, values, default,\n"
           "                  whether input logs record it) as a Markdown table\n"
           "  --help          this text\n"
           "SIGINT, SIGTERM and closing the window are the console's power button; F12 is its reset.\n"
           "Driving, keyboard (in the window) / game controller: steer J and L or Left and Right / the\n"
           "left stick; gas Return or 2 / A or Y; brake Z or 1 / left shoulder or trigger, or X; nitrous\n"
           "C / right shoulder or trigger; handbrake Backspace / B (README.md has the whole table).\n";
}

std::string DefaultSaveDirectory() {
    // A variable set to the empty string counts as unset. Without the *xdg test an empty
    // XDG_DATA_HOME would give "/kerbline", a directory at the root of the file system.
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/kerbline";
    const char* home = getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/kerbline";
    // With neither variable usable the path is relative, so saves land under whatever directory
    // the program was started in.
    return "kerbline-save";
}

bool MakeSaveDirectory(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    // An empty path has no parts, so the loop below would make nothing and report success; it has
    // to be refused here.
    if (dir.empty()) {
        error = "save: no directory given";
        return false;
    }
    // The error_code overloads keep the file system calls from throwing on a disk fault. A
    // directory that already exists, or a link to one, returns here with its permissions
    // untouched.
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    // One level at a time, so that only the levels made here get the owner-only mode.
    fs::path made;
    // For "/home/p/.local/share" the path grows as "/", "/home", "/home/p", "/home/p/.local" and
    // so on. A trailing slash yields an empty last part, which is skipped, as are the levels
    // already there.
    for (const fs::path& part : fs::path(dir)) {
        made /= part;
        if (part.empty() || fs::is_directory(made, ec)) continue;
        if (!fs::create_directory(made, ec)) {
            // create_directory can return false without setting ec, since finding something
            // already at the path need not count as an error. The message needs a reason all the
            // same, so one is supplied. Levels made before the failing one stay on the disk.
            if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
            error = "save: " + dir + ": cannot make " + made.string() + ": " + ec.message();
            return false;
        }
        // The mode a new directory gets depends on the process's umask, so it is replaced outright
        // with 0700. The result is not looked at: a level whose mode cannot be set still counts as
        // made.
        fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return true;
}

namespace {

// "A-B[,C-D]...": each range rising, each after the one before; a lone "A" is A-A.
bool ParseDrawFrames(const char* text, std::vector<std::pair<long, long>>& ranges) {
    // "100-200,900-950" runs as follows: first is 100, the '-' leads to 200, {100, 200} is stored
    // and last becomes 200; the comma is stepped over, 900 passes because it is above 200, and the
    // end of the text after 950 returns true. On false, ranges may hold the ranges read before the
    // fault.
    ranges.clear();
    const char* p = text;
    // Starting at 0 makes the first range obey the same test as the later ones, so frame 0 and
    // negative numbers are refused and counting starts at 1.
    long last = 0;
    for (;;) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so it must be zeroed
        // first. One clearing serves both numbers of a range, as a failure in the first has
        // already returned.
        errno = 0;
        const long first = strtol(p, &end, 10);
        // end == p means no digits were read, which covers an empty text, a doubled comma and a
        // comma at the end. Comparing with last, the end of the previous range, keeps the ranges
        // sorted and free of overlap: "1-5,5-9" fails because 5 is not above 5.
        if (errno || end == p || first <= last) return false;
        long to = first;
        p = end;
        if (*p == '-') {
            const char* from = p + 1;
            to = strtol(from, &end, 10);
            // Equal ends are allowed and give a range of one frame; "20-10" fails here.
            if (errno || end == from || to < first) return false;
            p = end;
        }
        ranges.emplace_back(first, to);
        last = to;
        if (*p == '\0') return true;
        // Anything but a comma after a range is refused, so "1-2x" fails at the x instead of being
        // read as "1-2".
        if (*p != ',') return false;
        ++p;
    }
}

} // namespace

bool ParseCommandLine(int argc, const char* const* argv, const char* defaultDisc, CommandLine& out, std::string& error) {
    // Everything is reset first, so a CommandLine used for an earlier parse keeps none of its old
    // values. When parsing fails, out holds whatever was read before the bad argument and should
    // not be used.
    out = CommandLine();
    out.mDisc = defaultDisc ? defaultDisc : "";
    out.mSave = DefaultSaveDirectory();
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Takes the argument after the current option and moves i, captured by reference, onto it,
        // so the loop does not read the value as an option. The value is taken whatever it looks
        // like: "--frames -3" reaches the number check rather than being called an unknown
        // argument. On null the error is already written, and the caller only has to return false.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // Parsing goes on after --help, so a bad argument later on the line still makes the whole
        // parse fail.
        if (!strcmp(arg, "--help") || !strcmp(arg, "-h")) {
            out.mHelp = true;
        } else if (!strcmp(arg, "--list-settings")) {
            out.mListSettings = true;
        } else if (!strcmp(arg, "--disc")) {
            const char* v = value("--disc");
            if (!v) return false;
            out.mDisc = v;
        } else if (!strcmp(arg, "--save")) {
            const char* v = value("--save");
            if (!v) return false;
            out.mSave = v;
        } else if (!strcmp(arg, "--frames")) {
            const char* v = value("--frames");
            if (!v) return false;
            char* end = nullptr;
            errno = 0;
            long n = strtol(v, &end, 10);
            // Each test catches something different: errno an overflow, !*v an empty value, which
            // strtol would read as 0 with nothing left over, *end trailing text as in "10x", and n
            // < 0 a negative count. Zero is accepted, while the default -1 cannot be typed.
            if (errno || !*v || *end || n < 0) {
                error = std::string("--frames: not a frame count: ") + v;
                return false;
            }
            out.mFrames = n;
        } else if (!strcmp(arg, "--capture") || !strcmp(arg, "--replay")) {
            const char* v = value(arg);
            if (!v) return false;
            // An empty name is refused because "" in these fields means no log, so the option
            // would otherwise be dropped in silence. The two options share this branch, and the
            // third character of arg, 'c' or 'r', picks the field.
            if (!*v) {
                error = std::string(arg) + " needs a file name";
                return false;
            }
            (arg[2] == 'c' ? out.mCapture : out.mReplay) = v;
        } else if (!strcmp(arg, "--audio-out")) {
            const char* v = value(arg);
            if (!v) return false;
            if (!*v) {
                error = "--audio-out needs a file name";
                return false;
            }
            out.mAudioOut = v;
        } else if (!strcmp(arg, "--wall-clock")) {
            out.mWallClock = true;
        } else if (!strcmp(arg, "--skip-fe")) {
            out.mSkipFE = true;
        } else if (!strcmp(arg, "--seed")) {
            const char* v = value("--seed");
            if (!v) return false;
            char* end = nullptr;
            errno = 0;
            // Base 0 lets the prefix choose the radix: 0x for hexadecimal, a leading 0 for octal,
            // otherwise decimal. strtoull accepts a minus sign and wraps the value round, hence
            // the separate test for '-'. It reads more than 32 bits, so 0x100000000 arrives whole
            // and is refused by the range test rather than cut down to 0.
            unsigned long long n = strtoull(v, &end, 0);
            if (errno || !*v || *end || *v == '-' || n > 0xFFFFFFFFull) {
                error = std::string("--seed: not a 32-bit seed: ") + v;
                return false;
            }
            out.mSeedGiven = true;
            out.mSeed = static_cast<unsigned>(n);
        } else if (!strcmp(arg, "--set")) {
            const char* v = value("--set");
            if (!v) return false;
            // The text is stored unsplit and in order, and repeated options add up; a missing '='
            // is not noticed here.
            out.mSets.push_back(v);
        } else if (!strcmp(arg, "--abort-on-stop")) {
            out.mAbortOnStop = true;
        } else if (!strcmp(arg, "--pad-script")) {
            const char* v = value(arg);
            if (!v) return false;
            out.mPadScript = v;
        } else if (!strcmp(arg, "--trace-input")) {
            out.mTraceInput = true;
        } else if (!strcmp(arg, "--trace-engines")) {
            out.mTraceEngines = true;
        } else if (!strcmp(arg, "--trace-audio")) {
            out.mTraceAudio = true;
        } else if (!strcmp(arg, "--trace-ai-input")) {
            out.mTraceAIInput = true;
        } else if (!strcmp(arg, "--trace-rumble")) {
            out.mTraceRumble = true;
        } else if (!strcmp(arg, "--trace-race-frames")) {
            out.mTraceRaceFrames = true;
        } else if (!strcmp(arg, "--trace-fe-frames")) {
            out.mTraceFeFrames = true;
        } else if (!strcmp(arg, "--trace-speech")) {
            out.mTraceSpeech = true;
        } else if (!strcmp(arg, "--trace-screenshots")) {
            out.mTraceScreenshots = true;
        } else if (!strcmp(arg, "--trace-platform")) {
            out.mTracePlatform = true;
        } else if (!strcmp(arg, "--trace-disc")) {
            out.mTraceDisc = true;
        } else if (!strcmp(arg, "--trace-gx")) {
            out.mTraceGx = true;
        } else if (!strcmp(arg, "--trace-fe")) {
            out.mTraceFe = true;
        } else if (!strcmp(arg, "--headless")) {
            out.mHeadless = true;
        } else if (!strcmp(arg, "--no-display")) {
            out.mNoDisplay = true;
        } else if (!strcmp(arg, "--screenshot-every")) {
            const char* n = value(arg);
            // This option takes two values, so the second call moves i once more. If the first is
            // missing, the second is not asked for and dir is null as well, so one test covers
            // both. "--screenshot-every 10" alone fails in the second call.
            const char* dir = n ? value(arg) : nullptr;
            if (!dir) return false;
            char* end = nullptr;
            errno = 0;
            const long every = strtol(n, &end, 10);
            // Zero is refused, unlike for --frames, because 0 in mScreenshotEvery means that no
            // screenshots are taken.
            if (errno || !*n || *end || every <= 0 || !*dir) {
                error = std::string("--screenshot-every needs a frame count above 0 and a directory: ") + n + " " + dir;
                return false;
            }
            out.mScreenshotEvery = every;
            out.mScreenshotDir = dir;
        } else if (!strcmp(arg, "--draw-frames")) {
            const char* v = value(arg);
            if (!v) return false;
            if (!ParseDrawFrames(v, out.mDrawFrames)) {
                error = std::string("--draw-frames needs rising ranges of shown frames from 1, as 100-200,900-950: ") + v;
                return false;
            }
        } else {
            error = std::string("unknown argument: ") + arg;
            return false;
        }
    }
    // The combinations are checked after the loop, so the order in which the options were typed
    // makes no difference.
    if (out.mNoDisplay && (out.mHeadless || out.mScreenshotEvery > 0 || !out.mDrawFrames.empty())) {
        error = "--no-display draws nothing: it cannot go with --headless, --screenshot-every or --draw-frames";
        return false;
    }
    // The names are compared as typed, before InputLogPath places them. The test for empty is
    // needed because both are "" when neither option is given, and would then count as equal.
    if (!out.mCapture.empty() && out.mCapture == out.mReplay) {
        error = "--capture and --replay name the same file: " + out.mCapture;
        return false;
    }
    return true;
}

// Any slash makes the name a path and leaves it alone, so "./run.jlg" is how to name a file in the
// current directory, while "run.jlg" with "/s" gives "/s/run.jlg".
std::string InputLogPath(const std::string& saveDirectory, const std::string& file) {
    if (file.find('/') != std::string::npos) return file;
    return saveDirectory + "/" + file;
}
