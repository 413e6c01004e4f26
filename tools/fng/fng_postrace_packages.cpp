// The post-race package descriptions, laid out in the 640 x 480 space
// around the centre. Groups show and hide by their colour's alpha ("SHOW",
// "APPEAR" 255, "HIDE" 0), which their children inherit.
#include "tools/fng/fng_postrace_packages.h"

#include "foundation/base/name_hash.h"
#include "tools/fng/fng_writer.h"

#include <cstring>

namespace kltools {

// Named apart: the package writers share unity batches.
namespace postrace_fng {

// Turns a package name and a row count into the text description of one screen.
// FngPostRaceDescription picks a builder, which fills a Writer of its own and returns the
// collected string. The text is positional: fields, responses and scripts follow the object they
// belong to, so they must be written before the next object is made. A builder starts with the
// package head, adds parents before their children, and closes with the package responses, after
// which just package-level lines may follow. Object ids come from the Writer's counter and tie
// children to parents.
constexpr unsigned kWhite = 0xFFFFFF;

// Collects one description as text. Its object helpers return the new object's id, which callers
// pass as the parent of later objects; there is no other record of the tree. Scripts land on
// whichever object was written last.
struct Writer {
    std::string s;
    // The next object id. It starts at 1 because a parent of 0 means a top-level object.
    int guid = 1;
    bool stringHashes = false; // names hashed case-sensitively (the damage dialog)

    // Writes the low byte first, then the middle and the high one: 0x283048 with alpha 255 becomes
    // "72 48 40 255". Keep that byte order in mind when picking a new colour constant.
    static std::string Colour(unsigned rgb, int alpha) {
        return FngFormat("%u %u %u %d", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, alpha);
    }
    // With stringHashes set the hash is worked out here and written as a number; otherwise the
    // name goes out as hash:"..." for the reader of the description to hash. This covers object
    // names alone: script and message names keep the hash:"..." form in both modes.
    std::string NameHash(const char* name) const {
        return stringHashes ? FngFormat("0x%08X", bStringHash(name)) : FngFormat("hash:\"%s\"", name);
    }
    // Named by text, or by hash when name is null. resource: the index of
    // the package's resources (0 the white texture, 1 the font), 0xFFFF none.
    int Object(const char* kind, const char* name, unsigned hash, unsigned flags, int resource, int parent) {
        // The id is taken before any child can exist, so a parent's id is smaller than its
        // children's within one Writer.
        const int id = guid++;
        if (name) s += FngFormat("object %s \"%s\"\n  OP %d %s 0x%X %d\n", kind, name, id, NameHash(name).c_str(), flags, resource);
        else s += FngFormat("object %s #0x%08X\n  OP %d 0x%08X 0x%X %d\n", kind, hash, id, hash, flags, resource);
        // Parent 0 writes no PA line, which leaves the object at the top level, outside the alpha
        // of the main group.
        if (parent) s += FngFormat("  PA %d\n", parent);
        return id;
    }
    // One colour key at time 0, so the colour is set rather than faded. The script attaches to the
    // object written last; call it before adding a child. The last number of the Sh line is 1 for
    // the scripts here with a track and 0 for those without.
    void ColourScript(const char* name, unsigned rgb, int alpha) {
        s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 1\ntrack Color 0 1\n  Kd 0 %s\n", name, name, Colour(rgb, alpha).c_str());
    }
    // A script without tracks or events: it changes nothing by itself, but gives the object a
    // script of that name to be started.
    void EmptyScript(const char* name) { s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 0\n", name, name); }
    // A group that shows and hides by its alpha; visible: its start.
    int Group(const char* name, unsigned hash, int parent, bool visible = true, unsigned flags = 0) {
        // Groups draw nothing, hence resource 0xFFFF. No position is written either, so children
        // of a plain group are laid out in screen coordinates.
        const int id = Object("Group", name, hash, flags, 0xFFFF, parent);
        // visible sets just the starting alpha. A group made with false still gets the three
        // scripts below and comes up on SHOW or APPEAR.
        s += "  field Color " + Colour(kWhite, visible ? 255 : 0) + "\n  field Size 1.0 1.0 1.0\n";
        ColourScript("SHOW", kWhite, 255);
        ColourScript("APPEAR", kWhite, 255);
        ColourScript("HIDE", kWhite, 0);
        return id;
    }
    // z: nearer objects have the smaller depth (backgrounds 2, the rest 1, texts 0.5).
    int Quad(const char* name, unsigned hash, int parent, float x, float y, float w, float h, unsigned rgb,
             unsigned flags = 0, float z = 1.0f) {
        // Resource 0 is the white texture, so the quad's colour is what shows on screen.
        const int id = Object("Image", name, hash, flags, 0, parent);
        s += FngFormat("  field Color %s\n  field Position %.1f %.1f %.1f\n  field Size %.1f %.1f 1.0\n",
                       Colour(rgb, 255).c_str(), double(x), double(y), double(z), double(w), double(h));
        return id;
    }
    int Text(const char* name, unsigned hash, int parent, float x, float y, int chars = 64) {
        // Resource 1 is the font. The string starts empty, and chars is written as its Sb value;
        // depth 0.5 puts the text in front of quads at the default depth of 1.
        const int id = Object("String", name, hash, 0, 1, parent);
        s += FngFormat("  field Color 255 255 255 255\n  field Position %.1f %.1f 0.5\n  St L\"\"\n  Sb %d\n  Sj 0x5\n",
                       double(x), double(y), chars);
        return id;
    }
    // A help button: a group with a small quad and a label.
    int HelpGroup(const char* name, unsigned hash, int parent, float x, float y) {
        // Adds the group and its quad. A caller that wants a text on the button parents it to the
        // returned id, as Rewards does with its accept button.
        const int id = Group(name, hash, parent);
        Quad(nullptr, FngHashOf(name, hash, "_QUAD"), id, x, y, 120.0f, 20.0f, 0x606060);
        return id;
    }
    // Derives a child's hash from its owner's name, or from its hash when there is no name:
    // 0x109EAA06 with "_QUAD" hashes "OBJ_109EAA06_QUAD". That keeps the quads of several unnamed
    // help buttons apart.
    unsigned FngHashOf(const char* name, unsigned hash, const char* suffix) const {
        const std::string n = name ? std::string(name) + suffix : FngFormat("OBJ_%08X%s", hash, suffix);
        return FngUpperHash(n.c_str());
    }
    // A table row: its quad with the row scripts, and its columns' texts.
    void Row(int r, int columns, int parent, float y) {
        // One word per column, so columns may be 1 to 6; a seventh would read past the array.
        static const char* const kColumns[6] = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"};
        const unsigned rowColour = 0x283048, highlight = 0x5070B0;
        Quad(FngFormat("DATA_ROW_%d", r).c_str(), 0, parent, 0.0f, y, 520.0f, 22.0f, rowColour);
        // The four state scripts belong to the row's quad, so they have to come before the column
        // texts.
        ColourScript("INIT", rowColour, 255);
        ColourScript("UNHIGHLIGHT", rowColour, 255);
        ColourScript("HIGHLIGHT", highlight, 255);
        ColourScript("GREY", 0x303030, 255);
        // Splits the 480 units from -240 to 240 evenly and puts each text at the middle of its
        // share. Three columns give a step of 160 and centres at -160, 0 and 160.
        const float x0 = -240.0f, step = 480.0f / float(columns);
        for (int c = 0; c < columns; ++c)
            Text(FngFormat("COLUMN_%s_R%d", kColumns[c], r).c_str(), 0, parent, x0 + step * float(c) + step / 2.0f, y, 50);
    }
    // The highlight bar with one position script per row ("<prefix><r>", r from 0).
    void HighlightBar(const char* name, const char* prefix, int rows, int parent, float y0, float pitch) {
        Quad(name, 0, parent, -270.0f, y0, 8.0f, 22.0f, 0xFFC000);
        // Writes rows + 1 scripts, and numbers 0 and 1 share the first row's position. With y0
        // -150 and pitch 26, POS0 and POS1 lie at -150, POS2 at -124 and POS12 at 136.
        for (int r = 0; r <= rows; ++r) {
            const std::string script = FngFormat("%s%d", prefix, r);
            // The key repeats the quad's x of -270 because the track sets the whole position, not
            // just y; move both together.
            s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 1\ntrack Position 0 1\n  Tb 0 -270.0 %.1f 1.0\n", script.c_str(),
                           script.c_str(), double(y0 + pitch * float(r > 0 ? r - 1 : 0)));
        }
    }
    // "items<n>" on a background, n 0 to rows.
    void ItemsBackground(const char* name, int rows, int parent, float y, float w) {
        // Depth 2 keeps the background behind the rows, which sit at 1.
        Quad(name, 0, parent, 0.0f, y, w, 20.0f, 0x181820, 0, 2.0f);
        for (int n = 0; n <= rows; ++n) EmptyScript(FngFormat("items%d", n).c_str());
    }
    void Timer(int parent) {
        // Show goes in before the texts so that it belongs to the group and not to a text.
        const int g = Group("TIMER_GROUP", 0, parent);
        EmptyScript("Show");
        Text("ONLINE_TIMER_TITLE", 0, g, 200.0f, -200.0f, 32);
        Text("ONLINE_TIMER", 0, g, 260.0f, -200.0f, 32);
    }
    // The package's main group starts with it: its "Init" script turns the
    // pads on and tells the screen its entry is complete.
    void EntryScript() {
        constexpr unsigned kEnableInput = 0x59BED120, kEngineCommand = 0xFFFFFFFAu, kToGame = 0xFFFFFFFFu;
        // Two events of three values each: the message, its receiver and its time. Input is
        // switched on at 0 and ENTER_COMPLETE follows at 1, within a script of length 2. Call this
        // straight after the group that should carry it.
        s += FngFormat("script \"Init\"\n  Sh hash:\"Init\" 2 0 0\n  EV 0x%08X 0x%08X 0 0x%08X 0x%08X 1\n", kEnableInput,
                       kEngineCommand, FngUpperHash("ENTER_COMPLETE"), kToGame);
    }
    // Hashes without regard to ASCII case: start at 0xFFFFFFFF, then multiply by 33 and add the
    // upper-cased character, wrapping at 32 bits. "a" and "A" both give 0x20, since -33 + 65 is
    // 32.
    static unsigned FngUpperHash(const char* n) {
        unsigned h = 0xFFFFFFFFu;
        for (const char* c = n; *c; ++c) h = h * 33u + unsigned(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
        return h;
    }
    // Assigns the string instead of appending, so it must be the first call: text written earlier
    // would be lost. The order of the two resource lines fixes the indices that Quad (0) and Text
    // (1) use.
    void Head(const char* package) {
        s = FngFormat("package \"%s\" \"%s\"\ntypes auto\nresource 1 \"GLOBAL\\FE_WHITE.tga\" 1 0\n"
                      "resource 2 \"FONT_ZQF_BODY\" 2 0\n",
                      package, package);
    }
    // A leave is over at once; the pads reach the screen.
    void Responses() {
        // Opens the package-level section, so objects must be finished by now. Builders append
        // further Mi blocks right after this call, and those join the same section.
        s += "package-responses\n";
        // Both leave messages are answered with EXIT_COMPLETE directly, with no closing animation
        // in between.
        for (const char* leave : {"LEAVE_BACK", "LEAVE_ACCEPT"})
            s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"EXIT_COMPLETE\"\n", leave);
        // Pad messages are passed on under their own names. Ri 2 marks such a passed-on message in
        // these descriptions, while the blocks with Ri 0 name a script of the object itself.
        for (const char* pad : {"PAD_UP", "PAD_DOWN", "PAD_LEFT", "PAD_RIGHT", "PAD_ACCEPT", "PAD_BACK", "PAD_LTRIGGER",
                                "PAD_RTRIGGER"})
            s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s\"\n", pad, pad);
    }
};

// Centre of the first table row and the distance to the next. Rows are 22 high, so a pitch of 26
// leaves a gap of 4. The highlight bar has to use the same two values to line up.
constexpr float kRowY0 = -150.0f, kRowPitch = 26.0f;

// Puts three layouts under one main group. The one-player layout starts visible, while the
// split-screen and race-day ones start at alpha 0, because they occupy the same part of the
// screen.
std::string Rewards() {
    Writer w;
    w.Head("FEPostRaceRewards.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("REWARDS_BACKDROP", 0, main, 0.0f, 0.0f, 600.0f, 420.0f, 0x101018, 0, 2.0f);
    // The one-player layout.
    const int single = w.Group("MAIN_GROUP_1", 0, main);
    w.Quad("SINGLE_QUAD", 0, single, 0.0f, -40.0f, 520.0f, 200.0f, kFngRewardsSingleQuadColour);
    w.Text(nullptr, 0x0FF1B053u, single, 0.0f, -190.0f);
    w.Text(nullptr, 0x89F47245u, single, -150.0f, -160.0f);
    w.Text(nullptr, 0x3358D38Fu, single, 150.0f, -160.0f);
    w.Text("PLACEMENT_STRING_1", 0, single, 0.0f, -130.0f);
    // Titles and values are paired by index: pair i shares a line at y -100, -76 or -52, title on
    // the left and value on the right.
    const unsigned titles[3] = {0x09C7DD52u, 0x09C7DD53u, 0x09C7DD54u};
    const unsigned values[3] = {0xB7650520u, 0x24BAD990u, 0x24BAD991u};
    for (int i = 0; i < 3; ++i) {
        w.Text(nullptr, titles[i], single, -150.0f, -100.0f + 24.0f * float(i));
        w.Text(nullptr, values[i], single, 150.0f, -100.0f + 24.0f * float(i));
    }
    const char* const lines[7] = {"POSITION_2", "POSITION_3", "POSITION_5", "POSITION_4", "POSITION_6", "POSITION", "POSITION_1"};
    // The array order, not the number in the name, decides the place. The first five alternate
    // left and right and the last two are centred, each 20 below the one before: POSITION_5 at
    // index 2 lands at x -150, y 20, and POSITION_1 at y 100.
    for (int i = 0; i < 7; ++i) w.Text(lines[i], 0, single, i < 5 ? (i % 2 ? 150.0f : -150.0f) : 0.0f, -20.0f + 20.0f * float(i));
    const int cash = w.Group(nullptr, 0x39118F5Cu, single);
    w.Text("REWARD_TEXT_1", 0, cash, 0.0f, 130.0f);
    // The bars share one centre, as do the three narrow markers written after them, so these are
    // starting places on top of each other.
    for (const char* part : {"WIN_BAR", "DOMINATE_BAR", "SCORE_BACKING_1"}) w.Quad(part, 0, single, 0.0f, 160.0f, 200.0f, 6.0f, 0x404040);
    for (unsigned part : {0xB87114D0u, 0x1334EC3Bu, 0x8D1B5575u}) w.Quad(nullptr, part, single, 0.0f, 160.0f, 4.0f, 6.0f, 0xA0A0A0);
    // The split-screen layout: hidden until it appears.
    const int split = w.Group(nullptr, 0xE560F4BBu, main, false);
    w.Text("PLAYER_NAME", 0, split, -150.0f, -160.0f);
    w.Text(nullptr, 0x6CDBFFBFu, split, 150.0f, -160.0f);
    w.Text(nullptr, 0x0FF1B054u, split, 0.0f, -190.0f);
    w.Text("PLACEMENT_STRING_2", 0, split, 0.0f, -130.0f);
    w.Text("POSITION_POINTS_TITLE", 0, split, -150.0f, -100.0f);
    w.Text(nullptr, 0x421464FFu, split, -150.0f, -76.0f);
    w.Text("TARGET_TIME_HEADER", 0, split, -150.0f, -52.0f);
    // Counts lines of 24 from y -100, which sets the three values beside the labels just written
    // at -100, -76 and -52.
    int row = 0;
    for (const char* v : {"POSITION_POINTS", "DAMAGE_POINTS", "TARGET_TIME_POINTS"})
        w.Text(v, 0, split, 150.0f, -100.0f + 24.0f * float(row++));
    // Restarts the count for the lower block: five texts alternating left and right, then two
    // centred ones. The comma in the loop body raises row after the text has used it for both x
    // and y.
    row = 0;
    for (const char* t : {"TARGET_TIME_TITLE", "TARGET_TIME_VALUE", "FINISH_TIME_TITLE", "FINISH_TIME_VALUE", "DIFFERENCE_VALUE",
                          "POSITION_POINTS_VALUE", "DAMAGE_VALUE"})
        w.Text(t, 0, split, row < 5 ? (row % 2 ? 150.0f : -150.0f) : 0.0f, -20.0f + 20.0f * float(row)), ++row;
    // The race-day layout: hidden until shown.
    const int dday = w.Group("GROUP_4", 0, main, false);
    w.Quad("DDAY_QUAD", 0, dday, kFngRewardsDDayQuadX, kFngRewardsDDayQuadY, 400.0f, 160.0f, kFngRewardsDDayQuadColour);
    w.Text("DDAY_TEXT", 0, dday, 0.0f, -40.0f);
    const int accept = w.HelpGroup("HELP_CONTINUE_GROUP", 0, main, -200.0f, 200.0f);
    w.Text(nullptr, 0xF6630882u, accept, -200.0f, 200.0f, 32);
    w.HelpGroup("HELP_BACK_GROUP", 0, main, 0.0f, 200.0f);
    w.HelpGroup("HELP_SHADOW_GROUP", 0, main, 200.0f, 200.0f);
    w.Timer(main);
    w.Responses();
    // The layout drops its top line on "FORMAT".
    w.s += "  Mi hash:\"FORMAT\"\n  MC 1\n  Ri 2\n  Ru hash:\"FORMAT\"\n";
    return w.s;
}

// A single panel with the entry script and the usual responses; it has no texts or tables.
std::string RewardsSplit() {
    Writer w;
    w.Head("FePostRaceRewards_Split.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("SPLIT_QUAD", 0, main, 0.0f, 0.0f, 520.0f, 300.0f, kFngRewardsSingleQuadColour);
    w.Responses();
    return w.s;
}

// A table page: the rows, their highlight bar and the shared groups.
std::string Table(const char* package, int rows, int columns, bool stats) {
    // Leaves the description open, without package responses, so that callers can still add
    // objects. Each caller has to finish with Responses itself.
    Writer w;
    w.Head(package);
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    // A page that is not a statistics page gets items0 to items12 whatever its row count; a
    // statistics page gets items0 up to its own number of rows.
    w.ItemsBackground("BASEPOLY", stats ? rows : 12, main, kRowY0 - 30.0f, 560.0f);
    w.ItemsBackground("BACKING", stats ? rows : 12, main, kRowY0 - 50.0f, 580.0f);
    w.Text("MAIN_TITLE", 0, main, 0.0f, -200.0f);
    w.Text("PLACEMENT_STRING", 0, main, 0.0f, -180.0f);
    for (int r = 1; r <= rows; ++r) w.Row(r, columns, main, kRowY0 + kRowPitch * float(r - 1));
    w.HighlightBar("HIGHLIGHT_BAR", "POS", rows, main, kRowY0, kRowPitch);
    w.HelpGroup("HELP_CONTINUE_GROUP", 0, main, -200.0f, 200.0f);
    w.HelpGroup("HELP_STANDINGS_GROUP", 0, main, 200.0f, 200.0f);
    w.Timer(main);
    return w.s;
}

std::string Results(const char* package, int rows) {
    Writer w;
    // Table's string replaces the empty one here. No objects are added afterwards, so this
    // Writer's counter can stay at 1. A row count of 0 means 12.
    w.s = Table(package, rows ? rows : 12, 3, false);
    w.Responses();
    return w.s;
}

std::string Stats(int rows) {
    Writer w;
    // Table numbers its objects with a Writer of its own, and that count does not come back.
    // Starting at 1000 keeps the ids added here clear of them: eight rows with three columns use 1
    // to 45.
    w.guid = 1000;
    w.s = Table("FePostRaceStats.fng", rows ? rows : 8, 3, true);
    // From here the objects have parent 0, so showing or hiding MAIN_GROUP does not change them.
    w.Text(nullptr, 0x889D72F6u, 0, 0.0f, -220.0f);
    w.Quad("LEFT_TOGGLE_1", 0, 0, -290.0f, -220.0f, 16.0f, 16.0f, 0xE0E0E0);
    w.Quad("RIGHT_TOGGLE_1", 0, 0, 290.0f, -220.0f, 16.0f, 16.0f, 0xE0E0E0);
    // Flag 0x1 is the value that kFlagStartsHidden names further down.
    for (const char* art : {"DOTS", "DOTS_3"}) w.Quad(art, 0, 0, 0.0f, 0.0f, 300.0f, 4.0f, 0xC02020, 0x1);
    for (unsigned art : {0x3968B8F5u, 0x7EEBB9B3u, 0x7C73CA77u, 0xD9872AE0u, 0xAE1271D4u})
        w.Quad(nullptr, art, 0, 0.0f, 210.0f, 20.0f, 20.0f, 0x808080);
    w.Responses();
    return w.s;
}

std::string MultiClass(int rows) {
    Writer w;
    // Starts past the ids Table hands out, as in Stats.
    w.guid = 1000;
    // Rows 1-4 scroll; rows 5 and 6 are the class results.
    w.s = Table("FePostRaceMultiClass.fng", rows ? rows : 6, 3, true);
    // The digit at index 6 of the name gives the column: HEADER1 at -160, HEADER2 at 0 and HEADER3
    // at 160, the same centres Row uses for three columns.
    for (const char* header : {"HEADER1", "HEADER2", "HEADER3"}) w.Text(header, 0, 0, -160.0f + 160.0f * float(header[6] - '1'), -170.0f);
    w.Quad(nullptr, 0xF00DACCDu, 0, 0.0f, 180.0f, 500.0f, 2.0f, 0x808080);
    w.Responses();
    return w.s;
}

std::string PlayerListPackage(int rows) {
    Writer w;
    w.Head("FePostRacePlayerList.fng");
    // The default is settled before any use, because the rows, both highlight bars and the items
    // messages at the end must agree on the count.
    if (rows == 0) rows = 12;
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Text("FONT_ZQF_TITLE", 0, main, 0.0f, -210.0f);
    for (int c = 2; c <= 6; ++c) w.Text(FngFormat("COLUMN_%d_TITLE", c).c_str(), 0, main, -240.0f + 80.0f * float(c - 1), -180.0f, 32);
    // Six columns is the most Row has names for.
    for (int r = 1; r <= rows; ++r) w.Row(r, 6, main, kRowY0 + kRowPitch * float(r - 1));
    w.HighlightBar("HIGHLIGHT_BAR", "POS", rows, main, kRowY0, kRowPitch);
    // The second bar starts in the same place as the first and has its own APOS scripts, so the
    // two can be moved independently.
    w.HighlightBar("HIGHLIGHT_BAR_P2", "APOS", rows, main, kRowY0, kRowPitch);
    w.HelpGroup("HELP_CONTINUE_GROUP", 0, main, -200.0f, 200.0f);
    w.HelpGroup("HELP_STANDINGS_GROUP", 0, main, 200.0f, 200.0f);
    w.Timer(main);
    w.Responses();
    // Passes on items0 to items<rows>. These blocks rely on Responses having just opened the
    // package-level section.
    for (int n = 0; n <= rows; ++n) w.s += FngFormat("  Mi hash:\"items%d\"\n  MC 1\n  Ri 2\n  Ru hash:\"items%d\"\n", n, n);
    return w.s;
}

std::string DamageDialog() {
    Writer w;
    w.Head("FeDamageDialog.fng");
    w.s += "buttons 3\n";
    // Must be set before the first object: names already written would keep the other form of
    // hash, and the dialog's objects would then be hashed in two ways.
    w.stringHashes = true;
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("DIALOG_PANEL", 0, main, 0.0f, 0.0f, 460.0f, 300.0f, 0x283040, 0, 2.0f);
    w.Text("REPAIR_TITLE_LABEL", 0, main, 0.0f, -130.0f);
    w.Text("BODY_TEXT", 0, main, 0.0f, -100.0f, 160);
    const int cash = w.Group("CASH_GROUP", 0, main);
    w.Text("CURRENT_CASH_LABEL", 0, cash, -120.0f, -60.0f);
    w.Text("CURRENT_CASH_DATA", 0, cash, 120.0f, -60.0f);
    w.Text("REPAIR_COST_LABEL", 0, main, -120.0f, -36.0f);
    w.Text("REPAIR_COST_DATA", 0, main, 120.0f, -36.0f);
    w.Text(nullptr, 0x65CF62EDu, main, -120.0f, -12.0f);
    w.Text(nullptr, 0x666AE0D7u, main, 120.0f, -12.0f);
    for (int bar = 1; bar <= 3; ++bar) {
        // The bars lie side by side at x -80, 0 and 80 and start in the UNFILLED colour.
        w.Quad(FngFormat("DAMAGE_BAR_%d", bar).c_str(), 0, main, -80.0f + 80.0f * float(bar - 1), 30.0f, 70.0f, 16.0f, 0x404040);
        w.ColourScript("FILLED", 0xE03020, 255);
        w.ColourScript("UNFILLED", 0x404040, 255);
    }
    // One hash per button from left to right; the count matches the "buttons 3" line above.
    const unsigned buttons[3] = {0xD869BC97u, 0x2563F958u, 0x725E3619u};
    for (int b = 0; b < 3; ++b) {
        // Written through Object rather than Group because a button needs its own flag, a position
        // and highlight scripts instead of the show and hide ones. Its starting colour of 120
        // equals UNHIGHLIGHT's 0x787878.
        const int id = w.Object("Group", nullptr, buttons[b], 0x10000000, 0xFFFF, main);
        w.s += FngFormat("  field Color 120 120 120 255\n  field Position %.1f 100.0 0.0\n  field Size 1.0 1.0 1.0\n",
                         double(-150.0f + 150.0f * float(b)));
        // A press is passed on as a message, while the two highlight messages start the button's
        // own scripts, which are written just below under the same names.
        w.s += "responses\n  Mi hash:\"BUTTON_PRESSED\"\n  MC 1\n  Ri 2\n  Ru hash:\"BUTTON_PRESSED\"\n"
               "  Mi hash:\"BUTTON_HIGHLIGHT\"\n  MC 1\n  Ri 0\n  Ru hash:\"HIGHLIGHT\"\n"
               "  Mi hash:\"BUTTON_UNHIGHLIGHT\"\n  MC 1\n  Ri 0\n  Ru hash:\"UNHIGHLIGHT\"\n";
        w.ColourScript("HIGHLIGHT", kWhite, 255);
        w.ColourScript("UNHIGHLIGHT", 0x787878, 255);
        // Flipping the lowest bits gives the children hashes of their own: 0xD869BC97 yields
        // 0xD869BC96 for the quad and 0xD869BC95 for the text.
        w.Quad(nullptr, buttons[b] ^ 0x1u, id, -150.0f + 150.0f * float(b), 100.0f, 130.0f, 28.0f, 0xC07000);
        w.Text(nullptr, buttons[b] ^ 0x2u, id, -150.0f + 150.0f * float(b), 100.0f, 32);
    }
    w.Responses();
    // The package hides its cash lines and its first button when told.
    w.s += "  Mi hash:\"HIDE_CASH\"\n  MC 1\n  Ri 2\n  Ru hash:\"HIDE_CASH\"\n";
    w.s += "  Mi hash:\"2BUTTONS\"\n  MC 1\n  Ri 2\n  Ru hash:\"2BUTTONS\"\n";
    return w.s;
}


// ---- The practice menu, the race's overlays and photo mode ----

// A button group by name, at x on the button row, with its quad and text.
void OverlayButton(Writer& w, const char* name, const char* text, int parent, float x, float y) {
    // The same button flag as in the damage dialog. The name must be given, since no hash is
    // passed to stand in for it.
    const int id = w.Object("Group", name, 0, 0x10000000, 0xFFFF, parent);
    w.s += FngFormat("  field Color 255 255 255 255\n  field Position %.1f %.1f 0.0\n  field Size 1.0 1.0 1.0\n",
                     double(x), double(y));
    w.s += "responses\n  Mi hash:\"BUTTON_HIGHLIGHT\"\n  MC 1\n  Ri 0\n  Ru hash:\"HIGHLIGHT\"\n"
           "  Mi hash:\"BUTTON_UNHIGHLIGHT\"\n  MC 1\n  Ri 0\n  Ru hash:\"UNHIGHLIGHT\"\n";
    w.ColourScript("HIGHLIGHT", kWhite, 255);
    w.ColourScript("UNHIGHLIGHT", 0x787878, 255);
    // The group places the button: its quad and text lie at the group's origin.
    w.Quad(nullptr, w.FngHashOf(name, 0, "_QUAD"), id, 0.0f, 0.0f, 130.0f, 28.0f, kFngPracticeButtonColour);
    w.Text(text, 0, id, 0.0f, 0.0f, 32);
}

std::string PracticeMenu() {
    Writer w;
    w.Head("FePracticeMenu.fng");
    // Has to match the number of OverlayButton calls below; a new button changes both.
    w.s += "buttons 3\n";
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PRACTICE_PANEL", 0, main, 0.0f, 0.0f, 460.0f, 220.0f, kFngPracticePanelColour, 0, 2.0f);
    w.Text("MAIN_STRING_2", 0, main, -120.0f, -70.0f);
    w.Text("MAIN_STRING_3", 0, main, 120.0f, -70.0f);
    w.Text("MAIN_STRING", 0, main, -120.0f, -40.0f);
    w.Text("MAIN_STRING_1", 0, main, 120.0f, -40.0f);
    const int bottom = w.Group("BOTTOM_GROUP", 0, main);
    // These belong to BOTTOM_GROUP, so they come before the first button is added to it. They are
    // empty: starting one moves no button.
    for (const char* script : {"ONE_BUTTON", "TWO_BUTTON", "THREE_BUTTON"}) w.EmptyScript(script);
    OverlayButton(w, "BUTTON_1_SMALL", "TEXT_GROUP_1", bottom, -150.0f, 60.0f);
    OverlayButton(w, "BUTTON_2_SMALL", "TEXT_GROUP_2", bottom, 0.0f, 60.0f);
    OverlayButton(w, "BUTTON_3_SMALL", "TEXT_GROUP_3", bottom, 150.0f, 60.0f);
    w.Responses();
    return w.s;
}

std::string TotaledOverlay() {
    Writer w;
    w.Head("TotaledOverlay.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("TOTALED_QUAD", 0, main, 0.0f, -150.0f, 360.0f, 60.0f, kFngTotaledQuadColour);
    // Uses Object directly because Text writes an empty string, and this caption carries fixed
    // words.
    const int caption = w.Object("String", "TOTALED_TEXT", 0, 0, 1, main);
    w.s += "  field Color 255 255 255 255\n  field Position 0.0 -150.0 0.5\n  St L\"CAR TOTALLED\"\n  Sb 32\n  Sj 0x5\n";
    (void)caption;
    w.HelpGroup("HELP_CONTINUE_GROUP", 0, main, 0.0f, 200.0f);
    w.Responses();
    return w.s;
}

// The spectator overlay: its caption, the shared timer group and the full
// leaderboard's twelve rows with the target line, as the HUD's list has them.
std::string SpectatorOverlay() {
    Writer w;
    w.Head("SpectatorOverlay.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("SPECTATOR_QUAD", 0, main, 0.0f, 200.0f, 300.0f, 30.0f, kFngSpectatorQuadColour);
    w.Timer(main);
    const int board = w.Group("LEADERBOARDGROUP", 0, main, false);
    // Fades for the whole board, 250 long, added next to the instant scripts Group has already
    // written. They must precede the backing group or they would attach to that.
    w.s += "script \"FADEIN\"\n  Sh hash:\"FADEIN\" 250 0 1\ntrack Color 0 250\n  Kd 0 255 255 255 255\n"
           "script \"FADEOUT\"\n  Sh hash:\"FADEOUT\" 250 0 1\ntrack Color 0 250\n  Kd 0 255 255 255 0\n";
    const int backing = w.Group("LBBACKING_BOTTOM", 0, board);
    // POS<n> scales the backing's height to n thirteenths: POS1 gives 0.0769 and POS13 the full
    // 1.0. The quad is 234 high, which is 13 lines of 18, the row pitch used below.
    for (int n = 1; n <= 13; ++n)
        w.s += FngFormat("script \"POS%d\"\n  Sh hash:\"POS%d\" 1 0 1\ntrack Size 0 1\n  Tb 0 1.0 %.4f 1.0\n", n, n,
                         double(n) / 13.0);
    // Depth 1.9 keeps the backing behind the voice icons at 1 and the texts at 0.5.
    w.Quad("LB_BACKING_QUAD", 0, backing, -240.0f, -110.0f, 150.0f, 234.0f, kFngSpectatorBoardColour, 0, 1.9f);
    for (int i = 1; i <= 12; ++i) {
        // Row 1 lies at -218 and row 12 at -20, so the target line at y 20 stays clear of them.
        const float y = -218.0f + float(i - 1) * 18.0f;
        const int row = w.Group(FngFormat("RACER_%d", i).c_str(), 0, board);
        // The Sc line names APPEAR, which Group has just written for this row; dropping it there
        // would leave this reference without a script.
        w.s += "script \"LEAVE\"\n  Sh hash:\"LEAVE\" 150 0 1\n  Sc hash:\"APPEAR\"\ntrack Color 0 150\n  Kd 0 255 255 255 0\n";
        w.Text(FngFormat("POSITION_%d", i).c_str(), 0, row, -300.0f, y, 8);
        w.Text(FngFormat("RACER_POSITION_%d", i).c_str(), 0, row, -230.0f, y, 32);
        w.Quad(FngFormat("VOIP_ICON_RACER_%d", i).c_str(), 0, row, -180.0f, y, 8.0f, 8.0f, kWhite);
        // Alpha 0 makes the icon vanish while its row stays visible.
        w.ColourScript("VOIP_UNAVAILABLE", kWhite, 0);
    }
    w.Quad("BASEPOLY_6", 0, board, -240.0f, 20.0f, 150.0f, 18.0f, kFngSpectatorBoardColour);
    // The target line's two texts continue the numbering of the rows' RACER_POSITION_1 to 12, so
    // adding a row would make the names clash.
    w.Text("RACER_POSITION_13", 0, board, -270.0f, 20.0f, 32);
    w.Text("RACER_POSITION_14", 0, board, -200.0f, 20.0f, 32);
    w.Responses();
    return w.s;
}

std::string PhotoMode() {
    Writer w;
    w.Head("FePhotoMode.fng");
    const int main = w.Group("MAIN_GROUP", 0, 0);
    w.EntryScript();
    w.Quad("PHOTO_BAR", 0, main, 0.0f, 210.0f, 600.0f, 30.0f, kFngPhotoModeBarColour);
    w.Text("WINDTUNNEL_TEXT", 0, main, 0.0f, 210.0f, 96);
    // Known by hash alone, so its quad is named from "OBJ_4530BBA3_QUAD".
    const int photo = w.HelpGroup(nullptr, 0x4530BBA3u, main, 240.0f, 180.0f);
    (void)photo;
    // This quad and the next share one place and size, so showing both at once would stack them.
    w.Quad("DPAD", 0, main, -270.0f, 210.0f, 20.0f, 20.0f, 0xE0E0E0);
    w.Quad("CONTROLLER_ICON_3", 0, main, -270.0f, 210.0f, 20.0f, 20.0f, 0xA0A0A0);
    w.Responses();
    for (const char* message : {"SET_WIDESCREEN", "SET_STANDARD", "START", "PLATFORM_WII"})
        w.s += FngFormat("  Mi hash:\"%s\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s\"\n", message, message);
    return w.s;
}

// The event matchup screen: its three layouts' rows, each a group that
// starts hidden (the screen shows the rows it fills) holding a solid quad,
// the racer's icon and the row's texts; the layouts' titles, the row-count
// groups, the buttons, the two backgrounds and the timer.
constexpr unsigned kFlagStartsHidden = 0x1;

// format must hold exactly one %d, which takes the row number. The scripts follow the quad at once
// so that they attach to it; Init brings back the plain row colour after a player's highlight.
void MatchupRowBackground(Writer& w, const char* format, int r, int parent, float x, float y, float width) {
    w.Quad(FngFormat(format, r).c_str(), 0, parent, x, y, width, 22.0f, kFngMatchupRowColour);
    w.ColourScript("Init", kFngMatchupRowColour, 255);
    w.ColourScript("HIGHLIGHT_P1", kFngMatchupPlayer1Colour, 255);
    w.ColourScript("HIGHLIGHT_P2", kFngMatchupPlayer2Colour, 255);
}

// The marked racer's icon: its "Init" lights it, which the package's start does too.
void MatchupIcon(Writer& w, const char* format, int r, int parent, float x, float y) {
    // Depth 0.8 sets the icon in front of the row's background at 1 and behind its texts at 0.5.
    w.Quad(FngFormat(format, r).c_str(), 0, parent, x, y, 10.0f, 10.0f, 0xE0B000, 0, 0.8f);
    w.ColourScript("Init", 0xE0B000, 255);
    w.ColourScript("OFF", 0xE0B000, 0);
}

std::string EventMatchup(int rows) {
    Writer w;
    w.Head("FeEventMatchup.fng");
    // Brings the count into 1 to 8; both 0 and 12 become 8. The second half of the divided table
    // is laid out for rows 5 to 8.
    if (rows <= 0 || rows > 8) rows = 8;
    // The layout scripts replace the main group's first script as the screen
    // is built, so the entry (pads on, entry complete) runs on a group of its own.
    w.Group("MATCHUP_ENTRY", 0, 0);
    w.EntryScript();
    // Each layout's script tells the table titles which layout is up: only
    // its own show. A title the screen never prints has no text, and one left
    // showing would read as the language's missing-text mark.
    const int main = w.Group("MAIN_GROUP", 0, 0);
    // Each layout script sends its own <layout>_TITLES message. The targets section at the end
    // delivers it to the four titles, and each title answers with SHOW or HIDE.
    for (const char* layout : {"SINGLE", "DOUBLE", "DIVIDED"})
        w.s += FngFormat("script \"%s\"\n  Sh hash:\"%s\" 1 0 0\n  EV hash:\"%s_TITLES\" 0xFFFFFFFC 0\n", layout, layout, layout);
    w.Quad(nullptr, 0x7119FDAAu, main, 0.0f, 0.0f, 600.0f, 420.0f, 0x101018, 0, 3.0f);
    w.Quad(nullptr, 0xFCEC9630u, main, 0.0f, 0.0f, 580.0f, 400.0f, 0x141420, 0, 2.5f);
    w.Group(nullptr, 0xCA8F8FF7u, main);
    w.Group(nullptr, 0x034219D0u, main);
    // Ties each title to its layout. DIVIDED has two, one above each half of its table.
    const struct {
        const char* mName; // null: known by its hash
        unsigned mHash;
        float mY;
        const char* mLayout;
    } titles[] = {{nullptr, 0xAD99D3F0u, -185.0f, "SINGLE"},
                  {"DL_TABLE_TITLE", 0, -185.0f, "DOUBLE"},
                  {"DIVIDED_TABLE_TITLE1", 0, -185.0f, "DIVIDED"},
                  {"DIVIDED_TABLE_TITLE2", 0, -10.0f, "DIVIDED"}};
    // Collects the title ids, each with a leading space so the list can follow the message name
    // directly. With the objects made so far it becomes " 7 8 9 10".
    std::string titleTargets;
    for (const auto& t : titles) {
        const int id = w.Text(t.mName, t.mHash, main, 0.0f, t.mY);
        w.s += "responses\n";
        // Each title answers all three messages, so a change of layout also hides the titles of
        // the previous one. For DOUBLE_TITLES, DL_TABLE_TITLE shows and the other three hide.
        for (const char* layout : {"SINGLE", "DOUBLE", "DIVIDED"})
            w.s += FngFormat("  Mi hash:\"%s_TITLES\"\n  MC 1\n  Ri 0\n  Ru hash:\"%s\"\n", layout,
                             std::strcmp(layout, t.mLayout) == 0 ? "SHOW" : "HIDE");
        w.ColourScript("SHOW", kWhite, 255);
        w.ColourScript("HIDE", kWhite, 0);
        titleTargets += FngFormat(" %d", id);
    }
    // Each row number yields three groups, one per layout. They start hidden by flag while their
    // colour keeps alpha 255, so clearing the flag is enough to make them visible.
    for (int r = 1; r <= rows; ++r) {
        const float y = kRowY0 + kRowPitch * float(r - 1);
        // The single line.
        int g = w.Group(FngFormat("SINGLE_LINE_DATA_ROW_%d", r).c_str(), 0, main, true, kFlagStartsHidden);
        MatchupRowBackground(w, "BG_R%d", r, g, 0.0f, y, 520.0f);
        MatchupIcon(w, "ORG_ICON_R%d", r, g, -250.0f, y);
        w.Text(FngFormat("COLUMN_ONE_R%d", r).c_str(), 0, g, -200.0f, y, 50);
        w.Text(FngFormat("COLUMN_TWO_R%d", r).c_str(), 0, g, -40.0f, y, 50);
        w.Text(FngFormat("COLUMN_THREE_R%d", r).c_str(), 0, g, 160.0f, y, 50);
        // The head-to-head pairs: left racer, separator, right racer.
        g = w.Group(FngFormat("DOUBLE_LINE_DATA_ROW_%d", r).c_str(), 0, main, true, kFlagStartsHidden);
        MatchupRowBackground(w, "DL_BG_LEFT_R%d", r, g, -140.0f, y, 240.0f);
        MatchupRowBackground(w, "DL_BG_RIGHT_R%d", r, g, 140.0f, y, 240.0f);
        MatchupIcon(w, "DL_ORG_ICON_LEFT_R%d", r, g, -265.0f, y);
        // Two lines per racer, 6 above and below the row's centre, within its height of 22.
        w.Text(FngFormat("DL_COLUMN_TWO_TEXT1_R%d", r).c_str(), 0, g, -200.0f, y - 6.0f, 50);
        w.Text(FngFormat("DL_COLUMN_TWO_TEXT2_R%d", r).c_str(), 0, g, -200.0f, y + 6.0f, 50);
        w.Text(FngFormat("DL_COLUMN_THREE_TEXT1_R%d", r).c_str(), 0, g, 0.0f, y, 50);
        w.Text(FngFormat("DL_COLUMN_FOUR_TEXT1_R%d", r).c_str(), 0, g, 200.0f, y - 6.0f, 50);
        w.Text(FngFormat("DL_COLUMN_FOUR_TEXT2_R%d", r).c_str(), 0, g, 200.0f, y + 6.0f, 50);
        // The divided table: rows 1-4 on top, 5-8 below the second title.
        const float dy = r <= 4 ? kRowY0 + kRowPitch * float(r - 1) : 10.0f + kRowPitch * float(r - 4);
        // Uses dy instead of y: rows 1 to 4 run from -150 to -72, and rows 5 to 8 from 36 to 114,
        // leaving room for the second title at -10.
        g = w.Group(FngFormat("DIVIDED_TABLE_DATA_ROW_%d", r).c_str(), 0, main, true, kFlagStartsHidden);
        MatchupRowBackground(w, "DIVIDED_TABLE_BG_R%d", r, g, 0.0f, dy, 520.0f);
        MatchupIcon(w, "DIV_ORG_ICON_R%d", r, g, -250.0f, dy);
        w.Text(FngFormat("DIV_COLUMN_ONE_R%d", r).c_str(), 0, g, -200.0f, dy, 50);
        w.Text(FngFormat("DIV_COLUMN_TWO_R%d", r).c_str(), 0, g, -40.0f, dy, 50);
        w.Text(FngFormat("DIV_COLUMN_THREE_R%d", r).c_str(), 0, g, 160.0f, dy, 50);
    }
    const int accept = w.HelpGroup("HELP_CONTINUE_GROUP", 0, main, -200.0f, 200.0f);
    w.Text(nullptr, 0xF6630882u, accept, -200.0f, 200.0f, 32);
    // Applies to the string written just before it, so nothing may come between the two.
    w.s += "  SH 0xF6630882\n"; // the accept button's label: the language's "CONTINUE"
    w.HelpGroup(nullptr, 0x109EAA06u, main, 200.0f, 200.0f);
    w.Timer(main);
    w.Responses();
    // The results' way to the statistics page.
    w.s += "  Mi hash:\"PAD_BUTTON4\"\n  MC 1\n  Ri 2\n  Ru hash:\"PAD_BUTTON4\"\n";
    // The row counts and the players' highlights are the package's own messages.
    for (int n = 0; n <= 8; ++n)
        for (const char* prefix : {"SL_LINES_", "DL_LINES_", "DIV_T_LINES_", "DIV_B_LINES_"})
            w.s += FngFormat("  Mi hash:\"%s%d\"\n  MC 1\n  Ri 2\n  Ru hash:\"%s%d\"\n", prefix, n, prefix, n);
    for (int r = 1; r <= 8; ++r)
        w.s += FngFormat("  Mi hash:\"HIGHLIGHT_%d_P1\"\n  MC 1\n  Ri 2\n  Ru hash:\"HIGHLIGHT_%d_P1\"\n", r, r);
    // The count must equal the number of Mt lines written below, one per layout.
    w.s += "targets\n  Tc 3\n";
    for (const char* layout : {"SINGLE", "DOUBLE", "DIVIDED"})
        w.s += FngFormat("  Mt hash:\"%s_TITLES\"%s\n", layout, titleTargets.c_str());
    return w.s;
}

} // namespace postrace_fng

std::string FngPostRaceDescription(const char* packageName, int tableRows) {
    using namespace postrace_fng;
    // A null name gives an empty string, as does an unknown one at the end, so callers can test
    // for an empty result.
    if (packageName == nullptr) return {};
    // The comparison is exact and case-sensitive, which matters because some names here begin with
    // "FE" and others with "Fe".
    auto is = [packageName](const char* name) { return std::strcmp(packageName, name) == 0; };
    if (is("FEPostRaceRewards.fng")) return Rewards();
    if (is("FePostRaceRewards_Split.fng")) return RewardsSplit();
    // Two packages share this layout; the name is passed on because it goes into the package head.
    if (is("FePostRaceResults.fng") || is("DEMO_FEWiiPostRaceResults.fng")) return Results(packageName, tableRows);
    // tableRows matters just to the table pages and the matchup screen. A 0 picks the default: 12
    // for results and the player list, 8 for statistics and the matchup, 6 for the class results.
    if (is("FePostRaceStats.fng")) return Stats(tableRows);
    if (is("FePostRaceMultiClass.fng")) return MultiClass(tableRows);
    if (is("FePostRacePlayerList.fng")) return PlayerListPackage(tableRows);
    if (is("FeDamageDialog.fng")) return DamageDialog();
    if (is("FePracticeMenu.fng")) return PracticeMenu();
    if (is("TotaledOverlay.fng")) return TotaledOverlay();
    if (is("SpectatorOverlay.fng")) return SpectatorOverlay();
    if (is("FePhotoMode.fng")) return PhotoMode();
    if (is("FeEventMatchup.fng")) return EventMatchup(tableRows);
    return {};
}

} // namespace kltools
