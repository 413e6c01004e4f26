// The window-tint list on "FeVisualWindowTint.fng": the customised car's
// tints by name in a horizontal option scroller, starting on the tint the
// player sees on the car. Each option owns its tint part.
#pragma once
#include "fe/ui/widgets/vector_scroller_menu.h"
#include "foundation/base/list.h"

class ISelectablePart;

class FeVisualWindowTint : public VectorScrollerMenu {
public:
    static constexpr const char* kPackage = "FeVisualWindowTint.fng";
    // Shown only in a career customisation.
    static constexpr u32 kCareerOnlyObject = 0xC35E41CF;

    explicit FeVisualWindowTint(ScreenConstructorData* data);
    ~FeVisualWindowTint() override;
    using VectorScrollerMenu::Setup;
    void Setup();
    // The index of the first part whose name hash is selected; 0 when none is.
    static int InitialIndex(bTList<ISelectablePart>& parts, u32 selected);

    // Lists the tints; empty: the window-tint slot's parts for the customised car.
    static inline void (*sListTints)(bTList<ISelectablePart>& out) = nullptr;
    static FeVisualWindowTint* sInstance;
};
