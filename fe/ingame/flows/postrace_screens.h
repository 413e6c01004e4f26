// The post-race pages: the results and statistics tables, the rewards page
// in its one-player, split-screen and race-day layouts, the multi-class
// standings and the series player list, with the row records the flows fill
// them with. The pages hold no logic beyond showing, hiding and
// highlighting; the post-race flows fill them. Each page keeps its live
// instance in a class pointer that the flows test for null.
#pragma once
#include "fe/ui/widgets/array_scroller.h"
#include "platform/os_types.h"

struct DL_PR_PlayerStanding;

// The texts of the rows of every post-race table.
namespace PostRaceText {
// At most size - 1 characters and a terminator: a longer text is cut, never
// written past the field. Null reads as "".
void Copy(char* to, int size, const char* text);
// The text through "{0:s}" into a string object; nothing for a null object.
void Print(FEObject* object, const char* text);
// What a string object shows, at most size - 1 characters, anything past
// ASCII as '?'; "" for a null object or one of another kind.
void Read(const FEObject* object, char* out, int size);
} // namespace PostRaceText

// ---- Row records ----

// A row of three texts and an id. Each text keeps at most kTextChars - 1
// characters: the data layer's texts may be longer than a row shows.
struct BaseDatum : public ArrayDatum {
    static constexpr int kTextChars = 50;
    BaseDatum(const char* label, const char* subLabel, const char* stat, u32 id);
    virtual const char* GetLabel() { return mLabel; }
    virtual const char* GetSubLabel() { return mSubLabel; }
    virtual const char* GetStat() { return mStat; }
    virtual void SetLabel(const char* text);
    virtual void SetSubLabel(const char* text);
    virtual void SetStat(const char* text);

    u32 mId;
    char mLabel[kTextChars] = {};
    char mSubLabel[kTextChars] = {};
    char mStat[kTextChars] = {};
};

struct StatDatum : public BaseDatum {
    using BaseDatum::BaseDatum;
};

// A standing of six texts. The texts are kept in the order the player list's
// columns show them: s0, s1, s3, s4, s5, then s2 last.
struct SeriesDatum : public ArrayDatum {
    static constexpr int kTextChars = 50;
    static constexpr int kLabels = 6;
    SeriesDatum(const char* s0, const char* s1, const char* s2, const char* s3, const char* s4, const char* s5, u32 id);
    virtual const char* GetLabel(int index); // "" outside the six
    virtual void SetLabel(int index, const char* text);

    u32 mId;
    char mLabels[kLabels][kTextChars] = {};
};

// ---- Slots ----

// A table row: the row object and three column texts.
class StatSlot : public ArraySlot {
public:
    StatSlot(FEObject* row, FEObject* one, FEObject* two, FEObject* three)
        : ArraySlot(row), mColumns{one, two, three} {}
    // The row's script, then the datum's three texts (a BaseDatum's).
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;
    // The slot of row r (1-based): "DATA_ROW_r" and "COLUMN_ONE_Rr" to
    // "COLUMN_THREE_Rr"; null unless all four are in the package.
    static StatSlot* Make(const char* package, int row);
    FEObject* mColumns[3];
};

// A player-list row: the row object and six column texts.
class SeriesSlot : public ArraySlot {
public:
    SeriesSlot(FEObject* row, FEObject* const columns[6], int index);
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;
    // Null unless the row object and all six columns are in the package.
    static SeriesSlot* Make(const char* package, int row);
    FEObject* mColumns[6];
    int mIndex;
};

// The timer group several post-race pages share.
namespace PostRaceTimer {
inline constexpr u32 kTitleKey = 0xDD729F67;
void Show(const char* package, bool show);
void SetTitle(const char* package, u32 key);
void SetDisplay(const char* package, const char* text);
} // namespace PostRaceTimer

// ---- The results and statistics tables ----

class FePostRaceResults : public ArrayScrollerMenu {
public:
    static constexpr int kRows = 12;
    explicit FePostRaceResults(ScreenConstructorData* data);
    ~FePostRaceResults() override;
    void Setup();
    // The highlight bar's script "POS<row>".
    void HighlightSelection(int row);
    void ShowTimer(bool show) { PostRaceTimer::Show(mPackageName, show); }
    static FePostRaceResults* sInstance;
    FEObject* mHelpContinue = nullptr;
    FEObject* mHelpStandings = nullptr;
};

class FePostRaceStats : public ArrayScrollerMenu {
public:
    static constexpr int kRows = 8;
    explicit FePostRaceStats(ScreenConstructorData* data);
    ~FePostRaceStats() override;
    void Setup() {}
    // The page never scrolls: the four directions are swallowed.
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    void SetPlayerName(const char* name);
    void ShowLTrigger(bool show);
    void ShowRTrigger(bool show);
    void ShowArrows(bool show) {
        ShowLTrigger(show);
        ShowRTrigger(show);
    }
    void ShowTotaledArt(bool show);
    void ShowScreen(bool show) override;
    void ShowAButton(bool show);
    void ShowBButton(bool show);
    // "items<n>" on both background objects, and as a message to the package.
    void SetNumSlotsVisible(unsigned n);
    void ShowTimer(bool show) { PostRaceTimer::Show(mPackageName, show); }
    // The page as its objects show it: the player's name, then each filled
    // row's label and value ("NAME: LABEL = VALUE; ...").
    void Describe(char* out, int size) const;
    static FePostRaceStats* sInstance;
};

// ---- The rewards page ----

class FEPostRaceRewards : public MenuScreen {
public:
    enum eRewardsScreenMode : int { kModeSingle = 0, kModeSplit = 1, kModeDDay = 2 };
    enum eRewardScreenButton : int { kButtonContinue = 0, kButtonBack = 1, kButtonShadow = 2 };
    explicit FEPostRaceRewards(ScreenConstructorData* data);
    ~FEPostRaceRewards() override;
    void Setup();
    void SetScreenMode(int mode);
    // The layout as the page's objects hold it: the script each layout group
    // runs, the accept button's text and whether the shadow button shows.
    void DescribeLayout(char* out, int size) const;

    void SetPlayerName(const char* t);
    void SetYourScoreField(const char* t);
    void SetCashValue(const char* t);
    void SetRewardTitle(int i, const char* t);
    void SetRewardValue(int i, const char* t);
    void SetMainTitle(const char* t);
    void SetPlacementString(const char* t);
    void SetTargetTimeTitle(const char* t);
    void SetTargetTimeValue(const char* t);
    void SetFinishTimeTitle(const char* t);
    void SetFinishTimeValue(const char* t);
    void SetTargetTimePointDifference(const char* t);
    void SetPositionDescription(const char* t);
    void SetDamageDescription(const char* t);
    void SetAButtonText(const char* t);

    void SetSplitPlayerName(const char* t);
    void SetSplitYourScoreField(const char* t);
    void SetSplitRewardTitle(int i, const char* t);
    void SetSplitRewardValue(int i, const char* t);
    void SetSplitMainTitle(const char* t);
    void SetSplitPlacementString(const char* t);
    void SetSplitTargetTimeTitle(const char* t);
    void SetSplitTargetTimeValue(const char* t);
    void SetSplitFinishTimeTitle(const char* t);
    void SetSplitFinishTimeValue(const char* t);
    void SetSplitTargetTimePointDifference(const char* t);
    void SetSplitPositionDescription(const char* t);
    void SetSplitDamageDescription(const char* t);

    void SetButtonVisiblity(int button, bool visible);
    void HideCashGroup();
    // The package's "FORMAT" message drops the layout's top line.
    void HideTopLine();
    void ShowScreen(bool show) override;
    void ShowTimer(bool show) { PostRaceTimer::Show(mPackageName, show); }
    int NotifySoundMessage(u32, int) override { return -1; }

    static FEPostRaceRewards* sInstance;
    // The hub score slider's parts; the slider itself comes with the career front end.
    FEObject* mSliderParts[6] = {};
    FEObject* mButtons[3] = {};
};

class FEPostRaceRewardsSplit : public MenuScreen {
public:
    explicit FEPostRaceRewardsSplit(ScreenConstructorData* data);
    ~FEPostRaceRewardsSplit() override;
    void ShowScreen(bool show) override;
    int NotifySoundMessage(u32, int) override { return -1; }
    static FEPostRaceRewardsSplit* sInstance;
};

// ---- Multi-class standings and the player list ----

class FEPostRaceMultiClass : public ArrayScrollerMenu {
public:
    static constexpr int kRows = 6, kScrollingRows = 4;
    explicit FEPostRaceMultiClass(ScreenConstructorData* data);
    ~FEPostRaceMultiClass() override;
    void Setup();
    void SetMainTitle(const char* t);
    void SetPlacementString(const char* t);
    void SetSlotTitle(int i, const char* t);
    // The standing's three texts into permanent row 0 or 1; null clears nothing.
    void SetPermanentRow(int row, const DL_PR_PlayerStanding* standing);
    void SetNumSlotsVisible(unsigned n);
    void ShowTimer(bool show) { PostRaceTimer::Show(mPackageName, show); }
    static FEPostRaceMultiClass* sInstance;
    FEObject* mHelpContinue = nullptr;
    FEObject* mHelpStandings = nullptr;
    FEObject* mExtra = nullptr;
    FEObject* mSlotTitles[3] = {};
    FEObject* mPermanent[2][3] = {};
};

class PlayerList : public ArrayScrollerMenu {
public:
    static constexpr int kRows = 12;
    enum ePlayerListButton : int { kButtonContinue = 0 };
    explicit PlayerList(ScreenConstructorData* data);
    ~PlayerList() override;
    void Setup();
    void SetButtonVisiblity(int button, bool visible);
    void SetScreenTitle(const char* t);
    void SetTableTitle(int i, const char* t); // "COLUMN_<i+2>_TITLE", i 0-4
    void HighlightSelection(int row);
    void HighlightSelection2(int row);
    void SetNumSlotsVisible(int n);
    // The list does not scroll; accept plays the accept sound on its way on.
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    int NotifySoundMessage(u32, int) override { return -1; }
    void ShowTimer(bool show) { PostRaceTimer::Show(mPackageName, show); }
    void SetTimerTitle(u32 key) { PostRaceTimer::SetTitle(mPackageName, key); }
    void SetTimerDisplay(const char* text) { PostRaceTimer::SetDisplay(mPackageName, text); }
    static PlayerList* mpInstance;
    FEObject* mButton = nullptr;
    FEObject* mTitles[5] = {};
};
