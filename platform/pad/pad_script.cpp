// The pad-script reader: one line at a time, every number range-checked, the
// first fault named with the file and line.
#include "platform/pad/pad_script.h"

#include "platform/pad/kpad.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Fits a 32-bit int, so a frame that ParseInt accepted can be cast from long without loss. The two
// frame faults below spell this number out and must change with it.
constexpr int kMaxFrame = 100000000; // about 19 days of frames
// The acc and ncacc fault texts repeat this limit as -8..8.
constexpr float kMaxAcc = 8.0f;

struct ButtonName {
    const char* mName;
    u32 mMask;
};
constexpr ButtonName kButtons[] = {
    {"A", WPAD_BUTTON_A},       {"B", WPAD_BUTTON_B},         {"1", WPAD_BUTTON_1},
    {"2", WPAD_BUTTON_2},       {"PLUS", WPAD_BUTTON_PLUS},   {"MINUS", WPAD_BUTTON_MINUS},
    {"HOME", WPAD_BUTTON_HOME}, {"UP", WPAD_BUTTON_UP},       {"DOWN", WPAD_BUTTON_DOWN},
    {"LEFT", WPAD_BUTTON_LEFT}, {"RIGHT", WPAD_BUTTON_RIGHT}, {"C", WPAD_BUTTON_C},
    {"Z", WPAD_BUTTON_Z},
};

// A whole token as an integer in [lo, hi].
bool ParseInt(const std::string& s, long lo, long hi, long& out) {
    // Without this check strtol would leave end on the terminator of an empty string, and "" would
    // count as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would refuse
    // a good number.
    errno = 0;
    long v = strtol(s.c_str(), &end, 10);
    // A leftover character means the token was not wholly a number: "12x" stops at x. out is
    // written only on success.
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseFloat(const std::string& s, float lo, float hi, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    float v = strtof(s.c_str(), &end);
    // NaN compares false with both bounds and would slip through the range test, so finiteness is
    // checked on its own.
    if (errno || *end || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Exactly n comma-separated numbers in [-limit, limit].
bool ParseVector(const std::string& s, int n, float limit, float* out) {
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        size_t comma = s.find(',', start);
        bool last = i == n - 1;
        // The last part must have no comma after it and the earlier parts must have one. With n =
        // 3, "0,1" fails at i = 1 (comma missing) and "0,1,2,3" at i = 2 (comma left over).
        if (last != (comma == std::string::npos)) return false;
        std::string part = s.substr(start, last ? std::string::npos : comma - start);
        // A fault in a later part leaves the earlier ones already written to out; ParsePadScript
        // drops the whole line then.
        if (!ParseFloat(part, -limit, limit, out[i])) return false;
        // After the last part comma is npos and this wraps to 0, but the loop ends before start is
        // used again.
        start = comma + 1;
    }
    return true;
}

bool ParseButtons(const std::string& s, u32& mask) {
    mask = 0;
    // Only the whole value "none" clears the buttons; in "A+none" it is looked up as a name and
    // refused.
    if (s == "none") return true;
    size_t start = 0;
    while (true) {
        size_t plus = s.find('+', start);
        // A trailing plus, as in "A+", leaves an empty name here, which matches no table entry and
        // is refused.
        std::string name = s.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const ButtonName* found = nullptr;
        for (const ButtonName& b : kButtons)
            if (name == b.mName) found = &b;
        if (!found) return false;
        mask |= found->mMask;
        if (plus == std::string::npos) return true;
        start = plus + 1;
    }
}

// One item of a line into `line`; the fault text otherwise.
const char* ParseItem(const std::string& item, PadScriptLine& line) {
    PadScriptState& v = line.mValues;
    if (item == "plug" || item == "unplug") {
        // Both words share one bit, so when a line holds both, the later one decides.
        line.mSet |= PadScriptLine::kSetPlugged;
        v.mPlugged = item == "plug";
        return nullptr;
    }
    size_t eq = item.find('=');
    if (eq == std::string::npos) return "unknown item";
    // Splits at the first '='; a second one stays in the value, where the parser for that key
    // refuses it.
    std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    if (key == "buttons") {
        line.mSet |= PadScriptLine::kSetButtons;
        return ParseButtons(value, v.mHold) ? nullptr : "bad button list";
    }
    if (key == "acc") {
        line.mSet |= PadScriptLine::kSetAcc;
        return ParseVector(value, 3, kMaxAcc, v.mAcc) ? nullptr : "acc needs X,Y,Z in -8..8";
    }
    if (key == "ncacc") {
        line.mSet |= PadScriptLine::kSetNcAcc;
        return ParseVector(value, 3, kMaxAcc, v.mNcAcc) ? nullptr : "ncacc needs X,Y,Z in -8..8";
    }
    if (key == "stick") {
        line.mSet |= PadScriptLine::kSetStick;
        return ParseVector(value, 2, 1.0f, v.mStick) ? nullptr : "stick needs X,Y in -1..1";
    }
    if (key == "attach") {
        line.mSet |= PadScriptLine::kSetAttach;
        if (value == "none") v.mAttach = WPAD_DEV_CORE;
        else if (value == "nunchuk") v.mAttach = WPAD_DEV_NUNCHUK;
        else if (value == "classic") v.mAttach = WPAD_DEV_CLASSIC;
        else return "attach must be none, nunchuk or classic";
        return nullptr;
    }
    if (key == "reset") {
        line.mSet |= PadScriptLine::kSetReset;
        if (value != "down" && value != "up") return "reset must be down or up";
        v.mReset = value == "down";
        return nullptr;
    }
    if (key == "error") {
        line.mSet |= PadScriptLine::kSetError;
        long code = 0;
        // The code for no controller lies inside the range but is refused: a script expresses that
        // state with unplug. What is left fits the s8 it is cast to.
        if (!ParseInt(value, KPAD_READ_ERR_LOWEST, 0, code) || code == KPAD_READ_ERR_NO_CONTROLLER)
            return "error must be 0 or a transient code -16..-2";
        v.mError = static_cast<s8>(code);
        return nullptr;
    }
    return "unknown item";
}

} // namespace

// next is the caller's cursor into mLines: it starts at 0 and must stay paired with the same
// ports. Lines of skipped frames are caught up in file order, so a call for frame 12 after one for
// 5 applies a line of frame 9 first, then those of 12. A repeated call for one frame applies
// nothing more.
void PadScript::Apply(int frame, PadScriptState (&ports)[4], size_t& next) const {
    for (; next < mLines.size() && mLines[next].mFrame <= frame; ++next) {
        const PadScriptLine& line = mLines[next];
        PadScriptState& s = ports[line.mPort];
        const PadScriptState& v = line.mValues;
        // The first line of a port plugs it in unless the line says otherwise.
        s.mPlugged = (line.mSet & PadScriptLine::kSetPlugged) ? v.mPlugged : true;
        if (line.mSet & PadScriptLine::kSetButtons) s.mHold = v.mHold;
        if (line.mSet & PadScriptLine::kSetAcc) memcpy(s.mAcc, v.mAcc, sizeof(s.mAcc));
        if (line.mSet & PadScriptLine::kSetStick) memcpy(s.mStick, v.mStick, sizeof(s.mStick));
        if (line.mSet & PadScriptLine::kSetNcAcc) memcpy(s.mNcAcc, v.mNcAcc, sizeof(s.mNcAcc));
        if (line.mSet & PadScriptLine::kSetAttach) s.mAttach = v.mAttach;
        if (line.mSet & PadScriptLine::kSetError) s.mError = v.mError;
        if (line.mSet & PadScriptLine::kSetReset) s.mReset = v.mReset;
    }
}

bool ParsePadScript(const char* text, size_t size, const char* name, PadScript& script, std::string& error) {
    // Cleared before any parsing, and filled only by the move at the end, so a fault on a late
    // line cannot leave half a script behind. The name is kept even then.
    script = PadScript();
    script.mName = name ? name : "";
    PadScript out;
    out.mName = script.mName;
    int lineNumber = 0;
    int lastFrame = 0;
    size_t pos = 0;
    // Captures by reference, so it reports the line being read at the time of the call. It returns
    // false so that a caller can return its result directly.
    auto fail = [&](const char* fault) {
        char buffer[64];
        snprintf(buffer, sizeof(buffer), ":%d: ", lineNumber);
        error = out.mName + buffer + fault;
        return false;
    };
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        std::string raw(text + pos, end - pos);
        // For a last line without a newline this lands one past size, which still ends the loop.
        pos = end + 1;
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // Must come before the number parsing: strtol and strtof stop at a NUL and would take the
        // part before it for the whole token. It also runs before comments are cut, so a NUL
        // inside a comment is refused too.
        if (raw.find('\0') != std::string::npos) return fail("NUL byte in line");
        // A '#' starts a comment anywhere in the line, so the text of a wait cannot contain one.
        size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.resize(hash);

        std::vector<std::string> tokens;
        size_t t = 0;
        while (t < raw.size()) {
            while (t < raw.size() && (raw[t] == ' ' || raw[t] == '\t')) ++t;
            size_t e = t;
            while (e < raw.size() && raw[e] != ' ' && raw[e] != '\t') ++e;
            if (e > t) tokens.push_back(raw.substr(t, e - t));
            t = e;
        }
        if (tokens.empty()) continue;
        // Tested before the count of tokens, so that "5 wait" gets the fault about its missing
        // text and not the one about ports and items.
        if (tokens.size() >= 2 && tokens[1] == "wait") {
            long frame = 0;
            if (!ParseInt(tokens[0], 0, kMaxFrame, frame)) return fail("frame must be a number 0..100000000");
            // lastFrame is shared by waits and state lines. An equal frame is fine here, so a wait
            // may follow lines of its own frame; only two waits may not share one.
            if (frame < lastFrame) return fail("frame goes back");
            if (!out.mWaits.empty() && frame <= out.mWaits.back().mFrame) return fail("a wait needs a frame after the wait before it");
            // The text runs from its first word to the line's last, inner spaces kept.
            const size_t from = raw.find(tokens[1]) + tokens[1].size();
            // The search for the word above cannot hit the frame token, which has already passed
            // as a number. For "300 wait  go on  # x" first lands on the g and last on the n,
            // giving "go on".
            const size_t first = raw.find_first_not_of(" \t", from);
            const size_t last = raw.find_last_not_of(" \t");
            if (first == std::string::npos) return fail("a wait needs the text of the line it waits for");
            PadScriptWait wait;
            wait.mFrame = static_cast<int>(frame);
            wait.mText = raw.substr(first, last + 1 - first);
            wait.mSourceLine = lineNumber;
            if (wait.mText.size() > PadScriptWait::kMaxText) return fail("a wait's text is longer than 200 characters");
            lastFrame = wait.mFrame;
            out.mWaits.push_back(std::move(wait));
            continue;
        }
        if (tokens.size() < 3) return fail("a line needs a frame, a port and at least one item");
        PadScriptLine line;
        line.mSourceLine = lineNumber;
        long frame = 0, port = 0;
        if (!ParseInt(tokens[0], 0, kMaxFrame, frame)) return fail("frame must be a number 0..100000000");
        if (frame < lastFrame) return fail("frame goes back");
        // Apply indexes its four port states with this value unchecked, so the range is enforced
        // here.
        if (!ParseInt(tokens[1], 0, WPAD_MAX_CONTROLLERS - 1, port)) return fail("port must be 0..3");
        line.mFrame = static_cast<int>(frame);
        line.mPort = static_cast<int>(port);
        // Items are taken left to right into the same values, so a key given twice keeps its last
        // value.
        for (size_t i = 2; i < tokens.size(); ++i) {
            // The joined string is a temporary that lives until the end of this statement; fail
            // has copied it into error by then.
            if (const char* fault = ParseItem(tokens[i], line)) return fail((fault + std::string(": ") + tokens[i]).c_str());
        }
        lastFrame = line.mFrame;
        out.mLines.push_back(line);
    }
    script = std::move(out);
    return true;
}

bool LoadPadScript(const char* path, PadScript& script, std::string& error) {
    // Covers the failures before the parser runs, which return without touching script again.
    script = PadScript();
    FILE* f = fopen(path, "rb");
    if (!f) {
        error = std::string(path) + ": cannot open the pad script: " + strerror(errno);
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) {
        text.append(buffer, n);
        // Checked after each block, so at most one buffer beyond the limit is held; a file of
        // exactly 16 MB passes.
        if (text.size() > (16u << 20)) {
            fclose(f);
            error = std::string(path) + ": pad script larger than 16 MB";
            return false;
        }
    }
    // fread returns 0 both at the end of the file and on an error. The flag has to be read before
    // fclose ends the stream.
    bool readError = ferror(f) != 0;
    fclose(f);
    if (readError) {
        error = std::string(path) + ": cannot read the pad script";
        return false;
    }
    return ParsePadScript(text.data(), text.size(), path, script, error);
}
