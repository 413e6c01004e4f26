// Development settings by name: each setting registers, where it is defined,
// its name, type and range, so the command line (or a tool) can set any of
// them without knowing which subsystem reads it. Registration runs in static
// initialisers; setting by name is for start-up, before the game reads them.
#pragma once

enum class SettingType : unsigned char { kBool, kInt, kFloat, kText };

class SettingRegistration {
public:
    SettingRegistration(const char* name, bool& value);
    SettingRegistration(const char* name, int& value, int min, int max);
    SettingRegistration(const char* name, float& value, float min, float max);
    // A name-like text kept in the caller's buffer of capacity bytes (the
    // terminator included): letters, digits and '_' only, since such settings
    // name races and hubs and are hashed or matched as they stand.
    SettingRegistration(const char* name, char* buffer, int capacity);
    SettingRegistration(const SettingRegistration&) = delete;
    SettingRegistration& operator=(const SettingRegistration&) = delete;

    const char* Name() const { return mName; }
    SettingType Type() const { return mType; }
    const SettingRegistration* Next() const { return mNext; }
    // Sets the value from text (bool: 0/1/true/false; int: decimal or 0x hex;
    // float: a finite number; text: letters, digits, '_', shorter than its
    // buffer, empty allowed), inside the range. False, value unchanged, on a
    // bad text or a value out of range; error then holds why (no name, no newline).
    bool SetFromText(const char* text, char* error, int errorSize) const;
    // The current value as text.
    void Format(char* out, int size) const;
    // The values SetFromText takes, as text for a listing: "0 or 1" for a
    // switch, "-1..15" for a number, "up to 63 characters" for a text.
    void FormatRange(char* out, int size) const;
    // Whether the value as it stands (set other than through SetFromText, e.g.
    // by a replayed log) is one SetFromText would take; false, with why in
    // error (no name, no newline), when it is not.
    bool CheckValue(char* error, int errorSize) const;

private:
    void Link();

    const char* mName;
    SettingType mType;
    void* mValue; // the setting's own storage; never owned
    double mMin;  // inclusive range; bools 0..1; texts 0..capacity - 1 characters
    double mMax;
    SettingRegistration* mNext = nullptr;
};

// The first registered setting (then Next()), or null.
const SettingRegistration* FirstSetting();
// The setting of that exact name, or null.
const SettingRegistration* FindSetting(const char* name);
// "NAME=VALUE": sets the named setting. False on a missing '=', an unknown
// name or a bad value, with one line (no newline) in error naming the fault.
bool SetSettingByAssignment(const char* assignment, char* error, int errorSize);
