// The helpers screens reach objects through: lookups by kind, rebuild marks,
// geometry of images and groups, hit tests, and the text of string objects.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the object helpers on objects built by hand, without a loaded package, and in a second
// fixture on a small package written, loaded and pushed for the test. The first fixture's tests
// make an object, clear its flags, call one helper and compare the flags, data or text left
// behind, so an unwanted rebuild mark fails as surely as a missing one. The lookup tests need the
// engine, the package manager and the loaded chunk in place before a name can be resolved, and
// take them down again afterwards. Expected numbers are worked out for the 8 x 8 placeholder
// texture, since no texture is loaded here.
class ObjectApiTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
    }
    void TearDown() override {
        // The objects are deleted before the base fixture is torn down, so that what they were
        // made from is still there.
        for (FEObject* o : mMade) delete o;
        FECoreTest::TearDown();
    }
    // Data must be the block that the kind T reads: a multi-image needs FEMultiImageData, because
    // its mask fields lie beyond a plain image's. After zeroing, the rotation and size are set
    // again, as an all-zero quaternion is no rotation and a zero size would collapse the geometry.
    // The object joins mMade, so a test must not delete it itself.
    template <class T, class Data = FEImageData>
    T* Make() {
        T* o = new T();
        o->SetDataSize(sizeof(Data));
        std::memset(static_cast<void*>(o->mData), 0, sizeof(Data));
        o->mData->Rot = FEQuaternion();
        o->mData->Size = FEVector3(1, 1, 1);
        mMade.push_back(o);
        return o;
    }
    // An image of texture size (8 x 8 when not loaded) times the size given.
    FEImage* ImageAt(float x, float y, float w, float h) {
        // The position is the centre and w and h go into Size as they stand: 40 by 20 at (100, 50)
        // covers 80 to 120 by 40 to 60. A negative size gives the same rectangle mirrored.
        FEImage* image = Make<FEImage>();
        image->mData->Pos = FEVector3(x, y, 0);
        image->mData->Size = FEVector3(w, h, 1);
        return image;
    }
    std::vector<FEObject*> mMade;
};

// The threshold applies to the stored size, not to the scale passed in. In the last case 1 +
// 0.0000001 rounds to about 1.00000012 as a float, which moves a width of 8 by about 0.00000095,
// just under a millionth, so nothing is marked.
TEST_F(ObjectApiTest, ScaleMarksTheObjectOnlyForAChangeAboveAMillionth) {
    struct Case {
        u32 mKind;
        float mBy;
        bool mMarked;
    } cases[] = {
        {FE_Group, 0.0000005f, false},
        {FE_Group, 0.00001f, true},
        {FE_Image, 0.0000005f, true}, // 8 texels wide: the size moves by 0.000004
        {FE_Image, 0.0000001f, false},
    };
    for (const Case& c : cases) {
        FEObject* o = c.mKind == FE_Group ? static_cast<FEObject*>(Make<FEGroup>()) : Make<FEImage>();
        // Both kinds start at scale 1: a group stores its scale directly, while an image stores
        // texels, 8 of them for the placeholder texture.
        o->mData->Size.x = c.mKind == FE_Group ? 1.0f : 8.0f;
        o->mFlags = 0;
        FE::Object::SetScaleX(o, 1.0f + c.mBy);
        EXPECT_EQ((o->mFlags & FE::kFlagRebuild) != 0, c.mMarked) << c.mKind << " " << c.mBy;
    }
    FEObject* other = Make<FEMovie>();
    // Only the type field is changed, as the helpers choose their rule by it; the data block
    // remains the one Make set up.
    other->mType = FE_Effect;
    FE::Object::SetScaleX(other, 3.0f);
    EXPECT_EQ(other->mData->Size.x, 1.0f) << "other kinds store nothing";
    EXPECT_FLOAT_EQ(FE::Object::GetScaleX(ImageAt(0, 0, 16, 4)), 2.0f) << "image scale is size over texture width";
}

TEST_F(ObjectApiTest, AnEmptyGroupReportsItsPositionAsBothCornersAndNoSize) {
    FEGroup* group = Make<FEGroup>();
    group->mData->Pos = FEVector3(30, -12, 0);
    // The outputs start at -1 so that a helper which returned without writing them would fail the
    // checks below.
    float x0 = -1, y0 = -1, x1 = -1, y1 = -1, w = -1, h = -1;
    FE::Object::GetTopLeft(group, x0, y0);
    FE::Object::GetBottomRight(group, x1, y1);
    FE::Object::GetSize(group, w, h);
    EXPECT_EQ(x0, 30);
    EXPECT_EQ(y0, -12);
    EXPECT_EQ(x1, 30);
    EXPECT_EQ(y1, -12);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // Two children: the union of their corners, moved by the group's position.
    FEImage* a = new FEImage(); // owned by the group from here
    a->SetDataSize(sizeof(FEImageData));
    std::memset(static_cast<void*>(a->mData), 0, sizeof(FEImageData));
    a->mData->Rot = FEQuaternion();
    a->mData->Size = FEVector3(10, 20, 1);
    // Centred at (-5, 0) with size 10 by 20, the child covers -10 to 0 by -10 to 10. Moved by the
    // group's (30, -12) its top left is (20, -22), while the size is not affected by the move.
    a->mData->Pos = FEVector3(-5, 0, 0);
    group->AddObject(a);
    FE::Object::GetTopLeft(group, x0, y0);
    FE::Object::GetSize(group, w, h);
    EXPECT_EQ(x0, 30 - 10);
    EXPECT_EQ(y0, -12 - 10);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    // The group lives on in mMade until TearDown, so the child has to leave its list before being
    // deleted; otherwise the group would still link to freed memory.
    group->mChildren.RemNode(a);
    delete a;
}

// The cases lie on two opposite corners, at the centre and a hundredth outside two edges. The
// mirrored image has its corners swapped, so a test that compared them unsorted would reject every
// point.
TEST_F(ObjectApiTest, HitTestsHoldOnTheEdgeAndNormaliseAMirroredObject) {
    FEImage* plain = ImageAt(100, 50, 40, 20);   // 80..120 by 40..60
    FEImage* mirror = ImageAt(100, 50, -40, -20); // the same rectangle, drawn mirrored
    struct Case {
        float x, y;
        bool mIn;
    } cases[] = {{80, 40, true}, {120, 60, true}, {100, 50, true}, {79.99f, 50, false}, {100, 60.01f, false}};
    for (const FEImage* image : {plain, mirror})
        for (const Case& c : cases)
            EXPECT_EQ(FE::Object::TestForIntersection(c.x, c.y, image), c.mIn) << c.x << "," << c.y;
    EXPECT_FALSE(FE::Object::TestForIntersection(0, 0, nullptr));

    // Turned by 90 degrees about its centre: 20 wide and 40 high.
    FE::Object::SetRotationZ(plain, 90.0f);
    EXPECT_TRUE(FE::Object::TestForIntersection(100, 69.9f, plain));
    EXPECT_FALSE(FE::Object::TestForIntersection(119, 50, plain));
}

TEST_F(ObjectApiTest, VisibilityAndTexturesMarkForRedrawOnlyWhenTheyChange) {
    FEImage* image = ImageAt(0, 0, 8, 8);
    image->mFlags = 0;
    FE::Object::SetVisibility(image, true);
    EXPECT_EQ(image->mFlags, 0u) << "already visible";
    FE::Object::SetVisibility(image, false);
    // Compared for equality rather than by mask, so a further flag set by the helper would fail as
    // well.
    EXPECT_EQ(image->mFlags, FE::kFlagHidden | FE::kFlagRebuild | FE::kFlagRedraw);
    image->mFlags = 0;
    image->mHandle = 0x1234;
    FE::Image::SetTextureHash(image, 0x1234);
    EXPECT_EQ(image->mFlags, 0u);
    FE::Image::SetTextureHash(image, 0x4321);
    EXPECT_EQ(image->mFlags, FE::kFlagRebuild | FE::kFlagRedraw);
    EXPECT_EQ(image->mHandle, 0x4321u);
}

// Two effects are kept apart here: dropping the set text happens on each call, the rebuild mark
// only when the hash differs. Starting with nothing but the text flag lets a result of 0 prove
// both at once.
TEST_F(ObjectApiTest, LanguageHashesMarkOnlyAChangeButAlwaysShowTheLabelAgain) {
    FEString* s = Make<FEString, FEObjData>();
    s->SetLabelHash(0x55);
    s->mFlags = FE::kFlagTextSet;
    FE::String::SetLanguageHash(s, 0x55);
    EXPECT_EQ(s->mFlags, 0u) << "same hash: no rebuild, but the set text goes";
    FE::String::SetLanguageHash(s, 0x66);
    EXPECT_EQ(s->mFlags & FE::kFlagRebuild, FE::kFlagRebuild);
    EXPECT_EQ(s->mLabelHash, 0x66u);

    s->mFlags = 0;
    FE::String::SetString(s, nullptr);
    EXPECT_EQ(s->mFlags, 0u) << "a null text changes nothing";
    FE::String::SetString(s, u"Hi");
    EXPECT_TRUE(s->mString == u"Hi");
    EXPECT_EQ(s->mFlags & FE::kFlagTextSet, FE::kFlagTextSet);
}

// The three results tell the caller what happened: 5 is the length of \"lap-3\", 0 means the
// object is no string, and -1 means there was no object.
TEST_F(ObjectApiTest, PrintfFormatsIntoStringsAndGroupsAndNothingIntoOtherKinds) {
    FEString* s = Make<FEString, FEObjData>();
    EXPECT_EQ(FE::String::Printf(s, "{0:s}-{1:d}", {FE::String::LocArg::Text("lap"), FE::String::LocArg::Int(3)}),
              int(std::strlen("lap-3")));
    EXPECT_TRUE(s->mString == "lap-3");
    EXPECT_EQ(s->mFlags & FE::kFlagTextSet, FE::kFlagTextSet);

    FEImage* image = ImageAt(0, 0, 8, 8);
    EXPECT_EQ(FE::String::Printf(image, "{0:d}", {FE::String::LocArg::Int(7)}), 0);
    EXPECT_EQ(FE::String::Printf(static_cast<FEObject*>(nullptr), "x"), -1);
}

// A maximum counts the terminator, so 10 leaves 9 characters and 40 leaves 39. The shortest limit
// comes first on purpose of the order: were the shared text cut in place, the later children would
// also end up with 9.
TEST_F(ObjectApiTest, PrintfIntoAGroupCutsEachCopyAtItsOwnMaximum) {
    FEGroup* group = Make<FEGroup>();
    FEString* children[3];
    const u32 maxima[3] = {10, 40, 0}; // 0: the package gave no length, so no cut
    for (int i = 0; i < 3; ++i) {
        children[i] = new FEString();
        children[i]->mMaxLength = maxima[i];
        group->AddObject(children[i]);
    }
    const std::string text(60, 'x');
    // The text holds no braces, so the formatter passes it through unchanged; a group reports 0
    // although its strings were filled.
    EXPECT_EQ(FE::String::Printf(group, text.c_str()), 0);
    EXPECT_EQ(children[0]->mString.Length(), 9u);
    EXPECT_EQ(children[1]->mString.Length(), 39u) << "the shared text is not shortened by the first child";
    EXPECT_EQ(children[2]->mString.Length(), 60u);
    for (FEString* c : children) {
        // Each child is unlinked before it is deleted because the group is deleted later, in
        // TearDown.
        group->mChildren.RemNode(c);
        delete c;
    }
}

TEST(ObjectApiText, MaskingAndHashing) {
    // Four bytes hold three stars and the terminator. The result is still 11, the length of the
    // whole text, so a caller can tell that the mask was cut. The buffer is filled beforehand so
    // that a missing terminator would show.
    char buffer[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(FE::String::SNMakeHidden(buffer, 4, u"elevenchars"), 11);
    EXPECT_STREQ(buffer, "***");
    char wide[16];
    EXPECT_EQ(FE::String::SNMakeHidden(wide, 16, u"abc"), 3);
    EXPECT_STREQ(wide, "***");
    EXPECT_EQ(FE::String::HashString("CAR_%d", 12), bStringHash("CAR_12"));
    const std::string longName(400, 'n');
    // The hash is taken from the text after cutting, so names that agree in their first 255
    // characters give the same hash.
    EXPECT_EQ(FE::String::HashString("%s", longName.c_str()), bStringHash(std::string(255, 'n').c_str()))
        << "a long name is cut to the buffer";
}

TEST_F(ObjectApiTest, MultiImageMasksTurnSlideAndTakeOneCornerAtATime) {
    FEMultiImage* m = Make<FEMultiImage, FEMultiImageData>();
    FEMultiImageData& d = *static_cast<FEMultiImageData*>(m->mData);
    // (0.5 - 0) / (2 - 0) is 0.25, and 10 + 0.25 x (30 - 10) is 15 degrees, stored in the z of
    // PivotRot.
    FE::Object::SetMultiImageRot(m, 0.5f, 0.0f, 2.0f, 10.0f, 30.0f);
    EXPECT_FLOAT_EQ(d.PivotRot.z, 15.0f) << "a quarter of the way from 10 to 30";
    EXPECT_TRUE(m->mFlags & FE::kFlagRebuild);
    // All four values differ from those written next, so a corner that was not replaced would be
    // seen. Pair 1 is used to show that the index is honoured; the slide further down works on
    // pair 0.
    m->SetUVs(1, FEVector2(0.1f, 0.2f), FEVector2(0.3f, 0.4f));
    FE::Object::SetMultiImageTopLeftUVs(m, FEVector2(0.5f, 0.6f), 1);
    FE::Object::SetMultiImageBottomRightUVs(m, FEVector2(0.7f, 0.8f), 1);
    FEVector2 tl, br;
    m->GetUVs(1, tl, br);
    EXPECT_EQ(tl.x, 0.5f);
    EXPECT_EQ(tl.y, 0.6f);
    EXPECT_EQ(br.x, 0.7f);
    EXPECT_EQ(br.y, 0.8f);
    // The window keeps a width of 1 and only moves: with s = 0.25 it runs from -0.75 to 0.25
    // across, and from 0 to 1 down.
    FE::Object::SetMultiImageHorizontalSlide(m, 0.25f);
    m->GetUVs(0, tl, br);
    EXPECT_EQ(tl.x, -0.75f);
    EXPECT_EQ(tl.y, 0.0f);
    EXPECT_EQ(br.x, 0.25f);
    EXPECT_EQ(br.y, 1.0f);
    // Another kind is left alone.
    FEImage* image = Make<FEImage>();
    // The image has no mask rotation in its data block, so the helper has to check the kind before
    // it writes.
    FE::Object::SetMultiImageRot(image, 3.0f);
    EXPECT_FALSE(image->mFlags & FE::kFlagRebuild);
    // LocSPrintf is given no size and assumes this one, so a smaller buffer must not be passed to
    // it.
    char buffer[FE::String::kPrintfBufferBytes];
    EXPECT_EQ(FE::String::LocSPrintf(buffer, "{0:s} {1:d}", {FE::String::LocArg::Text("lap"), FE::String::LocArg::Int(2)}), 5);
    EXPECT_STREQ(buffer, "lap 2");
}

// The records outlive a single object or package. The check of record 0 relies on no other name
// having been recorded earlier, and the test leaves the table full.
TEST_F(ObjectApiTest, LastButtonsAreRecordedPerPackageWhileRecordsAreFree) {
    FE::Button::SetLastButton("Menu.fng", 3);
    FE::Button::SetLastButton("MENU.FNG", 4);
    const FE::Button::ScreenButtonRecord* r = FE::Button::GetScreenButtonData();
    int taken = 0;
    for (int i = 0; i < FE::Button::kScreenButtonRecords; ++i) taken += r[i].mPackageHash != 0;
    EXPECT_EQ(taken, 1) << "one record a package, by its upper-case hash";
    EXPECT_EQ(r[0].mPackageHash, FEHashUpper("Menu.fng"));
    EXPECT_EQ(r[0].mIndex, 4);
    // One record is already taken by the menu, so P0 to P48 fill the other 49 and P49 to P59 are
    // dropped without disturbing what is there.
    for (int i = 0; i < 60; ++i) FE::Button::SetLastButton(("P" + std::to_string(i)).c_str(), u8(i));
    taken = 0;
    for (int i = 0; i < FE::Button::kScreenButtonRecords; ++i) taken += r[i].mPackageHash != 0;
    EXPECT_EQ(taken, 50) << "nothing recorded once all are taken";
}

// Lookups go through the engine's loaded packages.
class ObjectLookupTest : public FECoreTest {
protected:
    // The order matters: the engine has to exist before the text is turned into a package, as its
    // type library is used for that, and the chunk has to be loaded before the package is pushed
    // by name.
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        cFEng::Get().ResetForTests();
        cFEng::Init();
        FEManager::Init();
        // Cleared so that no callback installed elsewhere is called while the package is serviced.
        gFEngSystems = cFEngSystems{};
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(kltools::WriteFngFromText(R"(package "Look.fng" "Look.fng"
types auto
object Image "Pic"
  OP 1 hash:"Pic" 0 0xFFFF
object String "Text"
  OP 2 hash:"Text" 0 0xFFFF
object Group "Box"
  OP 3 hash:"Box" 0 0xFFFF
)",
                                              cFEng::Get().GetEngine()->mTypeLib, bytes, error))
            << error;
        kltools::ChunkWriter w;
        w.Chunk(FEPackageChunk::kPlain, bytes);
        // Kept in a member because TearDown hands the same bytes and size to UnloadChunks; a local
        // buffer would be gone by then.
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "FRONTEND\\TEST.BUN");
        cFEng::Get().QueuePackagePush("Look.fng");
        // The push is only queued by the line before; servicing the engine carries it out, and the
        // tests then find the package.
        cFEng::Get().Service(0);
    }
    void TearDown() override {
        // The chunk is unloaded while the engine and the package manager still exist, and mBundle
        // still holds its bytes.
        UnloadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "FRONTEND\\TEST.BUN");
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        FEPackageManager::Shutdown();
        FECoreTest::TearDown();
    }
    std::vector<u8> mBundle;
};

// Each hash names an existing object, so a null result in the table comes from the kind and not
// from a missing name.
TEST_F(ObjectLookupTest, TheWrongKindFindsNothing) {
    const u32 pic = FEHashUpper("Pic"), text = FEHashUpper("Text"), box = FEHashUpper("Box");
    ASSERT_NE(FE::Object::FindObject("Look.fng", pic), nullptr);
    EXPECT_EQ(FE::Object::FindObject(nullptr, pic), nullptr);
    EXPECT_EQ(FE::Object::FindObject("Gone.fng", pic), nullptr);
    struct Case {
        u32 mHash;
        bool mImage, mString, mGroup;
    } cases[] = {{pic, true, false, false}, {text, false, true, false}, {box, false, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(FE::Image::FindImage("Look.fng", c.mHash) != nullptr, c.mImage) << c.mHash;
        EXPECT_EQ(FE::String::FindString("Look.fng", c.mHash) != nullptr, c.mString) << c.mHash;
        EXPECT_EQ(FE::Object::FindGroup("Look.fng", c.mHash) != nullptr, c.mGroup) << c.mHash;
    }
    // The failed lookup passes on a null object, which is why the result is -1 rather than the 0
    // of a wrong kind.
    EXPECT_EQ(FE::String::Printf("Look.fng", 0x1, "x"), -1) << "no such object";
}

TEST_F(ObjectLookupTest, ButtonsAreFoundByHashInActivePackagesTheLastOfSeveral) {
    FEPackage* p = FEPackageManager::mInstance->FindPackage("Look.fng");
    ASSERT_NE(p, nullptr);
    FEObject* pic = FE::Object::FindObject("Look.fng", FEHashUpper("Pic"));
    FEObject* text = FE::Object::FindObject("Look.fng", FEHashUpper("Text"));
    const u32 textHash = text->mNameHash;
    // The map is filled by hand, as the package text defines no buttons. The picture is entered
    // twice, so a search for its hash meets two matches.
    p->mButtonMap.SetCount(3);
    p->mButtonMap.Buttons[0] = pic;
    p->mButtonMap.Buttons[1] = text;
    p->mButtonMap.Buttons[2] = pic;
    FE::Button::SetButtonState("Look.fng", pic->mNameHash, false);
    EXPECT_TRUE(pic->mFlags & FE::kFlagButtonDisabled);
    FE::Button::SetButtonState("Look.fng", pic->mNameHash, true);
    EXPECT_FALSE(pic->mFlags & FE::kFlagButtonDisabled);
    FE::Button::SetButtonState("Gone.fng", pic->mNameHash, false);
    EXPECT_FALSE(pic->mFlags & FE::kFlagButtonDisabled) << "a package that is not active: nothing";
    FE::Button::SetCurrentButton("Look.fng", textHash, false);
    EXPECT_EQ(FE::Button::GetCurrentButton("Look.fng"), text);
    EXPECT_EQ(FE::Button::GetCurrentButton("Gone.fng"), nullptr);
    // The map is emptied again so that it holds no pointers to the picture and the text when the
    // package is taken down.
    p->mButtonMap.SetCount(0);
}

} // namespace
