// Fuzz target: the engine-synthesis data check on any bytes, then, for images
// it accepts, the maps at a spread of rpms and cycles and a few refills with
// retargets, as the driver thread would play them.
#include "audio/sfx/synth/quenta_synth.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the input's size, so a read past the image trips the sanitizer.
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(image, data, size);
    if (QuentaFormat::Check(image, size, nullptr)) {
        QuentaSynthData d;
        if (d.BindToData(image)) {
            const float lo = d.GetLowRPM(), hi = d.GetHighRPM();
            for (int i = -1; i <= 9; ++i) {
                const float rpm = lo + (hi - lo) * float(i) / 8.0f;
                (void)d.SampleToCycle(d.FrequencyToSample(rpm));
                (void)d.CyclePeriod(float(d.GetCycles()) * float(i) / 8.0f);
                (void)d.CycleToSample(float(d.GetCycles()) * float(i) / 8.0f);
            }
            std::vector<uint8_t> workspace(static_cast<size_t>(QuentaSynthesis::GetMemblockSize()));
            QuentaSynthesis q(workspace.data(), int(workspace.size()));
            if (q.SetSynthData(d)) {
                q.BeginAt(lo);
                short buffer[600];
                for (int p = 0; p < 24; ++p) {
                    q.UpdateFrequency(lo + (hi - lo) * float((p * 7) % 11) / 10.0f, float(p % 3) * 30.0f);
                    (void)q.Refill(buffer);
                }
            }
        }
    }
    std::free(image);
    return 0;
}
