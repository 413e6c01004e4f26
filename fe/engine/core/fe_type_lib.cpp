// The type library's records and the table of kinds.
#include "fe/engine/core/fe_type_lib.h"

#include "fe/engine/core/fe_object.h"
#include "foundation/base/bstring.h"

#include <cstring>
#include <initializer_list>

// Builds the table that tells, for each object kind, which fields its data block has and where.
// Startup makes a local base type with the common fields, and NewType copies the fields of an
// earlier type before the new kind's own are added. Offsets are never given by hand: AddField
// recomputes them from the sizes, so the order of the calls in Startup is the data layout. Lookups
// by kind or name walk the lists and give null when nothing matches.
const char* const FETypeLib::FESourceUL = "Source: Upper Left";
const char* const FETypeLib::FESourceLR = "Source: Lower Right";
const char* const FETypeLib::FEPivot = "Pivot Rot (Z)";
const char* const FEColor1Name = "Top Left";
const char* const FEColor2Name = "Top Right";
const char* const FEColor3Name = "Bottom Right";
const char* const FEColor4Name = "Bottom Left";
const char* const FEFrameNumName = "Frame Number";

void FEFieldNode::SetDefault(const void* value) {
    // The size must be set before this call, as it decides how much is copied; value must point to
    // at least that many bytes.
    FEngFree(mDefault);
    mDefault = nullptr;
    if (mFieldSize == 0 || !value) return;
    mDefault = FEngMalloc(int(mFieldSize));
    std::memcpy(mDefault, value, mFieldSize);
}

void FEFieldNode::GetDefault(void* out) const {
    // out needs room for mFieldSize bytes; without a default it keeps what it held.
    if (mDefault && out) std::memcpy(out, mDefault, mFieldSize);
}

FEFieldNode* FETypeNode::AddField(const char* name, u32 valueType) {
    FEFieldNode* field = new FEFieldNode();
    field->SetName(name);
    field->mFieldType = valueType;
    // A type past FEParam_Color gets size 0: it takes no room in the layout, and SetDefault stores
    // nothing for it.
    field->mFieldSize = valueType <= FEParam_Color ? FEKeyTypeSize[valueType] : 0;
    mFields.AddTail(field);
    UpdateOffsets();
    return field;
}

void FETypeNode::UpdateOffsets() {
    // Fields are packed without padding. For the image kind: colour 0, pivot 16, position 28,
    // rotation 40, size 56, upper left 68, lower right 76, and 84 bytes in all.
    u32 offset = 0;
    for (FEMinNode* node = mFields.GetHead(); node; node = node->mNext) {
        FEFieldNode* field = static_cast<FEFieldNode*>(node);
        field->mFieldOffset = offset;
        offset += field->mFieldSize;
    }
}

u32 FETypeNode::GetTypeSize() const {
    u32 size = 0;
    for (FEMinNode* node = mFields.GetHead(); node; node = node->mNext) size += static_cast<FEFieldNode*>(node)->mFieldSize;
    return size;
}

FEFieldNode* FETypeNode::GetField(const char* name) const {
    if (!name) return nullptr;
    for (FEMinNode* node = mFields.GetHead(); node; node = node->mNext) {
        FEFieldNode* field = static_cast<FEFieldNode*>(node);
        // Fields without a name are passed over, as there is nothing to compare.
        if (field->GetName() && bStrICmp(field->GetName(), name) == 0) return field;
    }
    return nullptr;
}

FETypeNode* FETypeLib::FindType(u32 kindId) const {
    for (FEMinNode* node = GetHead(); node; node = node->mNext)
        if (static_cast<FETypeNode*>(node)->mTypeID == kindId) return static_cast<FETypeNode*>(node);
    return nullptr;
}

namespace {

void Field(FETypeNode* type, const char* name, u32 valueType, const void* value, bool animatable = true) {
    FEFieldNode* field = type->AddField(name, valueType);
    // Only after AddField, which sets the size that SetDefault copies by.
    field->SetDefault(value);
    field->mAnimatable = animatable ? 1 : 0;
}

FETypeNode* NewType(FETypeLib& lib, const char* name, u32 kindId, const FETypeNode* like) {
    FETypeNode* type = new FETypeNode();
    type->SetName(name);
    type->mTypeID = kindId;
    // The inherited fields come first and in the same order, so they keep the offsets they have in
    // the type copied from. Defaults are duplicated, so neither type depends on the other
    // afterwards.
    for (FEMinNode* node = like ? like->mFields.GetHead() : nullptr; node; node = node->mNext) {
        const FEFieldNode* from = static_cast<const FEFieldNode*>(node);
        Field(type, from->GetName(), from->mFieldType, from->mDefault, from->mAnimatable != 0);
    }
    lib.AddTail(type);
    return type;
}

} // namespace

void FETypeLib::Startup() {
    Purge();
    const FEColor white(0xFFFFFFFFu);
    const FEVector3 zero3;
    const FEVector3 one3(1, 1, 1);
    const FEQuaternion identity;
    const FEVector2 zero2;
    const FEVector2 one2(1, 1);

    // Never added to the library: it only serves as a pattern and goes, with its fields, when
    // Startup returns.
    FETypeNode base;
    Field(&base, "Color", FEParam_Color, &white);
    Field(&base, "Pivot", FEParam_Vector3, &zero3);
    Field(&base, "Position", FEParam_Vector3, &zero3);
    Field(&base, "Rotation", FEParam_Quaternion, &identity);
    Field(&base, "Size", FEParam_Vector3, &one3);

    FETypeNode* image = NewType(*this, "Image", FE_Image, &base);
    Field(image, FESourceUL, FEParam_Vector2, &zero2);
    Field(image, FESourceLR, FEParam_Vector2, &one2);

    // NewType copies what image holds at that moment, so image must have both its source fields by
    // now.
    FETypeNode* cbv = NewType(*this, "CBV Image", FE_ColoredImage, image);
    // The corners run clockwise from the top left and take 16 bytes each, at 84, 100, 116 and 132,
    // which makes 148 in all.
    for (const char* name : {FEColor1Name, FEColor2Name, FEColor3Name, FEColor4Name})
        Field(cbv, name, FEParam_Color, &white);

    const s32 frame = 0;
    Field(NewType(*this, "Anim Image", FE_AnimImage, image), FEFrameNumName, FEParam_Integer, &frame);
    NewType(*this, "Simple Image", FE_SimpleImage, &base);

    // Only the first mask animates; the others are set by code.
    FETypeNode* multi = NewType(*this, "MultiImage", FE_MultiImage, image);
    // All upper lefts come before the lower rights: 84, 92 and 100, then 108, 116 and 124. The
    // pivot follows at 132 and ends the block at 144.
    Field(multi, "Mask: Upper Left", FEParam_Vector2, &zero2);
    Field(multi, "Mask 2: Upper Left", FEParam_Vector2, &zero2, false);
    Field(multi, "Mask 3: Upper Left", FEParam_Vector2, &zero2, false);
    Field(multi, "Mask: Lower Right", FEParam_Vector2, &one2);
    Field(multi, "Mask 2: Lower Right", FEParam_Vector2, &one2, false);
    Field(multi, "Mask 3: Lower Right", FEParam_Vector2, &one2, false);
    Field(multi, FEPivot, FEParam_Vector3, &zero3);

    // These kinds have the base fields alone, 68 bytes. Their order here gives them positions 5 to
    // 11 in the library.
    const struct {
        const char* name;
        u32 kind;
    } plain[] = {{"String", FE_String}, {"Model", FE_Model}, {"Movie", FE_Movie},     {"Effect", FE_Effect},
                 {"List", FE_List},     {"Group", FE_Group}, {"Code List", FE_CodeList}};
    for (const auto& p : plain) NewType(*this, p.name, p.kind, &base);
}
