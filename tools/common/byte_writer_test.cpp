// Field order, byte order, alignment and patched sizes of the byte writer.
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

using kltools::ByteWriter;
using kltools::Endian;

TEST(ByteWriter, WritesFieldsInEitherByteOrder) {
    struct Case {
        Endian endian;
        std::vector<uint8_t> expect;
    } cases[] = {
        {Endian::Little, {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 'V', 'e', 'r', 's'}},
        {Endian::Big, {0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0x3F, 0x80, 0x00, 0x00, 'V', 'e', 'r', 's'}},
    };
    for (const Case& c : cases) {
        ByteWriter w(c.endian);
        w.U16(0x1234);
        w.U32(0x12345678);
        w.F32(1.0f);
        // The four characters keep their text order in both cases. Only the numeric fields swap
        // their bytes, 1.0f being 0x3F800000.
        w.FourCC("Vers");
        EXPECT_EQ(w.Bytes(), c.expect);
    }
}

TEST(ByteWriter, AlignsAndPatchesSizes) {
    ByteWriter w;
    w.U32(0xAABBCCDD);
    size_t sizeAt = w.Reserve32();
    // Taken after the reserved word, so the patched size leaves the size field itself out.
    size_t start = w.Size();
    w.CString("abc");
    w.Align(16, 0xEE);
    EXPECT_EQ(w.Size(), 16u);
    EXPECT_EQ(w.Bytes()[15], 0xEE);
    w.PatchSizeSince(sizeAt, start);
    // The text and its zero fill bytes 8 to 11 and the padding 12 to 15, so the size is 16 - 8 =
    // 8, low byte first.
    EXPECT_EQ(w.Bytes()[4], 8);
    w.FixedString("toolongname", 4);
    EXPECT_EQ(w.Size(), 20u);
    EXPECT_EQ(w.Bytes()[19], 0);
    EXPECT_EQ(w.Bytes()[16], 't');
}
