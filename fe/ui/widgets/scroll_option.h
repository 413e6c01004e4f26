// Scroll options: the items of a vector scroller. Each binds itself to one
// object of the screen's package, knows its size and place along the list,
// reacts to the messages the scroller forwards and shows its enabled,
// selected and clipped states. Kinds: icons, texts, widgets (an option that
// carries a widget) and book-ends (filler at both ends of a list). Every
// operation on an unbound option does nothing.
#pragma once
#include "foundation/base/list.h"
#include "platform/os_types.h"

class FEImage;
class FEObject;
class FEString;
class FEWidget;

enum eScrollType : int { kScrollType1 = 1, kScrollType2 = 2, kScrollType3 = 3 };
enum eBookendPos : int { kBookendInitial = 1, kBookendFinal = 2 };

class ScrollOption : public bTNode<ScrollOption> {
public:
    enum Kind : int { kIcon = 0, kText = 2, kWidget = 3, kBookEnd = 4 };
    static constexpr int kCarPartSubKind = 5;
    static constexpr int kNameChars = 32;

    ScrollOption(u32 textureHash, u32 labelHash, u32 descHash, const bool& enabled);
    virtual ~ScrollOption() = default;
    ScrollOption(const ScrollOption&) = delete;
    ScrollOption& operator=(const ScrollOption&) = delete;

    // Binds the option to "<prefix><index>" (by kind); false when its object is missing.
    virtual bool SetFEngObject(const char* package, const char* prefix, const int& index, const int& flags);
    virtual void React(const char* package, u32 message, FEObject* sender, u32 param1, u32 param2);
    virtual void SetSelectedProperties() {}
    virtual void ResetFengContents() {}
    virtual void ShowImage() {}
    virtual void GetSize();
    virtual const char* GetTextString();
    virtual void Enable(const bool& enabled) { mEnabled = enabled; }
    virtual bool IsEnabled() { return mEnabled; }
    virtual void Show();
    virtual void Hide();
    bool IsVisible() const;
    // The size along the axis of a vertical (else horizontal) list.
    float SizeAlong(bool vertical) const { return vertical ? mSizeY : mSizeX; }
    float PositionAlong(bool vertical) const { return vertical ? mYPos : mXPos; }

    u32 mTextureHash;          // given to the bound image (icons, book-ends); 0 keeps the package's
    FEObject* mObject = nullptr;
    float mXPos = 0.0f, mYPos = 0.0f; // centre offset along the list, set when added
    u32 mColour = 0;           // 0xAARRGGBB, read when bound
    bool mGreyed = false;      // drawn with alpha 150 whatever its distance
    bool mSpareFlag = true;    // not read
    bool mClipped = false;     // characters of its text cut at a region edge
    float mSizeX = 0.0f, mSizeY = 0.0f;
    u32 mLabelHash;            // 0: a text option shows its own buffer
    u32 mDescHash;             // the option's identifier; book-ends carry 0xFFFFFFFF
    u32 mIndicator = 0;        // non-zero: the menu's indicator shows while it is current
    u32 mSpareWord = 0;        // not read
    int mKind = kIcon;
    bool mEnabled;
    int mSubKind = 0;

protected:
    // "<prefix><index>"-style names, cut at 31 characters.
    static u32 NameHash(const char* format, const char* prefix, int index);
    void ReadColour();
};

class IconOption : public ScrollOption {
public:
    using ScrollOption::ScrollOption;
    bool SetFEngObject(const char* package, const char* prefix, const int& index, const int& flags) override;
    // Enabled and pressed: the flow hears the option selected with the generic button.
    void React(const char* package, u32 message, FEObject* sender, u32 param1, u32 param2) override;

    FEImage* mImage = nullptr;
};

class TextOption : public ScrollOption {
public:
    static constexpr int kTextChars = 64;
    TextOption(u32 labelHash, u32 descHash, const bool& enabled, const bool& showImage);
    bool SetFEngObject(const char* package, const char* prefix, const int& index, const int& flags) override;
    void React(const char* package, u32 message, FEObject* sender, u32 param1, u32 param2) override;
    // The flag, and "INIT" (enabled) or "GREY" on the bound object.
    void Enable(const bool& enabled) override;
    void ShowImage() override;
    const char* GetTextString() override;
    // The label printed again (after clipping), then hidden.
    void ResetFengContents() override;
    void SetSelectedProperties() override { Enable(mEnabled); }
    // The buffer shown while the label hash is 0 (at most 63 characters).
    void SetText(const char* text);
    // Prints text into the bound object (the clipping's partial texts).
    void PrintText(const char* text);

    FEString* mTextObject = nullptr; // "<prefix><index>_text", else "<prefix>text_<index>"
    FEImage* mImage = nullptr;       // "<prefix><index>_image", else "<prefix>image_<index>"
    int mScrollerFlags = 0;
    char mText[kTextChars] = {};
    bool mShowImage;
};

// Carries a widget (owned) whose objects are numbered with the option's index.
class WidgetOption : public ScrollOption {
public:
    // The widget's title hash is the label.
    WidgetOption(FEWidget* widget, u32 descHash, const bool& enabled);
    ~WidgetOption() override;
    bool SetFEngObject(const char* package, const char* prefix, const int& index, const int& flags) override;
    // Enabled: to the widget, and the flow hears a value change for the moves and presses.
    void React(const char* package, u32 message, FEObject* sender, u32 param1, u32 param2) override;
    void Show() override;
    void SetSelectedProperties() override;
    void Enable(const bool& enabled) override;
    bool IsEnabled() override;
    void Attach(const char* package, const int& index);

    FEWidget* mWidget;                 // owned; may be null
    FEObject* mAmountObject = nullptr; // shows the widget's value
};

class ISelectablePart;

// A text option of the garage's lists showing a part's lock, and whether it
// is installed, in the cart or in the inventory, by two images of its row.
class CarPartTextOption : public TextOption {
public:
    static constexpr u32 kInstalledColour = 0xFF73D7CDu, kPlainColour = 0xFFFFFFFFu;
    // part: owned.
    CarPartTextOption(u32 labelHash, u32 descHash, ISelectablePart* part, const bool& enabled, const bool& showImage,
                      bool previewOnMove);
    ~CarPartTextOption() override;
    bool SetFEngObject(const char* package, const char* prefix, const int& index, const int& flags) override;
    void React(const char* package, u32 message, FEObject* sender, u32 param1, u32 param2) override;
    void ResetFengContents() override;
    virtual bool IsLocked();
    virtual void RefreshCost(const char*) {}
    // The package's "GROUP_TEXT_PLAYER_STAT" takes the part's action hint.
    virtual void RefreshButtonHint(const char* package);

    ISelectablePart* mPart;
    FEImage* mLockImage = nullptr;  // "Locked_Fabricator_New_Icon_<index>"
    FEImage* mCheckImage = nullptr; // "Check_Mark_<index>"
    u32 mLockColour = 0, mCheckColour = 0;
    bool mPreviewOnMove;
};

class FEScrollyBookEnd : public ScrollOption {
public:
    FEScrollyBookEnd(u32 textureHash, const eScrollType& type, const eBookendPos& end, const int& number);
    // "<prefix>bookend_top_<number>" or "..._bottom_<number>" by its end, else "<prefix>bookend_<index>".
    bool SetFEngObject(const char* package, const char* prefix, const int& index, const int& flags) override;
    void ResetFengContents() override { Hide(); }

    eScrollType mScrollType;
    eBookendPos mEnd;
    int mNumber; // 1-based within its end
};
