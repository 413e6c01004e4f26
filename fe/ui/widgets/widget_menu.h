// The widget menu: a one-column array-scroller menu whose data are widgets.
// Each row is a widget slot that finds the row's objects in the package;
// each datum owns a widget, attaches it to the slot that shows it and passes
// it the pad messages by kind. Up and down move between rows; left, right
// and accept go to the current widget; input widgets edit their text through
// the keyboard dialog.
#pragma once
#include "fe/ui/widgets/array_scroller.h"
#include "fe/ui/widgets/fe_widget.h"

class FEImage;
class FEString;

// One row, its objects found with the row number n (1-based) in their names.
class WidgetSlot : public ArraySlot {
public:
    static constexpr int kNameChars = 64;
    WidgetSlot(const char* package, FEObject* rowObject, int n);
    // The slot's update, then the datum attached and shown, and its selected look.
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;

    const char* mPackageName;
    FEObject* mTitle = nullptr;        // "OPTION_NAME_n"
    char mSliderName[kNameChars] = {}; // "SLIDER_n"
    FEObject* mTextGroup = nullptr;    // "TEXT_GROUP_n"
    FEString* mDataString = nullptr;   // "OPTION_DATA_n"
    FEImage* mLeftArrow = nullptr;     // "LEFT_ARROW_n"
    FEImage* mRightArrow = nullptr;    // "RIGHT_ARROW_n"
    FEImage* mSliderBase = nullptr;    // "BASE_SLIDER_n"
    FEImage* mSliderFill = nullptr;    // "FILLBAR_SLIDER_n"
    FEImage* mBlinker = nullptr;       // "BLINKER_n"
    FEString* mPercentString = nullptr; // "SLIDER_PERCENT_n" (case-sensitive hash)
    FEImage* mBarImage = nullptr;       // "UV_SLIDER_BAR_n" (case-sensitive hash)
    FEObject* mSliderCursor = nullptr;  // "SLIDER_CURSOR_n"
    FEObject* mRightLockOut = nullptr;  // "RIGHT_LOCKOUT_n"
    FEObject* mLeftLockOut = nullptr;   // "LEFT_LOCKOUT_n"
    FEString* mRightData = nullptr;     // "SLIDER_RIGHT_DATA_n" (case-sensitive hash)
    FEString* mLeftData = nullptr;      // "SLIDER_LEFT_DATA_n" (case-sensitive hash)
};

// A datum owning one widget (deleted with it). Act does nothing unless the
// widget exists and is enabled.
struct WidgetDatum : public ArrayDatum {
    explicit WidgetDatum(FEWidget* widget) : ArrayDatum(0, 0), mWidget(widget) {}
    ~WidgetDatum() override { delete mWidget; }
    WidgetDatum(const WidgetDatum&) = delete;
    WidgetDatum& operator=(const WidgetDatum&) = delete;

    virtual void Act(const char* package, u32 message);
    // Attached, then shown.
    virtual void SetSlot(WidgetSlot* slot);
    virtual void SetSelectedProperties();
    virtual bool IsInputWidget() const { return false; }
    // The widget takes the slot's objects.
    virtual void Attach(WidgetSlot* slot);
    // A disabled widget runs its Disable first; then its Show and Draw.
    virtual void Show();

    FEWidget* mWidget; // owned; may be null
};

// Left and right press their arrow ("PRESSED"), then every message goes to the widget.
struct SliderWidgetDatum : public WidgetDatum {
    using WidgetDatum::WidgetDatum;
    void Act(const char* package, u32 message) override;
};
struct ToggleWidgetDatum : public WidgetDatum {
    using WidgetDatum::WidgetDatum;
    void Act(const char* package, u32 message) override;
};
// Presses, up, down and the enter complete reach the widget; the keyboard's
// accept and cancel reach it and redraw it; nothing else.
struct InputWidgetDatum : public WidgetDatum {
    using WidgetDatum::WidgetDatum;
    void Act(const char* package, u32 message) override;
    bool IsInputWidget() const override { return true; }
};
// Every message, then a redraw.
struct GenericWidgetDatum : public WidgetDatum {
    using WidgetDatum::WidgetDatum;
    void Act(const char* package, u32 message) override;
};

class ArrayWidgetMenu : public ArrayScrollerMenu {
public:
    // One column of rows; row n's object is "WIDGET_HIGHLIGHT_n", else "WIDGET_GROUP_n".
    ArrayWidgetMenu(ScreenConstructorData* data, int rows);
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    void AddSliderOption(FESliderWidget* widget) { AddDatum(new SliderWidgetDatum(widget)); }
    // The current input datum hears the message and leaves the editing state; editing ends.
    void FinishEditingText(u32 message);
    bool IsEditing() const { return mEditing; }

protected:
    bool mEditing = false;
    u32 mSpareWord = 0; // not read
};
