// What the animated menu's files share: package objects by formatted name,
// scripts started by name, visibility. Every helper skips a null object.
#pragma once
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"

#include <cstdio>

namespace AnimMenu {

inline u32 NameHash(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return FEHashUpper(name);
}
inline FEObject* Find(const char* package, u32 hash) { return FE::Object::FindObject(package, hash); }
inline FEObject* Find(const char* package, const char* format, int n) { return Find(package, NameHash(format, n)); }
inline FEObject* Find(const char* package, const char* name) { return Find(package, FEHashUpper(name)); }
// Marks an object for a render rebuild (a column that moved under its children).
void MarkForRender(FEObject* object);
// A script that sets a colour at once finishes in its first update, which
// leaves the object's cached render as it was: the render is dropped too.
inline void Run(FEObject* object, u32 script) {
    FE::Object::SetScript(object, script, true);
    MarkForRender(object);
}
inline void Run(FEObject* object, const char* script) { Run(object, FEHashUpper(script)); }
inline void RunN(FEObject* object, const char* format, int n) { Run(object, NameHash(format, n)); }
inline void Show(FEObject* object, bool visible) { FE::Object::SetVisibility(object, visible); }
// The script, then the object shown.
inline void RunShow(FEObject* object, const char* script) {
    Run(object, script);
    Show(object, true);
}
} // namespace AnimMenu
