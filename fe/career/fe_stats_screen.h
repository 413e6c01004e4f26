// The list screen of "FeEventRecords.fng", shared by the event records and
// the general statistics: up to eleven rows of a label and a value, the
// track's preview picture, the track, race type and layout captions with
// their toggles, and a scroll bar past eleven rows. While it is up the
// front end's scrollers move vertically without their own sound: this
// screen plays its own.
#pragma once
#include "fe/ui/widgets/array_scroller.h"

// One row's texts. Each is cut to kTextChars - 1 characters.
struct CareerStatDatum : public ArrayDatum {
    static constexpr int kTextChars = 50;
    CareerStatDatum(const char* label, const char* value, int index);
    virtual const char* GetLabel() const { return mLabel; }
    virtual const char* GetSubLabel() const { return mValue; }
    virtual void SetLabel(const char* text);
    virtual void SetSubLabel(const char* text);
    int GetIndex() const { return mIndex; }

private:
    int mIndex; // the row's place when built; the list never reads it
    char mLabel[kTextChars] = {};
    char mValue[kTextChars] = {};
};

// A row of the package: its object, with the label and value strings in it.
class CareerStatSlot : public ArraySlot {
public:
    CareerStatSlot(FEObject* row, FEObject* label, FEObject* value) : ArraySlot(row), mLabel(label), mValue(value) {}
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;

private:
    FEObject* mLabel; // either may be null: nothing is written there
    FEObject* mValue;
};

class FEStatsScreen : public ArrayScrollerMenu {
public:
    static constexpr int kColumns = 1, kRows = 11;
    static constexpr u32 kSetScriptObject = 0xCE839865;  // runs the "SET_%d" row-count script
    static constexpr u32 kNextButton = 0xB54D454F, kPreviousButton = 0xB54D4550;
    static constexpr u32 kButtonObjectMessage = 0xF459B307; // a toggle's button pressed on screen
    static constexpr int kSoundDown = 5, kSoundUp = 6;

    static FEStatsScreen* sInstance; // the screen while it exists, else null

    explicit FEStatsScreen(ScreenConstructorData* data);
    ~FEStatsScreen() override;
    FEStatsScreen(const FEStatsScreen&) = delete;
    FEStatsScreen& operator=(const FEStatsScreen&) = delete;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEStatsScreen(data); }

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    void Setup();
    // which: 1 the race-type toggle group, any other the layout's.
    void SetToggleVisiblity(int which, bool visible);
    void ShowTrackPreviewIcon(u32 texture);
    void HideTrackPreviewIcon();
    void DisableEventScroll();
    void SetNumSlotsVisible(int n);
    // A row appended to the list (owned by it from then).
    void AddRow(const char* label, const char* value, int index) { AddDatum(new CareerStatDatum(label, value, index)); }
    // A caption object's text ("{0:s}").
    void SetCaption(const char* object, const char* text) const;
    void SetCaption(u32 object, const char* text) const;

private:
    int Position(); // the current row, 1-based; 0 without one
};
