// The tree menus' package: every object the menu code names, generated row
// by row. The column groups' entry scripts send "ITEM_DELAY_n" (the row
// reveals) as the column reaches each row; the look-ahead delay object's
// "Delay" answers with SUB_DELAY; the preview column's "Transition" and the
// options column's answer with their completion messages at their ends.
#include "tools/fng/fng_menu_packages.h"

#include "tools/fng/fng_writer.h"


namespace kltools {

namespace {

constexpr unsigned kToGame = 0xFFFFFFFFu; // the event's target: the screen
// At 1200 units to the second, 36 units is 30 ms. A full column of nine rows therefore reveals its
// last row at 324 units and its APPEAR_9 script ends at 360, or 0.3 s.
constexpr int kRevealStep = 36;           // engine units (1/1200 s) between row reveals
// The row messages are consecutive numbers: ColumnGroup adds the row to the base, so row 1 sends
// 0x4E17B3CC and row 9 sends 0x4E17B3D4. The base itself is not sent, since rows count from 1.
constexpr unsigned kRowRevealBase = 0x4E17B3CB, kSubDelay = 0xED3D22D7, kTransitionComplete = 0xE4C80BAB;
constexpr unsigned kOptionsTransitionComplete = 0x2FDF2887, kPreviewRows = 0xB2951167, kOptionsPreviewRows = 0x5DD0AA2B;
// Sent at the end of the MINIMISE_TRANSITION_n scripts of the options column.
constexpr unsigned kLevelReentered = 0x5E4D9F10;

// Builds a package's text by appending to one string. Field, script and event lines carry no
// object name, so they belong to the object opened last: finish an object's lines before calling
// Object, Bar, Text or Marker again. The helpers differ only in which lines they append, and raw
// lines may be added to s between calls.
struct Writer {
    std::string s;
    // Ids start at 1 because Object takes a parent of 0 to mean that there is none. Each Writer
    // counts for itself, so an id is good only within the package it came from.
    int guid = 1;
    // Named by text, or by hash when name is null.
    // resource: 0 the white texture, 1 the font.
    int Object(const char* kind, const char* name, unsigned hash, unsigned flags, int resource, int parent = 0) {
        // The id goes both into the object's OP line and back to the caller, who passes it as the
        // parent of later objects. A group therefore has to be written before its children.
        const int id = guid++;
        // With a name given, the hash argument is ignored and the text is written twice: as the
        // object's label and inside hash:"...". For a hashed object the eight hex digits take both
        // places.
        if (name) s += FngFormat("object %s \"%s\"\n  OP %d hash:\"%s\" 0x%X %d\n", kind, name, id, name, flags, resource);
        else s += FngFormat("object %s #0x%08X\n  OP %d 0x%08X 0x%X %d\n", kind, hash, id, hash, flags, resource);
        // Top-level objects get no PA line at all, rather than one with a zero.
        if (parent) s += FngFormat("  PA %d\n", parent);
        return id;
    }
    void Field(const std::string& f) { s += "  field " + f + "\n"; }
    // A script with no tracks and no events: it makes the name available to be run and changes
    // nothing by itself. The last number on the Sh line is the count of tracks that follow, 0 here
    // and 1 in ColorScript.
    void Script(const char* name, int length = 1) { s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" %d 0 0\n", name, name, length); }
    // Takes red, green, blue and writes them reversed, as the Color field does: {230, 140, 30}
    // becomes "30 140 230 255". The script is one unit long with its single key at time 0, so the
    // colour is set at once and not faded.
    void ColorScript(const char* name, const int rgb[3], int alpha = 255) {
        s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 1\ntrack Color 0 1\n  Tb 0 %d %d %d %d\n", name, name, rgb[2], rgb[1],
                    rgb[0], alpha);
    }
    // The time is counted from the script's start in the same units as the length. The callers
    // pass the same number for both, so their message goes out as the script ends and tells the
    // screen that the wait or transition is over.
    void EventScript(const char* name, int length, unsigned message, int time) {
        s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" %d 0 0\n  EV 0x%08X 0x%08X %d\n", name, name, length, message, kToGame, time);
    }
    // A tinted rectangle made from the white texture. x and y are its centre, which is why callers
    // reach a left edge by subtracting half the width. Smaller z lies in front: a row's base at
    // 2.0, its fill at 1.5, its text at 1.0. Flag 0x1 makes an object start hidden.
    void Bar(const char* name, float x, float y, float z, float w, float h, const int rgb[3], int parent, unsigned flags = 0) {
        Object("Image", name, 0, flags, 0, parent);
        Field(FngFormat("Color %d %d %d 255", rgb[2], rgb[1], rgb[0])); // the field's order: blue, green, red, alpha
        Field(FngFormat("Position %.1f %.1f %.2f", x, y, z));
        Field(FngFormat("Size %.1f %.1f 1.0", w, h));
    }
    // The string starts empty and white; the screen fills it in. Unlike a Bar, x is where the line
    // begins, not its centre. Callers with more to say about the string, such as the tutorial's Sw
    // line, must append it before opening another object.
    void Text(const char* name, float x, float y, float z, int parent, unsigned flags = 0) {
        Object("String", name, 0, flags, 1, parent);
        Field("Color 255 255 255 255");
        Field(FngFormat("Position %.1f %.1f %.2f", x, y, z));
        s += "  St L\"\"\n  Sb 64\n";
    }
    // A marker with the usual show and hide scripts.
    void Marker(const char* name, unsigned hash, float x, float y, const int rgb[3], int parent, float w = 10.0f) {
        // The hash counts only when the name is null, so callers pass 0 for it beside a real name.
        // Markers start hidden by flag 0x1 and have a fixed height of 10 and depth of 0.5, in
        // front of the rows' texts at 1.0.
        Object("Image", name, hash, 0x1, 0, parent);
        Field(FngFormat("Color %d %d %d 255", rgb[2], rgb[1], rgb[0])); // the field's order: blue, green, red, alpha
        Field(FngFormat("Position %.1f %.1f 0.5", x, y));
        Field(FngFormat("Size %.1f 10.0 1.0", w));
        for (const char* n : {"SHOW", "HIDE", "APPEAR"}) Script(n);
    }
};

// A leave is over at once (the flow hears EXIT_COMPLETE); the pad messages
// go on to the screen.
void PackageResponses(Writer& w) {
    // Opens the package's own section, so it has to come after the last object. The section stays
    // open at the end of the string: the category menu and the credits append further Mi blocks
    // straight after this call, in the same four-line form.
    w.s += R"(package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";
    // Each pad message is answered with a message of the same name, which is how it passes through
    // the package unchanged. A button left out of this list gets no such answer here.
    for (const char* pad : {"PAD_UP", "PAD_DOWN", "PAD_LEFT", "PAD_RIGHT", "PAD_ACCEPT", "PAD_BACK", "PAD_START", "PAD_BUTTON5"})
        w.s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s\"\n", pad, pad);
}

// The object's first script turns the package's input on as it starts.
void EnableMenuInput(Writer& w) {
    // This event has its own target, not kToGame: turning input on is a command to the engine, not
    // a message for the screen.
    constexpr unsigned kEnableInput = 0x59BED120, kEngineCommand = 0xFFFFFFFAu;
    // The script lands on whatever object was opened last, so callers write INPUT_ON immediately
    // before this call. The event stands at time 0, which gives input from the first moment of the
    // script.
    w.s += FngFormat("script \"Init\"\n  Sh hash:\"Init\" 1 0 0\n  EV 0x%08X 0x%08X 0\n", kEnableInput, kEngineCommand);
}

// Rows count from 1, so RowY(1) is kFngMenuRowY0 itself. Nothing limits the row: the up/down hint
// uses RowY(10), one pitch below the ninth and last row.
float RowY(int row) { return kFngMenuRowY0 + float(row - 1) * kFngMenuRowPitch; }

// A column group: "APPEAR_n" sends the reveals of rows 1..n (reveals: the
// messages; 0 sends none), "STATIC_n" and "LEAVE_n" nothing.
void ColumnGroup(Writer& w, unsigned hash, bool reveals, unsigned lastMessage) {
    // The group is written without a parent, also when it serves the preview or options column.
    // Its rows are not its children either; they hear of the column through the messages that its
    // scripts send.
    w.Object("Group", nullptr, hash, 0, 0);
    w.Field("Position 0.0 0.0 0.0");
    // One set of scripts for each possible number of rows, 1 to 9, as a script's events are fixed
    // once written. A column of four rows has APPEAR_4, which sends four reveals and not nine.
    for (int n = 1; n <= 9; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "APPEAR_%d", n);
        // The length leaves one step after the last reveal. For n = 3 it is 144: the rows reveal
        // at 36, 72 and 108, and the closing message, if there is one, goes at 144, the script's
        // end.
        w.s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" %d 0 0\n", name, name, (n + 1) * kRevealStep);
        // The events of a script share one EV line, so the keyword is written once and the triples
        // of message, target and time follow in rising time. With neither reveals nor a last
        // message the line is left out altogether, not written empty.
        if (reveals || lastMessage) {
            w.s += "  EV";
            if (reveals)
                for (int r = 1; r <= n; ++r) w.s += FngFormat(" 0x%08X 0x%08X %d", kRowRevealBase + unsigned(r), kToGame, r * kRevealStep);
            // One step later than row n, so the closing message cannot overtake the last reveal
            // when both are sent.
            if (lastMessage) w.s += FngFormat(" 0x%08X 0x%08X %d", lastMessage, kToGame, (n + 1) * kRevealStep);
            w.s += "\n";
        }
        std::snprintf(name, sizeof name, "STATIC_%d", n);
        w.Script(name);
        std::snprintf(name, sizeof name, "LEAVE_%d", n);
        w.Script(name);
    }
}

} // namespace

// Describes one of the tree menus. All of them share the title, current column, look-ahead column,
// options column and help objects; three package names add objects of their own near the end. The
// name must not be null, as it is formatted and turned into a std::string.
std::string FngAnimMenuDescription(const char* packageName) {
    Writer w;
    // An assignment, not an append, so it has to come before the first object. The file numbers
    // its resources from 1 while Object counts from 0: resource 1, the white texture, is Object's
    // 0 and the font is its 1.
    w.s = FngFormat("package \"%s\" \"%s\"\ntypes auto\nresource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\n"
                 "resource 2 \"FONT_ZQF_BODY\" 2 0\n", packageName, packageName);
    // These triples are red, green, blue; the Writer's helpers turn them round when they write
    // them.
    const int base[3] = {40, 40, 48}, title[3] = {110, 50, 30}, marker[3] = {230, 140, 30};
    const int panel[3] = {50, 50, 64}, dim[3] = {10, 10, 10};
    // No backdrop: the menu lies over the garage scene and its gradient.
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    EnableMenuInput(w);
    // Title and its backing (the menu widens the backing to fit).
    w.Bar("UNDER_TITLE", -200.0f, -180.0f, 4.0f, 180.0f, 30.0f, title, 0);
    w.Text("TITLE_TEXT", -280.0f, -190.0f, 3.0f, 0);
    // The tree frame and its depths, the up/down hint, the nav-bar markers.
    w.Object("Group", nullptr, 0x18AF9C2A, 0, 0);
    w.Field("Position 0.0 0.0 0.0");
    w.Script("POS1");
    w.Script("POS2");
    // A null name makes Marker use the hash. At 20 wide, it is twice the usual marker's width.
    w.Marker(nullptr, 0x780722E7, kFngMenuRowX, RowY(10), marker, 0, 20.0f);
    // One marker for each depth of the tree, 12 apart from left to right: x is -288, -276, -264
    // and -252. They are 10 wide, so neighbours keep a gap of 2.
    for (int n = 1; n <= 4; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "LOOK_BACK_%d", n);
        w.Marker(name, 0, -300.0f + 12.0f * float(n), -150.0f, marker, 0);
    }
    // The highlight bar, pointer and look-ahead indicator.
    w.Object("Image", "HIGHLIGHT_POSITION", 0, 0x1, 0);
    // POS1 to POS9 match the nine rows. The scripts hold no position track, so running one does
    // not move the bar by itself.
    for (int n = 1; n <= 9; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "POS%d", n);
        w.Script(name);
    }
    w.Script("HIDE");
    w.Marker("HIGHLIGHT_BASE", 0, kFngMenuRowX - kFngMenuRowW * 0.5f - 8.0f, RowY(1), marker, 0);
    // A fourth script for HIGHLIGHT_BASE, known only by its hash and so written without a name in
    // quotes. It has to stay between the two Marker calls, or it would attach to the pointer on
    // the other side.
    w.s += "script\n  Sh 0xFC651E20 1 0 0\n";
    w.Marker(nullptr, 0x8324DF29, kFngMenuRowX + kFngMenuRowW * 0.5f + 8.0f, RowY(1), marker, 0);
    // The look-ahead delay: the package answers "Delay" with SUB_DELAY.
    w.Object("Image", "SUB_DELAY", 0, 0x1, 0);
    // 240 units is a fifth of a second. The message comes at the very end of the script, so it is
    // sent once the whole delay has run.
    w.EventScript("Delay", 240, kSubDelay, 240);
    // The current column: its two groups and nine rows.
    ColumnGroup(w, 0x6E64174A, true, 0);
    // The second group has the same script names but sends nothing: with false and 0 passed, its
    // APPEAR_n scripts carry no EV line.
    ColumnGroup(w, 0x5161F04F, false, 0);
    for (int n = 1; n <= 9; ++n) {
        char name[32];
        const float y = RowY(n);
        std::snprintf(name, sizeof name, "ITEM_BASE_%d", n);
        // Six units larger than the row both ways and behind it at 2.0, so it shows as an edge of
        // 3 units on all four sides of the ITEM_DATA bar. It starts hidden, like the bar itself.
        w.Bar(name, kFngMenuRowX, y, 2.0f, kFngMenuRowW + 6.0f, kFngMenuRowH + 6.0f, base, 0, 0x1);
        w.Script("APPEAR");
        std::snprintf(name, sizeof name, "ITEM_DATA_%d", n);
        w.Bar(name, kFngMenuRowX, y, 1.5f, kFngMenuRowW, kFngMenuRowH, kFngMenuUnhighlight, 0, 0x1);
        // These two give the row its highlight: each sets the whole colour, so they can be run in
        // any order and any number of times. The bar is written in the unhighlighted colour, so a
        // row needs no script to start out right.
        w.ColorScript("HIGHLIGHT", kFngMenuHighlight);
        w.ColorScript("UNHIGHLIGHT", kFngMenuUnhighlight);
        w.Script("SHOW");
        w.Script("APPEAR");
        std::snprintf(name, sizeof name, "ITEM_UNHIGHLIGHT_%d", n);
        // Has a script but no colour, position or size fields: it is here to be found and run by
        // name, not to be seen.
        w.Object("Image", name, 0, 0x1, 0);
        w.Script("UNHIGHLIGHT");
        std::snprintf(name, sizeof name, "ITEM_GROUP_%d", n);
        // Ten units in from the row's left edge, which is the centre less half the width. The 8
        // taken from y raises the start of the line so that the text sits about the row's middle.
        w.Text(name, kFngMenuRowX - kFngMenuRowW * 0.5f + 10.0f, y - 8.0f, 1.0f, 0, 0x1);
        w.Script("SHOW");
        std::snprintf(name, sizeof name, "LOOK_AHEAD_%d", n);
        w.Marker(name, 0, kFngMenuRowX + kFngMenuRowW * 0.5f - 10.0f, y, marker, 0);
    }
    // The look-ahead column: its master, backing, groups and rows.
    const int preview = w.Object("Group", "SUB_MENU_MASTER", 0, 0x1, 0);
    // The backing and the rows below pass this group's id as their parent. The two column groups
    // do not, so they stay at the top level.
    w.Field("Position 0.0 0.0 0.0");
    for (int n = 1; n <= 9; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "SUB_POS_%d", n);
        w.Script(name);
    }
    // Sends its completion at 60 units, 50 ms after it starts. SUB_POS_n only stand for the rows
    // the column may open beside; this is the one script of the master that sends a message.
    w.EventScript("Transition", 60, kTransitionComplete, 60);
    w.Object("Image", nullptr, 0xDCF3E0C1, 0x1, 0, preview);
    w.Field(FngFormat("Color %d %d %d 255", panel[2], panel[1], panel[0]));
    // Row 5 is the middle of nine, so a backing centred there and nine pitches high covers the
    // column, with 5 units to spare above and below. At depth 3.0 it lies behind the rows' bars at
    // 2.0.
    w.Field(FngFormat("Position %.1f %.1f 3.0", kFngMenuPreviewX, RowY(5)));
    w.Field(FngFormat("Size %.1f %.1f 1.0", kFngMenuRowW + 20.0f, 9.0f * kFngMenuRowPitch + 10.0f));
    w.Script("SHOW");
    // Sends no message per row, only one when the whole column has had its time: APPEAR_4 sends it
    // at 5 steps, 180 units. The preview thus reveals its rows together, where the current column
    // does it one by one.
    ColumnGroup(w, 0x1EC25508, false, kPreviewRows);
    ColumnGroup(w, 0x20F70A78, false, 0);
    for (int n = 1; n <= 9; ++n) {
        char name[32];
        const float y = RowY(n);
        std::snprintf(name, sizeof name, "SUB_ITEM_BASE_%d", n);
        w.Bar(name, kFngMenuPreviewX, y, 2.0f, kFngMenuRowW, kFngMenuRowH, base, preview, 0x1);
        w.Script("APPEAR");
        std::snprintf(name, sizeof name, "SUB_ITEM_DATA_%d", n);
        // No fields here, unlike ITEM_DATA_n in the current column: the visible bar of a preview
        // row is SUB_ITEM_BASE_n, and this object only offers its script.
        w.Object("Image", name, 0, 0x1, 0, preview);
        w.Script("APPEAR");
        std::snprintf(name, sizeof name, "SUB_ITEM_REVEAL_%d", n);
        w.Object("Image", name, 0, 0x1, 0, preview);
        w.Script("Delay");
        std::snprintf(name, sizeof name, "SUB_ITEM_GROUP_%d", n);
        w.Text(name, kFngMenuPreviewX - kFngMenuRowW * 0.5f + 10.0f, y - 8.0f, 1.0f, preview, 0x1);
        w.Script("SHOW");
        std::snprintf(name, sizeof name, "SUB_LOOK_AHEAD_%d", n);
        w.Marker(name, 0, kFngMenuPreviewX + kFngMenuRowW * 0.5f - 10.0f, y, marker, preview);
    }
    // The options column: label and value per row, the dimmers, the editors.
    const int options = w.Object("Group", "OPTION_MASTER", 0, 0x1, 0);
    w.Field("Position 0.0 0.0 0.0");
    for (int n = 1; n <= 9; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "SUB_OPTION_POS_%d", n);
        w.Script(name);
        // Minimised beside its row, the column hands the tree back.
        std::snprintf(name, sizeof name, "MINIMISE_TRANSITION_%d", n);
        // Ends with the message that the tree level is entered again, after 60 units. There is one
        // script per row, but all nine send the same message, so the message does not tell which
        // row it was.
        w.EventScript(name, 60, kLevelReentered, 60);
    }
    w.Script("HIDE");
    w.EventScript("Transition", 60, kOptionsTransitionComplete, 60);
    // The backing mirrors the look-ahead column's in place and size, but it has no hidden flag of
    // its own and gets a HIDE script beside SHOW. What keeps it off the screen at the start is the
    // flag on its parent, OPTION_MASTER.
    w.Object("Image", nullptr, 0x882F7985, 0, 0, options);
    w.Field(FngFormat("Color %d %d %d 255", panel[2], panel[1], panel[0]));
    w.Field(FngFormat("Position %.1f %.1f 3.0", kFngMenuPreviewX, RowY(5)));
    w.Field(FngFormat("Size %.1f %.1f 1.0", kFngMenuRowW + 20.0f, 9.0f * kFngMenuRowPitch + 10.0f));
    w.Script("SHOW");
    w.Script("HIDE");
    ColumnGroup(w, 0xF7128860, false, kOptionsPreviewRows);
    ColumnGroup(w, 0x1C4D2F9C, false, 0);
    for (int n = 1; n <= 9; ++n) {
        char name[32];
        const float y = RowY(n);
        std::snprintf(name, sizeof name, "OPTION_GROUP_%d", n);
        // Each options row is a group of its own inside the column's group, and the row's objects
        // hang under it. A row can be shown or hidden as one piece without touching its
        // neighbours.
        const int row = w.Object("Group", name, 0, 0, 0, options);
        w.Field("Position 0.0 0.0 0.0");
        w.Script("SHOW");
        w.Script("HIDE");
        std::snprintf(name, sizeof name, "OPTION_DATA_BASE_%d", n);
        w.Bar(name, kFngMenuPreviewX, y, 2.0f, kFngMenuRowW, kFngMenuRowH, kFngMenuUnhighlight, row);
        w.ColorScript("HIGHLIGHT", kFngMenuHighlight);
        w.ColorScript("UNHIGHLIGHT", kFngMenuUnhighlight);
        std::snprintf(name, sizeof name, "OPTION_HEADER_%d", n);
        w.Text(name, kFngMenuPreviewX - kFngMenuRowW * 0.5f + 10.0f, y - 8.0f, 1.0f, row);
        std::snprintf(name, sizeof name, "OPTION_DATA_%d", n);
        // The value starts 40 to the right of the column's centre, the header 10 in from its left
        // edge, on the same line.
        w.Text(name, kFngMenuPreviewX + 40.0f, y - 8.0f, 1.0f, row);
        // These carry no colour track, so the value's text stays white; the change of colour on a
        // highlighted row comes from its OPTION_DATA_BASE bar.
        w.Script("HIGHLIGHT");
        w.Script("UNHIGHLIGHT");
        std::snprintf(name, sizeof name, "OPTION_ITEM_REVEAL_%d", n);
        w.Object("Image", name, 0, 0x1, 0, row);
        w.Script("Delay");
        w.Script("HIDE");
        std::snprintf(name, sizeof name, "ITEM_OPTION_DIMMER_%d", n);
        // At 0.8 the dimmer lies in front of the row's bar and both texts, yet behind the
        // drop-down and slider at 0.6 and less. An editor opened on a row is therefore not dimmed
        // with it.
        w.Bar(name, kFngMenuPreviewX, y, 0.8f, kFngMenuRowW, kFngMenuRowH, dim, row, 0x1);
        w.Script("SHOW");
        w.Script("HIDE");
    }
    // The drop-down beside its row, five slots.
    const int dropdown = w.Object("Group", "DROPDOWN_GROUP_1", 0, 0x1, 0);
    w.Field("Position 0.0 0.0 0.0");
    for (int n = 1; n <= 9; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "POS%d", n);
        w.Script(name);
    }
    w.Script("HIDE");
    // The slots take the places of rows 1 to 5. Nine POSn scripts on the group stand for the rows
    // it can open beside, while the list itself has at most these five visible lines.
    for (int n = 1; n <= 5; ++n) {
        char name[32];
        const float y = RowY(n);
        std::snprintf(name, sizeof name, "LIST_BACKING_1_%d", n);
        // Centred 110 right of the column's centre and 100 wide, so it spans +60 to +160. The
        // slot's text starts at +70, the usual 10 in from the left edge, and lies just in front at
        // 0.5.
        w.Bar(name, kFngMenuPreviewX + 110.0f, y, 0.6f, 100.0f, kFngMenuRowH, kFngMenuUnhighlight, dropdown, 0x1);
        w.ColorScript("HIGHLIGHT", kFngMenuHighlight);
        w.ColorScript("UNHIGHLIGHT", kFngMenuUnhighlight);
        std::snprintf(name, sizeof name, "LIST_OPTION_TEXT_1_%d", n);
        w.Text(name, kFngMenuPreviewX + 70.0f, y - 8.0f, 0.5f, dropdown, 0x1);
    }
    // The slider: its group, bar and fill.
    const int slider = w.Object("Group", nullptr, 0x4322CEB6, 0x1, 0);
    w.Field("Position 0.0 0.0 0.0");
    for (int n = 1; n <= 9; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "POS%d", n);
        w.Script(name);
    }
    w.Script("HIDE");
    // The backing and the fill have the same centre and size, so as written the slider looks full;
    // the fill is drawn in front at 0.5. Both are placed for row 1, and the group has a POSn
    // script for each of the nine rows.
    w.Bar("SLIDER_BACKING_1", kFngMenuPreviewX + 100.0f, RowY(1), 0.6f, 100.0f, 10.0f, base, slider);
    w.Bar("SLIDER_HANDLE_1", kFngMenuPreviewX + 100.0f, RowY(1), 0.5f, 100.0f, 10.0f, kFngMenuHighlight, slider);
    // The help objects the main menu shows and hides.
    w.Marker("BACK_MASTER", 0, 0.0f, 200.0f, marker, 0);
    // The defaults help: its group holds the help line's two texts (the
    // options print their defaults help there), one over the other.
    const int help = w.Object("Group", "HELP_DELETE_GROUP", 0, 0x1, 0);
    w.Field("Position 0.0 0.0 0.0");
    // The group has no geometry, so the same three names that Marker gives its images are added by
    // hand.
    for (const char* n : {"SHOW", "HIDE", "APPEAR"}) w.Script(n);
    w.Text("SELECT_TEXT_2", -280.0f, 200.0f, 1.0f, help);
    // Text can name an object only by text, so a string known by its hash is spelled out here with
    // the same fields and St and Sb lines. The same form returns below wherever a String has a
    // null name.
    w.Object("String", nullptr, 0xBC000461, 0, 1, help);
    w.Field("Color 255 255 255 255");
    w.Field("Position -280.0 200.0 1.00");
    w.s += "  St L\"\"\n  Sb 64\n";
    w.Marker(nullptr, 0x32048027, 0.0f, 200.0f, marker, 0);
    // The names are compared as strings, by content; comparing the pointers would depend on where
    // the caller's text is stored.
    if (std::string(packageName) == "LS_LangSelect.fng") w.Marker(nullptr, 0xCB569BDC, 0.0f, 210.0f, marker, 0);
    if (std::string(packageName) == "FECustomizationMenu.fng") {
        // The garage's category menu: the basket car's statistics and tier,
        // the cash, and the look-ahead panel that previews a category.
        const int stats[3] = {40, 160, 224}, backing[3] = {48, 56, 72};
        w.Text("CAR_TYPE_DATA", 40.0f, 120.0f, 1.0f, 0);
        w.Text("MODE_TYPE_DATA", 40.0f, 140.0f, 1.0f, 0);
        w.Marker("MODE_ICON_GRIP", 0, 20.0f, 140.0f, marker, 0);
        w.Marker("CAR_TIER", 0, 280.0f, 120.0f, marker, 0, 24.0f);
        w.Text("CASH_DATA", 160.0f, -190.0f, 1.0f, 0);
        // Three statistics, 14 apart, at y = 166, 180 and 194. Their texts start 6 higher than the
        // bars' centre line.
        for (int n = 1; n <= 3; ++n) {
            const float y = 166.0f + 14.0f * float(n - 1);
            w.Text(FngFormat("STATS_HEADER_%d", n).c_str(), 20.0f, y - 6.0f, 1.0f, 0);
            // The bar of the same width lies in front of the backing and is 6 high against 10,
            // which leaves an edge of 2 above and below. The temporary strings last until each
            // call returns, and by then the name has been copied into the text.
            w.Bar(FngFormat("STATS_BACKING_%d", n).c_str(), 180.0f, y, 1.5f, 100.0f, 10.0f, backing, 0);
            w.Bar(FngFormat("STATS_BAR_%d", n).c_str(), 180.0f, y, 1.0f, 100.0f, 6.0f, stats, 0);
            w.Text(FngFormat("STATS_LEVEL_%d", n).c_str(), 240.0f, y - 6.0f, 1.0f, 0);
            w.Text(FngFormat("STATS_DELTA_%d", n).c_str(), 270.0f, y - 6.0f, 1.0f, 0);
        }
        const int lookAhead = w.Object("Group", "LOOK_AHEAD_PANEL", 0, 0x1, 0);
        w.Field("Position 0.0 0.0 0.0");
        w.Script("SHOW");
        w.Script("HIDE");
        // Takes the preview column's place in x and hangs with its description under the hidden
        // panel group, so both appear and go together.
        w.Bar("LOOK_AHEAD_GRAPHIC", kFngMenuPreviewX, RowY(3), 2.5f, 128.0f, 96.0f, backing, lookAhead);
        w.Text("LOOK_AHEAD_DESC", kFngMenuPreviewX - 120.0f, RowY(6), 1.0f, lookAhead);
    }
    if (std::string(packageName) == "FePauseMain.fng") {
        // The race dimmed behind the menu, and the Y-button help line in its group.
        w.Object("Image", "PAUSE_DIM", 0, 0, 0);
        // Black at alpha 150 of 255, about 59 percent, so the race still shows through. Depth 6.00
        // puts it behind the rest of the menu, and 700 x 520 runs past the edges of a 640 x 480
        // screen.
        w.Field("Color 0 0 0 150");
        w.Field("Position 0.0 0.0 6.00");
        w.Field("Size 700.0 520.0 1.0");
        // This id hides the outer help within the block, so the string below hangs under this
        // group and not under HELP_DELETE_GROUP.
        const int help = w.Object("Group", nullptr, 0xCE386166, 0x1, 0);
        w.Field("Position 0.0 0.0 0.0");
        w.Script("SHOW");
        w.Script("HIDE");
        w.Object("String", nullptr, 0xBC928EF4, 0, 1, help);
        w.Field("Color 255 255 255 255");
        w.Field("Position -280.0 200.0 1.00");
        w.s += "  St L\"\"\n  Sb 64\n";
    }
    PackageResponses(w);
    // Must follow PackageResponses, as these blocks continue its section. The two messages are
    // passed on under their own names, like the pad messages, and only in this package.
    if (std::string(packageName) == "FECustomizationMenu.fng")
        for (const char* m : {"SHOW_LOOKAHEAD", "MINIMIZE"}) w.s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s\"\n", m, m);
    return w.s;
}

namespace {

// The objects the controller configuration screens drive: the two show
// groups, the streamed picture in its groups, and a label and glyph per
// button. The options' screen and the controller loading screen share them.
void ControllerLayoutObjects(Writer& w) {
    const int row[3] = {60, 60, 76}, frame[3] = {20, 20, 28};
    // Both groups are written empty and visible, with nothing hung under them.
    for (const char* group : {"FE_SHOW_GROUP", "INGAME_SHOW_GROUP"}) {
        w.Object("Group", group, 0, 0, 0);
        w.Field("Position 0.0 0.0 0.0");
        w.Script("SHOW");
    }
    // The picture's frame and its two images, hidden until the picture is in.
    const int controller = w.Object("Group", "CONTROLLER", 0, 0x1, 0);
    w.Field("Position 0.0 0.0 0.0");
    // Twelve larger than the picture both ways and one step behind it at 5.0, so it shows as a
    // border of 6 units.
    w.Bar("CONTROLLER_FRAME", kFngControllerPictureX, kFngControllerPictureY, 5.0f, kFngControllerPictureW + 12.0f,
          kFngControllerPictureH + 12.0f, frame, controller);
    const int pictures = w.Object("Group", nullptr, 0xF03F34D0, 0x1, 0);
    w.Field("Position 0.0 0.0 0.0");
    const unsigned images[2] = {0x922A39C4, 0x18822BD1};
    // The two images share one place and size. The second lies a tenth nearer, at 3.9 against 4.0,
    // so their order is settled when both are shown.
    for (int i = 0; i < 2; ++i) {
        w.Object("Image", nullptr, images[i], 0x1, 0, pictures);
        w.Field("Color 255 255 255 255");
        w.Field(FngFormat("Position %.1f %.1f %.2f", kFngControllerPictureX, kFngControllerPictureY, 4.0f - 0.1f * float(i)));
        w.Field(FngFormat("Size %.1f %.1f 1.0", kFngControllerPictureW, kFngControllerPictureH));
    }
    w.Object("Image", nullptr, 0x21EAB0DD, 0x1, 0);
    w.Script("SHOW");
    // The button labels, one row each, with their glyphs; the eighteenth and
    // the other console's shoulder labels exist to be hidden.
    for (int n = 1; n <= 18; ++n) {
        char name[32];
        // Twenty units a row, from y = -165 for the first to 175 for the eighteenth. The bars are
        // 18 high, which leaves a gap of 2; they and the glyphs sit at y + 8 to be centred on a
        // text that starts at y.
        const float y = -165.0f + 20.0f * float(n - 1);
        std::snprintf(name, sizeof name, "ROW_%d", n);
        w.Bar(name, 120.0f, y + 8.0f, 3.0f, 300.0f, 18.0f, row, 0);
        std::snprintf(name, sizeof name, "BUTTON_%d", n);
        w.Object("Image", name, 0, 0, 0);
        w.Field("Color 255 255 255 255");
        // The glyph is 16 wide around x = -15, so it ends at -7, just left of the label that
        // starts at 0.
        w.Field(FngFormat("Position -15.0 %.1f 2.0", y + 8.0f));
        w.Field("Size 16.0 16.0 1.0");
        w.Script("INIT");
        std::snprintf(name, sizeof name, "CButton_%d", n);
        w.Text(name, 0.0f, y, 1.0f, 0);
        w.Script("INIT");
    }
    for (const char* name : {"L1_XBOX", "R1_XBOX"}) w.Text(name, 0.0f, 200.0f, 1.0f, 0);
}

} // namespace

// Serves the loading screens. Two names are matched exactly; any other name falls through to the
// controller layout, so a new loading screen needs a branch of its own to avoid getting that
// picture. The name must not be null.
std::string FngLoadingDescription(const char* packageName) {
    Writer w;
    const std::string name = packageName;
    w.s = FngFormat("package \"%s\" \"%s\"\ntypes auto\nresource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\n"
                    "resource 2 \"FONT_ZQF_BODY\" 2 0\n", packageName, packageName);
    const int backdrop[3] = {8, 10, 18}, bar[3] = {230, 140, 30}, panel[3] = {40, 44, 60};
    w.Bar("BACKDROP", 0.0f, 0.0f, 8.0f, 640.0f, 480.0f, backdrop, 0);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    EnableMenuInput(w);
    // The pictures' group, shown once the loading textures are in.
    const int images = w.Object("Group", "IMAGE_GROUP", 0, 0, 0);
    w.Field("Position 0.0 0.0 0.0");
    w.Script("SHOW");
    w.Script("HIDE");
    if (name == "Loading.fng") {
        // The one string here that starts with a text of its own instead of an empty one. It is
        // written hidden, while the bar below it is visible from the start.
        w.Object("String", nullptr, 0x06D91704, 0x1, 1);
        w.Field("Color 255 255 255 255");
        w.Field("Position -60.0 150.0 1.00");
        w.s += "  St L\"LOADING...\"\n  Sb 64\n";
        w.Bar("LOADING_BAR", 0.0f, 180.0f, 2.0f, 320.0f, 8.0f, bar, 0);
    } else if (name == "Loading_Tips.fng") {
        // The tip: a dark picture behind three pictures, its title and its text.
        w.Object("Image", nullptr, 0xC9D77CB6, 0, 0, images);
        w.Field("Color 255 255 255 255");
        w.Field("Position 0.0 -40.0 5.0");
        w.Field("Size 560.0 280.0 1.0");
        for (int i = 0; i < 3; ++i) {
            // The three hashes are consecutive, ending in 55, 56 and 57. The pictures stand at x =
            // -180, 0 and 180 and are 160 wide, so 20 units lie between them; at 4.0 they are in
            // front of the dark one at 5.0.
            w.Object("Image", nullptr, 0xBE087255u + unsigned(i), 0, 0, images);
            w.Field("Color 255 255 255 255");
            w.Field(FngFormat("Position %.1f -60.0 4.0", -180.0f + 180.0f * float(i)));
            w.Field("Size 160.0 160.0 1.0");
        }
        const int reveal = w.Object("Group", nullptr, 0x3248E720, 0, 0);
        w.Field("Position 0.0 0.0 0.0");
        // Attached to the group just opened, so it has to stay ahead of the strings below. Their
        // ids come later and name the group as parent.
        w.s += "script\n  Sh 0x5079C8F8 1 0 0\n";
        for (const unsigned text : {0x0D555245u, 0xC5FBC710u}) {
            w.Object("String", nullptr, text, 0, 1, reveal);
            w.Field("Color 255 255 255 255");
            // The place is chosen by which hash is being written: 110 for the first, the title,
            // and 140 for the second, the tip's text.
            w.Field(FngFormat("Position -260.0 %.1f 1.00", text == 0x0D555245u ? 110.0f : 140.0f));
            w.s += "  St L\"\"\n  Sb 128\n";
        }
        w.Bar("ACCEPT_PROMPT", 0.0f, 200.0f, 2.0f, 160.0f, 20.0f, bar, 0, 0x1);
    } else {
        // The controller's picture and its button labels, under the layout's title.
        w.Bar("CONTROLLER_PANEL", 0.0f, 0.0f, 6.0f, 600.0f, 440.0f, panel, 0);
        w.Text("WII_CONTROLLER_DESC", -270.0f, -203.0f, 4.0f, 0);
        ControllerLayoutObjects(w);
    }
    PackageResponses(w);
    return w.s;
}

std::string FngSplashDescription() {
    // Needs no package name, as there is one splash screen. The backdrop bar carries the movie's
    // name and its layout scripts, with the title band, the logo groups and the start prompt in
    // front of it.
    Writer w;
    w.s = "package \"Splash.fng\" \"Splash.fng\"\ntypes auto\nresource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\n"
          "resource 2 \"FONT_ZQF_BODY\" 2 0\n";
    const int backdrop[3] = {20, 30, 70}, band[3] = {110, 50, 30};
    w.Bar("movie", 0.0f, 0.0f, 5.0f, 640.0f, 480.0f, backdrop, 0);
    for (const char* n : {"WS_MOVIE", "WS_LETTERBOX_MOVIE", "STANDARD_LETTERBOX"}) w.Script(n);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0); // the screen scripts the movie before it updates
    EnableMenuInput(w);
    w.Bar("TITLE_BAND", 0.0f, -60.0f, 4.0f, 400.0f, 60.0f, band, 0);
    for (const char* n : {"HD_GROUP", "XENON_ESRB"}) {
        w.Object("Group", n, 0, 0, 0);
        w.Field("Position 0.0 0.0 0.0");
        w.Script("SHOW");
        w.Script("HIDE");
    }
    w.Text("LICENSED_BY_NINTENDO", -100.0f, 200.0f, 3.0f, 0);
    w.Script("SHOW");
    // The prompt's bar and text hang under this hidden group, so showing the group brings up both.
    const int prompt = w.Object("Group", "START_CLICK", 0, 0x1, 0);
    w.Field("Position 0.0 0.0 0.0");
    w.Bar("START_BAR", 0.0f, kFngSplashPromptY, 2.0f, 220.0f, 30.0f, kFngSplashPrompt, prompt);
    w.Text("START_TEXT", -60.0f, kFngSplashPromptY - 8.0f, 1.0f, prompt);
    PackageResponses(w);
    return w.s;
}

std::string FngPressStartDescription() {
    Writer w;
    w.s = "package \"FePressStart.fng\" \"FePressStart.fng\"\ntypes auto\nresource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\n"
          "resource 2 \"FONT_ZQF_BODY\" 2 0\n";
    const int panel[3] = {50, 50, 64};
    w.Bar("PANEL", 0.0f, 0.0f, 2.0f, 360.0f, 80.0f, panel, 0);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    // Binds to the INPUT_ON image on the line above. Swapping this with the START_MESSAGE line
    // would put the Init script on the text instead.
    EnableMenuInput(w);
    w.Text("START_MESSAGE", -150.0f, -8.0f, 1.0f, 0);
    PackageResponses(w);
    return w.s;
}

std::string FngTutorialDescription(bool tryScreen) {
    Writer w;
    // The two tutorial screens differ in their package name, the names of their boxes and the
    // objects after the loop; panel, places and widths are the same.
    const char* package = tryScreen ? "Tutorial_Try.fng" : "Tutorial_Intro.fng";
    w.s = FngFormat("package \"%s\" \"%s\"\ntypes auto\n", package, package) +
          "resource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\nresource 2 \"FONT_ZQF_BODY\" 2 0\n";
    const int panel[3] = {40, 40, 56};
    w.Bar("PANEL", 0.0f, 0.0f, 6.0f, 520.0f, 320.0f, panel, 0);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    EnableMenuInput(w);
    // The layout object's scripts pick the box set; the boxes of the other sets stay empty.
    w.Object("Image", "MAINGROUP", 0, 0x1, 0);
    for (const char* layout : {"Small", "Medium", "Large"}) w.Script(layout);
    const char* sizes[3] = {"SMALL", "MEDIUM", "LARGE"};
    const int widths[3] = {260, 360, 460}; // a box's width; its lines are the screen's
    for (int i = 0; i < 3; ++i) {
        char name[32];
        // The format itself is chosen here: the first box is SMALL_TEXT_TITLE on the try screen
        // and SMALL_TITLE on the intro. Both formats take exactly one string, so either fits the
        // argument passed.
        std::snprintf(name, sizeof name, tryScreen ? "%s_TEXT_TITLE" : "%s_TITLE", sizes[i]);
        w.Text(name, -230.0f, -130.0f, 4.0f, 0);
        // Text leaves its string as the open object, so this line adds the width to the box just
        // written. The three sets lie on the same spot and differ only in width: 260, 360 or 460.
        w.s += FngFormat("  Sw %d\n", widths[i]);
        std::snprintf(name, sizeof name, tryScreen ? "%s_TEXT_BODY" : "%s_BODY", sizes[i]);
        w.Text(name, -230.0f, -80.0f, 4.0f, 0);
        w.s += FngFormat("  Sw %d\n", widths[i]);
    }
    if (tryScreen) {
        w.Text("TRY", -230.0f, 120.0f, 4.0f, 0);
    } else {
        w.Object("Image", "TITLE_MASTER", 0, 0x1, 0);
        w.Script("APPEAR");
        w.Text("TITLE_DATA", -230.0f, -160.0f, 4.0f, 0);
        w.Text("WATCH_TUTORIAL", -230.0f, 120.0f, 4.0f, 0);
    }
    PackageResponses(w);
    return w.s;
}

std::string FngTutorialEndstateDescription() {
    Writer w;
    w.s = "package \"TutorialEndstate.fng\" \"TutorialEndstate.fng\"\ntypes auto\n"
          "resource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\nresource 2 \"FONT_ZQF_BODY\" 2 0\n";
    const int panel[3] = {40, 40, 56};
    w.Bar("PANEL", 0.0f, 0.0f, 6.0f, 520.0f, 320.0f, panel, 0);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    EnableMenuInput(w);
    w.Object("String", nullptr, 0x2BD9F6BD, 0, 1); // the summary's title
    w.Field("Color 255 255 255 255");
    w.Field("Position -230.0 -150.0 4.0");
    w.s += "  St L\"\"\n  Sb 64\n";
    w.Text("FONT_ZQF_MENU", -230.0f, -120.0f, 4.0f, 0);
    // The tab set by page count, and the page group by count and page.
    w.Object("Image", "TABGROUP", 0, 0x1, 0);
    for (int count = 2; count <= 4; ++count) w.Script(FngFormat("SET_%d", count).c_str());
    w.Object("Image", "Group", 0, 0x1, 0);
    // Gives 2_1, 2_2, 3_1 up to 4_4, nine scripts in all: one for each page that a summary of 2, 3
    // or 4 pages can be on. A single page has no script here, nor a SET_1 above.
    for (int count = 2; count <= 4; ++count)
        for (int page = 1; page <= count; ++page) w.Script(FngFormat("%d_%d", count, page).c_str());
    for (int n = 1; n <= 4; ++n) {
        char name[32];
        const float x = -180.0f + 120.0f * float(n - 1);
        // The bars are numbered one ahead of their texts: tab 1 is BASEPOLY_2 with
        // FONT_ZQF_MENU_1, and tab 4 is BASEPOLY_5 with FONT_ZQF_MENU_4. Keep the offset when
        // adding a tab. The tabs are 110 wide at a pitch of 120.
        std::snprintf(name, sizeof name, "BASEPOLY_%d", n + 1);
        w.Bar(name, x, -90.0f, 5.0f, 110.0f, 26.0f, kFngMenuUnhighlight, 0);
        w.ColorScript("HIGHLIGHT", kFngMenuHighlight);
        w.ColorScript("UNHIGHLIGHT", kFngMenuUnhighlight);
        std::snprintf(name, sizeof name, "FONT_ZQF_MENU_%d", n);
        w.Text(name, x - 50.0f, -98.0f, 4.0f, 0);
        w.Script("HIGHLIGHT");
        w.Script("UNHIGHLIGHT");
    }
    w.Object("String", nullptr, 0x7D7FFAD9, 0, 1); // the page's header
    w.Field("Color 255 255 255 255");
    w.Field("Position -230.0 -50.0 4.0");
    w.s += "  St L\"\"\n  Sb 64\n";
    w.Object("String", nullptr, 0x94AF4029, 0, 1); // the page's text
    w.Field("Color 255 255 255 255");
    w.Field("Position -230.0 -10.0 4.0");
    // The page's text gets 256 where headers and titles get 64, as it is the longest string on the
    // screen.
    w.s += "  St L\"\"\n  Sb 256\n";
    PackageResponses(w);
    return w.s;
}

} // namespace kltools

namespace kltools {

std::string FngControllerConfigDescription() {
    Writer w;
    w.s = "package \"FeControllerConfig_Rev.fng\" \"FeControllerConfig_Rev.fng\"\ntypes auto\n"
          "resource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\nresource 2 \"FONT_ZQF_BODY\" 2 0\n";
    const int panel[3] = {40, 40, 56}, title[3] = {110, 50, 30};
    w.Bar("PANEL", 0.0f, 0.0f, 6.0f, 600.0f, 440.0f, panel, 0);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    EnableMenuInput(w);
    w.Bar("UNDER_TITLE", 0.0f, -195.0f, 5.0f, 560.0f, 30.0f, title, 0);
    w.Text("WII_CONTROLLER_DESC", -270.0f, -203.0f, 4.0f, 0);
    // The same objects as on the controller loading screen, so a change in the shared function
    // shows on both. The panel at 6.0 and the title bar at 5.0 are kept behind the picture's
    // images and the labels.
    ControllerLayoutObjects(w);
    PackageResponses(w);
    return w.s;
}

std::string FngStrapScreenDescription() {
    Writer w;
    w.s = "package \"FeStrapScreen_Rev.fng\" \"FeStrapScreen_Rev.fng\"\ntypes auto\n"
          "resource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\nresource 2 \"FONT_ZQF_BODY\" 2 0\n"
          "resource 3 \"ZQF07_LOGO\" 1 0\n";
    const int black[3] = {0, 0, 0};
    w.Bar("BACKDROP", 0.0f, 0.0f, 6.0f, kFngStrapNoticeW, kFngStrapNoticeH, black, 0);
    // The pads on as it starts and its entry complete: the screen times the
    // second in which accept does nothing from there.
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    // Written by hand because EnableMenuInput sends one event only. The first event turns input on
    // at time 0 and the second reports the entry complete at time 1, which is why this Init is 2
    // units long and not 1.
    w.s += FngFormat("script \"Init\"\n  Sh hash:\"Init\" 2 0 0\n  EV 0x%08X 0x%08X 0 0x%08X 0x%08X 1\n", 0x59BED120u,
                     0xFFFFFFFAu, 0x5B481ED5u /* "ENTER_COMPLETE" */, kToGame);
    // Clear until its texture is in: the screen binds it, then runs APPEAR.
    w.Object("Image", "NOTICE", 0, 0, 0);
    w.Field("Color 255 255 255 0");
    w.Field("Position 0.0 0.0 4.0");
    w.Field(FngFormat("Size %.1f %.1f 1.0", kFngStrapNoticeW, kFngStrapNoticeH));
    // The front end takes an image's texture as padded to powers of two and
    // scales its source corner by the padding; the notices are 640 x 448 as
    // they are, so the corner past 1 takes the whole picture back.
    w.Field("\"Source: Lower Right\" 1.6 1.142857");
    const int white[3] = {255, 255, 255};
    w.ColorScript("APPEAR", white);
    // White as in APPEAR but with alpha 0, which puts the notice back to the clear state it is
    // written in.
    w.ColorScript("LEAVE", white, 0);
    // Resource 2 counted from 0, the third one declared above; this package is the one here that
    // has a resource besides the texture and the font.
    w.Object("Image", "LOGO", 0, 0, 2);
    w.Field("Color 255 255 255 255");
    w.Field(FngFormat("Position %.1f %.1f 3.0", kFngStrapLogoX, kFngStrapLogoY));
    w.Field(FngFormat("Size %.1f %.1f 1.0", kFngStrapLogoW, kFngStrapLogoH));
    PackageResponses(w);
    return w.s;
}

std::string FngPCOptionsDescription(int rows) {
    Writer w;
    w.s = "package \"FePCOptions.fng\" \"FePCOptions.fng\"\ntypes auto\n"
          "resource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\nresource 2 \"FONT_ZQF_BODY\" 2 0\n";
    const int panel[3] = {40, 40, 56};
    w.Bar("PANEL", 0.0f, 0.0f, 6.0f, 460.0f, 220.0f, panel, 0);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    EnableMenuInput(w);
    w.Text("DIALOG_TITLE", -210.0f, -95.0f, 4.0f, 0);
    // At most three rows are written, whatever number is passed, and zero or less leaves just the
    // panel and title. The rows stand at y = -40, 0 and 40.
    for (int n = 1; n <= rows && n <= 3; ++n) {
        char name[32];
        const float y = -40.0f + 40.0f * float(n - 1);
        std::snprintf(name, sizeof name, "UNDER_SCROLL_%d", n);
        w.Bar(name, 0.0f, y, 3.0f, 420.0f, 30.0f, kFngMenuUnhighlight, 0);
        // INIT and UNHIGHLIGHT set the same colour; they are separate names, so both have to be
        // there. GREY below has no track and leaves the colour as it was.
        w.ColorScript("INIT", kFngMenuUnhighlight);
        w.ColorScript("HIGHLIGHT", kFngMenuHighlight);
        w.ColorScript("UNHIGHLIGHT", kFngMenuUnhighlight);
        w.Script("GREY");
        std::snprintf(name, sizeof name, "SCROLL_HEADER_%d", n);
        w.Text(name, -200.0f, y - 8.0f, 2.0f, 0);
        std::snprintf(name, sizeof name, "SCROLL_DATA_%d", n);
        w.Text(name, 60.0f, y - 8.0f, 2.0f, 0);
    }
    PackageResponses(w);
    return w.s;
}

namespace {

// A roll line's script: up from under the screen to over its top, telling the
// screen early on that the next line may start and at its end that it is done.
void RollScript(Writer& w, const char* name, const int* rgb) {
    constexpr unsigned kCanSpawn = 0xE6E946B8, kLineFinished = 0x29161540;
    // The count goes into the Sh line and must match the track blocks written after it: Position
    // in all cases, Color only when a colour is passed.
    const int tracks = rgb ? 2 : 1;
    w.s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" %d 0 %d\n  EV 0x%08X 0x%08X %d 0x%08X 0x%08X %d\n", name, name,
                     kFngCreditsRollTime, tracks, kCanSpawn, kToGame, kFngCreditsSpawnTime, kLineFinished, kToGame,
                     kFngCreditsRollTime);
    // The keys' list: a zero base, then the positions at the start and the end.
    w.s += FngFormat("track Position 1 %d\n  Kd 0 0.0 0.0 0.0 0 %.1f %.1f 1.0 %d %.1f %.1f 1.0\n", kFngCreditsRollTime,
                     kFngCreditsLineX, kFngCreditsStartY, kFngCreditsRollTime, kFngCreditsLineX, kFngCreditsEndY);
    // A null colour writes no track, so the line keeps the white of its Color field.
    if (rgb) w.s += FngFormat("track Color 0 1\n  Tb 0 %d %d %d 255\n", rgb[2], rgb[1], rgb[0]);
}

} // namespace

std::string FngCreditsDescription() {
    Writer w;
    w.s = "package \"Credits.fng\" \"Credits.fng\"\ntypes auto\n"
          "resource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\nresource 2 \"FONT_ZQF_BODY\" 2 0\n";
    const int panel[3] = {16, 16, 24}, header[3] = {230, 140, 30};
    w.Bar("PANEL", 0.0f, 0.0f, 6.0f, 640.0f, 480.0f, panel, 0);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    EnableMenuInput(w);
    // The template line, hidden: the screen clones it for every roll line.
    w.Object("String", nullptr, 0xE6093486, 0x1, 1);
    w.Field("Color 255 255 255 255");
    // The same point as the roll's first key, so a clone does not jump when its script starts.
    w.Field(FngFormat("Position %.1f %.1f 1.0", kFngCreditsLineX, kFngCreditsStartY));
    w.s += "  St L\"\"\n  Sb 128\n";
    // Four scripts with the same movement and timing. The header variants pass a colour and so
    // differ by their second track; the ENDGAME pair repeats the first two under other names.
    RollScript(w, "ROLLCREDIT", nullptr);
    RollScript(w, "ROLLCREDIT_HEADER", header);
    RollScript(w, "ROLLCREDIT_ENDGAME", nullptr);
    RollScript(w, "ROLLCREDIT_ENDGAME_HEADER", header);
    // The loop below adds to the section that this call opens. Its answer, 0xE6E946B8, is the
    // message RollScript sends when the next line may start, so the first line is let go in the
    // same way as those after it.
    PackageResponses(w);
    // Either start of the roll lets the first line go.
    for (unsigned start : {0x8766253Au, 0xF653F1E9u})
        w.s += FngFormat("  Mi 0x%08X\n  MC 1\n  Ri 2\n  Ru 0x%08X\n", start, 0xE6E946B8u);
    return w.s;
}

std::string FngJukeboxDescription() {
    Writer w;
    w.s = "package \"FEJukebox.fng\" \"FEJukebox.fng\"\ntypes auto\n"
          "resource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\nresource 2 \"FONT_ZQF_BODY\" 2 0\n";
    const int panel[3] = {40, 40, 56}, title[3] = {110, 50, 30};
    w.Bar("PANEL", 0.0f, 0.0f, 6.0f, 560.0f, 360.0f, panel, 0);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    EnableMenuInput(w);
    w.Bar("UNDER_TITLE", 0.0f, -150.0f, 5.0f, 520.0f, 30.0f, title, 0);
    w.Object("String", nullptr, 0x4B2CF2D1, 0, 1); // the header caption
    w.Field("Color 255 255 255 255");
    w.Field("Position -200.0 -158.0 4.0");
    w.s += "  St L\"\"\n  Sb 64\n";
    w.Object("Image", nullptr, 0xD6494A2A, 0x1, 0); // the header icon
    w.Field("Color 255 255 255 255");
    w.Field("Position -235.0 -150.0 4.0");
    w.Field("Size 24.0 24.0 1.0");
    w.Object("String", nullptr, 0xCA74A2FA, 0, 1); // the play state
    w.Field("Color 255 255 255 255");
    w.Field("Position -250.0 140.0 4.0");
    w.s += "  St L\"\"\n  Sb 64\n";
    for (int n = 1; n <= 3; ++n) {
        char name[32];
        // The entries stand at y = -90, -20 and 50; at 60 high they leave 10 between them.
        const float y = -90.0f + 70.0f * float(n - 1);
        std::snprintf(name, sizeof name, "VIBELIST_INFO_%d", n);
        w.Bar(name, 0.0f, y, 3.0f, 520.0f, 60.0f, kFngMenuUnhighlight, 0);
        w.ColorScript("INIT", kFngMenuUnhighlight);
        w.ColorScript("HIGHLIGHT", kFngMenuHighlight);
        w.ColorScript("UNHIGHLIGHT", kFngMenuUnhighlight);
        w.Script("GREY");
        const char* texts[5] = {"VIBELIST_INDEX_%d", "VIBELIST_TITLE_%d", "VIBELIST_ARTIST_%d", "VIBELIST_ALBUM_%d",
                                "VIBELIST_STATE_%d"};
        // Offsets for the five texts in the order of their names: number, title and state on the
        // upper line at -22, artist and album on the lower at +2. The three arrays are read with
        // one index, so a new text needs an entry in each of them and in the loop's limit.
        const float x[5] = {-250.0f, -210.0f, -210.0f, 40.0f, 180.0f}, dy[5] = {-22.0f, -22.0f, 2.0f, 2.0f, -22.0f};
        for (int i = 0; i < 5; ++i) {
            // The format comes from the table, so each entry must keep exactly one %d for the
            // entry's number.
            std::snprintf(name, sizeof name, texts[i], n);
            w.Text(name, x[i], y + dy[i], 2.0f, 0);
        }
    }
    PackageResponses(w);
    return w.s;
}

std::string FngCodeEntryDescription() {
    Writer w;
    w.s = "package \"FE_CodeEntry.fng\" \"FE_CodeEntry.fng\"\ntypes auto\n"
          "resource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\nresource 2 \"FONT_ZQF_BODY\" 2 0\n";
    const int panel[3] = {40, 40, 56};
    w.Bar("PANEL", 0.0f, 0.0f, 6.0f, 460.0f, 220.0f, panel, 0);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    EnableMenuInput(w);
    w.Object("Image", nullptr, 0x07533C97, 0, 0); // shown only while a code is checked
    // The image is written without the hidden flag, so it is this script, run by the screen, that
    // takes it away.
    w.Script("HIDE");
    w.Text("MAIN_STRING", -210.0f, -90.0f, 4.0f, 0);
    for (int n = 1; n <= 2; ++n) {
        char name[32];
        // Two buttons at y = -30 and 20, 36 high, with 14 between them.
        const float y = -30.0f + 50.0f * float(n - 1);
        std::snprintf(name, sizeof name, "BUTTON_%d_SMALL", n);
        w.Bar(name, 0.0f, y, 3.0f, 400.0f, 36.0f, kFngMenuUnhighlight, 0, 0x10000000);
        w.ColorScript("INIT", kFngMenuUnhighlight);
        w.ColorScript("HIGHLIGHT", kFngMenuHighlight);
        w.ColorScript("UNHIGHLIGHT", kFngMenuUnhighlight);
        std::snprintf(name, sizeof name, "TEXT_GROUP_%d", n);
        w.Text(name, -190.0f, y - 8.0f, 2.0f, 0);
    }
    PackageResponses(w);
    return w.s;
}

// The smallest of the packages: a panel, the input object and a title. It writes no rows and takes
// its name as fixed text.
std::string FngTreeDescription() {
    Writer w;
    w.s = "package \"Tree.fng\" \"Tree.fng\"\ntypes auto\n"
          "resource 1 \"FRONTEND\\TEXTURES\\FE_WHITE.tga\" 1 0\nresource 2 \"FONT_ZQF_BODY\" 2 0\n";
    const int panel[3] = {40, 40, 56};
    w.Bar("PANEL", 0.0f, 0.0f, 6.0f, 460.0f, 300.0f, panel, 0);
    w.Object("Image", "INPUT_ON", 0, 0x1, 0);
    EnableMenuInput(w);
    w.Text("TITLE_TEXT", -210.0f, -130.0f, 4.0f, 0);
    PackageResponses(w);
    return w.s;
}

} // namespace kltools
