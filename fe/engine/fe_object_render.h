// The object renderer: every engine object the game interface hands over is
// drawn from its cached render object, rebuilt only when the object changed
// (images, coloured images and multi-images become quads, strings one quad
// per glyph of their font). Groups hand their accumulated transform
// and colour to their children through render contexts; a change of depth
// ends a layer. What it was handed is also recorded, for the front end's
// checks.
#pragma once
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fe_types.h"
#include "foundation/math/bvector.h"

#include <vector>

class FEPackage;
class FEString;
class FERenderObject;
struct TextureInfo;

class cFEngRender {
public:
    static cFEngRender* mInstance; // always there

    static constexpr int kContexts = 350;
    // Drawn in the 640 x 480 space with the origin at its centre.
    static constexpr float kScreenX = 320.0f, kScreenY = 240.0f;
    static constexpr float kNoDepth = -999999.0f;
    static constexpr u32 kSkipPC = 0x00000008, kSkipAlso = 0x00001000;
    // Objects never drawn, whatever their package says.
    static constexpr u32 kNeverDrawn[4] = {0x4E0C9902, 0x572181E6, 0x603EEB61, 0x666CDECB};

    struct RenderContext {
        FEMatrix4 mMatrix;
        u8 mAlpha, mRed, mGreen, mBlue;
        FEObject* mObject;
    };

    cFEngRender();

    void PrepForPackage(FEPackage* package);
    void PackageFinished(FEPackage* package);
    void AddToRenderList(FEObject* object);
    void RenderObject(FEObject* object);
    // Numbers of 350 and above are ignored.
    void GenerateRenderContext(u16 context, FEObject* group);
    // No range check: numbers come from the engine.
    RenderContext* GetRenderContext(u16 context) { return &mContexts[context]; }
    // The context's matrix; null for "no parent context": 0, 350 and above,
    // or one never generated.
    const FEMatrix4* GetContextMatrix(u16 context) const;
    FERenderObject* FindCachedRender(FEObject* object) const { return object->mCached; }
    FERenderObject* CreateCachedRender(FEObject* object, TextureInfo* texture);
    void RemoveCachedRender(FEObject* object);

    // The object's transform (size x factor, rotation about the pivot,
    // position, then the parent context's) and colour (times the parent's).
    void MakeRenderMatrix(const FEObjData& data, FEMatrix4& matrix, FEColor& colour, u16 parent, float factor) const;

    static void SetLoadingScreenPackageName(const char* name) { sLoadingScreenPackage = name ? name : ""; }
    static const char* GetLoadingScreenPackageName() { return sLoadingScreenPackage; }

    static constexpr int kStringChars = 1024;
    static constexpr u32 kTextSetDirectly = 0x00000002;
    static constexpr u32 kDoubledFont = 0x9583AA1A; // drawn at twice its size in languages 11-13
    // The text a string shows: its label's localised string unless its text
    // was set directly, at most size characters with the end.
    void GetStringToRender(char16_t* buffer, const FEString* string, int size) const;

    struct Drawn {
        FEPackage* mPackage;
        FEObject* mObject;
        u32 mColour; // the object's colour when it was handed over
    };
    // Since the last Clear; capacity is kept, so a frame allocates nothing once warm.
    const std::vector<Drawn>& GetDrawn() const { return mDrawn; }
    int GetPrepared() const { return mPrepared; }
    int GetFinished() const { return mFinished; }
    int GetUncached() const { return mUncached; }
    int GetLayers() const { return mLayers; }   // layers ended since the last Clear
    int GetRebuilt() const { return mRebuilt; } // objects rebuilt since the last Clear
    int GetMovies() const { return mMovies; }   // movie objects reached since the last Clear
    void Clear();

private:
    void RenderImage(FEObject* image, FERenderObject* cached);
    void RenderCBVImage(FEObject* image, FERenderObject* cached);
    void RenderMultiImage(FEObject* image, FERenderObject* cached);
    // The object's matrix with the screen translation, its colour, and its
    // render object cleared (or made) with the texture.
    FERenderObject* Begin(FEObject* object, TextureInfo* texture, FEColor& colour, float factor = 1.0f,
                          float squeeze = 1.0f);
    void RenderString(FEObject* string, FERenderObject* cached);

    RenderContext mContexts[kContexts];
    char16_t mText[kStringChars];
    int mHighestContext = 0;
    FEPackage* mCurrent = nullptr;
    float mLastZ = kNoDepth;
    std::vector<Drawn> mDrawn;
    int mPrepared = 0, mFinished = 0, mUncached = 0, mLayers = 0, mRebuilt = 0, mMovies = 0;
    static const char* sLoadingScreenPackage;
};

// Rotates four mask coordinate pairs (texels) by angle radians about the half
// extents plus (ox, oy), measured from the coordinate origin.
void rotate_uvs(float corners[4][2], float angle, float ox, float oy);
