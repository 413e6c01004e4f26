// A Sprel speech-codec bitstream writer: lays out chosen parameters field by
// field (no encoder search), least significant bit first, as
// sndlib/codecs/sprel.h reads them.
#pragma once
#include <cstdint>
#include <vector>

namespace kltools {

class SprelBitWriter {
public:
    void Put(uint32_t value, int bits);
    void Align(); // to the next byte
    void Byte(uint8_t b);   // aligned
    void Be16(int16_t v);   // aligned
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
    int mBit = 0; // bits used in the last byte, 0..7
};

void SprelPutHeader(SprelBitWriter& w, int reduced, int t, int g, int r);

struct SprelSubframe {
    int mLag = 0, mPitchGain = 0, mFixedGain = 0, mPhase = 0, mZero = 1;
    // Multipulse: values (|v| <= 6 or large) coded in context; otherwise each 0 or +-2.
    std::vector<int> mValues;
};
// A whole frame: 12 coefficient indices and four subframes, then byte alignment.
void SprelPutFrame(SprelBitWriter& w, const int (&indices)[12], const SprelSubframe (&sub)[4], bool multipulse,
                   bool reduced);
// One value of the context code (updates ctx); a zero run of 7 + r zeros.
void SprelPutValue(SprelBitWriter& w, int& ctx, int value);
void SprelPutZeroRun(SprelBitWriter& w, int& ctx, int r);

} // namespace kltools
