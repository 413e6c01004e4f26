// Builds binary files field by field: little- or big-endian integers and
// floats, alignment, and sizes patched in once they are known. Every format
// writer of tools/ builds on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kltools {

enum class Endian { Little, Big };

class ByteWriter {
public:
    explicit ByteWriter(Endian endian = Endian::Little) : mEndian(endian) {}

    Endian GetEndian() const { return mEndian; }
    void SetEndian(Endian endian) { mEndian = endian; }

    size_t Size() const { return mBytes.size(); }
    const uint8_t* Data() const { return mBytes.data(); }
    uint8_t* Data() { return mBytes.data(); }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    std::vector<uint8_t> Take() { return std::move(mBytes); }

    void U8(uint8_t v) { mBytes.push_back(v); }
    void U16(uint16_t v) { Int(v, 2); }
    void U32(uint32_t v) { Int(v, 4); }
    void U64(uint64_t v) { Int(v, 8); }
    void S8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    // A four-character code as its bytes appear in the file, first character first.
    void FourCC(const char (&code)[5]) { Raw(code, 4); }
    void Raw(const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), p, p + size);
    }
    void Raw(const std::vector<uint8_t>& bytes) { Raw(bytes.data(), bytes.size()); }
    // A string and its terminating zero.
    void CString(std::string_view s) {
        Raw(s.data(), s.size());
        U8(0);
    }
    // A string in a fixed field of `width` bytes, zero-padded; longer text is cut
    // so that the field always ends with a zero.
    void FixedString(std::string_view s, size_t width) {
        size_t n = s.size() < width ? s.size() : (width ? width - 1 : 0);
        Raw(s.data(), n);
        Fill(0, width - n);
    }
    void Fill(uint8_t value, size_t count) { mBytes.insert(mBytes.end(), count, value); }
    // Pads with `fill` until the size is a multiple of `alignment` (relative to the start).
    void Align(size_t alignment, uint8_t fill = 0) {
        if (alignment == 0) return;
        size_t rem = mBytes.size() % alignment;
        if (rem) Fill(fill, alignment - rem);
    }

    // Reserves a 32-bit field to be patched later; returns its offset.
    size_t Reserve32() {
        size_t at = mBytes.size();
        U32(0);
        return at;
    }
    void Patch32(size_t offset, uint32_t v) { PatchInt(offset, v, 4); }
    void Patch16(size_t offset, uint16_t v) { PatchInt(offset, v, 2); }
    void Patch8(size_t offset, uint8_t v) { mBytes.at(offset) = v; }
    // Patches a reserved field with the number of bytes written since `from`.
    void PatchSizeSince(size_t offset, size_t from) { Patch32(offset, static_cast<uint32_t>(mBytes.size() - from)); }

private:
    // One insert per field, not a push per byte: GCC 12 reports a false
    // use-after-free across the reallocations of inlined byte pushes.
    void Int(uint64_t v, int width) {
        uint8_t bytes[8];
        for (int i = 0; i < width; ++i) {
            int shift = mEndian == Endian::Little ? 8 * i : 8 * (width - 1 - i);
            bytes[i] = static_cast<uint8_t>(v >> shift);
        }
        Raw(bytes, size_t(width));
    }
    void PatchInt(size_t offset, uint64_t v, int width) {
        if (offset + width > mBytes.size()) {
            mBytes.at(mBytes.size()); // out of range: throws in a tool, by design
        }
        for (int i = 0; i < width; ++i) {
            int shift = mEndian == Endian::Little ? 8 * i : 8 * (width - 1 - i);
            mBytes[offset + i] = static_cast<uint8_t>(v >> shift);
        }
    }

    Endian mEndian;
    std::vector<uint8_t> mBytes;
};

// Writes bytes to a file, creating parent folders; returns false with a message on stderr.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

} // namespace kltools
