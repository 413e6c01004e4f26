// Drop-down widgets (the choices of a setting as text data, the chosen one
// printed) and the menu that holds them and highlights the active row.
#include "fe/ui/widgets/drop_down.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "foundation/base/name_hash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

FEDropDownOption::FEDropDownOption(const char* name, u32 id) : mId(id) {
    // The copy stops at 63 bytes and mName starts zeroed, so the last byte is left as the
    // terminator: a 100-byte name is cut to 63. A null name leaves it empty.
    if (name) std::memcpy(mName, name, strnlen(name, kNameChars - 1));
}

FEDropDownWidget::FEDropDownWidget(const char* package, u32 valueStringHash, int columns, int rows, bool active)
    : ArrayScroller(package, columns, rows, true, false, false), mActive(active), mDropDownPackage(package),
      mValueStringHash(valueStringHash) {}

void FEDropDownWidget::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    if (mActive) ArrayScroller::NotificationMessage(message, object, param1, param2);
}

void FEDropDownWidget::InitDropDownData(FEDropDownData& data) {
    // The old choices go first, so filling the widget again replaces the list instead of adding to
    // it.
    ClearData();
    int chosen = -1, i = 0;
    for (FEDropDownOption* o = data.mOptions.GetHead(); o != data.mOptions.EndOfList(); o = o->GetNext(), ++i) {
        AddDatum(new StringArrayDatum(o->mName, o->mId));
        if (o->mId == data.mCurrentId) chosen = i;
    }
    // With ids 4, 7, 9 and current id 7 the position is 1. An id not in the list leaves chosen at
    // -1, which is raised to 0.
    SetInitialPosition(std::max(0, chosen), -1);
    // Without a current datum nothing is printed, and the value string keeps its earlier text.
    if (ArrayDatum* current = GetCurrentDatum())
        FE::String::Printf(mDropDownPackage, mValueStringHash, "{0:s}", {FE::String::LocArg::Text(current->GetString())});
}

FEDropDownMenu::FEDropDownMenu(ScreenConstructorData* data, int count)
    : MenuScreen(data), mWidgetCount(std::max(0, count)) {
    // The trailing parentheses zero the slots; the destructor and the loops below rely on empty
    // ones being null.
    if (mWidgetCount > 0) mWidgets = new FEDropDownWidget*[size_t(mWidgetCount)]();
    HighlightCurPos();
}

FEDropDownMenu::~FEDropDownMenu() {
    for (int i = 0; i < mWidgetCount; ++i) delete mWidgets[i];
    delete[] mWidgets;
}

void FEDropDownMenu::SetWidget(int i, FEDropDownWidget* widget) {
    if (i < 0 || i >= mWidgetCount) {
        delete widget;
        return;
    }
    delete mWidgets[i];
    mWidgets[i] = widget;
}

void FEDropDownMenu::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    for (int i = 0; i < mWidgetCount; ++i)
        if (mWidgets[i]) mWidgets[i]->NotificationMessage(message, object, param1, param2);
    MenuScreen::NotificationMessage(message, object, param1, param2);
}

void FEDropDownMenu::UpdateDropDowns(bTList<FEDropDownData>& data) {
    int i = 0;
    // Widgets beyond the last item keep the choices they had.
    for (FEDropDownData* d = data.GetHead(); d != data.EndOfList() && i < mWidgetCount; d = d->GetNext(), ++i)
        if (mWidgets[i]) mWidgets[i]->InitDropDownData(*d);
}

void FEDropDownMenu::HighlightCurPos() {
    // Queued ahead of the highlight so that the old row is cleared first. Row 0 sends HIGHLIGHT1.
    // SetCurrentRow only stores the row, so this must be called after it.
    cFEng::Get().QueuePackageMessage(bStringHash("UNHIGHLIGHT"), mPackageName, nullptr);
    char name[32];
    std::snprintf(name, sizeof name, "HIGHLIGHT%d", mCurrentRow + 1);
    cFEng::Get().QueuePackageMessage(bStringHash(name), mPackageName, nullptr);
}
