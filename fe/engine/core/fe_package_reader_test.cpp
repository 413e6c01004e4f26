// The package reader over packages written from text descriptions: a package
// using every tag kind walked object by object, the load-time rules, the
// rejection table (each leaving the engine heap and pools as they were),
// damaged files, and libraries shared between packages.
#include "fe/engine/core/fe_code_list_box.h"
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_engine_test_support.h"
#include "fe/engine/core/fe_package_reader.h"
#include "fe/engine/core/fe_recording_host.h"
#include "fe/engine/core/fengine.h"
#include "tools/fng/fng_samples.h"
#include "tools/fng/fng_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Hands out package files by name and fills each request's handle with
// 1000 + its id and its user word with its type.
class PackageHost : public FEPackageHost {
public:
    // The recording base sets the result, which is returned only after the loop, so the requests
    // are filled in even when the host is told to refuse.
    bool LoadResources(FEPackage* package, u32 count, FEResourceRequest* requests) override {
        const bool ok = FERecordingHost::LoadResources(package, count, requests);
        for (u32 i = 0; i < count; ++i) {
            // Handles trace back to the resource ID: ID 11 gives 1011 and ID 12 gives 1012, so a
            // test can tell from a handle which request an object was connected to.
            requests[i].Handle = 1000 + requests[i].ID;
            requests[i].UserParam = requests[i].Type;
        }
        return ok;
    }
};

// One reader serves every load in a test, so the tests also cover whatever state a load, good or
// failed, leaves behind for the next one. The engine and mHost come from the base fixture.
class FEPackageReaderTest : public FEEngineTest<PackageHost> {
protected:
    // Packages are written with the engine's own type library. EXPECT is used because gtest's
    // ASSERT macros cannot return from a function that yields a value; after a failed write the
    // test is marked failed and goes on with whatever bytes there are.
    std::vector<u8> Write(const std::string& text) {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_TRUE(kltools::WriteFngFromText(text, mEngine->mTypeLib, bytes, error)) << error;
        return bytes;
    }
    // The source name is set before each load because the rejection test expects messages to begin
    // with it. Both keep-names flags are on, which lets tests compare mName and not just hashes.
    // The caller owns the returned package and deletes it.
    FEPackage* Load(const std::vector<u8>& bytes, bool isLibrary = false) {
        mReader.SetSourceName("Test.fng");
        return mReader.Load(bytes.data(), u32(bytes.size()), &mHost, mEngine, true, true, isLibrary);
    }
    // Taken before and after a failed load, two equal values show that the load returned what it
    // allocated from this pool.
    int FreeEngineBytes() const { return bCountFreeMemory(FEngMemoryPoolNumber); }

    FEPackageReader mReader;
};

// Offset of the first chunk with that id (its header), or npos.
size_t FindChunk(const std::vector<u8>& bytes, u32 id) {
    // A plain scan at every byte offset, not a walk from chunk to chunk, so it still works after a
    // test has damaged headers. The bound is written as i + 4 so that a buffer shorter than four
    // bytes gives no iterations, where size() - 4 would wrap round to a huge number.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        u32 v;
        // The offset may not be a multiple of four, so the word is copied out and not read through
        // a cast pointer.
        std::memcpy(&v, bytes.data() + i, 4);
        if (v == id) return i;
    }
    return std::string::npos;
}
// Overwrites four bytes in place, so the buffer keeps its length and everything after it keeps its
// offset. There is no bounds check: at + 4 must not exceed the size.
void Put32(std::vector<u8>& bytes, size_t at, u32 v) { std::memcpy(bytes.data() + at, &v, 4); }
// Key values are stored as raw 32-bit words; this reads word i as a float without converting the
// bits. For a position key, word 0 is x, word 1 is y and word 2 is z.
float Word(const FEGenericVal& value, int i) {
    float f;
    std::memcpy(&f, &value.mWords[i], 4);
    return f;
}

TEST_F(FEPackageReaderTest, EveryTagKindLoadsIntoTheTreeItNames) {
    // The library has to be with the host before the load starts, since the reader asks for it
    // while reading the package that names it.
    mHost.mFiles["Lib"] = Write(kltools::kFngSampleLibrary);
    FEPackage* package = Load(Write(kltools::kFngSampleEveryTag));
    ASSERT_NE(package, nullptr) << mReader.GetError();
    // The error must be an empty string after a good load, not null; this comparison would fail on
    // a null pointer.
    EXPECT_STREQ(mReader.GetError(), "");
    EXPECT_STREQ(package->GetName(), "Every");
    EXPECT_STREQ(package->mFilename, "Every.fng");
    EXPECT_EQ(package->mIsLibrary, 0);

    // Top level in file order; the ghost (type 0) left nothing.
    std::vector<u32> top;
    for (FEMinNode* n = package->mObjects.GetHead(); n; n = n->mNext) top.push_back(static_cast<FEObject*>(n)->mGUID);
    // GUIDs 2 and 3 are missing here because they are not top-level objects; the lookups by GUID
    // below still find them, so FindObjectByGUID also searches inside groups.
    EXPECT_EQ(top, (std::vector<u32>{1, 4, 5, 6, 100, 8}));
    EXPECT_EQ(package->FindObjectByGUID(99), nullptr);
    FEGroup* root = static_cast<FEGroup*>(package->FindObjectByGUID(1));
    ASSERT_EQ(root->mChildren.GetNumElements(), 2u);
    EXPECT_EQ(root->GetFirstChild()->mGUID, 2u);

    // The image: identity, flags, data block, responses and scripts.
    FEImage* pic = static_cast<FEImage*>(package->FindObjectByGUID(2));
    EXPECT_STREQ(pic->mName, "Pic");
    EXPECT_EQ(pic->mNameHash, FEHashUpper("Pic"));
    EXPECT_EQ(pic->mImageFlags, 5u);
    // 84 bytes are 21 words, the image size given by the package's type sizes.
    EXPECT_EQ(pic->mDataSize, 84u);
    EXPECT_EQ(pic->mHandle, 1011u) << "request 0";
    EXPECT_EQ(pic->mUserParam, 1u);
    const FEMessageResponse* accept = pic->FindResponse(FEHashUpper("PAD_ACCEPT"));
    ASSERT_NE(accept, nullptr);
    ASSERT_EQ(accept->mCount, 2u);
    EXPECT_EQ(accept->mCommands[0].mResponseID, 513u);
    // A command's parameter is either a string or a number: this one is read with
    // GetParamString(), the next through mParam as 42.
    EXPECT_STREQ(accept->mCommands[0].GetParamString(), "Next");
    EXPECT_EQ(accept->mCommands[0].mTarget, 0xFFFFFFFCu);
    EXPECT_EQ(accept->mCommands[1].mResponseID, 7u);
    EXPECT_EQ(accept->mCommands[1].mParam, 42u);
    EXPECT_EQ(accept->mCommands[1].mTarget, 2u);

    // "Init" is current at 0 and has written the data block: the one "Kd"
    // key replaced the base and left no delta keys.
    FEScript* init = pic->FindScript(FEPackage::kInitScript);
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(pic->mCurrentScript, init);
    EXPECT_EQ(init->mCurrentTime, 0);
    EXPECT_EQ(init->mLength, 100);
    ASSERT_EQ(init->mTrackCount, 1u);
    EXPECT_EQ(init->mTracks[0].GetOffset(), FETrackOffsets[FETrack_Position]);
    EXPECT_EQ(init->mTracks[0].mDeltaKeys.GetNumElements(), 0u);
    EXPECT_FLOAT_EQ(Word(init->mTracks[0].mBaseKey.mValue, 0), 10.0f);
    EXPECT_FLOAT_EQ(pic->mData->Pos.x, 10.0f);
    EXPECT_FLOAT_EQ(pic->mData->Pos.z, 30.0f);

    FEScript* blink = pic->FindScript(FEHashUpper("Blink"));
    ASSERT_NE(blink, nullptr);
    // Compared as a pointer: the "Sc" identifier has been turned into the script of this same
    // object, not left as a hash.
    EXPECT_EQ(blink->mChainedScript, init);
    EXPECT_EQ(blink->mScriptFlags, 1u);
    ASSERT_EQ(blink->mEvents.mCount, 2u);
    EXPECT_EQ(blink->mEvents.mEvents[1].mMsgID, FEHashUpper("Other"));
    EXPECT_EQ(blink->mEvents.mEvents[1].mTarget, 0xFFFFFFFFu);
    EXPECT_EQ(blink->mEvents.mEvents[1].mTime, 40u);
    const FEKeyTrack& color = blink->mTracks[0];
    EXPECT_EQ(color.mInterpType, 0);
    EXPECT_EQ(color.GetLength(), 50u);
    ASSERT_EQ(color.mDeltaKeys.GetNumElements(), 1u);
    EXPECT_EQ(color.GetFirstDeltaKey()->mTime, 25);

    // "Ti" without a track inserted the Size field's track, linear, script length.
    FEScript* grow = pic->FindScript(FEHashUpper("Grow"));
    ASSERT_NE(grow, nullptr);
    FEKeyTrack* size = grow->FindTrack(FETrack_Size);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(grow->mTrackCount, 1u) << "a second Ti selects the inserted track";
    EXPECT_EQ(size->mInterpAction, 2);
    EXPECT_EQ(size->mInterpType, 1);
    EXPECT_EQ(size->GetLength(), 40u);
    // Three 4-byte floats, the width of a Size value. The inserted track has to get this from the
    // field, as the text gave no track line to state it.
    EXPECT_EQ(size->mParamSize, 12);
    ASSERT_EQ(size->mDeltaKeys.GetNumElements(), 1u);
    EXPECT_FLOAT_EQ(Word(size->GetFirstDeltaKey()->mValue, 1), 2.0f);

    FEString* text = static_cast<FEString*>(package->FindObjectByGUID(3));
    // GetString() yields 16-bit characters, so both sides are compared by content as
    // std::u16string; comparing the bare pointers would compare addresses.
    EXPECT_EQ(std::u16string(text->mString.GetString()), u"Hi");
    EXPECT_STREQ(text->mLabel, "LABEL");
    EXPECT_EQ(text->mLabelHash, 0x1234u);
    EXPECT_EQ(text->mJustification, 2u);
    EXPECT_EQ(text->mLeading, 4);
    EXPECT_EQ(text->mMaxWidth, 300);

    FEListBox* list = static_cast<FEListBox*>(package->FindObjectByGUID(4));
    ASSERT_EQ(list->mNumColumns, 2u);
    ASSERT_EQ(list->mNumRows, 1u);
    EXPECT_FLOAT_EQ(list->mColumns[1].Size, 12.0f);
    EXPECT_FLOAT_EQ(list->mColumns[1].Start, 10.0f) << "starts recalculated";
    EXPECT_EQ(list->mColumns[1].EntryValue, 8u);
    EXPECT_EQ(list->mRows[0].EntryValue, 9u);
    // Two columns by one row make two cells, so cells 0 and 1 are the two columns of row 0.
    const FEListBoxCell& c0 = list->mCells[0];
    const FEListBoxCell& c1 = list->mCells[1];
    EXPECT_EQ(c0.CellColor, 0xFF0000FFu);
    EXPECT_EQ(c0.CellType, 1u);
    // Index 1 picks the second request, whose ID is 12 and type 4. The host therefore gave it
    // handle 1012 and user word 4, the two values expected next.
    EXPECT_EQ(c0.Resource.ResourceIndex, 1u);
    EXPECT_EQ(c0.Resource.Handle, 1012u) << "cells connect by request index";
    EXPECT_EQ(c0.Resource.UserParam, 4u);
    EXPECT_FLOAT_EQ(c0.UVRect.right, 0.5f);
    EXPECT_EQ(c1.CellColor, 0xFF00FF00u);
    EXPECT_EQ(std::u16string(c1.Text), u"Cell");
    EXPECT_FLOAT_EQ(c1.CellScale.y, 3.0f);
    EXPECT_FLOAT_EQ(list->mViewSize.x, 20.0f);
    EXPECT_FLOAT_EQ(list->mScrollRired.y, 0.25f);
    EXPECT_EQ(list->mBoxFlags & FEListBox::kNoAutoWrap, 0u);

    FECodeListBox* codes = static_cast<FECodeListBox*>(package->FindObjectByGUID(5));
    EXPECT_EQ(codes->mNumColumns, 1u);
    EXPECT_EQ(codes->mNumRows, 2u);
    EXPECT_EQ(codes->mNumStrings, 4u);
    EXPECT_EQ(codes->mStringLength, 16u);
    EXPECT_EQ(codes->mCells[1].CellJustification, 3u);
    EXPECT_EQ(codes->mCells[1].CellColor, 0xFF112233u);
    EXPECT_FLOAT_EQ(codes->mCells[0].CellScale.y, 2.5f);
    // The whole word is compared, so the flags read from the file must be merged with the bit set
    // when the cells were allocated. Storing the file's value over it would lose that bit.
    EXPECT_EQ(codes->mCodeFlags, FECodeListBox::kCellsAllocated | 0xAu) << "bit 0 kept";
    EXPECT_FLOAT_EQ(codes->mViewSize.y, 11.0f);
    // One column by two rows is two cells, hence two recorded calls.
    EXPECT_EQ(mHost.CallsOf(20).size(), 2u) << "every cell filled by the host";

    FEMultiImage* multi = static_cast<FEMultiImage*>(package->FindObjectByGUID(6));
    EXPECT_EQ(multi->mTextures[2], 3u);
    EXPECT_EQ(multi->mTextureFlags[0], 4u);
    EXPECT_EQ(multi->mTextureFlags[2], 6u);

    // The library instance: the source's flags and handle, its own identity,
    // the source's answer refilled.
    FEObject* instance = package->FindObjectByGUID(100);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mType, u32(FE_Image));
    EXPECT_EQ(instance->mNameHash, 0xABCDu);
    // The instance mark is added to the source's 0x40, so both must be present and nothing else.
    EXPECT_EQ(instance->mFlags, FEObject::kLibraryInstance | 0x40u);
    // The handle belongs to a request of the library, ID 1, and not to one of this package, whose
    // IDs give 1011 and 1012.
    EXPECT_EQ(instance->mHandle, 1001u);
    EXPECT_EQ(instance->mUserParam, 2u);
    // Still one response after the instance's tags were read: a response for a message the source
    // already answers replaces the commands of the copied one and is not added beside it.
    EXPECT_EQ(instance->mResponses.GetNumElements(), 1u);
    const FEMessageResponse* refilled = instance->FindResponse(FEHashUpper("PAD_ACCEPT"));
    ASSERT_EQ(refilled->mCount, 1u);
    EXPECT_EQ(refilled->mCommands[0].mResponseID, 9u);
    EXPECT_EQ(refilled->mCommands[0].mParam, 77u);
    FEScript* instanceInit = instance->FindScript(FEPackage::kInitScript);
    ASSERT_NE(instanceInit, nullptr);
    // The copied script must point at itself. Copying the source's pointer as it stands would
    // leave the instance chained to a script owned by the library.
    EXPECT_EQ(instanceInit->mChainedScript, instanceInit) << "its chain resolved within the copy";
    EXPECT_FLOAT_EQ(instance->mData->Pos.y, 6.0f) << "evaluated here, though not in the library";

    EXPECT_EQ(package->FindObjectByGUID(8)->mHandle, 1012u);

    // Package level: names, requests, buttons, mouse states, responses, targets.
    ASSERT_EQ(package->mNumResources, 2u);
    EXPECT_STREQ(package->mResources[1].Name, "tex_b");
    EXPECT_EQ(package->mResources[1].Type, 4u);
    EXPECT_EQ(package->mResources[1].mReserved, 9u);
    ASSERT_EQ(package->mButtonMap.Count, 2u);
    // The map holds pointers to the objects in the tree, in button order, so it is compared with
    // the objects found by GUID above.
    EXPECT_EQ(package->mButtonMap.Buttons[0], pic);
    EXPECT_EQ(package->mButtonMap.Buttons[1], text);
    ASSERT_EQ(package->mNumMouseStates, 1u);
    EXPECT_EQ(package->mMouseStates[0].Object, pic);
    EXPECT_EQ(package->mCurrentButton, nullptr);
    const FEMessageResponse* back = package->FindResponse(FEHashUpper("PAD_BACK"));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->mCommands[0].GetParamString(), "Back");
    ASSERT_EQ(package->mNumMsgTargets, 1u);
    const FEMsgTargetList* targets = package->GetMessageTargets(FEHashUpper("Msg"));
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->Count, 2u) << "an unknown GUID is left out";
    EXPECT_EQ(targets->Targets[0], pic);
    EXPECT_EQ(targets->Targets[1], text);
    EXPECT_EQ(package->GetMessageTargets(FEHashUpper("Late")), nullptr) << "beyond the count";
    ASSERT_EQ(package->mNumLibraryRefs, 1u);
    EXPECT_EQ(package->FindLibraryReference(100)->LibraryKey, FEHashUpper("Lib"));
    ASSERT_EQ(package->mLibraryNames.GetNumElements(), 1u);
    EXPECT_STREQ(static_cast<FENode*>(package->mLibraryNames.GetHead())->GetName(), "Lib");

    // The library: loaded once, not evaluated, announced to the host.
    ASSERT_EQ(mEngine->mLibraryList.GetNumElements(), 1u);
    FEPackage* library = static_cast<FEPackage*>(mEngine->mLibraryList.GetHead());
    EXPECT_EQ(library->mIsLibrary, 1);
    // A library's mPriority serves as its reference count; one package has taken it so far.
    EXPECT_EQ(library->mPriority, 1);
    // The instance of this object shows 6 in Pos.y while the source still shows 0, because scripts
    // are not evaluated in a package loaded as a library.
    EXPECT_FLOAT_EQ(library->FindObjectByGUID(7)->mData->Pos.y, 0.0f);
    ASSERT_EQ(mHost.CallsOf(4).size(), 1u);
    EXPECT_EQ(mHost.CallsOf(4)[0].mPackage, library);
    delete package;
}

// Two ways for "SA" words to have nowhere to go: the String type has no size in the list, so it
// has no block at all, and the Image line gives more words than its block holds.
TEST_F(FEPackageReaderTest, TypesMissingFromTheSizesGetNoBlockAndTheirWordsAreDropped) {
    FEPackage* package = Load(Write(R"(
package "P" "P.fng"
types Image=84
object String "S"
  OP 1 0 0 0xFFFF
  SA 1 2 3 4
object Image "I"
  OP 2 0 0 0xFFFF
  SA 9 8 7 6 5 4 3 2 1 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14
)"));
    ASSERT_NE(package, nullptr) << mReader.GetError();
    EXPECT_EQ(package->FindObjectByGUID(1)->mDataSize, 0u);
    EXPECT_EQ(package->FindObjectByGUID(1)->mData, nullptr);
    FEObject* image = package->FindObjectByGUID(2);
    ASSERT_EQ(image->mDataSize, 84u);
    // The line gives 24 words for a block of 84 / 4 = 21. Word 20 is the last that fits and holds
    // 11; the values 12, 13 and 14 are dropped.
    EXPECT_EQ(reinterpret_cast<const u32*>(image->mData)[20], 11u) << "the block's 21 words, no more";
    delete package;
}

// One row of the table: write mText, apply mDamage if there is one, load, and look for mFault in
// the message.
struct Rejection {
    const char* mName;
    std::string mText;                    // the description
    // A plain function pointer, so the lambdas in the table cannot capture anything; each finds
    // its place in the bytes it is given. Null when the text itself describes the fault.
    void (*mDamage)(std::vector<u8>&);    // then this, when set
    const char* mFault;                   // expected in the message
};

// Changes just the identifier in the chunk header. Size and contents stay as they were, so the
// reader can still step over the chunk but does not find the one it needs. The ASSERT leaves this
// helper, not the calling test.
void Rename(std::vector<u8>& bytes, u32 from, u32 to) {
    size_t at = FindChunk(bytes, from);
    ASSERT_NE(at, std::string::npos);
    Put32(bytes, at, to);
}

// The base text for most cases. It uses GUIDs 1 (a group) and 2 (an image), so added objects start
// at 3, and "PA 2" names an earlier object that is not a group.
const std::string kMinimal = R"(
package "M" "M.fng"
types auto
resource 1 "a" 1 0
object Group "G"
  OP 1 0 0 0xFFFF
object Image "I"
  OP 2 0 0 0
)";

TEST_F(FEPackageReaderTest, RejectedPackagesKeepNothing) {
    // Needed by the cases that name "Lib"; the one naming "None" relies on the host having no such
    // file.
    mHost.mFiles["Lib"] = Write(kltools::kFngSampleLibrary);
    const std::vector<Rejection> cases = {
        {"version 0x1FFFF", R"(package "M" "M.fng" version 0x1FFFF
resource 1 "a" 1 0)", nullptr, "format version 0x1FFFF"},
        {"wrong root", kMinimal, [](std::vector<u8>& b) { Put32(b, 0, Fng::ChunkId("FEng")); }, "is not a package"},
        {"wrong first child", kMinimal, [](std::vector<u8>& b) { Rename(b, Fng::kPackageHeader, Fng::ChunkId("PkHx")); },
         "first chunk"},
        {"no resources", kMinimal, [](std::vector<u8>& b) { Rename(b, Fng::kResources, Fng::ChunkId("Resx")); },
         "no resources"},
        {"no resource names", kMinimal, [](std::vector<u8>& b) { Rename(b, Fng::kResourceNames, Fng::ChunkId("RsNx")); },
         "resource names"},
        {"requests before names", kMinimal,
         [](std::vector<u8>& b) {
             // Swaps two identifiers through a temporary one. Renaming directly would give both
             // chunks the same identifier, and FindChunk would then keep returning the first of
             // them.
             Rename(b, Fng::kResourceNames, Fng::ChunkId("TEMP"));
             Rename(b, Fng::kResourceRequests, Fng::kResourceNames);
             Rename(b, Fng::ChunkId("TEMP"), Fng::kResourceRequests);
         },
         "resource"},
        {"request count past its chunk", kMinimal,
         [](std::vector<u8>& b) { Put32(b, FindChunk(b, Fng::kResourceRequests) + 8, 2); }, "resource count 2"},
        {"request name outside the names", kMinimal,
         [](std::vector<u8>& b) { Put32(b, FindChunk(b, Fng::kResourceRequests) + 16, 2); }, "name offset 2"},
        {"no objects", kMinimal, [](std::vector<u8>& b) { Rename(b, Fng::kObjects, Fng::ChunkId("Objx")); }, "no objects"},
        {"library references not whole entries", kMinimal + "raw LibR 1 2 3 4\n", nullptr, "12-byte"},
        {"library named without references", kMinimal + "library \"Lib\"\n", nullptr, "no library references"},
        {"library offset outside the list", kMinimal + "library \"Lib\"\nlibref 5 \"Lib\" 7\n",
         [](std::vector<u8>& b) { Put32(b, FindChunk(b, Fng::kLibraryList) + 12, 99); }, "outside the list"},
        {"library the host does not have", kMinimal + "library \"None\"\nlibref 5 \"None\" 7\n", nullptr,
         "no data for library 'None'"},
        {"unresolved instance", kMinimal + "library \"Lib\"\nlibref 5 \"Lib\" 8\nobject Image\n  OP 5 0 0x00100000 0xFFFF\n",
         nullptr, "library instance 0x00000005"},
        {"parent not an earlier group", kMinimal + "object Image\n  OP 3 0 0 0xFFFF\n  PA 2\n", nullptr,
         "parent 0x00000002 is not an earlier group"},
        {"parent not yet read", kMinimal + "object Image\n  OP 3 0 0 0xFFFF\n  PA 4\nobject Group\n  OP 4 0 0 0xFFFF\n",
         nullptr, "parent 0x00000004"},
        {"track past the block", kMinimal + "object Image\n  OP 3 0 0 0xFFFF\nscript \"Init\"\n  Sh 0x001744B3 10 0 1\n"
                                            "track Position 1 10\n  To u8:19\n",
         nullptr, "writes past the 84-byte data block"},
        {"track of a bad size", kMinimal + "object Image\n  OP 3 0 0 0xFFFF\nscript\n  Sh 1 10 0 1\n  FI u8:4 u8:64 u8:1 u8:0 10\n",
         nullptr, "value type 4 and size 64"},
        {"host refuses the resources", kMinimal, nullptr, "refused"},
        {"cut in an object", kMinimal,
         [](std::vector<u8>& b) { Put32(b, FindChunk(b, Fng::kObject) + 4, 0x1000); }, "past the objects chunk"},
        {"tag past its chunk", kMinimal,
         [](std::vector<u8>& b) { b[FindChunk(b, Fng::kObjectData) + 10] = 0x40; }, "tag runs past the object data"},
        {"short tag", kMinimal + "object Image\n  OP 3 0\n", nullptr, "has 8 bytes, needs 16"},
        {"root past the file", kMinimal, [](std::vector<u8>& b) { b.resize(b.size() - 3); }, "runs past the file"},
    };
    for (const Rejection& c : cases) {
        // All cases share the same checks, so the trace is what tells which case a failure belongs
        // to.
        SCOPED_TRACE(c.mName);
        std::vector<u8> bytes = Write(c.mText);
        if (c.mDamage) c.mDamage(bytes);
        // Set anew for each case, so the refusal applies to one case and does not leak into those
        // after it. The name is turned into a std::string to compare text and not pointers.
        mHost.mLoadResult = std::string(c.mName) != "host refuses the resources";
        // Measured after the bytes are written and right before the load, so a difference
        // afterwards comes from the load alone.
        const int freeBefore = FreeEngineBytes();
        EXPECT_EQ(Load(bytes), nullptr);
        EXPECT_NE(std::string(mReader.GetError()).find(c.mFault), std::string::npos) << mReader.GetError();
        // rfind with position 0 can match only at the very start, which makes this a "starts with"
        // check: source name first, then the offset.
        EXPECT_EQ(std::string(mReader.GetError()).rfind("Test.fng @0x", 0), 0u) << mReader.GetError();
        EXPECT_EQ(FreeEngineBytes(), freeBefore) << "engine heap";
        // Matters most for cases such as the unresolved instance, where "Lib" has been loaded by
        // the time the fault is found and must be released again.
        EXPECT_EQ(mEngine->mLibraryList.GetNumElements(), 0u) << "libraries given back";
    }
    mHost.mLoadResult = true;
    // The other side of the version boundary: 0x20000 loads, while 0x1FFFF, one less, is refused
    // in the table. The text also has no objects, so an empty object list is accepted.
    std::vector<u8> accepted = Write(R"(package "M" "M.fng" version 0x20000
resource 1 "a" 1 0)");
    FEPackage* package = Load(accepted);
    EXPECT_NE(package, nullptr) << mReader.GetError();
    delete package;
}

TEST_F(FEPackageReaderTest, EveryCutAndEveryDamagedWordIsRefusedOrReadSafely) {
    mHost.mFiles["Lib"] = Write(kltools::kFngSampleLibrary);
    const std::vector<u8> whole = Write(kltools::kFngSampleEveryTag);
    // Stops before the full size, so each buffer lacks at least one byte and must be refused. The
    // first is empty, where data() may be null and the size is 0.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<u8> bytes(whole.begin(), whole.begin() + long(cut));
        FEPackage* package = Load(bytes);
        // ASSERT stops at the first wrong cut and prints its length; otherwise one mistake could
        // be reported for thousands of cuts.
        ASSERT_EQ(package, nullptr) << cut;
        ASSERT_NE(mReader.GetError()[0], 0) << cut;
    }
    // Goes through the file word by word and loads it once for each of the three values, each time
    // from a fresh copy, so damage never adds up.
    for (size_t at = 0; at + 4 <= whole.size(); at += 4) {
        for (u32 v : {0u, 0xFFFFFFFFu, 0x7FFFu}) {
            std::vector<u8> bytes = whole;
            Put32(bytes, at, v);
            // The load may succeed or fail, and deleting null does nothing, so no result is
            // checked: the test passes if reading and destroying get through. The package goes
            // before its libraries, and emptying the library list makes the next load read the
            // library again.
            delete Load(bytes);
            while (FEMinNode* library = mEngine->mLibraryList.RemHead()) delete library;
        }
    }
}

// A printf format with three gaps: package name, file name and the resource index of the instance.
// The library is spelled "lib" in one line and "Lib" in the next, so the reference must match it
// regardless of case.
const char* const kUser = R"(
package "%s" "%s.fng"
types auto
library "lib"
libref 50 "Lib" 7
resource 3 "own" 1 0
object Image #0x50
  OP 50 0x50 0x00100000 %s
script
  SI hash:"Init"
  Ti u16:2
  Kd 0 8.0 8.0 8.0
)";

std::string User(const char* name, const char* resourceIndex) {
    char text[512];
    // The package name fills two gaps, as name and as file name. snprintf cuts off text beyond the
    // buffer, so a longer template or name needs a larger array.
    std::snprintf(text, sizeof(text), kUser, name, name, resourceIndex);
    return text;
}

TEST_F(FEPackageReaderTest, PackagesNamingOneLibraryShareItAndInstancesChangeOnlyTheirCopies) {
    // Stored under "lib", the spelling in the package's library line, and not under the "Lib" of
    // its reference.
    mHost.mFiles["lib"] = Write(kltools::kFngSampleLibrary);
    FEPackage* first = Load(Write(User("A", "0xFFFF")));
    ASSERT_NE(first, nullptr) << mReader.GetError();
    // Index 0 picks this package's own request, ID 3, so the handle becomes 1000 + 3 = 1003. The
    // first package passes 0xFFFF, meaning no index, and gets the library's 1001.
    FEPackage* second = Load(Write(User("B", "0")));
    ASSERT_NE(second, nullptr) << mReader.GetError();
    ASSERT_EQ(mEngine->mLibraryList.GetNumElements(), 1u);
    FEPackage* library = static_cast<FEPackage*>(mEngine->mLibraryList.GetHead());
    EXPECT_EQ(library->mPriority, 2) << "reference count";
    EXPECT_EQ(mHost.CallsOf(1).size(), 1u) << "the library's bytes asked once";

    // Without a resource index the instance takes the source's handle; with
    // one, its own request's.
    EXPECT_EQ(first->FindObjectByGUID(50)->mHandle, 1001u);
    EXPECT_EQ(second->FindObjectByGUID(50)->mHandle, 1003u);

    // "SI" and "Kd" gave the instance's track keys of its own; the source keeps its.
    FEObject* source = library->FindObjectByGUID(7);
    FEObject* copy = first->FindObjectByGUID(50);
    FEKeyTrack* copied = copy->FindScript(FEPackage::kInitScript)->FindTrack(FETrack_Position);
    FEKeyTrack* original = source->FindScript(FEPackage::kInitScript)->FindTrack(FETrack_Position);
    // A copied track can refer to the source's delta keys. Once "Kd" writes to it, it must hold
    // its own list, or the write would reach the library and each other instance.
    EXPECT_FALSE(copied->mDeltaKeys.IsReference());
    EXPECT_FLOAT_EQ(Word(copied->mBaseKey.mValue, 0), 8.0f);
    // Still the library's 5 after the instance was given 8; a write through shared keys would show
    // up here.
    EXPECT_FLOAT_EQ(Word(original->mBaseKey.mValue, 0), 5.0f);
    EXPECT_FLOAT_EQ(copy->mData->Pos.x, 8.0f);
    EXPECT_EQ(copy->mScripts.GetNumElements(), 1u) << "a selected script is not appended again";

    // A third that fails after taking the library gives its reference back.
    std::vector<u8> refused = Write(User("C", "0xFFFF"));
    // The refusal comes from the host's resource loading, with the library already in the list and
    // held by two packages.
    mHost.mLoadResult = false;
    EXPECT_EQ(Load(refused), nullptr);
    // The failed load must undo its own reference and no more: a count of 3 would keep the library
    // alive too long, and 1 would release it while a package still uses it.
    EXPECT_EQ(library->mPriority, 2);
    mHost.mLoadResult = true;
    delete first;
    delete second;
}

} // namespace
