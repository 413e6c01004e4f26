// The two-dimensional scroller menu: a vector scroller menu with a second
// scroller for sub-options. Each main option may own a list of sub-options,
// shown along the other axis while that option is current; each sub-list
// remembers where its selection was when the main selection moves away.
#pragma once
#include "fe/ui/widgets/vector_scroller_menu.h"

struct SubOptionsList : public bTNode<SubOptionsList> {
    SubOptionsList() = default;
    SubOptionsList(ScrollOption* main, bTList<ScrollOption>* list, int visibleCount, int initialIndex)
        : mMain(main), mList(list), mVisibleCount(visibleCount), mInitialIndex(initialIndex) {}
    SubOptionsList(const SubOptionsList& o)
        : bTNode<SubOptionsList>(), mMain(o.mMain), mList(o.mList), mVisibleCount(o.mVisibleCount),
          mInitialIndex(o.mInitialIndex) {}
    SubOptionsList& operator=(const SubOptionsList& o) {
        mMain = o.mMain;
        mList = o.mList;
        mVisibleCount = o.mVisibleCount;
        mInitialIndex = o.mInitialIndex;
        return *this;
    }
    ScrollOption* mMain = nullptr;
    bTList<ScrollOption>* mList = nullptr; // owned by the menu
    int mVisibleCount = 0;
    int mInitialIndex = 0;
};

class Fe2DScrollerMenu : public VectorScrollerMenu {
public:
    // The sub-options bind to "<subPrefix>n" and lie in the package's region subRegion.
    Fe2DScrollerMenu(ScreenConstructorData* data, const eScrollType& type, const int& styleFlags, const float& spacing,
                     const int& bookEndCount, const char* subPrefix, const char* subRegion, const eScrollType& subType,
                     const int& subStyleFlags);
    ~Fe2DScrollerMenu() override;

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    int NotifySoundMessage(u32, int trigger) override { return trigger; }
    void SetInitialOption(int index) override;
    void FinishAddingOptions() override;
    void RefreshHeader() override;

    // A sub-list for the main option: the options are bound to the sub-scroller's
    // objects and padded for `visibleCount`; the menu owns the list. Options that
    // cannot bind are dropped.
    void AddSubOptions(ScrollOption* main, std::initializer_list<ScrollOption*> options, int visibleCount,
                       int initialIndex = 0);
    bool HaveSubOptions(const ScrollOption* option);
    void ResetSubOptions(ScrollOption* option, bool hideOld);

    VectorScroller& GetSubScroller() { return mSubScroller; }
    const SubOptionsList& GetCurrentEntry() const { return mCurrentEntry; }
    ScrollOption* GetChosenSubOption() const { return mChosen; }
    void SetKeepSubSelection(bool keep) { mKeepSubSelection = keep; }

private:
    SubOptionsList* FindEntry(const ScrollOption* main);
    bool SubHasOptions() const { return mSubScroller.CountOptions() > 0; }

    VectorScroller mSubScroller;
    bTList<SubOptionsList> mSubOptions;
    SubOptionsList mCurrentEntry; // a copy; its list is null while none is shown
    ScrollOption* mChosen = nullptr;
    bool mKeepSubSelection = false;
};

// The same menu for lists of texts.
class Fe2DTextScrollerMenu : public Fe2DScrollerMenu {
public:
    using Fe2DScrollerMenu::Fe2DScrollerMenu;
};
