// Writes seeds for the saved customisation fuzz target: a default record, one
// with layers, sculpt, tuning and overrides set, and a cut one.
#include "cars/data/vehicle_customizations.h"

#include <cstdio>
#include <string>

namespace {
// fclose comes first in the return so that the file is closed even after a short write; its result
// counts because buffered bytes may only fail to reach the disk then.
bool Write(const std::string& path, const void* bytes, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // Left untouched, so its seed holds exactly what the default constructor sets up.
    VehicleCustomizations def;
    VehicleCustomizations set;
    set.SetCarType(1);
    set.SetInstalledPart(CARSLOTID_SPOILER, u16(0x0110));
    set.InsertVinylLayer(0, nullptr);
    set.InsertDecalLayer(0, nullptr);
    set.SetVinylMirror(0, true);
    set.SetSculptZoneAmount(4, 9, 0.5f);
    set.SetTuningValue(0u, 0.25f);
    set.SetPaintSV(0, 0.5f, 0.75f);
    set.SetKit(KIT_TYPE_BASE, 0);
    // Stops at the first failed write, leaving later seeds unwritten. The directory must exist, as
    // fopen doesn't create it. The last seed is the first 1000 bytes of the second.
    const bool ok = Write(dir + "/chunk0.bin", def.Bytes(), sizeof def) &&
                    Write(dir + "/set.bin", set.Bytes(), sizeof set) && Write(dir + "/cut.bin", set.Bytes(), 1000);
    if (!ok) std::fprintf(stderr, "%s: cannot write seeds\n", dir.c_str());
    return ok ? 0 : 1;
}
