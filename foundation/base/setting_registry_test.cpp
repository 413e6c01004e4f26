// Setting development settings by name: each type's texts and ranges, and the
// refusals (unknown name, no '=', bad text, out of range) leaving the value alone.
#include "foundation/base/setting_registry.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>

namespace {

bool sFlag = false;
int sCount = 3;
float sShare = 0.5f;
SettingRegistration sFlagSetting("TestRegistryFlag", sFlag);
SettingRegistration sCountSetting("TestRegistryCount", sCount, -2, 7);
SettingRegistration sShareSetting("TestRegistryShare", sShare, 0.0f, 1.0f);
char sName[8] = "none"; // seven characters and the terminator
SettingRegistration sNameSetting("TestRegistryName", sName, int(sizeof sName));

TEST(SettingRegistry, SetsByNameInsideTheRangeAndRefusesTheRest) {
    struct Case {
        const char* assignment;
        bool ok;
        const char* value; // of the named setting afterwards ("" when no setting is named)
        const char* error; // part of the refusal
    } cases[] = {
        {"TestRegistryFlag=1", true, "1", ""},
        {"TestRegistryFlag=false", true, "0", ""},
        {"TestRegistryFlag=2", false, "0", "takes 0 or 1"},
        {"TestRegistryCount=7", true, "7", ""},
        {"TestRegistryCount=-2", true, "-2", ""},
        {"TestRegistryCount=0x5", true, "5", ""},
        {"TestRegistryCount=8", false, "5", "8 is outside its range -2..7"},
        {"TestRegistryCount=abc", false, "5", "TestRegistryCount takes an integer -2..7, not \"abc\""},
        {"TestRegistryCount=", false, "5", "takes an integer"},
        {"TestRegistryCount=3x", false, "5", "takes an integer"},
        {"TestRegistryCount=99999999999999999999", false, "5", "takes an integer"},
        {"TestRegistryShare=0.25", true, "0.25", ""},
        {"TestRegistryShare=1.5", false, "0.25", "outside its range 0..1"},
        {"TestRegistryShare=nan", false, "0.25", "takes a number"},
        {"TestRegistryShare=inf", false, "0.25", "takes a number"},
        {"TestRegistryName=E_12ab", true, "E_12ab", ""},
        {"TestRegistryName=ABCDEFG", true, "ABCDEFG", ""},
        {"TestRegistryName=ABCDEFGH", false, "ABCDEFG", "takes at most 7 characters, not 8"},
        {"TestRegistryName=../x", false, "ABCDEFG", "takes only letters, digits and '_', not character 1"},
        {"TestRegistryName=a b", false, "ABCDEFG", "not character 2"},
        {"TestRegistryName=a=b", false, "ABCDEFG", "not character 2"},
        {"TestRegistryName=\xc3\xa9", false, "ABCDEFG", "not character 1"},
        {"TestRegistryName=", true, "", ""},
        {"NoSuchSetting=1", false, "", "no development setting is called NoSuchSetting"},
        {"testregistrycount=1", false, "", "no development setting is called testregistrycount"},
        {"TestRegistryCount", false, "", "is not NAME=VALUE"},
        {"=1", false, "", "is not NAME=VALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        char error[256] = "";
        EXPECT_EQ(SetSettingByAssignment(c.assignment, error, sizeof error), c.ok);
        EXPECT_NE(std::string(error).find(c.error), std::string::npos) << error;
        if (!*c.value && c.ok == false) continue;
        std::string name(c.assignment, std::string(c.assignment).find('='));
        const SettingRegistration* s = FindSetting(name.c_str());
        ASSERT_NE(s, nullptr);
        char value[32];
        s->Format(value, sizeof value);
        EXPECT_STREQ(value, c.value);
    }
}

// Values stored from elsewhere (a replayed log's header) are checked by the same rules.
TEST(SettingRegistry, ChecksAValueStoredDirectly) {
    const int oldCount = sCount;
    const float oldShare = sShare;
    char oldName[sizeof sName];
    memcpy(oldName, sName, sizeof sName);
    struct Case {
        const char* what;
        void (*store)();
        const SettingRegistration* setting;
        const char* error; // "" when the value is taken
    } cases[] = {
        {"count in range", [] { sCount = 7; }, &sCountSetting, ""},
        {"count above", [] { sCount = 16717680; }, &sCountSetting, "16717680 is outside its range -2..7"},
        {"share in range", [] { sShare = 1.0f; }, &sShareSetting, ""},
        {"share nan", [] { sShare = std::nanf(""); }, &sShareSetting, "outside its range"},
        {"name", [] { memcpy(sName, "ok_1", 5); }, &sNameSetting, ""},
        {"name with a slash", [] { memcpy(sName, "a/b", 4); }, &sNameSetting, "not character 2"},
        {"name unterminated", [] { memset(sName, 'x', sizeof sName); }, &sNameSetting, "not terminated"},
    };
    for (const Case& c : cases) {
        c.store();
        char error[256] = "";
        EXPECT_EQ(c.setting->CheckValue(error, sizeof error), !*c.error) << c.what;
        EXPECT_NE(std::string(error).find(c.error), std::string::npos) << c.what << ": " << error;
    }
    sCount = oldCount;
    sShare = oldShare;
    memcpy(sName, oldName, sizeof sName);
}

TEST(SettingRegistry, DescribesTheValuesEachTypeTakes) {
    const struct {
        const char* name;
        const char* range;
    } cases[] = {
        {"TestRegistryFlag", "0 or 1"},
        {"TestRegistryCount", "-2..7"},
        {"TestRegistryShare", "0..1"},
        {"TestRegistryName", "up to 7 characters"},
    };
    for (const auto& c : cases) {
        const SettingRegistration* s = FindSetting(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        char range[32];
        s->FormatRange(range, sizeof range);
        EXPECT_STREQ(range, c.range) << c.name;
    }
    // A listing cut short by its buffer stays terminated.
    char cut[4];
    FindSetting("TestRegistryName")->FormatRange(cut, sizeof cut);
    EXPECT_STREQ(cut, "up ");
}

TEST(SettingRegistry, ListsInNameOrder) {
    std::string previous;
    int ours = 0;
    for (const SettingRegistration* s = FirstSetting(); s; s = s->Next()) {
        EXPECT_LT(previous, s->Name());
        previous = s->Name();
        ours += std::string(s->Name()).rfind("TestRegistry", 0) == 0;
    }
    EXPECT_EQ(ours, 4);
}

} // namespace
