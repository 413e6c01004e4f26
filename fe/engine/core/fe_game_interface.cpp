// The host interface's base bodies.
#include "fe/engine/core/fe_game_interface.h"

// Gives a host default answers for the slots it leaves alone: queries return fixed values, and
// pointer drawing, warnings and debug messages do nothing. Only list drawing does work, through
// the host's own RenderObject.
bool FEGameInterface::UnloadUnreferencedLibrary(FEPackage*) { return false; }

void FEGameInterface::RenderObjectList(FEObjectListEntry* entries, int count) {
    // Walking down from the last entry draws the greatest depth first.
    for (int i = count - 1; i >= 0; --i) RenderObject(entries[i].mObject);
}

void FEGameInterface::DrawMousePointer(FEMouse&) {}
bool FEGameInterface::DoesPointTouchObject(float, float, FEObject*) { return false; }
int FEGameInterface::SetCellData(FECodeListBox*, u32, u32) { return 0; }
bool FEGameInterface::IsFEObjectVisible(FEObject*) { return true; }
void FEGameInterface::OutputWarning(const char*, FEng_WarningLevel) {}
void FEGameInterface::DebugMessageQueued(u32, FEObject*, FEPackage*, u32, u32) {}
void FEGameInterface::DebugMessageProcessed(u32, FEObject*, u32, FEPackage*, u32) {}
void FEGameInterface::DebugMessageBeginUpdate() {}
void FEGameInterface::DebugMessageEndUpdate() {}
