// What the race day's files share: package objects found by name or by a
// formatted name, scripts started by name, visibility and texts. Every
// helper skips a null object or a missing package.
#pragma once
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"

#include <cstdio>

namespace HubFE {

inline u32 Hash(const char* name) { return FEHashUpper(name); }
template <class... A>
inline u32 Hashf(const char* format, A... args) {
    char name[64];
    std::snprintf(name, sizeof name, format, args...);
    return FEHashUpper(name);
}
inline FEObject* Find(const char* package, u32 hash) { return package ? FE::Object::FindObject(package, hash) : nullptr; }
inline void Script(FEObject* object, const char* script) { FE::Object::SetScript(object, FEHashUpper(script), true); }
inline void Script(const char* package, u32 object, const char* script) { Script(Find(package, object), script); }
inline void Visible(FEObject* object, bool visible) { FE::Object::SetVisibility(object, visible); }
inline void Visible(const char* package, u32 object, bool visible) { Visible(Find(package, object), visible); }
inline void Label(const char* package, u32 object, u32 text) { FE::String::SetLanguageHash(Find(package, object), text); }
inline void Number(const char* package, u32 object, int value) {
    if (FEObject* o = Find(package, object)) FE::String::Printf(o, "{0:d}", {FE::String::LocArg::Int(value)});
}
inline void Text(const char* package, u32 object, const char* text) {
    if (FEObject* o = Find(package, object)) FE::String::Printf(o, "{0:s}", {FE::String::LocArg::Text(text ? text : "")});
}

} // namespace HubFE

// Empties a reward basket once its screen is done (the installed call, else the data layer's count).
void HubEmptyRewardBasket(int basket);
// The streamed textures of the race day (the installed calls, else the renderer's).
void HubLoadTextures(const u32* hashes, int count, void (*done)(void*), void* param, int pool, int fallbackPool);
void HubUnloadTextures(const u32* hashes, int count);
