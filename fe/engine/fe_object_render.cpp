// The object renderer: cached render objects rebuilt when their object
// changed, render contexts of groups, and layers by depth.
#include "fe/engine/fe_object_render.h"

#include "fe/engine/core/fe_object_data.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/localize.h"
#include "foundation/base/name_hash.h"
#include "fe/engine/fe_render_object.h"
#include "foundation/math/bmath.h"
#include "render/assets/texture_pack.h"

#include <cstring>

namespace {

// Turns front end objects into textured quads and keeps them on the object, so an unchanged object
// is replayed and only one marked for redraw is built again. Within a package, PrepForPackage
// comes first, then a context for each group, parents before children, then AddToRenderList for
// the objects, and PackageFinished last. A context holds a group's finished matrix and colour, and
// the objects in the group refer to it by number. The kinds share Begin, which prepares the
// matrix, the colour and an emptied render object for them to add quads to. This single instance
// also keeps counters and a list of what was passed to it.
cFEngRender sRender;

constexpr float kDegrees = 0.017453292f;

// A plain function, so that FEObject can hold a pointer to it and free its render object without
// knowing the type.
void DeleteCached(FERenderObject* cached) { delete cached; }

// m := m then x (row vectors: p * m * x).
void Then(FEMatrix4& m, const FEMatrix4& x) {
    // The product is gathered in a separate matrix because every element of m is read for a whole
    // row; writing in place would spoil later sums.
    FEMatrix4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m.m[i * 4 + k] * x.m[k * 4 + j];
            out.m[i * 4 + j] = sum;
        }
    m = out;
}

void Translate(FEMatrix4& m, float x, float y, float z) {
    FEMatrix4 t;
    t.Identify();
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    Then(m, t);
}

void ToMatrix(bMatrix4& out, const FEMatrix4& m) { std::memcpy(&out, m.m, sizeof m.m); }

s32 Clamp255(s32 v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// Dividing by 256 with rounding makes 255 slightly less than full: 255 x 255 gives 254, and 255 x
// 128 gives 128. A colour therefore loses a little at each level of groups it passes through.
s32 Modulate(s32 a, s32 b) { return (a * b + 128) >> 8; }

u32 TextureSize(TextureInfo* t, bool height) {
    // A texture that is not loaded counts as 8 by 8; a loaded one with a size of zero or less
    // counts as 0, which callers must not divide by.
    if (!t) return 8;
    const s16 v = height ? t->mHeight : t->mWidth;
    return v > 0 ? u32(v) : 0;
}
// The part of a padded texture that holds the picture. A width of 100 padded to 128 gives 0.78125,
// so a coordinate of 1 ends at the picture's edge and not in the padding. With a padded size of 0
// the scale stays 1.
float PaddingScale(TextureInfo* t, bool height) {
    const u32 n = TextureSize(t, height);
    const u32 p = next_power_of_2(n);
    return p ? float(n) / float(p) : 1.0f;
}

} // namespace

cFEngRender* cFEngRender::mInstance = &sRender;
const char* cFEngRender::sLoadingScreenPackage = "";

cFEngRender::cFEngRender() {
    std::memset(static_cast<void*>(mContexts), 0, sizeof mContexts);
    for (RenderContext& c : mContexts) {
        c.mMatrix.Identify();
        c.mAlpha = c.mRed = c.mGreen = c.mBlue = 255;
    }
    // Installed as soon as the renderer is constructed, since objects free their render objects
    // through this pointer.
    FEObject::DeleteCached = &DeleteCached;
    FEObject::ForgetCachedPoolsForTests = &FERenderObject::ForgetPoolsForTests;
    // The pools come from the heap, which is not up before main: the first
    // render object makes them.
}

void cFEngRender::PrepForPackage(FEPackage* package) {
    mCurrent = package;
    // Forgetting the last depth makes the first object of a package open a layer even when the
    // previous package ended at the same depth.
    mLastZ = kNoDepth;
    ++mPrepared;
}

void cFEngRender::PackageFinished(FEPackage*) {
    mCurrent = nullptr;
    ++mFinished;
}

// Null means no parent: context 0 stands for the screen itself, and a number above the highest one
// generated has no group behind it. Callers also use this as the range check before indexing
// mContexts.
const FEMatrix4* cFEngRender::GetContextMatrix(u16 context) const {
    if (context == 0 || context >= kContexts || context > mHighestContext) return nullptr;
    return &mContexts[context].mMatrix;
}

void cFEngRender::GenerateRenderContext(u16 context, FEObject* group) {
    // A group beyond the table is ignored, and GetContextMatrix then gives null for its number, so
    // its children are drawn without its transform and colour.
    if (context >= kContexts || !group || !group->mData) return;
    if (context > mHighestContext) mHighestContext = context;
    RenderContext& c = mContexts[context];
    FEColor colour;
    // The matrix is built in place inside the context. The parent's context must already be up to
    // date and must be a different one, otherwise the half-built matrix would be multiplied by
    // itself.
    MakeRenderMatrix(*group->mData, c.mMatrix, colour, group->mRenderContext, 1.0f);
    // Clamped before narrowing, because a component of 300 would otherwise wrap round to 44.
    c.mAlpha = u8(Clamp255(colour.a));
    c.mRed = u8(Clamp255(colour.r));
    c.mGreen = u8(Clamp255(colour.g));
    c.mBlue = u8(Clamp255(colour.b));
    c.mObject = group;
}

// With row vectors the steps apply in the order written: scale, turn about the pivot, move, then
// the parent's whole matrix. The factor enlarges the size alone and leaves the position where it
// was.
void cFEngRender::MakeRenderMatrix(const FEObjData& data, FEMatrix4& matrix, FEColor& colour, u16 parent,
                                   float factor) const {
    matrix.Identify();
    const float sx = data.Size.x * factor, sy = data.Size.y * factor, sz = data.Size.z * factor;
    if (sx != 1.0f || sy != 1.0f || sz != 1.0f) {
        matrix.m[0] = sx;
        matrix.m[5] = sy;
        matrix.m[10] = sz;
    }
    if (!data.Rot.IsIdentity()) {
        const bool pivot = data.Pivot.x != 0.0f || data.Pivot.y != 0.0f || data.Pivot.z != 0.0f;
        // Moves the pivot to the origin for the turn and back afterwards. Without a rotation the
        // two moves would cancel out, so they are left out together with it.
        if (pivot) Translate(matrix, -data.Pivot.x, -data.Pivot.y, -data.Pivot.z);
        FEMatrix4 r;
        data.Rot.GetMatrix(r);
        Then(matrix, r);
        if (pivot) Translate(matrix, data.Pivot.x, data.Pivot.y, data.Pivot.z);
    }
    if (data.Pos.x != 0.0f || data.Pos.y != 0.0f || data.Pos.z != 0.0f) Translate(matrix, data.Pos.x, data.Pos.y, data.Pos.z);
    colour = data.Col;
    if (const FEMatrix4* p = GetContextMatrix(parent)) {
        Then(matrix, *p);
        const RenderContext& c = mContexts[parent];
        colour = FEColor(Modulate(colour.b, c.mBlue), Modulate(colour.g, c.mGreen), Modulate(colour.r, c.mRed),
                         Modulate(colour.a, c.mAlpha));
    }
}

FERenderObject* cFEngRender::CreateCachedRender(FEObject* object, TextureInfo* texture) {
    FERenderObject* cached = new FERenderObject(object, texture);
    // Any render object already held would be lost here, so callers must first make sure there is
    // none, as Begin does.
    object->mCached = cached;
    return cached;
}

void cFEngRender::RemoveCachedRender(FEObject* object) {
    ++mUncached;
    if (!object) return;
    // A group is only walked through; the render objects belong to the objects inside it, however
    // deeply nested. The counter rises for each call, the group, its children and a null object
    // included.
    if (object->mType == FE_Group) {
        for (FEMinNode* n = static_cast<FEGroup*>(object)->mChildren.GetHead(); n; n = n->mNext)
            RemoveCachedRender(static_cast<FEObject*>(n));
        return;
    }
    if (FERenderObject* cached = object->mCached) {
        cached->Clear();
        delete cached;
        // Cleared so that the next draw makes a new render object instead of using the freed one.
        object->mCached = nullptr;
    }
}

void cFEngRender::Clear() {
    // Resets the record and the counters only; contexts and cached render objects stay valid.
    mDrawn.clear();
    mPrepared = mFinished = mUncached = mLayers = mRebuilt = mMovies = 0;
}

void cFEngRender::AddToRenderList(FEObject* object) {
    // Recorded before any test, so an object without data (colour 0) or one that is skipped later
    // still appears in the list.
    mDrawn.push_back(Drawn{mCurrent, object, object->mData ? u32(object->mData->Col) : 0});
    if (!object->mData) return;
    float depth = object->mData->Pos.z;
    // Only the parent's z translation is added, taken from the matrix's last row.
    if (const FEMatrix4* p = GetContextMatrix(object->mRenderContext)) depth += p->m[14];
    // Compares with the object just before, not with all depths seen: depths 0, 0, 5, 0 make three
    // layers. The order in which objects arrive therefore decides how many there are.
    if (depth != mLastZ) {
        mLastZ = depth;
        ++mLayers;
        if (gFEngSystems.mFinishedRenderingLayer) gFEngSystems.mFinishedRenderingLayer();
    }
    RenderObject(object);
}

void cFEngRender::RenderObject(FEObject* object) {
    if (object->mFlags & (kSkipPC | kSkipAlso)) return;
    if (object->mType == FE_Movie) {
        // Marking it on every pass keeps a movie from being answered out of the cache below, as
        // its picture changes from frame to frame.
        object->mFlags |= FEObject::kNeedsRedraw;
        ++mMovies;
        if (gFEngSystems.mDrawMovie) gFEngSystems.mDrawMovie();
    }
    for (u32 h : kNeverDrawn)
        if (object->mNameHash == h) return;
    FERenderObject* cached = FindCachedRender(object);
    // Replays the stored quads. A moved object or a changed parent shows only once the object is
    // marked, because the matrix and colour were worked out when the quads were built.
    if (cached && cached->IsBuilt() && !(object->mFlags & FEObject::kNeedsRedraw)) {
        cached->Render();
        return;
    }
    switch (object->mType) {
    case FE_Image: RenderImage(object, cached); break;
    case FE_ColoredImage: RenderCBVImage(object, cached); break;
    case FE_MultiImage: RenderMultiImage(object, cached); break;
    case FE_String: RenderString(object, cached); break;
    default: break; // a movie: the movie player drew its frame above
    }
}

FERenderObject* cFEngRender::Begin(FEObject* object, TextureInfo* texture, FEColor& colour, float factor,
                                   float squeeze) {
    // The matrix and colour go only into the quads' corners and colours; with
    // nothing to read those the object is made and counted all the same.
    const bool unread = FERenderObject::QuadsUnread();
    FEMatrix4 m;
    if (unread) {
        colour = object->mData->Col;
    } else {
        MakeRenderMatrix(*object->mData, m, colour, object->mRenderContext, factor);
        // The shift to screen coordinates comes after the parents' matrices, so that no group
        // scales or turns it.
        Translate(m, kScreenX, kScreenY, 0.0f);
        if (squeeze != 1.0f) {
            // Applied to the text in its own space, before the object's matrix.
            FEMatrix4 s;
            s.Identify();
            // Narrows x only. As it comes before the object's matrix, rotated text is squeezed
            // along its own line and not across the screen.
            s.m[0] = squeeze;
            Then(s, m);
            m = s;
        }
    }
    FERenderObject* cached = FindCachedRender(object);
    if (cached) {
        // The old quads are dropped before new ones are added, otherwise each rebuild would pile
        // up on the last. The texture is set again because it may be the very thing that changed.
        cached->Clear();
        cached->SetTexture(texture);
    } else {
        cached = CreateCachedRender(object, texture);
    }
    if (!unread) ToMatrix(cached->mMatrix, m);
    ++mRebuilt;
    return cached;
}

void cFEngRender::RenderImage(FEObject* image, FERenderObject*) {
    TextureInfo* texture = GetTextureInfo(image->mHandle, true, false);
    FEColor colour;
    FERenderObject* cached = Begin(image, texture, colour);
    const FEImageData& d = *static_cast<const FEImageData*>(image->mData);
    const float sx = PaddingScale(texture, false), sy = PaddingScale(texture, true);
    const u32 c = FEngColorToEpolyColor(colour);
    const u32 colours[4] = {c, c, c, c};
    // A unit square about the origin: the matrix scales it by Size, which makes the object's
    // position its centre.
    cached->AddPoly(colours, -0.5f, -0.5f, 0.5f, 0.5f, 1.0f, d.UpperLeft.x * sx, d.UpperLeft.y * sy, d.LowerRight.x * sx,
                    d.LowerRight.y * sy);
    cached->Render();
}

void cFEngRender::RenderCBVImage(FEObject* image, FERenderObject*) {
    TextureInfo* texture = GetTextureInfo(image->mHandle, true, false);
    FEColor unused;
    // Begin is needed here for the matrix and the render object; its single colour cannot serve,
    // since each corner has its own.
    FERenderObject* cached = Begin(image, texture, unused);
    const FEColoredImageData& d = *static_cast<const FEColoredImageData*>(image->mData);
    const FEColor& own = d.Col;
    const RenderContext* parent = GetContextMatrix(image->mRenderContext) ? &mContexts[image->mRenderContext] : nullptr;
    u32 colours[4];
    for (int i = 0; i < 4; ++i) {
        const FEColor& v = d.VertexColors[i];
        // Corner, object and group colours are multiplied in that order, rounding down slightly
        // each time: with all three at 255 the result is 254 and then 253.
        FEColor c(Modulate(v.b, own.b), Modulate(v.g, own.g), Modulate(v.r, own.r), Modulate(v.a, own.a));
        if (parent)
            c = FEColor(Modulate(c.b, parent->mBlue), Modulate(c.g, parent->mGreen), Modulate(c.r, parent->mRed),
                        Modulate(c.a, parent->mAlpha));
        colours[i] = FEngColorToEpolyColor(c);
    }
    const float sx = PaddingScale(texture, false), sy = PaddingScale(texture, true);
    cached->AddPoly(colours, -0.5f, -0.5f, 0.5f, 0.5f, 1.0f, d.UpperLeft.x * sx, d.UpperLeft.y * sy, d.LowerRight.x * sx,
                    d.LowerRight.y * sy);
    cached->Render();
}

void cFEngRender::RenderMultiImage(FEObject* image, FERenderObject*) {
    TextureInfo* texture = GetTextureInfo(image->mHandle, true, false);
    TextureInfo* mask = GetTextureInfo(static_cast<FEMultiImage*>(image)->GetTexture(0), true, false);
    FEColor colour;
    FERenderObject* cached = Begin(image, texture, colour);
    const FEMultiImageData& d = *static_cast<const FEMultiImageData*>(image->mData);
    const float sx = PaddingScale(texture, false), sy = PaddingScale(texture, true);
    const float w = float(TextureSize(texture, false)), h = float(TextureSize(texture, true));
    const float mu0 = d.TopLeftUV[0].x, mv0 = d.TopLeftUV[0].y, mu1 = d.BottomRightUV[0].x, mv1 = d.BottomRightUV[0].y;
    float corners[4][2] = {{mu0, mv0}, {mu1, mv0}, {mu1, mv1}, {mu0, mv1}};
    // The mask corners are turned in texels and divided back afterwards. Turning plain 0 to 1
    // coordinates would skew the mask on a texture that is not square.
    for (auto& c : corners) {
        c[0] *= sx * w;
        c[1] *= sy * h;
    }
    rotate_uvs(corners, d.PivotRot.z * kDegrees, d.PivotRot.x * w, d.PivotRot.y * h);
    float uvs[8];
    for (int i = 0; i < 4; ++i) {
        uvs[2 * i] = w > 0.0f ? corners[i][0] / w : 0.0f;
        uvs[2 * i + 1] = h > 0.0f ? corners[i][1] / h : 0.0f;
    }
    const u32 c = FEngColorToEpolyColor(colour);
    const u32 colours[4] = {c, c, c, c};
    cached->AddPolyWithRotatedMask(colours, texture, mask, -0.5f, -0.5f, 0.5f, 0.5f, 1.0f, d.UpperLeft.x * sx,
                                   d.UpperLeft.y * sy, d.LowerRight.x * sx, d.LowerRight.y * sy, uvs);
    cached->Render();
}

// Tries the label's text first, unless the text was set directly, then the marker for unlocalised
// text if the object has text of its own, and last that own text. An empty localised string counts
// as not found. The result is cut to size - 1 characters and terminated; a size of zero or less
// leaves the buffer untouched.
void cFEngRender::GetStringToRender(char16_t* buffer, const FEString* string, int size) const {
    if (size <= 0) return;
    buffer[0] = 0;
    const char16_t* own = string->mString.GetString();
    if (!(string->mFlags & kTextSetDirectly)) {
        if (Localize::GetLocalizedWideString(buffer, size, string->mLabelHash) && buffer[0]) return;
        if (own[0] && Localize::GetLocalizedWideString(buffer, size, bStringHash("DEBUG_UNLOCALIZED")) && buffer[0]) return;
    }
    int n = 0;
    for (; own[n] && n < size - 1; ++n) buffer[n] = own[n];
    buffer[n] = 0;
}

void cFEngRender::RenderString(FEObject* object, FERenderObject*) {
    FEString* string = static_cast<FEString*>(object);
    FEngFont* font = FindFont(object->mHandle);
    // Leaves before Begin, so quads built earlier are neither cleared nor drawn while the font's
    // texture is absent.
    if (!font || !font->IsTextureLoaded()) return;
    const int language = Localize::GetCurrentLanguage();
    const float factor = (language >= 11 && language <= 13 && font->GetNameHash() == kDoubledFont) ? 2.0f : 1.0f;
    GetStringToRender(mText, string, kStringChars);
    float squeeze = 1.0f;
    if (string->mMaxWidth != 0 && !(string->mJustification & FEngFont::kWordWrap)) {
        const int width = font->GetLineWidth(mText, 0, 0, false);
        // Text is narrowed to fit and never widened: a width of 250 with a maximum of 200 gives
        // 0.8. Word-wrapped text is left out, as it is broken into lines instead.
        if (width > string->mMaxWidth) squeeze = float(string->mMaxWidth) / float(width);
    }
    FEColor colour;
    FERenderObject* cached = Begin(object, font->GetTexture(), colour, factor, squeeze);
    font->RenderString(colour, mText, string, cached->mMatrix, cached);
}

void rotate_uvs(float corners[4][2], float angle, float ox, float oy) {
    const float hx = (corners[2][0] - corners[0][0]) * 0.5f;
    const float hy = (corners[2][1] - corners[0][1]) * 0.5f;
    // 10430.378 is 65536 / 2 pi, so a full turn spans the 16-bit range. The mask wraps angles
    // beyond a turn and negative ones: -1 becomes 65535.
    const u16 a = u16(u32(int(angle * 10430.378f)) & 0xFFFFu);
    const float s = bSin(a), c = bCos(a);
    for (int i = 0; i < 4; ++i) {
        // Both differences are taken before either coordinate is written, because each new
        // coordinate needs the old x and the old y.
        const float dx = corners[i][0] - hx - ox, dy = corners[i][1] - hy - oy;
        corners[i][0] = dx * c + dy * s + hx + ox;
        corners[i][1] = dy * c - dx * s + hy + oy;
    }
}
