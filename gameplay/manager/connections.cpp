// Links between runtime instances: the connection pass over the instance map,
// the counting that sizes connection buffers before any instance exists, the
// template test and the gathering of keys by template.
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/object_block.h"
#include "sim/attrib/database.h"

#include <cstring>

namespace {

// Compares the name the database gives for the type, so a type of 0 or a missing database answers
// no.
bool IsCollectionKeyType(Attrib::Key type) {
    const Attrib::Database* db = Attrib::Database::Get();
    return db && type != 0 && std::strcmp(db->GetTypeDesc(type).mName, Gameplay::kCollectionKeyTypeName) == 0;
}

// Calls f(attribute key, attribute, element count) for each own GCollectionKey
// attribute of the collection other than Children.
template <class F>
void ForEachReference(const Attrib::Collection* collection, F&& f) {
    const Attrib::Instance view(collection);
    const Attrib::Class* cls = collection->GetClass();
    for (Attrib::AttributeIterator it = view.Iterator(); it.Valid(); it.Advance()) {
        const Attrib::Key key = it.GetKey();
        // ConnectChildren links the children and CalcNumConnections adds Num_Children itself.
        // Visiting Children here as well would link and count them twice.
        if (key == Gameplay::kChildrenKey) continue;
        const Attrib::Attribute a = view.Get(key);
        if (!a.IsValid() || !IsCollectionKeyType(a.GetType())) continue;
        const Attrib::Definition* d = cls ? cls->GetDefinition(key) : nullptr;
        // A scalar passes a count of 1. An array passes its length, so an empty one passes 0 and
        // adds nothing.
        f(key, a, d && d->IsArray() ? a.GetLength() : 1u);
    }
}

// Deep enough for any authored tree; a Children cycle in data ends here.
constexpr unsigned kMaxGatherDepth = 64;

// Lists the root before its descendants. The search starts at the root's parent, so the template's
// own collection is not matched by its own key, and the break keeps one visit from appending
// twice. The result is the number of direct children, not of keys appended.
unsigned GatherFrom(const Attrib::Gen::gameplay& root, AttribKeyList& list, u32 templateKey, unsigned depth) {
    for (const Attrib::Collection* c = root.GetConstCollection() ? root.GetConstCollection()->GetParent() : nullptr;
         c != nullptr; c = c->GetParent()) {
        if (c->GetKey() != templateKey) continue;
        list.Append(root.GetCollection());
        break;
    }
    const unsigned children = root.Num_Children();
    // The root is at depth 0. A collection at depth 64 is still tested and appended above, but its
    // children are not visited.
    if (depth >= kMaxGatherDepth) return children;
    for (unsigned i = 0; i < children; ++i) {
        const Attrib::Gen::gameplay child(root.Children(i), 0);
        if (child.IsValid()) GatherFrom(child, list, templateKey, depth + 1);
    }
    return children;
}

} // namespace

// Rebuilds the links of each occupied map slot: reset, connect, lock. Links are looked up in the
// map, so the instances must be there before this pass runs.
void GManagerBase::ConnectRuntimeInstances() {
    ++mConnectionPasses;
    for (unsigned i = 0; i < mMapSize; ++i) {
        GRuntimeInstance* instance = mMap[i].mInstance.Get();
        if (instance == nullptr) continue;
        instance->ResetConnections();
        // ForEachReference sees one collection's own attributes, so inherited references are
        // reached by climbing the parents. CalcNumConnections climbs the same chain, which keeps
        // its count in step with this pass.
        for (const Attrib::Collection* c = instance->GetConstCollection(); c != nullptr; c = c->GetParent())
            ConnectInstanceReferences(instance, c);
        ConnectChildren(instance);
        instance->LockConnections();
    }
}

void GManagerBase::ConnectInstanceReferences(GRuntimeInstance* instance, const Attrib::Collection* collection) {
    if (instance == nullptr || collection == nullptr) return;
    ForEachReference(collection, [&](Attrib::Key key, const Attrib::Attribute& a, unsigned count) {
        for (unsigned index = 0; index < count; ++index) {
            u32 target = 0;
            if (!a.Get<u32>(index, target)) continue;
            // A reference whose target has no instance is skipped, so fewer links may be made than
            // were counted. The index wraps at 256: element 300 is connected under index 44.
            if (GRuntimeInstance* found = FindInstance(target)) instance->ConnectToInstance(key, index % 256, found);
        }
    });
}

// One child found is enough for true, even if others are absent. No children, or a null instance,
// gives false.
bool GManagerBase::AreChildrenLoaded(const GRuntimeInstance* instance) const {
    if (instance == nullptr) return false;
    const unsigned n = instance->Num_Children();
    for (unsigned i = 0; i < n; ++i)
        if (FindInstance(instance->Children(i)) != nullptr) return true;
    return false;
}

// Each child found is linked under the key of its own stripped name at index 0, not under the
// Children key.
void GManagerBase::ConnectChildren(GRuntimeInstance* instance) {
    if (!AreChildrenLoaded(instance)) return;
    const unsigned n = instance->Num_Children();
    for (unsigned i = 0; i < n; ++i) {
        GRuntimeInstance* child = FindInstance(instance->Children(i));
        if (child) instance->ConnectToInstance(GetStrippedNameKey(child->CollectionName()), 0, child);
    }
}

// Needs only the collection, no instance. With 2 children, one scalar reference of its own and an
// array of 3 in its parent, the result is 2 + 1 + 3 = 6.
unsigned GObjectBlock::CalcNumConnections(u32 collectionKey) {
    const Attrib::Gen::gameplay collection(collectionKey, 0);
    unsigned n = collection.Num_Children();
    for (const Attrib::Collection* c = collection.GetConstCollection(); c != nullptr; c = c->GetParent())
        ForEachReference(c, [&](Attrib::Key, const Attrib::Attribute&, unsigned count) { n += count; });
    return n;
}

// Compares collection pointers from the parent upwards, so a collection is no instance of itself.
// Templates are refused even when they derive from the wanted one.
bool GObjectBlock::CollectionIsInstanceOfTemplate(const Attrib::Gen::gameplay& collection,
                                                  const Attrib::Gen::gameplay& templateCollection) {
    if (collection.IsTemplate() || collection.GetConstCollection() == nullptr) return false;
    const Attrib::Collection* wanted = templateCollection.GetConstCollection();
    if (wanted == nullptr) return false;
    for (const Attrib::Collection* c = collection.GetConstCollection()->GetParent(); c != nullptr; c = c->GetParent())
        if (c == wanted) return true;
    return false;
}

// Returns the root's direct child count; the matches are found in the list.
unsigned GatherInstanceKeys(const Attrib::Gen::gameplay& root, AttribKeyList& list, u32 templateKey) {
    return GatherFrom(root, list, templateKey, 0);
}

// Walks the class's collections by key, with key 0 as the end, so it also reaches those that no
// Children list names. A template without a collection matches nothing.
void GatherInstanceKeysGlobal(AttribKeyList& list, u32 templateKey) {
    const Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db ? db->GetClass(Gameplay::kClassKey) : nullptr;
    if (cls == nullptr) return;
    const Attrib::Gen::gameplay templ(templateKey, 0);
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        const Attrib::Gen::gameplay c(cls->GetCollection(k), 0);
        if (GObjectBlock::CollectionIsInstanceOfTemplate(c, templ)) list.Append(k);
    }
}
