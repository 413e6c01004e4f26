// The mipmap tuner: eight level-of-detail biases copied each frame from the
// attribute database. Texture set-up keeps its own fixed biases; the tuner's
// values are there for whoever reads them.
#pragma once

class MipMapTuner {
public:
    static constexpr int kNumBiases = 8;
    static MipMapTuner& Get();
    void Init() {}
    // Copies collection 0xEEC2271A of class mipmapbias (0x63519000), when it
    // exists; otherwise the biases stay as they are.
    void Update();
    float GetBias(int slot) const { return slot >= 0 && slot < kNumBiases ? mBias[slot] : -2.0f; }

private:
    float mBias[kNumBiases] = {-2.0f, -2.0f, -2.0f, -2.0f, -2.0f, -2.0f, -2.0f, -2.0f};
};
