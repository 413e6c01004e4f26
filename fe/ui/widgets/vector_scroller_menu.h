// Screens whose content is one vector scroller: built on fixed object names
// of the package, they turn pad messages into scrolling and option messages,
// keep the header (titles, direction arrows, an indicator) in step with the
// current option, keep scroll sounds quiet when nothing moved, and edit input
// widgets' text through the keyboard dialog. The widget scroller menu also
// keeps a widget's arrow sounds quiet when its value did not change.
#pragma once
#include "fe/ui/menu_screen.h"
#include "fe/ui/widgets/vector_scroller.h"

class FEString;

class VectorScrollerMenu : public MenuScreen {
public:
    static constexpr u32 kMovieObject = 0x99344537u; // restarted ("INIT") when a movie ends

    VectorScrollerMenu(ScreenConstructorData* data, const eScrollType& type, const int& styleFlags,
                       const float& spacing, const int& bookEndCount);

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    int NotifySoundMessage(u32 message, int trigger) override;
    void SetInitialOption(int index) override;
    void SetInitialOptionUsingDescHash(int hash) override;
    virtual void Setup(int) {}
    // The fade-in, the final book-ends, the first option selected, the header.
    virtual void FinishAddingOptions();
    virtual void RefreshHeader();

    // The initial book-ends come before the first option. Null when it cannot bind.
    ScrollOption* AddOption(ScrollOption* option);
    // The scroller hears the keyboard's result; the widget leaves the editing state.
    void FinishEditingText(u32 message, FEObject* sender, u32 param1, u32 param2);

    VectorScroller& GetScroller() { return mScroller; }
    bool IsEditing() const { return mEditing; }
    bool HasOptions() const { return mScroller.GetItemCount() > mScroller.GetBookEndsPlaced(); }

protected:
    VectorScroller mScroller;
    bool mSpareFlag = false; // not read
    bool mEditing = false;
    bool mInitialBookEndsAdded = false;
    FEString* mSpareString = nullptr;
    FEString* mTitle = nullptr;       // "TITLE"
    FEString* mSecondTitle = nullptr; // none
    FEString* mDescription = nullptr; // the string of hash 0, when there is one
};

class WidgetScrollerMenu : public VectorScrollerMenu {
public:
    using VectorScrollerMenu::VectorScrollerMenu;
    int NotifySoundMessage(u32 message, int trigger) override;
};
