// The event matchup screen ("FeEventMatchup.fng"): the racers of an event
// as a table, before the race (who races whom, their cars and horsepower)
// and after it (the results). The table has one of three layouts, chosen by
// the class-wide table type before the screen is built: a single-line list,
// a double-line list of head-to-head pairs, or a list divided into a top
// and a bottom table of four rows each. The screen only shows; the
// pre-race matchup and race-result flows fill it.
#pragma once
#include "data/dal_hud_matchup.h"
#include "fe/ingame/flows/postrace_screens.h"
#include "fe/ui/widgets/array_scroller.h"
#include "platform/os_types.h"

// The layout the next matchup screen is built in, set by the flows from the
// data layer's matchup type before they push the screen. The data layer's
// three orders are the three layouts: by horsepower is the single line, by
// grid the head-to-head pairs, by class the divided table.
namespace FEEventMatchup {
inline constexpr eEventTableType kSingleLine = kByHorsePower;
inline constexpr eEventTableType kDoubleLine = kByGrid;
inline constexpr eEventTableType kDivided = kByClass;
inline eEventTableType keTableType = kSingleLine;
// The data layer leaves its matchup type unset (below 0) for the race types
// it has no table for and without a race: such a race takes the single line.
inline eEventTableType TableTypeOf(int matchupType) {
    return matchupType >= 0 ? eEventTableType(matchupType) : kSingleLine;
}
} // namespace FEEventMatchup

// A single-line or divided row: three texts, the row's index and the
// racer's type (0 another racer, 1 the first local player, 2 the second, 3
// a racer its opponent data marks). Each text keeps at most kTextChars - 1
// characters: the data layer's texts are longer than a row has room for.
struct FEEventMatchupDatum : public ArrayDatum {
    static constexpr int kTextChars = 50;
    static constexpr int kLabels = 3;
    FEEventMatchupDatum(const char* label0, const char* label1, const char* label2, u32 racerType, u32 index);
    virtual const char* GetLabel(int i); // "" outside the three
    virtual void SetLabel(int i, const char* text);

    char mLabels[kLabels][kTextChars] = {};
    u32 mIndex;
    u32 mRacerType;
};

// A head-to-head row: six texts (left name and car or result, a separator,
// a spare, right name and car or result), two numbers and the two racers'
// types. Each text keeps at most kTextChars - 1 characters.
struct FEDoubleLineDatum : public ArrayDatum {
    static constexpr int kTextChars = 50;
    static constexpr int kTexts = 6;
    FEDoubleLineDatum(u32 first, u32 second, u32 leftType, u32 rightType, const char* text0, const char* text1,
                      const char* text2, const char* text3, const char* text4, const char* text5);
    const char* GetText(int i) const { return i >= 0 && i < kTexts ? mTexts[i] : ""; }

    char mTexts[kTexts][kTextChars] = {};
    u32 mFirst, mSecond;
    u32 mLeftType, mRightType;
};

// The highlight a racer's type gives its row: the players' backgrounds run
// their colour, a marked racer's icon comes on; other racers keep the row
// as it is.
void FEMatchupHighlight(u32 racerType, FEObject* background, FEObject* icon);

class FESingleLineMatchupSlot : public ArraySlot {
public:
    FESingleLineMatchupSlot(FEObject* row, FEObject* background, FEObject* icon, FEObject* const texts[3], int index);
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;
    // Row r (1-8) of the single-line (divided false) or divided layout; null
    // unless the row object, its background, icon and three texts are all there.
    static FESingleLineMatchupSlot* Make(const char* package, int row, bool divided);

    FEObject* mBackground;
    FEObject* mIcon;
    FEObject* mTexts[3];
    int mIndex;
};

class FEDoubleLineMatchupSlot : public ArraySlot {
public:
    FEDoubleLineMatchupSlot(FEObject* row, FEObject* leftBackground, FEObject* rightBackground, FEObject* leftIcon,
                            FEObject* rightIcon, FEObject* const texts[6], int index);
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;
    // Row r (1-8); null unless the row, both backgrounds, the icon, the
    // separator and both right-hand texts are there. The package has no
    // object for text 3, and a missing left-hand text only goes unshown.
    static FEDoubleLineMatchupSlot* Make(const char* package, int row);

    FEObject* mLeftBackground;
    FEObject* mRightBackground;
    FEObject* mLeftIcon;
    FEObject* mRightIcon;
    FEObject* mTexts[6];
    int mIndex;
};

class FEEventMatchupScreen : public ArrayScrollerMenu {
public:
    static constexpr const char* kPackageName = "FeEventMatchup.fng";
    static constexpr int kRows = 8;
    // The divided layout's top table holds rows 1-4, its bottom one rows 5-8.
    static constexpr int kDividedTableRows = 4;
    enum eEventMatchupButton : int { kButtonContinue = 0, kButton1 = 1, kButton2 = 2 };
    static constexpr u32 kSingleLineTitle = 0xAD99D3F0;
    static constexpr u32 kButton2Object = 0x109EAA06;
    static constexpr u32 kBackground0 = 0x7119FDAA, kBackground1 = 0xFCEC9630;
    static constexpr u32 kSingleLineRowsGroup = 0xCA8F8FF7, kPairRowsGroup = 0x034219D0;

    explicit FEEventMatchupScreen(ScreenConstructorData* data);
    ~FEEventMatchupScreen() override;

    void Setup();
    void SetupSingleLineTable();
    void SetupDoubleLineTable();
    void SetupDividedTable();
    // The layout's title (divided: table 0 or below the top one, else the bottom one).
    void SetTableTitle(const char* text, int table);
    // The layout's "<prefix><n>" message to the package, when its row group is there.
    void SetNumSlotsVisible(int n, int table);
    void HighlightSelection(int row);
    void SetButtonVisiblity(eEventMatchupButton button, bool visible);
    void ShowBackground(bool show);
    // The table does not scroll: the four directions are swallowed.
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    int NotifySoundMessage(u32, int) override { return -1; }
    void ShowTimer(bool show) { PostRaceTimer::Show(mPackageName, show); }
    void SetTimerTitle(u32 key) { PostRaceTimer::SetTitle(mPackageName, key); }
    void SetTimerDisplay(const char* text) { PostRaceTimer::SetDisplay(mPackageName, text); }

    FEEventMatchup::eEventTableType GetLayout() const { return mLayout; }
    // Row r (1-8) as the package's objects show it, its texts in column
    // order between " | "; false while the row is hidden or not there.
    bool DescribeRow(int row, char* out, int size) const;

    static FEEventMatchupScreen* mpInstance;

private:
    FEEventMatchup::eEventTableType mLayout; // the table type the screen was built with
};

// Both matchup tables show a pair in the order of its two racers only when
// the current hub's track type (its integer attribute kTrackTypeAttrib, 0
// without one) is 2; any other hub, or none, shows each pair's second racer
// on the left.
namespace FEEventMatchup {
inline constexpr u32 kTrackTypeAttrib = 0x53C36D25;
inline constexpr u32 kSeparatorText = 0xB2FF6DC3;
bool PairsInOrder();
} // namespace FEEventMatchup
