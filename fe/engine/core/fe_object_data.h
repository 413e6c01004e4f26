// The data blocks of front-end objects: arrays of 32-bit words whose layout
// is fixed per kind (scripts address the fields by word offset and package
// files store the blocks raw), and the track indices that name the fields.
#pragma once
#include "fe/engine/core/fe_types.h"

#include <cstddef>

// Every kind.
struct FEObjData {
    FEColor Col;
    FEVector3 Pivot;
    FEVector3 Pos;
    FEQuaternion Rot;
    FEVector3 Size;
};

// Image kinds 1, 9, 10 and 12: texture coordinates of the two corners.
struct FEImageData : FEObjData {
    FEVector2 UpperLeft;
    FEVector2 LowerRight;
};

// Kind 9: a colour per corner.
struct FEColoredImageData : FEImageData {
    FEColor VertexColors[4]; // top left, top right, bottom right, bottom left
};

// Kind 10.
struct FEAnimImageData : FEImageData {
    s32 FrameNumber;
};

// Kind 12: three mask rectangles and the pivot of their rotation.
struct FEMultiImageData : FEImageData {
    FEVector2 TopLeftUV[3];
    FEVector2 BottomRightUV[3];
    FEVector3 PivotRot;
};

static_assert(sizeof(FEObjData) == 17 * 4 && offsetof(FEObjData, Pivot) == 4 * 4 && offsetof(FEObjData, Pos) == 7 * 4 &&
              offsetof(FEObjData, Rot) == 10 * 4 && offsetof(FEObjData, Size) == 14 * 4);
// The kinds extend the base layout, so offsetof does not apply to them (not
// standard layout); their sizes and the base's offsets pin the words, and the
// tests check each field's word offset.
static_assert(sizeof(FEImageData) == 21 * 4 && sizeof(FEColoredImageData) == 37 * 4);
static_assert(sizeof(FEAnimImageData) == 22 * 4 && sizeof(FEMultiImageData) == 36 * 4);

// Track indices: the field a key track animates.
enum FEKeyTrack_Indices {
    FETrack_Color = 0,
    FETrack_Pivot = 1,
    FETrack_Position = 2,
    FETrack_Rotation = 3,
    FETrack_Size = 4,
    FETrack_UpperLeft = 5,
    FETrack_LowerRight = 6,
    FETrack_FrontLeftColor = 7,
    FETrack_FrontRightColor = 8,
    FETrack_BackRightColor = 9,
    FETrack_BackLeftColor = 10,
    FETrack_Count = 11,
};

// Word offset of each track index's field.
inline constexpr u32 FETrackOffsets[FETrack_Count] = {0, 4, 7, 10, 14, 17, 19, 21, 25, 29, 33};

// The largest layout: byte offsets are taken against it.
extern FEColoredImageData MaximumObjData;

// Byte offset of a track index's field: 4 x FETrackOffsets for 1..10, 0 otherwise.
inline u32 GetDataOffset(int index) { return (index >= 1 && index < FETrack_Count) ? FETrackOffsets[index] * 4 : 0; }
