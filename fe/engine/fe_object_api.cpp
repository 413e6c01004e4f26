// The object helpers screens use, and the text of string objects.
#include "fe/engine/fe_object_api.h"

#include "fe/engine/core/fe_package.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/localize.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "foundation/math/bmath.h"
#include "foundation/math/bvector.h"
#include "render/assets/texture_pack.h"

#include <cmath>
#include <cstring>

namespace {

// Every printf formats here first; the objects get copies.
char FEPrintf_Buffer[FE::String::kPrintfBufferBytes];

// Size differences up to this are treated as no change when SetScale decides whether to rebuild.
constexpr float kChange = 0.000001f;
// Start value for minimum and maximum searches. Real coordinates have to lie well inside plus or
// minus 40000, since LocalExtents also reads a side still at this value as "no child seen".
constexpr float kGroupStart = 40000.0f;

void MarkRebuild(FEObject* object) { object->mFlags |= FE::kFlagRebuild; }
// A redraw implies a rebuild, so both flags are set together; MarkRebuild is the lighter request
// for changed geometry or coordinates.
void MarkRedraw(FEObject* object) { object->mFlags |= FE::kFlagRedraw | FE::kFlagRebuild; }

// The cast is unchecked. Callers test IsImageLike and mData first.
FEImageData* ImageData(const FEObject* object) { return static_cast<FEImageData*>(object->mData); }

// The absolute size (the stored one may be negative for a mirrored object).
FEVector2 AbsSize(const FEObject* object) {
    // Reads mData without a test, so callers have to rule out an object without data.
    return FEVector2(std::fabs(object->mData->Size.x), std::fabs(object->mData->Size.y));
}

// A string's text extent needs its font: without one the string is neither
// measured nor moved.
bool StringFont(const FEObject* object) { return FindFont(object->mHandle) != nullptr; }

// What a string's geometry measures: the text shown (its label's localised
// text unless set directly) with its flags, leading, width and wrap; the text
// shown, plainly; or its own text, plainly.
enum class Measure { Shown, ShownPlain, Own };
// Width and height are already scaled by the object's size; ox and oy lead from the object's
// position to the top-left of its text, as its justification asks.
struct TextBox {
    float w = 0.0f, h = 0.0f, ox = 0.0f, oy = 0.0f;
};
// Scratch space for localised text, overwritten by the next measurement. MeasureString uses it up
// before it returns, so no pointer to it is kept.
char16_t sMeasured[2048];

// Returns false and leaves out as it was when the string's font is not found. The object must be a
// string with data, because it is cast and read without a check.
bool MeasureString(const FEObject* object, Measure how, TextBox& out) {
    FEngFont* font = FindFont(object->mHandle);
    if (!font) return false;
    const FEString* string = static_cast<const FEString*>(object);
    const char16_t* text = string->mString.GetString();
    // The label's text stands in when the object's text was not set directly and the lookup
    // succeeds. In the other cases the string's own text is measured.
    if (how != Measure::Own && !(object->mFlags & FE::kFlagTextSet) &&
        Localize::GetLocalizedWideString(sMeasured, int(sizeof sMeasured / sizeof sMeasured[0]), string->mLabelHash))
        text = sMeasured;
    const FEVector2 s(std::fabs(object->mData->Size.x), std::fabs(object->mData->Size.y));
    if (how == Measure::Shown) {
        const bool wrap = (string->mJustification & FEngFont::kWordWrap) != 0;
        out.w = float(font->GetTextWidth(text, object->mFlags)) * s.x;
        out.h = float(font->GetTextHeight(text, string->mLeading, object->mFlags, string->mMaxWidth, wrap)) * s.y;
    } else {
        // The plain measures pass zero for flags, leading and width and switch wrapping off, so a
        // wrapped paragraph is measured here as unwrapped text.
        out.w = float(font->GetTextWidth(text, 0)) * s.x;
        out.h = float(font->GetTextHeight(text, 0, 0, 0, false)) * s.y;
    }
    // The offsets are worked out from the scaled extent cut to whole units: a width of 40.6 is
    // passed as 40.
    out.ox = FEngFont::CalculateXOffset(string->mJustification, int(out.w));
    out.oy = FEngFont::CalculateYOffset(string->mJustification, int(out.h));
    return true;
}

// Screens place objects in two dimensions; the depth the object already has is handed back
// unchanged.
void SetPosition2D(FEObject* object, float x, float y) {
    object->SetPosition(FEVector3(x, y, object->mData->Pos.z), false);
}

// Visitor for a group's children. Each string child goes through the public setter and so gets the
// same flag handling as a single string; other kinds are passed over.
class GroupLanguageHash : public FEObjectCallback {
public:
    explicit GroupLanguageHash(u32 hash) : mHash(hash) {}
    bool Callback(FEObject* child) override {
        if (child->mType == FE_String) FE::String::SetLanguageHash(child, mHash);
        return true;
    }

private:
    u32 mHash;
};

// Keeps the caller's pointer and not a copy, which is enough because the visitor lives on the
// stack for one walk.
class GroupString : public FEObjectCallback {
public:
    explicit GroupString(const char16_t* text) : mText(text) {}
    bool Callback(FEObject* child) override {
        if (child->mType == FE_String) FE::String::SetString(child, mText);
        return true;
    }

private:
    const char16_t* mText;
};

class GroupPrintf : public FEObjectCallback {
public:
    // The text is formatted once by the caller and shared by the whole group. Each child may cut
    // its own copy, so the shared text must stay unmodified.
    explicit GroupPrintf(const char* text) : mText(text) {}
    bool Callback(FEObject* child) override {
        // The length passed is 0 because nobody reads the result here; Printf reports 0 for a
        // group anyway.
        if (child->mType == FE_String) FE::String::DoFEngPrintf(static_cast<FEString*>(child), mText, 0);
        return true;
    }

private:
    const char* mText;
};

} // namespace

// This test guards the casts to FEImageData and the texture size lookups. A kind added here must
// carry image data and have a texture handle.
bool FE::IsImageLike(const FEObject* object) {
    return object->mType == FE_Image || object->mType == FE_Movie || object->mType == FE_ColoredImage ||
           object->mType == FE_MultiImage;
}

void FE::GetTextureSize(u32 handle, float& width, float& height) {
    const TextureInfo* info = GetTextureInfo(handle, true, false);
    // Without texture information the size is taken as 8 by 8, which also keeps the divisions by
    // width and height in the scale and coordinate functions defined.
    width = info ? float(info->mWidth) : 8.0f;
    height = info ? float(info->mHeight) : 8.0f;
}

// Finding.

FEObject* FE::Object::FindObject(const char* package, u32 hash) {
    if (!package) return nullptr;
    FEPackage* p = cFEng::Get().FindLoadedPackage(package);
    return p ? p->FindObjectByHash(hash) : nullptr;
}

FEGroup* FE::Object::FindGroup(const char* package, u32 hash) {
    FEObject* o = FindObject(package, hash);
    // The type is checked before the cast, so a hash that belongs to another kind of object gives
    // null just like a missing one.
    return o && o->mType == FE_Group ? static_cast<FEGroup*>(o) : nullptr;
}

FEImage* FE::Image::FindImage(const char* package, u32 hash) {
    FEObject* o = Object::FindObject(package, hash);
    return o && o->mType == FE_Image ? static_cast<FEImage*>(o) : nullptr;
}

FEImage* FE::Image::FindImage(const char* package, const char* name) {
    // Names are hashed with FEHashUpper before the lookup by hash.
    return name ? FindImage(package, FEHashUpper(name)) : nullptr;
}

FEString* FE::String::FindString(const char* package, u32 hash) {
    FEObject* o = Object::FindObject(package, hash);
    return o && o->mType == FE_String ? static_cast<FEString*>(o) : nullptr;
}

// Visibility, scripts, colour, rotation.

void FE::Object::SetVisibility(FEObject* object, bool visible) {
    if (!object) return;
    // The old state has to be read before the flag is changed below; setting the state the object
    // already has asks for no redraw.
    const bool shown = !(object->mFlags & kFlagHidden);
    if (shown != visible) MarkRedraw(object);
    if (visible)
        object->mFlags &= ~kFlagHidden;
    else
        object->mFlags |= kFlagHidden;
}

void FE::Object::SetScript(FEObject* object, u32 script, bool reset) {
    if (!object) return;
    FEScript* s = object->FindScript(script);
    // An unknown script leaves the current one running as it was.
    if (!s) return;
    object->SetScript(s, false);
    // The time belongs to the script and survives switching away, so without reset it goes on from
    // the time it last held.
    if (reset) s->mCurrentTime = 0;
}

void FE::Object::SetScript(const char* package, u32 object, u32 script, bool reset) {
    SetScript(FindObject(package, object), script, reset);
}

FEScript* FE::Object::GetScript(FEObject* object, u32 script) { return object ? object->FindScript(script) : nullptr; }

bool FE::Object::IsScriptSet(const FEObject* object, u32 script) {
    return object && object->mCurrentScript && object->mCurrentScript->mID == script;
}

bool FE::Object::IsScriptRunning(const FEObject* object, u32 script) {
    // The end itself still counts as running: with a length of 30, time 30 gives true and 31 gives
    // false.
    return IsScriptSet(object, script) && object->mCurrentScript->mCurrentTime <= object->mCurrentScript->mLength;
}

void FE::Object::SetColor(FEObject* object, u32 packed) { SetColor(object, FEColor(packed)); }

void FE::Object::SetColor(FEObject* object, const FEColor& colour) {
    if (object && object->mData) object->SetColor(colour, false);
}

FEColor FE::Object::GetObjectColor(const FEObject* object) {
    // An object without data reads as colour 0, which a caller cannot tell from an object that
    // really has that colour.
    return object && object->mData ? object->mData->Col : FEColor(0u);
}

// Builds a turn about z as a matrix and converts it to the quaternion objects store. This replaces
// the whole rotation, so earlier turns about x or y are lost.
void FE::Object::SetRotationZ(FEObject* object, float degrees) {
    if (!object || !object->mData) return;
    const float a = degrees * 0.017453292f;
    // The cosine is taken as the sine a quarter turn further on. For 90 degrees s is 1 and c about
    // 0, so the x axis turns into (0, 1) and the y axis into (-1, 0).
    const float s = bSin(a), c = bSin(a + 1.5707964f);
    bMatrix4 m;
    bIdentity(&m);
    m.v0.x = c;
    m.v0.y = s;
    m.v1.x = -s;
    m.v1.y = c;
    bQuaternion q;
    bMatrixToQuaternion(q, m);
    object->SetRotation(FEQuaternion(q.x, q.y, q.z, q.w), false);
}

// Texture coordinates.

void FE::Object::GetTopLeftUV(const FEObject* image, float& u, float& v) {
    // For other kinds, or without data, u and v are left untouched, so callers should give them a
    // value first.
    if (!image || !IsImageLike(image) || !image->mData) return;
    float w, h;
    GetTextureSize(image->mHandle, w, h);
    // Coordinates are stored as fractions of the texture and handed out in texels: 0.25 on a
    // texture 128 wide gives 32.
    u = ImageData(image)->UpperLeft.x * w;
    v = ImageData(image)->UpperLeft.y * h;
}

void FE::Object::GetBottomRightUV(const FEObject* image, float& u, float& v) {
    if (!image || !IsImageLike(image) || !image->mData) return;
    float w, h;
    GetTextureSize(image->mHandle, w, h);
    u = ImageData(image)->LowerRight.x * w;
    v = ImageData(image)->LowerRight.y * h;
}

void FE::Object::SetTopLeftUV(FEObject* image, float u, float v) {
    if (!image || !IsImageLike(image) || !image->mData) return;
    float w, h;
    GetTextureSize(image->mHandle, w, h);
    // The reverse of GetTopLeftUV: texel 32 of 128 is stored as 0.25. The texture must be the one
    // the caller measured in, since its present size is the divisor.
    ImageData(image)->UpperLeft = FEVector2(u / w, v / h);
    MarkRebuild(image);
}

void FE::Object::SetBottomRightUV(FEObject* image, float u, float v) {
    if (!image || !IsImageLike(image) || !image->mData) return;
    float w, h;
    GetTextureSize(image->mHandle, w, h);
    ImageData(image)->LowerRight = FEVector2(u / w, v / h);
    MarkRebuild(image);
}

// Scale and size.

float FE::Object::GetScaleX(const FEObject* object) {
    if (!object || !object->mData) return 1.0f;
    // Images store a size in screen units, so their scale is that size over the texture's: 64 on a
    // texture 128 wide gives 0.5. A mirrored image gives a negative scale.
    if (IsImageLike(object)) {
        float w, h;
        GetTextureSize(object->mHandle, w, h);
        return object->mData->Size.x / w;
    }
    // Strings and groups keep the scale itself in Size, so no division is needed.
    if (object->mType == FE_String || object->mType == FE_Group) return object->mData->Size.x;
    return 1.0f;
}

float FE::Object::GetScaleY(const FEObject* object) {
    if (!object || !object->mData) return 1.0f;
    if (IsImageLike(object)) {
        float w, h;
        GetTextureSize(object->mHandle, w, h);
        return object->mData->Size.y / h;
    }
    if (object->mType == FE_String || object->mType == FE_Group) return object->mData->Size.y;
    return 1.0f;
}

namespace {
// Shared by both axes; x chooses which one. The value stored is in the form GetScaleX and
// GetScaleY read back: a size for images, the plain factor for strings and groups. Other kinds are
// left alone.
void SetScale(FEObject* object, float s, bool x) {
    if (!object || !object->mData) return;
    float value;
    if (FE::IsImageLike(object)) {
        float w, h;
        FE::GetTextureSize(object->mHandle, w, h);
        value = s * (x ? w : h);
    } else if (object->mType == FE_String || object->mType == FE_Group) {
        value = s;
    } else {
        return;
    }
    float& field = x ? object->mData->Size.x : object->mData->Size.y;
    // Compared before the field is overwritten. The value is stored even when the change is too
    // small for a rebuild, so the field holds exactly what was asked for.
    if (std::fabs(field - value) > kChange) MarkRebuild(object);
    field = value;
}
} // namespace

void FE::Object::SetScaleX(FEObject* object, float s) { SetScale(object, s, true); }
void FE::Object::SetScaleY(FEObject* object, float s) { SetScale(object, s, false); }

void FE::Object::SetSize(FEObject* object, float w, float h) {
    // Stores w and h as given, without the texture conversion of SetScale. For a string or group
    // they are therefore scale factors and not units.
    if (object && object->mData) object->SetSize(FEVector3(w, h, object->mData->Size.z), false);
}

// Geometry. Strings are measured with their font; without one they are left
// out (nothing written, nothing moved).

namespace {

// Starts inside out, with the minimum above the maximum, so that the first child replaces both.
// mAny tells an empty group from one whose bounds were found.
struct Bounds {
    FEVector2 mMin{kGroupStart, kGroupStart};
    FEVector2 mMax{-kGroupStart, -kGroupStart};
    bool mAny = false;
};

Bounds ChildBounds(const FEGroup* group) {
    Bounds b;
    for (FEMinNode* n = group->mChildren.GetHead(); n; n = n->mNext) {
        const FEObject* child = static_cast<const FEObject*>(n);
        // The getters may write nothing, for instance for a string without a font, so the corners
        // need a defined start.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // A child that is itself a group comes back here through Corner, so nested groups are
        // measured to their full depth.
        FE::Object::GetTopLeft(child, x0, y0);
        FE::Object::GetBottomRight(child, x1, y1);
        b.mMin = FEVector2(std::fmin(b.mMin.x, x0), std::fmin(b.mMin.y, y0));
        b.mMax = FEVector2(std::fmax(b.mMax.x, x1), std::fmax(b.mMax.y, y1));
        b.mAny = true;
    }
    return b;
}

} // namespace

namespace {
// Top-left (sign -1) or bottom-right (sign +1) of the kinds' table.
void Corner(const FEObject* object, float sign, float& x, float& y) {
    // x and y stay as the caller set them when there is no object or data, and likewise below when
    // a string cannot be measured.
    if (!object || !object->mData) return;
    const FEVector3& p = object->mData->Pos;
    float dx = 0.0f, dy = 0.0f;
    if (object->mType == FE_String) {
        TextBox t;
        // The top-left is measured with the string's flags, leading and wrap, the bottom-right
        // from the plain text. The two corners of one string can therefore come from different
        // extents.
        if (!MeasureString(object, sign < 0.0f ? Measure::Shown : Measure::ShownPlain, t)) return;
        dx = sign < 0.0f ? t.ox : t.ox + t.w;
        dy = sign < 0.0f ? t.oy : t.oy + t.h;
    } else if (object->mType == FE_Group) {
        const Bounds b = ChildBounds(static_cast<const FEGroup*>(object));
        // A group without children keeps an offset of zero, so both its corners are its own
        // position.
        if (b.mAny) {
            dx = sign < 0.0f ? b.mMin.x : b.mMax.x;
            dy = sign < 0.0f ? b.mMin.y : b.mMax.y;
        }
    } else if (FE::IsImageLike(object)) {
        const FEVector2 s = AbsSize(object);
        // Images are positioned by their centre: at x 100 with width 40 the sides are 80 and 120.
        // The absolute size keeps left and right in order for mirrored images.
        dx = sign * s.x * 0.5f;
        dy = sign * s.y * 0.5f;
    }
    x = p.x + dx;
    y = p.y + dy;
}
} // namespace

void FE::Object::GetTopLeft(const FEObject* object, float& x, float& y) { Corner(object, -1.0f, x, y); }
void FE::Object::GetBottomRight(const FEObject* object, float& x, float& y) { Corner(object, 1.0f, x, y); }

void FE::Object::GetCenter(const FEObject* object, float& x, float& y) {
    if (!object || !object->mData) return;
    // Stays all zero for anything but a string, so the centre of those objects is simply their
    // position. That holds for a group too, wherever its children lie.
    TextBox t;
    if (object->mType == FE_String && !MeasureString(object, Measure::ShownPlain, t)) return;
    x = object->mData->Pos.x + t.ox + t.w * 0.5f;
    y = object->mData->Pos.y + t.oy + t.h * 0.5f;
}

void FE::Object::GetSize(const FEObject* object, float& w, float& h) {
    if (!object || !object->mData) return;
    if (object->mType == FE_String) {
        TextBox t;
        if (!MeasureString(object, Measure::Own, t)) return;
        w = t.w;
        h = t.h;
    } else if (object->mType == FE_Group) {
        // A group's size is the distance between its two corners; its own position is contained in
        // both and cancels out.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        GetTopLeft(object, x0, y0);
        GetBottomRight(object, x1, y1);
        w = x1 - x0;
        h = y1 - y0;
    } else if (IsImageLike(object)) {
        // The stored size is returned with its sign, so a mirrored image reports a negative width
        // or height.
        w = object->mData->Size.x;
        h = object->mData->Size.y;
    } else {
        w = h = 0.0f;
    }
}

void FE::Object::SetTopLeft(FEObject* object, float x, float y) {
    if (!object || !object->mData) return;
    if (object->mType == FE_String) {
        TextBox t;
        if (!MeasureString(object, Measure::Own, t)) return;
        // The justification offset is taken off, so that the text's edge and not the object's
        // position lands on x and y.
        SetPosition2D(object, x - t.ox, y - t.oy);
    } else if (object->mType == FE_Group) {
        float x0 = 0, y0 = 0;
        GetTopLeft(object, x0, y0);
        // A group has no fixed relation between position and corner, so it is moved by the missing
        // distance: at position 10 with its corner at -20, asking for 0 moves it by 20 to 30.
        SetPosition2D(object, object->mData->Pos.x + (x - x0), object->mData->Pos.y + (y - y0));
    } else {
        const FEVector2 s = AbsSize(object);
        SetPosition2D(object, x + s.x * 0.5f, y + s.y * 0.5f);
    }
}

void FE::Object::SetBottomRight(FEObject* object, float x, float y) {
    if (!object || !object->mData) return;
    if (object->mType == FE_String && !StringFont(object)) return;
    if (object->mType == FE_Group) {
        float x1 = 0, y1 = 0;
        GetBottomRight(object, x1, y1);
        // As in SetTopLeft, the group moves by the distance between its present corner and the
        // wanted one.
        SetPosition2D(object, object->mData->Pos.x + (x - x1), object->mData->Pos.y + (y - y1));
        return;
    }
    const FEVector2 s = AbsSize(object);
    SetPosition2D(object, x - s.x * 0.5f, y - s.y * 0.5f);
}

void FE::Object::SetCenter(FEObject* object, float x, float y) {
    if (!object || !object->mData) return;
    TextBox t;
    if (object->mType == FE_String && !MeasureString(object, Measure::Own, t)) return;
    // For a string the offset and half the extent lead from position to centre and are taken off
    // again: with ox -20 and width 40 they cancel and the position becomes x. Other kinds keep t
    // at zero.
    SetPosition2D(object, x - t.ox - t.w * 0.5f, y - t.oy - t.h * 0.5f);
}

namespace {
// Returns null for any other kind and for an object without data, so one test covers both the cast
// and the access.
FEMultiImageData* MultiData(FEObject* object) {
    return object && object->mType == FE_MultiImage && object->mData ? static_cast<FEMultiImageData*>(object->mData)
                                                                      : nullptr;
}
} // namespace

void FE::Object::SetMultiImageRot(FEObject* multiImage, float value) {
    if (FEMultiImageData* d = MultiData(multiImage)) {
        d->PivotRot.z = value;
        MarkRebuild(multiImage);
    }
}

// Maps x linearly from the range x0 to x1 onto y0 to y1: 5 in 0 to 10 onto 0 to 90 gives 45.
// Nothing is clamped, so x outside the range goes past y0 or y1, and x0 and x1 must differ.
void FE::Object::SetMultiImageRot(FEObject* multiImage, float x, float x0, float x1, float y0, float y1) {
    SetMultiImageRot(multiImage, y0 + (x - x0) / (x1 - x0) * (y1 - y0));
}

namespace {
void SetMaskCorner(FEObject* multiImage, const FEVector2& uv, int index, bool topLeft) {
    // A negative index has to be turned away here, before the conversion to unsigned would make it
    // a huge one.
    if (!MultiData(multiImage) || index < 0) return;
    FEMultiImage* m = static_cast<FEMultiImage*>(multiImage);
    FEVector2 tl, br;
    // SetUVs takes both corners at once, so the pair is read first and the corner that is not
    // being changed is written back as it was.
    m->GetUVs(u32(index), tl, br);
    m->SetUVs(u32(index), topLeft ? uv : tl, topLeft ? br : uv);
    MarkRebuild(multiImage);
}
} // namespace

void FE::Object::SetMultiImageTopLeftUVs(FEObject* multiImage, const FEVector2& uv, int index) {
    SetMaskCorner(multiImage, uv, index, true);
}
void FE::Object::SetMultiImageBottomRightUVs(FEObject* multiImage, const FEVector2& uv, int index) {
    SetMaskCorner(multiImage, uv, index, false);
}

void FE::Object::SetMultiImageHorizontalSlide(FEObject* multiImage, float s) {
    if (!MultiData(multiImage)) return;
    // The window stays one texture wide and full height: s of 0 covers -1 to 0, 0.5 covers -0.5 to
    // 0.5, and 1 covers exactly 0 to 1.
    static_cast<FEMultiImage*>(multiImage)->SetUVs(0, FEVector2(s - 1.0f, 0.0f), FEVector2(s, 1.0f));
    MarkRebuild(multiImage);
}

// Buttons.

namespace {
// One record a package, kept for the life of the program. A package hash of 0 marks a free record.
FE::Button::ScreenButtonRecord ScreenButtonData[FE::Button::kScreenButtonRecords] = {};

FEObject* FindButton(FEPackage* p, u32 hash) {
    FEObject* found = nullptr;
    // A null package ends the loop at once. The search does not stop at a match, so with several
    // buttons of the same hash the last one in the map is returned.
    for (u32 i = 0; p && i < p->mButtonMap.Count; ++i)
        if (FEObject* b = p->mButtonMap.Buttons[i]; b && b->mNameHash == hash) found = b;
    return found;
}

FEPackage* ActivePackage(const char* package) {
    // Buttons are looked up among the package manager's packages, while FindObject asks the engine
    // for a loaded package by name.
    return FEPackageManager::mInstance && package ? FEPackageManager::mInstance->FindPackage(package) : nullptr;
}
} // namespace

void FE::Button::SetCurrentButton(const char* package, u32 button, bool highlight) {
    FEPackage* p = ActivePackage(package);
    // An unknown package or button changes nothing; the current button stays.
    if (FEObject* b = FindButton(p, button)) p->SetCurrentButton(b, true, highlight);
}

FEObject* FE::Button::GetCurrentButton(const char* package) {
    FEPackage* p = ActivePackage(package);
    return p ? p->mCurrentButton : nullptr;
}

void FE::Button::SetButtonState(const char* package, u32 button, bool enabled) {
    // The flag has the opposite sense to the parameter: it is set to disable the button and
    // cleared to enable it.
    if (FEObject* b = FindButton(ActivePackage(package), button)) {
        if (enabled)
            b->mFlags &= ~kFlagButtonDisabled;
        else
            b->mFlags |= kFlagButtonDisabled;
    }
}

void FE::Button::SetLastButton(const char* package, u8 index) {
    const u32 hash = FEHashUpper(package);
    ScreenButtonRecord* free = nullptr;
    for (ScreenButtonRecord& r : ScreenButtonData) {
        // An existing record wins over a free one, so the search goes on past the first free slot;
        // taking it at once could leave two records for one package.
        if (r.mPackageHash == hash) {
            r.mIndex = s8(index);
            return;
        }
        if (!free && r.mPackageHash == 0) free = &r;
    }
    // With no free record left the index is dropped without notice. It is held as a signed byte,
    // so values from 0 to 127 keep their meaning.
    if (free) *free = ScreenButtonRecord{hash, s8(index)};
}

const FE::Button::ScreenButtonRecord* FE::Button::GetScreenButtonData() { return ScreenButtonData; }

void FE::Object::SetTopLeftX(FEObject* object, float x) {
    float x0 = 0.0f, y0 = 0.0f;
    // The setter wants a full pair, so the present corner supplies the coordinate that the caller
    // did not give. The same pattern serves the three functions after this one.
    GetTopLeft(object, x0, y0);
    SetTopLeft(object, x, y0);
}
void FE::Object::SetTopLeftY(FEObject* object, float y) {
    float x0 = 0.0f, y0 = 0.0f;
    GetTopLeft(object, x0, y0);
    SetTopLeft(object, x0, y);
}
void FE::Object::SetCenterX(FEObject* object, float x) {
    float x0 = 0.0f, y0 = 0.0f;
    GetCenter(object, x0, y0);
    SetCenter(object, x, y0);
}
void FE::Object::SetCenterY(FEObject* object, float y) {
    float x0 = 0.0f, y0 = 0.0f;
    GetCenter(object, x0, y0);
    SetCenter(object, x0, y);
}

namespace {

// The local rectangle (before rotation and position); false when nothing
// could be measured.
void LocalExtents(const FEObject* object, FERect& r) {
    // Needs an object with data. The result is relative to the object's position, which
    // Get2DExtentsForMouse adds after turning the rectangle.
    const FEVector2 s = AbsSize(object);
    if (FE::IsImageLike(object)) {
        r(-s.x * 0.5f, -s.y * 0.5f, s.x * 0.5f, s.y * 0.5f);
    } else if (object->mType == FE_Group) {
        FERect u;
        u(kGroupStart, kGroupStart, -kGroupStart, -kGroupStart);
        const FEGroup* g = static_cast<const FEGroup*>(object);
        for (FEMinNode* n = g->mChildren.GetHead(); n; n = n->mNext) {
            FERect c;
            // This calls back into the function that uses LocalExtents, so a child's rectangle
            // already holds its own rotation and position within the group.
            FE::Object::Get2DExtentsForMouse(static_cast<const FEObject*>(n), c);
            u(std::fmin(u.left, c.left), std::fmin(u.top, c.top), std::fmax(u.right, c.right), std::fmax(u.bottom, c.bottom));
        }
        // A side still at its start value was touched by no child and becomes 0, which gives an
        // empty group a rectangle of zero size at its origin.
        if (u.left == kGroupStart) u.left = 0.0f;
        if (u.top == kGroupStart) u.top = 0.0f;
        if (u.right == -kGroupStart) u.right = 0.0f;
        if (u.bottom == -kGroupStart) u.bottom = 0.0f;
        // The group's scale is applied after the children are joined, so it stretches their
        // distances from the origin as well as their sizes.
        r(u.left * s.x, u.top * s.y, u.right * s.x, u.bottom * s.y);
    } else if (TextBox shown, plain; object->mType == FE_String && MeasureString(object, Measure::Shown, shown) &&
                                      MeasureString(object, Measure::ShownPlain, plain)) {
        r(shown.ox, shown.oy, plain.ox + plain.w, plain.oy + plain.h);
    } else {
        r(0.0f, 0.0f, 0.0f, 0.0f); // strings without a font, and the other kinds
    }
}

} // namespace

bool FE::Object::Get2DExtentsForMouse(const FEObject* object, FERect& rect) {
    if (!object) return false;
    // An object without data still succeeds, with a zero rectangle. False is kept for a null
    // object, and the rectangle is not written then.
    if (!object->mData) {
        rect(0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
    const FEObjData& d = *object->mData;
    LocalExtents(object, rect);
    if (!d.Rot.IsIdentity()) {
        FEMatrix4 m;
        d.Rot.GetMatrix(m);
        // An upright box cannot be turned directly, so its four corners are turned and a new
        // upright box is put around them: 40 by 20 turned by 90 degrees about its middle becomes
        // 20 by 40.
        const FEVector3 corners[4] = {FEVector3(rect.left, rect.top, d.Pos.z), FEVector3(rect.right, rect.top, d.Pos.z),
                                      FEVector3(rect.right, rect.bottom, d.Pos.z),
                                      FEVector3(rect.left, rect.bottom, d.Pos.z)};
        FERect box;
        box(kGroupStart, kGroupStart, -kGroupStart, -kGroupStart);
        for (const FEVector3& c : corners) {
            // The pivot is given in the object's own space. It is taken off before the turn and
            // put back after it, so the point at the pivot stays where it is.
            FEVector3 v = c - d.Pivot;
            FEVector3 out;
            FEMultMatrix(&out, &m, &v);
            out += d.Pivot;
            box(std::fmin(box.left, out.x), std::fmin(box.top, out.y), std::fmax(box.right, out.x),
                std::fmax(box.bottom, out.y));
        }
        rect = box;
    }
    // The position comes last; added before the turn, it would swing the object around the pivot
    // instead of just placing it.
    rect(rect.left + d.Pos.x, rect.top + d.Pos.y, rect.right + d.Pos.x, rect.bottom + d.Pos.y);
    return true;
}

bool FE::Object::TestForIntersection(float x, float y, const FEObject* object) {
    FERect r;
    if (!Get2DExtentsForMouse(object, r)) return false;
    // The comparisons below need ordered sides, so a rectangle that came out reversed is put right
    // first. Points on the edge count as inside, and the hidden flag is not looked at.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Images and movies.

void FE::Image::SetTextureHash(FEObject* image, u32 hash) {
    // Setting the texture already in use is ignored, which saves a redraw for screens that set it
    // repeatedly.
    if (!image || image->mHandle == hash) return;
    image->mHandle = hash;
    MarkRedraw(image);
}

void FE::Movie::SetMovieName(FEObject* movie, const char* name) {
    // Only a movie's handle is its name block: another kind's is a texture
    // or font handle, which the copy would overwrite.
    if (!movie || !name || movie->mType != FE_Movie) return;
    // The handle holds the 32-bit form of a pointer to the name block, which Ptr32 turns back into
    // an address. The name is written into that block in place, so it must be kNameBytes long.
    Ptr32<char> block;
    block.SetRaw(movie->mHandle);
    if (char* out = block.Get()) {
        std::strncpy(out, name, size_t(kNameBytes - 1));
        // strncpy adds no end when the name fills the whole count, so the last byte is set by
        // hand.
        out[kNameBytes - 1] = '\0';
    }
    MarkRebuild(movie);
}

// Text.

void FE::String::SetLanguageHash(FEObject* object, u32 hash) {
    if (!object) return;
    if (object->mType == FE_String) {
        FEString* s = static_cast<FEString*>(object);
        // Compared before the new hash is stored, since afterwards the two would be equal and no
        // rebuild would be asked for.
        if (s->mLabelHash != hash) MarkRebuild(s);
        s->SetLabelHash(hash);
        // Clearing this makes the label count again, even when the hash is the same as before but
        // the text had been set directly in between.
        s->mFlags &= ~kFlagTextSet;
    } else if (object->mType == FE_Group) {
        GroupLanguageHash walk(hash);
        static_cast<FEGroup*>(object)->ForAllChildren(&walk);
    }
}

void FE::String::SetLanguageHash(const char* package, u32 object, u32 hash) {
    SetLanguageHash(Object::FindObject(package, object), hash);
}

void FE::String::SetString(FEObject* object, const char16_t* text) {
    if (!object || !text) return;
    if (object->mType == FE_String) {
        static_cast<FEString*>(object)->SetString(text);
        // Marks the text as set directly, so that measuring uses it and no longer looks up the
        // label.
        object->mFlags |= kFlagTextSet;
    } else if (object->mType == FE_Group) {
        GroupString walk(text);
        static_cast<FEGroup*>(object)->ForAllChildren(&walk);
    }
}

int FE::String::Printf(FEObject* object, const char* format, LocArgs args) {
    if (!object) return -1;
    // A null object gives -1, an object that cannot hold text gives 0, and a group gives 0 as well
    // once its strings are filled. A single string returns the formatter's result.
    if (object->mType != FE_String && object->mType != FE_Group) return 0;
    // The buffer is shared by all calls, so its text lasts until the next Printf; the strings are
    // given theirs before this one returns.
    const int n = Uq::Localizer::LocalizerManager::FormatStringExplicit(FEPrintf_Buffer, kPrintfBufferBytes, format, args);
    if (object->mType == FE_String) return DoFEngPrintf(static_cast<FEString*>(object), FEPrintf_Buffer, n);
    GroupPrintf walk(FEPrintf_Buffer);
    static_cast<FEGroup*>(object)->ForAllChildren(&walk);
    return 0;
}

int FE::String::Printf(const char* package, u32 object, const char* format, LocArgs args) {
    FEObject* o = Object::FindObject(package, object);
    return o ? Printf(o, format, args) : -1;
}

int FE::String::DoFEngPrintf(FEString* object, const char* text, int length) {
    if (!object) return 0;
    // Each object's copy is cut at its own maximum; the text stays whole for
    // the next object of a group.
    const u32 m = object->mMaxLength;
    // The maximum counts the end of the text: with 8, a text of 10 characters keeps 7. A maximum
    // of 0 means no cut, and the upper limit keeps the copy within the local buffer.
    if (m >= 1 && m < u32(kPrintfBufferBytes) && std::strlen(text) > m - 1) {
        char cut[kPrintfBufferBytes];
        std::memcpy(cut, text, m - 1);
        cut[m - 1] = '\0';
        object->SetString(cut);
    } else {
        object->SetString(text);
    }
    object->mFlags |= kFlagTextSet;
    // The length is the caller's number handed through, not the length after a cut.
    return length;
}

int FE::String::LocSNPrintf(char* buffer, int size, const char* format, LocArgs args) {
    return Uq::Localizer::LocalizerManager::FormatStringExplicit(buffer, size, format, args);
}

// The caller's buffer has no stated size: it is taken as the printf buffer's.
int FE::String::LocSPrintf(char* buffer, const char* format, LocArgs args) {
    // The buffer passed in must therefore hold at least kPrintfBufferBytes, whatever length the
    // caller expects.
    return LocSNPrintf(buffer, kPrintfBufferBytes, format, args);
}

int FE::String::SNPrintf(char* buffer, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = bVSNPrintf(buffer, size, format, args);
    va_end(args);
    return n;
}

u32 FE::String::HashString(const char* format, ...) {
    // Holds 255 characters and the end, so longer names that agree in that part get the same hash.
    char text[256];
    va_list args;
    va_start(args, format);
    bVSNPrintf(text, int(sizeof text), format, args); // bounded: names longer than the buffer are cut
    va_end(args);
    return bStringHash(text);
}

int FE::String::SNMakeHidden(char* buffer, int size, const char16_t* text) {
    const int n = int(FEWideLength(text));
    // Without room for even the end nothing is written, but the length is still reported.
    if (size < 1) return n;
    // One place is kept for the end: a text of 10 with a size of 5 gives four stars, while the
    // return value is still 10, so a caller can tell that it was cut.
    const int stars = n < size - 1 ? n : size - 1;
    std::memset(buffer, '*', size_t(stars));
    buffer[stars] = '\0';
    return n;
}
