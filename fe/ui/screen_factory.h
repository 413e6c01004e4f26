// The screen factory: one row per package that may have a screen object,
// {package name, create function}; the first row whose name hashes to the
// package's (case-insensitively) makes its screen. Rows whose screen class
// comes with a later part of the front end make a plain MenuScreen until
// then; rows built in a class's reserved storage make nothing until that
// storage exists.
#pragma once
#include "fe/ui/menu_screen.h"
#include "sim/iface/unplug_error_allowable.h"

struct ScreenFactoryRow {
    const char* mPackageName;
    MenuScreen* (*mCreate)(ScreenConstructorData* data);
};

namespace ScreenFactoryTable {
inline constexpr int kRows = 106;
const ScreenFactoryRow* GetRows();
// The row index of a pointer FindScreenCreateData gave; -1 for another.
int RowOf(const void* createData);
} // namespace ScreenFactoryTable

// The first row whose package name has this FEHashUpper value, or null.
const ScreenFactoryRow* FindScreenCreateData(u32 packageHash);
// The package's screen: made, initialised and, for a screen of a flow (not
// an error package, priority below 100), counted by the flow chain. Null
// when no row matches, the row makes nothing, or its function made nothing.
MenuScreen* ScreenFactory(u32 packageHash, FEPackage* package, int argument);
// Puts the factory into the package manager's hooks (the program's start-up does).
void InstallScreenFactory();

// A black screen that, made with argument 1, keeps the controller-unplugged
// message away while it is up.
class FeBlackScreen : public MenuScreen, public IUnplugErrorAllowable {
public:
    explicit FeBlackScreen(ScreenConstructorData* data) : MenuScreen(data) {}
    ~FeBlackScreen() override { Unlist(); }
    bool IsUnplugMessageAllowed() override { return false; }
};

// The unlocked-paint screen until the garage front end: the two car slots it edits.
class FeVisualPaint : public MenuScreen {
public:
    FeVisualPaint(ScreenConstructorData* data, int slotA, int slotB) : MenuScreen(data), mSlots{slotA, slotB} {}
    int mSlots[2];
};
