// The settings listing that docs/settings.md is made from: one row for every
// registered setting, in name order, whose columns read back what --set takes.
#include "main/dev_settings.h"

#include "foundation/base/setting_registry.h"
#include "main/joylog/joylog_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the Markdown listing against the settings registry. This helper cuts a row at its bars
// and strips one space from each side of a cell, so "| a |  |" gives "a" and an empty text. The
// first test walks rows and registry in step and compares names, ranges, values and the recorded
// mark; the second looks for known rows, which also covers the type column.
std::vector<std::string> SettingsTableCells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(row.substr(1)); // past the leading '|'
    while (std::getline(in, cell, '|')) cells.push_back(cell.substr(1, cell.size() - 2));
    return cells;
}

TEST(SettingsTable, ARowForEverySettingTellingWhatSetTakes) {
    std::istringstream table(SettingsTableMarkdown());
    std::string header, rule, row;
    std::getline(table, header);
    std::getline(table, rule);
    EXPECT_EQ(header, "| Setting | Type | Values | Default | Input logs |");
    EXPECT_EQ(rule, "|---|---|---|---|---|");
    const SettingRegistration* s = FirstSetting();
    // Row and setting advance together, so a missing, extra or misplaced row shows up as a
    // mismatch.
    for (; std::getline(table, row); s = s ? s->Next() : nullptr) {
        ASSERT_NE(s, nullptr) << "a row for no setting: " << row;
        const std::vector<std::string> cells = SettingsTableCells(row);
        // An ASSERT, not an EXPECT, since the lines below index cells up to 4.
        ASSERT_EQ(cells.size(), 5u) << row;
        EXPECT_EQ(cells[0], std::string("`") + s->Name() + "`");
        char range[64], value[128];
        s->FormatRange(range, sizeof range);
        s->Format(value, sizeof value);
        EXPECT_EQ(cells[2], range) << row;
        EXPECT_EQ(cells[3], value[0] ? value : "(empty)") << row;
        bool recorded = false;
        for (const char* name : kJoylogHeaderSettings) recorded |= std::strcmp(name, s->Name()) == 0;
        EXPECT_EQ(cells[4], recorded ? "recorded" : "") << row;
    }
    // The message is evaluated only on failure, when s isn't null, so s->Name() can be called.
    EXPECT_EQ(s, nullptr) << "no row for " << s->Name();
}

TEST(SettingsTable, NamesTheTypeAndDefaultOfKnownSettings) {
    const std::string table = SettingsTableMarkdown();
    // Rows that stop early leave the later columns unchecked, which the substring search below
    // allows.
    const char* const rows[] = {
        "| `SkipFE` | integer | 0..1 | 0 | recorded |",
        "| `SkipFENumLaps` | integer | 1..99 |",
        "| `SkipFETrafficDensity` | number | 0..1 |",
        "| `SkipFEPlayerCar` | text | up to 31 characters |",
        "| `SkipFEPracticeMode` | switch | 0 or 1 | 0 | recorded |",
        "| `LOCK_TO_30` | switch | 0 or 1 | 0 |  |",
    };
    for (const char* row : rows) EXPECT_NE(table.find(row), std::string::npos) << row;
}

} // namespace
