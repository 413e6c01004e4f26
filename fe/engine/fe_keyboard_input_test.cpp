// Keyboard text entry over a package from the writer: the first character
// replaces the initial text, the modes' characters, the maximum length, the
// cursor moves with their sounds, scrolling by four characters inside the
// string's width, hidden entries, and accept and cancel told to every package.
#include "fe/engine/fe_keyboard_input.h"

#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_chunk_loaders.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_services.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "foundation/files/chunk_walk.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_writer.h"
#include "tools/font/font_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sound hashes in the order they were requested. The hook is a plain lambda without captures, so
// it can only reach file-level storage; tests clear this before the step whose sounds they
// compare.
std::vector<u32> sSounds;

// Every glyph 10 wide; the string shows at most 40 (four characters).
const char* const kKeys = R"(
package "Keys.fng" "Keys.fng"
types auto
resource 1 "FONT_KEYS" 2 0
object String "NAME"
  OP 1 hash:"NAME" 0 0
  field Position -100.0 20.0 1.0
  St L""
  Sb 156
  Sw 40
object Image "CURSOR"
  OP 2 hash:"CURSOR" 0 0xFFFF
  field Position 0.0 0.0 1.0
  field Size 2.0 16.0 1.0
)";

class KeyboardTest : public FECoreTest {
protected:
    // The order matters: the engine must be up before its type library can compile the package
    // text, and the chunks must be loaded before the push that needs them.
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        cFEng::Get().ResetForTests();
        cFEng::Init();
        FEManager::Init();
        gFEngSystems = cFEngSystems{};
        sSounds.clear();
        FESound::sRequested = [](u32 hash) { sSounds.push_back(hash); };
        kltools::ChunkWriter w;
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(kltools::WriteFngFromText(kKeys, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
        w.Chunk(FEPackageChunk::kPlain, bytes);
        kltools::FontDesc font;
        font.mName = font.mTextureName = "FONT_KEYS";
        // Codes 32 to 126 get glyphs. The accented letter 0xE9 has none, so the mode test checks
        // whether it is taken and not how it is drawn.
        for (char16_t c = 32; c < 127; ++c) {
            kltools::FontGlyphDesc g;
            g.mCode = c;
            g.mWidth = 8;
            g.mHeight = 12;
            g.mAdvance = 10;
            font.mGlyphs.push_back(g);
        }
        kltools::WriteFontChunk(w, font);
        mBundle = w.Take();
        // The chunks are loaded from this memory and unloaded through it again in TearDown, so
        // mBundle has to stay alive and unmoved for the whole test.
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "FRONTEND\\KEYS.BUN");
        // The push is a request in a queue; the Service call after it carries it out, which is why
        // the string can be looked up right away.
        cFEng::Get().QueuePackagePush("Keys.fng");
        cFEng::Get().Service(0);
        ASSERT_NE(FE::String::FindString("Keys.fng", FEHashUpper("NAME")), nullptr);
    }
    void TearDown() override {
        // The input is global and outlives the test, while its text box points at objects of this
        // package. The capture therefore ends before the package is torn down.
        if (In().IsCapturing()) In().CancelInput();
        FESound::sRequested = nullptr;
        UnloadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "FRONTEND\\KEYS.BUN");
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        FEPackageManager::Shutdown();
        FECoreTest::TearDown();
    }
    static FEKeyboardInput& In() { return *FEKeyboardInput::GetInterface(); }
    // Sounds are cleared before the capture starts, so a sound made by the start itself would show
    // up in the comparisons that follow.
    FEKeyboardTextBox* Begin(eKEYBOARD_MODE mode, const char* initial, int maxLength = 20) {
        sSounds.clear();
        return In().BeginInputCapturing(maxLength, mode, "Keys.fng", FEHashUpper("NAME"), FEHashUpper("CURSOR"), initial);
    }
    // Reads what the string object holds, which is the scrolled, cut or starred text. The whole
    // entry comes from GetText.
    static std::u16string Shown() {
        return FE::String::FindString("Keys.fng", FEHashUpper("NAME"))->mString.GetString();
    }
    // Results of the single characters are dropped here; a test that cares whether a character was
    // taken calls NotifyChar itself.
    static void Type(const char* text) {
        for (; *text; ++text) In().NotifyChar(u16(*text));
    }
    std::vector<u8> mBundle;
};

u32 Hash(const char* name) { return FEHash(name); }

TEST_F(KeyboardTest, TheFirstCharacterReplacesTheInitialTextAndModesChooseTheirCharacters) {
    Begin(KEYBOARD_MODE_ACCENTED, "AB");
    EXPECT_EQ(Shown(), u"AB");
    EXPECT_EQ(In().GetTextBox()->GetCursor(), 2) << "the cursor starts at the end";
    // With "AB" still untouched, appending would give "ABc"; the expected "c" shows that the first
    // character threw the initial text away.
    EXPECT_TRUE(In().NotifyChar(u'c'));
    EXPECT_EQ(Shown(), u"c");
    EXPECT_EQ(sSounds, std::vector<u32>{Hash("SOUND_KB_TYPE")});
    // Starts a new capture while the last one is still open, without accepting or cancelling it
    // first.
    Begin(KEYBOARD_MODE_UPPER, "AB");
    In().NotifyChar(u'c');
    EXPECT_EQ(Shown(), u"C");
    struct Case {
        eKEYBOARD_MODE mMode;
        u16 mCode;
        bool mTaken;
    } cases[] = {{KEYBOARD_MODE_PLAIN, ' ', false},     {KEYBOARD_MODE_SPACES, ' ', true}, {KEYBOARD_MODE_EMAIL, '@', true},
                 {KEYBOARD_MODE_EMAIL, ' ', false},     {KEYBOARD_MODE_ACCENTED, 0xE9, true}, {KEYBOARD_MODE_PLAIN, 0xE9, false},
                 {KEYBOARD_MODE_HIDDEN, ',', true},     {KEYBOARD_MODE_PLAIN, 0, false}};
    // A new capture with empty text for each case keeps an earlier character from influencing the
    // result of the next.
    for (const Case& c : cases) {
        Begin(c.mMode, "");
        EXPECT_EQ(In().NotifyChar(c.mCode), c.mTaken) << c.mMode << " " << c.mCode;
    }
}

TEST_F(KeyboardTest, TheMaximumLengthBackspaceAndCursorMovesPlayTheirSounds) {
    Begin(KEYBOARD_MODE_PLAIN, "", 3);
    Type("abc");
    sSounds.clear();
    EXPECT_FALSE(In().NotifyChar(u'd'));
    EXPECT_EQ(In().GetText(), std::u16string(u"abc"));
    EXPECT_EQ(sSounds, std::vector<u32>{Hash("SOUND_ERROR")});
    // Past the buffer: the length is clamped so that the terminator stays.
    EXPECT_EQ(Begin(KEYBOARD_MODE_PLAIN, "", 1000)->GetMaxLength(), 155);
    Begin(KEYBOARD_MODE_PLAIN, "");
    In().NotifyChar(u'a');
    In().CursorHome();
    sSounds.clear();
    // Code 8 is backspace. With the cursor at 0 nothing stands before it, so the call returns
    // false, yet the delete sound is still requested.
    EXPECT_FALSE(In().NotifyChar(8));
    EXPECT_EQ(sSounds, std::vector<u32>{Hash("SOUND_KB_DELETE")});
    In().CursorEnd();
    sSounds.clear();
    EXPECT_TRUE(In().NotifyChar(8));
    EXPECT_EQ(sSounds, std::vector<u32>{Hash("SOUND_KB_DELETE")});
    Begin(KEYBOARD_MODE_PLAIN, "");
    Type("abcdefghij");
    In().CursorLeft();
    sSounds.clear();
    // CursorEnd moves by 1000. From 9 the raw target is 1009, which is clamped to the length 10,
    // and the overshoot is what makes the error sound.
    In().CursorEnd();
    EXPECT_EQ(In().GetTextBox()->GetCursor(), 10);
    EXPECT_EQ(sSounds, std::vector<u32>{Hash("SOUND_ERROR")}) << "the raw move went past the end";
    sSounds.clear();
    In().CursorLeft();
    EXPECT_EQ(sSounds, std::vector<u32>{Hash("SOUND_KBCURSOR_MOVE_LEFT")});
}

TEST_F(KeyboardTest, ALongTextScrollsByFourKeepingTheCursorShown) {
    FEKeyboardTextBox* box = Begin(KEYBOARD_MODE_PLAIN, "");
    Type("abcdefghij"); // 100 wide in 40
    // An offset of 4 would leave "efghij", 60 wide, with the cursor out of view. Offset 8 leaves
    // "ij", 20 wide, and fits.
    EXPECT_EQ(box->GetScroll(), 8);
    EXPECT_EQ(Shown(), u"ij");
    // The cursor goes from 10 to 4. An offset of 4 would put it right at the left edge with no
    // shown character before it, so the scroll goes back to 0.
    for (int i = 0; i < 6; ++i) In().CursorLeft(); // cursor 4
    EXPECT_EQ(box->GetScroll(), 0) << "back by fours until the cursor is after the offset";
    EXPECT_EQ(Shown(), u"abcd") << "cut to the width";
    // At offset 0 the four shown characters end at 4, so cursor 5 lies outside and the text moves
    // on by one step of four.
    In().CursorRight(); // cursor 5
    EXPECT_EQ(box->GetScroll(), 4);
    EXPECT_EQ(Shown(), u"efgh");
    // The cursor object stands after the shown text up to the cursor, level with the string.
    FEObject* cursor = FE::Object::FindObject("Keys.fng", FEHashUpper("CURSOR"));
    float x = 0, y = 0, sx = 0, sy = 0;
    FE::Object::GetTopLeft(cursor, x, y);
    // The cursor is at 5 and the offset at 4, so one shown character of advance 10 stands before
    // it, counted from the string's x of -100.
    EXPECT_FLOAT_EQ(x, -100.0f + 10.0f);
    FE::Object::GetCenter(cursor, x, y);
    FE::Object::GetCenter(FE::String::FindString("Keys.fng", FEHashUpper("NAME")), sx, sy);
    EXPECT_FLOAT_EQ(y, sy);
}

TEST_F(KeyboardTest, AcceptAndCancelTellEveryPackageAndAHiddenEntryIsWiped) {
    // Returns the waiting message ids and empties the queue, so each check sees what was queued
    // since the call before it.
    auto queued = [] {
        std::vector<u32> out;
        FEngine* e = cFEng::Get().GetEngine();
        for (FEMinNode* n = e->mMessageQueue.GetHead(); n; n = n->mNext) out.push_back(static_cast<FEMessageNode*>(n)->mMsgID);
        e->mMessageQueue.Purge();
        return out;
    };
    // Drops whatever SetUp left in the queue; otherwise it would be counted with the accept
    // message.
    queued();
    Begin(KEYBOARD_MODE_SPACES, "");
    Type("ab c");
    In().AcceptInput();
    EXPECT_FALSE(In().IsCapturing());
    // One queued entry is expected, however many packages it is meant for.
    EXPECT_EQ(queued(), std::vector<u32>{FEKeyboardInput::kAcceptMessage});
    EXPECT_STREQ(In().GetString(), "ab c");
    Begin(KEYBOARD_MODE_SPACES, "");
    sSounds.clear();
    In().CancelInput();
    EXPECT_EQ(queued(), std::vector<u32>{FEKeyboardInput::kCancelMessage});
    // Hidden: stars shown, the text itself handed on once and then gone.
    Begin(KEYBOARD_MODE_HIDDEN, "");
    Type("pw1");
    EXPECT_EQ(Shown(), u"***");
    EXPECT_EQ(In().GetText(), std::u16string(u"pw1"));
    In().AcceptInput();
    EXPECT_EQ(In().GetText()[0], 0) << "the plain text is cleared when the capture ends";
    EXPECT_STREQ(In().GetString(), "pw1");
    EXPECT_STREQ(In().GetString(), "") << "read once";
    Begin(KEYBOARD_MODE_HIDDEN, "");
    // A cancelled hidden entry must leave nothing behind in either form: the wide text and the
    // packed string are both checked to be empty.
    Type("pw2");
    In().CancelInput();
    EXPECT_EQ(In().GetText()[0], 0);
    EXPECT_STREQ(In().GetString(), "");
    // Not capturing: "c" asks the front end for its flow event 1.
    const int events = FEManager::mInstance->GetEvents();
    // The character is reported as not taken although it raised an event, so the return value
    // speaks for text entry alone.
    EXPECT_FALSE(In().NotifyChar(u'c'));
    EXPECT_EQ(FEManager::mInstance->GetEvents(), events + 1);
    EXPECT_EQ(FEManager::mInstance->GetLastEvent(), 1);
}

} // namespace
