// The engine's one window on the game: every file, resource, drawing, pad
// and notification it needs goes through this abstract host. The slot order
// is the console's virtual table order; the bodies given here are the base
// behaviour a host gets for the slots it does not override.
#pragma once
#include "fe/engine/core/fe_types.h"

class FECodeListBox;
class FEObject;
class FEPackage;
struct FEMouse;
struct FEResourceRequest;

// The sorter's entry: an object and its depth, ascending in a sorted list.
struct FEObjectListEntry {
    FEObject* mObject;
    float mDepth;
};

// What the host reports of the pointer each frame.
struct FEMouseInfo {
    s16 X = 0;
    s16 Y = 0;
    s16 Wheel = 0;
    u16 MouseButtons = 0; // bit 0 left, bit 1 right, bit 2 a third button
};

enum FEng_WarningLevel {
    FEng_Warning_Info = 0,
    FEng_Warning_Low = 1,
    FEng_Warning_Medium = 2,
    FEng_Warning_High = 3,
};

class FEGameInterface {
public:
    // 1. The package file's bytes, or null (the push or load fails). With
    // owned set, the engine frees buffer (array delete) after loading.
    virtual u8* GetPackageData(const char* name, u8*& buffer, bool& owned) = 0;
    // 2. Fills each request's Handle and UserParam; false fails the load.
    virtual bool LoadResources(FEPackage* package, u32 count, FEResourceRequest* requests) = 0;
    // 3. The same array at unload.
    virtual void UnloadResources(FEPackage* package, u32 count, FEResourceRequest* requests) = 0;
    // 4. A pushed package is active, or a library package was loaded.
    virtual void PackageWasLoaded(FEPackage* package) = 0;
    // 5. Whether the engine may delete the package after shutting it down.
    virtual bool PackageWillUnload(FEPackage* package) = 0;
    // 6. True lets the engine unload a library nobody refers to any more.
    virtual bool UnloadUnreferencedLibrary(FEPackage* package);
    // 7. Messages for the game: param1 the control mask, param2 the package (as a word).
    virtual void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) = 0;
    // 8. Messages for sound, the same arguments.
    virtual void NotifySoundMessage(u32 message, FEObject* object, u32 param1, u32 param2) = 0;
    // 9, 10. Around each package drawn.
    virtual void BeginPackageRendering(FEPackage* package) = 0;
    virtual void EndPackageRendering(FEPackage* package) = 0;
    // 11. A new render-context number for a visible group.
    virtual void GenerateRenderContext(u16 context, FEObject* group) = 0;
    // 12. False when the context has no transform.
    virtual bool GetContextTransform(u16 context, FEMatrix4& matrix) = 0;
    // 13. Entries in ascending depth; the base draws from the last to the first.
    virtual void RenderObjectList(FEObjectListEntry* entries, int count);
    // 14.
    virtual void RenderObject(FEObject* object) = 0;
    // 15. Not called by the engine.
    virtual void DrawMousePointer(FEMouse& mouse);
    // 16. Fills the view matrix.
    virtual void GetViewTransformation(FEMatrix4* matrix) = 0;
    // 17. The pad's current button bits.
    virtual u32 GetJoyPadMask(u8 pad) = 0;
    // 18.
    virtual void GetMouseInfo(FEMouseInfo& info) = 0;
    // 19. Whether the point hits the object; base: never.
    virtual bool DoesPointTouchObject(float x, float y, FEObject* object);
    // 20. Fills a code list box's cell showing data (column, row); base: 0.
    virtual int SetCellData(FECodeListBox* box, u32 column, u32 row);
    // 21. Base: every object visible.
    virtual bool IsFEObjectVisible(FEObject* object);
    // 22. Not called by the engine.
    virtual void OutputWarning(const char* text, FEng_WarningLevel level);
    // 23-26. Only while the engine's debug messages are on.
    virtual void DebugMessageQueued(u32 message, FEObject* from, FEPackage* package, u32 target, u32 controlMask);
    virtual void DebugMessageProcessed(u32 message, FEObject* from, u32 target, FEPackage* package, u32 controlMask);
    virtual void DebugMessageBeginUpdate();
    virtual void DebugMessageEndUpdate();

protected:
    // Not virtual, as on the console: the engine never deletes its host, and
    // a host that is deleted through its own class adds its destructor.
    ~FEGameInterface() = default;
};
