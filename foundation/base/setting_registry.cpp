// The development-setting registry: one list, linked by the registrations.
#include "foundation/base/setting_registry.h"

#include "foundation/base/bstring.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {
// Constant-initialised, so registrations in any static initialiser find it ready.
SettingRegistration* sFirst = nullptr;
} // namespace

// Only the address of the value is kept, here and in the other constructors, so the variable must
// live as long as its registration is used.
SettingRegistration::SettingRegistration(const char* name, bool& value)
    : mName(name), mType(SettingType::kBool), mValue(&value), mMin(0), mMax(1) {
    Link();
}

SettingRegistration::SettingRegistration(const char* name, int& value, int min, int max)
    : mName(name), mType(SettingType::kInt), mValue(&value), mMin(min), mMax(max) {
    Link();
}

SettingRegistration::SettingRegistration(const char* name, float& value, float min, float max)
    : mName(name), mType(SettingType::kFloat), mValue(&value), mMin(min), mMax(max) {
    Link();
}

// The capacity includes the terminator while mMax is the longest text: a buffer of 32 takes 31
// characters.
SettingRegistration::SettingRegistration(const char* name, char* buffer, int capacity)
    : mName(name), mType(SettingType::kText), mValue(buffer), mMin(0), mMax(capacity > 0 ? capacity - 1 : 0) {
    Link();
}

// Kept in name order, so listings do not depend on the link order of objects.
void SettingRegistration::Link() {
    // Walks the links rather than the entries, so an insertion at the head needs no case of its
    // own. A name equal to one already linked goes in front of it, and FindSetting then returns
    // the newer one.
    SettingRegistration** at = &sFirst;
    while (*at && strcmp((*at)->mName, mName) < 0) at = &(*at)->mNext;
    mNext = *at;
    *at = this;
}

// Each case writes the value only after all its checks have passed, so a refused text leaves the
// setting as it was and puts the reason in error.
bool SettingRegistration::SetFromText(const char* text, char* error, int errorSize) const {
    // A null text acts as an empty one: it clears a text setting and is refused by the other
    // types.
    if (!text) text = "";
    char* end = nullptr;
    // strtoll and strtof set errno on failure but do not clear it on success, so an older error
    // would look like a bad number.
    errno = 0;
    switch (mType) {
    case SettingType::kBool: {
        // -1 stands for a text that matched none of the accepted words.
        int v = -1;
        if (!strcmp(text, "1") || !bStrICmp(text, "true")) v = 1;
        if (!strcmp(text, "0") || !bStrICmp(text, "false")) v = 0;
        if (v < 0) {
            snprintf(error, errorSize, "takes 0 or 1 (true or false), not \"%s\"", text);
            return false;
        }
        *static_cast<bool*>(mValue) = v != 0;
        return true;
    }
    case SettingType::kInt: {
        // Base 0 also reads "0x10" as 16 and "010" as 8. Parsing into a long long lets 3000000000
        // reach the range check as it is instead of being cut to an int.
        long long v = strtoll(text, &end, 0);
        // *end catches trailing characters, as in "12abc". The empty text needs its own test,
        // because there end already points at the terminator.
        if (errno || !*text || *end) {
            snprintf(error, errorSize, "takes an integer %d..%d, not \"%s\"", int(mMin), int(mMax), text);
            return false;
        }
        // Both limits were given as ints, so a value that passes fits the cast below.
        if (v < mMin || v > mMax) {
            snprintf(error, errorSize, "%lld is outside its range %d..%d", v, int(mMin), int(mMax));
            return false;
        }
        *static_cast<int*>(mValue) = static_cast<int>(v);
        return true;
    }
    case SettingType::kFloat: {
        float v = strtof(text, &end);
        // strtof accepts "nan" and "inf" without an error. A NaN would also slip through the range
        // check below, since both of its comparisons would be false.
        if (errno || !*text || *end || !std::isfinite(v)) {
            snprintf(error, errorSize, "takes a number %g..%g, not \"%s\"", mMin, mMax, text);
            return false;
        }
        if (v < mMin || v > mMax) {
            snprintf(error, errorSize, "%g is outside its range %g..%g", double(v), mMin, mMax);
            return false;
        }
        *static_cast<float*>(mValue) = v;
        return true;
    }
    case SettingType::kText: {
        const size_t length = strlen(text);
        // A text of exactly mMax characters is accepted; its terminator takes the last byte of the
        // buffer.
        if (length > size_t(mMax)) {
            snprintf(error, errorSize, "takes at most %d characters, not %zu", int(mMax), length);
            return false;
        }
        for (size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            if (!ok) {
                // The position is counted from 1, and at most 40 characters of the text are
                // quoted.
                snprintf(error, errorSize, "takes only letters, digits and '_', not character %zu of \"%.40s\"", i + 1,
                         text);
                return false;
            }
        }
        // The extra byte copies the terminator.
        memcpy(mValue, text, length + 1);
        return true;
    }
    }
    // Reached only when mType is none of the four types handled above.
    return false;
}

void SettingRegistration::FormatRange(char* out, int size) const {
    switch (mType) {
    case SettingType::kBool: snprintf(out, size, "0 or 1"); break;
    case SettingType::kInt: snprintf(out, size, "%d..%d", int(mMin), int(mMax)); break;
    case SettingType::kFloat: snprintf(out, size, "%g..%g", mMin, mMax); break;
    case SettingType::kText: snprintf(out, size, "up to %d characters", int(mMax)); break;
    }
}

// %g prints six significant digits, so a float such as 0.1234567 comes out as 0.123457, and
// feeding the text back may set a slightly different value.
void SettingRegistration::Format(char* out, int size) const {
    switch (mType) {
    case SettingType::kBool: snprintf(out, size, "%d", *static_cast<const bool*>(mValue) ? 1 : 0); break;
    case SettingType::kInt: snprintf(out, size, "%d", *static_cast<const int*>(mValue)); break;
    case SettingType::kFloat: snprintf(out, size, "%g", double(*static_cast<const float*>(mValue))); break;
    case SettingType::kText: snprintf(out, size, "%s", static_cast<const char*>(mValue)); break;
    }
}

// Tests what the variable holds now. Code can assign it directly, and its initial value never went
// through SetFromText, so either may break the rules checked there.
bool SettingRegistration::CheckValue(char* error, int errorSize) const {
    switch (mType) {
    case SettingType::kBool: return true; // a bool holds only its two values
    case SettingType::kInt: {
        const int v = *static_cast<const int*>(mValue);
        if (v >= mMin && v <= mMax) return true;
        snprintf(error, errorSize, "%d is outside its range %d..%d", v, int(mMin), int(mMax));
        return false;
    }
    case SettingType::kFloat: {
        const float v = *static_cast<const float*>(mValue);
        // The same finite and range rules as in SetFromText, joined into one condition for
        // acceptance.
        if (std::isfinite(v) && v >= mMin && v <= mMax) return true;
        snprintf(error, errorSize, "%g is outside its range %g..%g", double(v), mMin, mMax);
        return false;
    }
    case SettingType::kText: {
        const char* text = static_cast<const char*>(mValue);
        // Looks through mMax + 1 bytes, the full capacity given at registration. Finding the
        // terminator first is what keeps the loop below inside the buffer.
        const void* end = memchr(text, 0, size_t(mMax) + 1);
        if (!end) {
            snprintf(error, errorSize, "is not terminated within its %d characters", int(mMax));
            return false;
        }
        // The same character rules as SetFromText, without writing the value.
        for (const char* c = text; *c; ++c) {
            const unsigned char u = static_cast<unsigned char>(*c);
            if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')) {
                snprintf(error, errorSize, "takes only letters, digits and '_', not character %d of \"%.40s\"",
                         int(c - text) + 1, text);
                return false;
            }
        }
        return true;
    }
    }
    return false;
}

// The head of the name-ordered list, null when nothing is registered; callers go on with Next().
const SettingRegistration* FirstSetting() { return sFirst; }

// The match is exact, including upper and lower case.
const SettingRegistration* FindSetting(const char* name) {
    if (!name) return nullptr;
    for (const SettingRegistration* s = sFirst; s; s = s->Next())
        if (!strcmp(s->Name(), name)) return s;
    return nullptr;
}

bool SetSettingByAssignment(const char* assignment, char* error, int errorSize) {
    // Splits at the first '=', so "A=B=C" means the value "B=C" for the setting A.
    const char* eq = assignment ? strchr(assignment, '=') : nullptr;
    // Refuses a null, a text without '=' and one that starts with it, such as "=5", where the name
    // would be empty.
    if (!eq || eq == assignment) {
        snprintf(error, errorSize, "\"%s\" is not NAME=VALUE", assignment ? assignment : "");
        return false;
    }
    char name[128];
    int length = static_cast<int>(eq - assignment);
    // Leaves room for the terminator: at most 127 characters of the name are copied.
    if (length >= static_cast<int>(sizeof name)) length = sizeof name - 1;
    memcpy(name, assignment, static_cast<size_t>(length));
    name[length] = 0;
    const SettingRegistration* s = FindSetting(name);
    if (!s) {
        snprintf(error, errorSize, "no development setting is called %s", name);
        return false;
    }
    char why[160];
    // "NAME=" passes an empty text on. The reason goes to its own buffer first, so that the
    // message can put the setting's name in front of it.
    if (!s->SetFromText(eq + 1, why, sizeof why)) {
        snprintf(error, errorSize, "%s %s", name, why);
        return false;
    }
    return true;
}
