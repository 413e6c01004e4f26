// The attribute database: the table of classes, the type table and the two
// garbage bags. Collections and classes whose last reference goes are queued;
// CollectGarbage (once a frame, and wherever objects must be gone at once)
// deletes what is still unreferenced.
#pragma once
#include "platform/os_types.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/type_desc.h"

namespace Attrib {

class ExportManager;
struct DatabaseLoadData;
class DatabasePrivate;

class Database {
public:
    static Database* Get() { return sThis; }
    static Database* sThis; // null until the vault exporting the database is initialised

    // From load data already checked by the caller: class table of
    // data.mNumClasses slots, the type table from the names and sizes.
    explicit Database(const DatabaseLoadData& data);
    virtual ~Database();
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    Class* GetClass(Key classKey) const;
    Key GetFirstClass() const;
    Key GetNextClass(Key classKey) const;
    unsigned GetNumClasses() const;
    bool AddClass(Class* cls);
    void RemoveClass(Class* cls);

    // Queue for deletion by the next garbage pass (at most once per bag).
    void Delete(const Collection* collection);
    void Delete(const Class* cls);
    // Deletes queued objects still unreferenced, repeating while deletions
    // queue more; then destroys the database when it is marked. Nothing
    // without a database.
    static void CollectGarbage();
    void DumpContents(int flags) const;

    const TypeDesc& GetTypeDesc(Key typeKey) const;
    const TypeDesc& GetIndexedTypeDesc(unsigned index) const;
    unsigned GetNumIndexedTypes() const;

    static ExportManager* GetExportPolicies();

    // Objects waiting in the bags (for tests and diagnostics).
    unsigned GetNumQueuedCollections() const;
    unsigned GetNumQueuedClasses() const;

private:
    DatabasePrivate* mPrivate; // owned; from the attribute allocator
};

// Asks the next garbage pass to destroy the database.
extern bool gDatabaseSelfDestruct;

} // namespace Attrib
