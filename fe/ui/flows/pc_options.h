// The personal-computer edition's options screens: "FePCOptions.fng", a
// short scrolling list of settings each bound to one data-access id, which
// the options flow steps with left and right and confirms through dialogs;
// and a bare screen for the PC controls dialog.
#pragma once
#include "fe/ui/widgets/array_scroller.h"

// One row of the list: the package's "UNDER_SCROLL_<n>" with the row's data
// and header strings. It never redraws from its datum: the options flow
// refreshes the screen itself.
class PCOptionSlot : public ArraySlot {
public:
    PCOptionSlot(const char* package, FEObject* object, int row);
    void Update(ArrayDatum*, bool, FEObject*) override {}
    const char* mPackage;
    u32 mDataString;   // "SCROLL_DATA_<n>"
    u32 mHeaderString; // "SCROLL_HEADER_<n>"
};

struct PCOptionDatum : public ArrayDatum {
    PCOptionDatum(int dataId, int value) : ArrayDatum(0, u32(value)), mDataId(dataId) {}
    int mDataId;
};

class FePCOptions : public ArrayScrollerMenu {
public:
    static constexpr int kRows = 3;
    static constexpr u32 kTitle = 0x79C0F990; // DIALOG_TITLE

    explicit FePCOptions(ScreenConstructorData* data);
    ~FePCOptions() override;
    static FePCOptions* mInstance;

    // The slots the package has rows for, no data, position 0, the header refreshed.
    void Setup();
    void SetTitle(u32 languageHash);
    void AddOption(int dataId, int value);
    // The data-access id of the option under the cursor; -1 when none.
    int GetCurrentDALID() const;
};

class FePCControlsDialog : public MenuScreen {
public:
    explicit FePCControlsDialog(ScreenConstructorData* data) : MenuScreen(data) { mInstance = this; }
    ~FePCControlsDialog() override;
    static FePCControlsDialog* mInstance;
    void Setup() {}
};
