// Drop-down lists: a drop-down widget is an array scroller listing the
// choices of one setting as text data, with the chosen one printed into a
// value string; a drop-down menu is a screen holding several, passing the
// pad messages to each and highlighting the row of the active one.
#pragma once
#include "fe/ui/menu_screen.h"
#include "fe/ui/widgets/array_scroller.h"
#include "foundation/base/list.h"

struct FEDropDownOption : public bTNode<FEDropDownOption> {
    static constexpr int kNameChars = 64;
    FEDropDownOption(const char* name, u32 id);
    char mName[kNameChars] = {}; // at most 63 characters
    u32 mId;
};

struct FEDropDownData : public bTNode<FEDropDownData> {
    bTList<FEDropDownOption> mOptions; // owned
    u32 mSpare = 0;                    // not read
    u32 mCurrentId = 0;                // the id of the chosen option
};

class FEDropDownWidget : public ArrayScroller {
public:
    // No screen of the game builds one: the grid and flags are the caller's.
    // The list does not wrap; its selected row becomes the package's current button.
    FEDropDownWidget(const char* package, u32 valueStringHash, int columns, int rows, bool active);
    // Reaches the scroller only while active.
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    // One text datum per option; the option with the data's current id (the
    // last of several), else the first, is selected and printed.
    void InitDropDownData(FEDropDownData& data);
    void SetActive(bool active) { mActive = active; }
    bool IsActive() const { return mActive; }

protected:
    bool mActive;
    const char* mDropDownPackage;
    u32 mSpareWord = 0; // not read
    u32 mValueStringHash;
};

class FEDropDownMenu : public MenuScreen {
public:
    // count: the widgets' slots, all empty (the derived screen creates them).
    FEDropDownMenu(ScreenConstructorData* data, int count);
    ~FEDropDownMenu() override;
    FEDropDownMenu(const FEDropDownMenu&) = delete;
    FEDropDownMenu& operator=(const FEDropDownMenu&) = delete;

    // Every widget's (empty slots skipped), then the base screen's.
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    // Widget i takes item i while both remain.
    virtual void UpdateDropDowns(bTList<FEDropDownData>& data);
    virtual void CreateDropDowns() {}
    // "UNHIGHLIGHT", then "HIGHLIGHT<row + 1>", to the package.
    void HighlightCurPos();

    int GetCurrentRow() const { return mCurrentRow; }
    void SetCurrentRow(int row) { mCurrentRow = row; }
    int GetWidgetCount() const { return mWidgetCount; }
    // Takes ownership; an index outside the array deletes the widget.
    void SetWidget(int i, FEDropDownWidget* widget);
    FEDropDownWidget* GetWidget(int i) const { return i >= 0 && i < mWidgetCount ? mWidgets[i] : nullptr; }

protected:
    int mCurrentRow = 0;
    FEDropDownWidget** mWidgets = nullptr; // owned, each entry too
    int mWidgetCount;
};
