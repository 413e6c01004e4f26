// The type library: each kind's data size and field layout against the data
// blocks objects carry, field lookup by name, defaults and unknown kinds.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_type_lib.h"
#include "fe/engine/core/fengine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Checks the type library as a newly built engine holds it, since no test calls Startup itself.
// Each test gets its own engine through the fixture and reads the table by kind and by name. Sizes
// are compared with literal numbers, while offsets are compared with FETrackOffsets and with the
// members of real data structures, so a change on either side alone makes a test fail.
class FETypeLibTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        // The pool is set up before the engine is constructed.
        InitFEngMemoryPool();
        mEngine = std::make_unique<FEngine>();
    }
    void TearDown() override {
        // The engine is destroyed before the base fixture is torn down.
        mEngine.reset();
        FECoreTest::TearDown();
    }
    FETypeLib& Lib() { return mEngine->mTypeLib; }

    std::unique_ptr<FEngine> mEngine;
};

TEST_F(FETypeLibTest, DataSizesOfEveryKind) {
    const struct {
        u32 kind;
        const char* name;
        u32 size;
    } cases[] = {
        {FE_Image, "Image", 84},        {FE_ColoredImage, "CBV Image", 148}, {FE_AnimImage, "Anim Image", 88},
        {FE_SimpleImage, "Simple Image", 68}, {FE_MultiImage, "MultiImage", 144}, {FE_String, "String", 68},
        {FE_Model, "Model", 68},        {FE_Movie, "Movie", 68},             {FE_Effect, "Effect", 68},
        {FE_List, "List", 68},          {FE_Group, "Group", 68},             {FE_CodeList, "Code List", 68},
    };
    // A new kind fails here until it has a row in cases.
    EXPECT_EQ(Lib().GetNumElements(), 12u);
    for (const auto& c : cases) {
        FETypeNode* type = Lib().FindType(c.kind);
        // An ASSERT, because the next lines go through the pointer.
        ASSERT_NE(type, nullptr) << c.kind;
        EXPECT_STREQ(type->GetName(), c.name);
        EXPECT_EQ(type->GetTypeSize(), c.size) << c.name;
    }
    // Built in that order: the reader's table follows it.
    EXPECT_STREQ(static_cast<FENode*>(Lib().FindNode(u32(0)))->GetName(), "Image");
    // Position 4 follows Image, CBV Image, Anim Image and Simple Image.
    EXPECT_STREQ(static_cast<FENode*>(Lib().FindNode(u32(4)))->GetName(), "MultiImage");
    // Values that belong to no kind must give null, not a nearby type.
    for (u32 kind : {0u, 13u, 256u}) EXPECT_EQ(Lib().FindType(kind), nullptr) << kind;
}

TEST_F(FETypeLibTest, FieldsLieWhereTheDataBlocksHaveThem) {
    // The colored image has the image fields and the four corner colours, so there is a field for
    // each track index.
    FETypeNode* cbv = Lib().FindType(FE_ColoredImage);
    for (int index = 0; index < FETrack_Count; ++index) {
        FEFieldNode* field = cbv->GetFieldAt(u32(index));
        ASSERT_NE(field, nullptr);
        // FETrackOffsets counts words and the field offset bytes: rotation lies at word 10, byte
        // 40.
        EXPECT_EQ(field->mFieldOffset, FETrackOffsets[index] * 4) << field->GetName();
    }
    FETypeNode* multi = Lib().FindType(FE_MultiImage);
    // Used only for its member addresses; the distance from its start is the expected offset, 124
    // for the third lower right and 132 for the pivot.
    FEMultiImageData data;
    const u8* at = reinterpret_cast<const u8*>(&data);
    EXPECT_EQ(multi->GetField("Mask 3: Lower Right")->mFieldOffset,
              u32(reinterpret_cast<const u8*>(&data.BottomRightUV[2]) - at));
    EXPECT_EQ(multi->GetField(FETypeLib::FEPivot)->mFieldOffset, u32(reinterpret_cast<const u8*>(&data.PivotRot) - at));
    EXPECT_EQ(multi->GetField("Mask: Upper Left")->mAnimatable, 1);
    EXPECT_EQ(multi->GetField("Mask 2: Upper Left")->mAnimatable, 0);
    FEAnimImageData anim;
    EXPECT_EQ(Lib().FindType(FE_AnimImage)->GetField(FEFrameNumName)->mFieldOffset,
              u32(reinterpret_cast<const u8*>(&anim.FrameNumber) - reinterpret_cast<const u8*>(&anim)));
}

TEST_F(FETypeLibTest, LookupIgnoresCaseAndDefaultsAreCopied) {
    FETypeNode* image = Lib().FindType(FE_Image);
    FEFieldNode* position = image->GetField("position");
    ASSERT_NE(position, nullptr);
    EXPECT_STREQ(position->GetName(), "Position");
    EXPECT_EQ(position->mFieldType, u32(FEParam_Vector3));
    EXPECT_EQ(position->mFieldSize, 12u);
    // A mere prefix of a name must not match.
    EXPECT_EQ(image->GetField("Positio"), nullptr);
    EXPECT_EQ(image->GetField(nullptr), nullptr);

    FEVector3 size;
    image->GetField("SIZE")->GetDefault(&size);
    EXPECT_FLOAT_EQ(size.z, 1.0f);
    // Starts with values unlike the default, so the checks fail if GetDefault writes nothing.
    FEQuaternion rotation(5, 5, 5, 5);
    image->GetField("Rotation")->GetDefault(&rotation);
    EXPECT_FLOAT_EQ(rotation.w, 1.0f);
    EXPECT_FLOAT_EQ(rotation.x, 0.0f);
    for (const char* name : {"Color", FEColor1Name, FEColor4Name}) {
        FEColor colour;
        Lib().FindType(FE_ColoredImage)->GetField(name)->GetDefault(&colour);
        EXPECT_EQ(u32(colour), 0xFFFFFFFFu) << name;
        // The conversion to u32 clamps each channel, so an alpha of 300 would also pack as 255;
        // the stored value is checked for that reason.
        EXPECT_EQ(colour.a, 255) << name;
    }

    // A field without a default leaves the output alone; a new field re-lays the offsets.
    FETypeNode type;
    // AddField alone stores no default, which the untouched value below relies on.
    FEFieldNode* a = type.AddField("A", FEParam_Float);
    FEFieldNode* b = type.AddField("B", FEParam_Quaternion);
    float untouched = 3.0f;
    a->GetDefault(&untouched);
    EXPECT_FLOAT_EQ(untouched, 3.0f);
    EXPECT_EQ(b->mFieldOffset, 4u);
    // 4 bytes of float and 16 of quaternion.
    EXPECT_EQ(type.GetTypeSize(), 20u);
}

} // namespace
