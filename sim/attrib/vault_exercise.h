// For the bad-input test and the vault fuzz target: reads every value of a
// loaded database as generic code would, makes private copies of each
// collection, and unloads a pack's vault in its owner's order.
#pragma once
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"
#include "sim/attrib/dep_files.h"
#include "sim/attrib/vault.h"

#include <cstring>

namespace AttribTest {

inline void ExerciseDatabase() {
    Attrib::Database* db = Attrib::Database::Get();
    if (db == nullptr) return;
    static u8 sink[0x10000];
    const Attrib::Key refSpecType = stringhash32("Attrib::RefSpec");
    for (Attrib::Key k = db->GetFirstClass(); k != 0; k = db->GetNextClass(k)) {
        const Attrib::Class* cls = db->GetClass(k);
        for (Attrib::Key ck = cls->GetFirstCollection(); ck != 0; ck = cls->GetNextCollection(ck)) {
            Attrib::Instance in(cls->GetCollection(ck));
            if (in.GetLayoutPointer()) std::memcpy(sink, in.GetLayoutPointer(), cls->GetLayoutSize());
            for (Attrib::AttributeIterator it = in.Iterator(); it.Valid(); it.Advance()) {
                const Attrib::Attribute a = in.Get(it.GetKey());
                const unsigned size = Attrib::TypeDescOf(a.GetType()).mSize;
                for (unsigned i = 0; i < a.GetLength(); ++i) {
                    if (const void* p = a.GetElementPointer(i)) std::memcpy(sink, p, size);
                    if (a.GetType() == refSpecType) a.Get<Attrib::RefSpec>(i).GetCollection();
                }
            }
            Attrib::Instance mine(in);
            if (mine.Modify(Attrib::Instance::GUKeyInternal(k, "exercise"), 0)) mine.Clone(in);
        }
    }
}

// Unloads vault `name` ("db") loaded from a pack whose data part was not copied.
inline void UnloadPackVault(Attrib::Vault* v, const char* binName, const char* vltName) {
    v->Clean();
    v->Deinitialize();
    Attrib::Database::CollectGarbage();
    v->Release();
    RemoveDepFile(binName);
    Attrib::RemoveVault(vltName);
    Attrib::Database::CollectGarbage();
    if (Attrib::Database::Get() != nullptr) {
        Attrib::gDatabaseSelfDestruct = true;
        Attrib::Database::CollectGarbage();
    }
}

} // namespace AttribTest
