// Sample-disc part: the global bundle the start-up loads ("GLOBAL\GLOBALB.LZC",
// a compressed block holding a pad chunk, the sample car-info chunks, the
// cars' damage sequence and the track table).
#include "tools/anim/anim_directory_writer.h"
#include "tools/cars/sample_car_damage.h"
#include "tools/cars/sample_car_render.h"
#include "tools/cars/sample_cars.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/chunks/embedded_bundles.h"
#include "tools/codec/lz_writer.h"
#include "tools/events/event_seq_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_frontend_packages.h"
#include "tools/fng/fng_menu_packages.h"
#include "tools/font/font_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/mkdisc/disc_regions.h"

#include <cstdio>
#include <string>

namespace {

bool BuildChunkFiles(const std::filesystem::path& root) {
    std::vector<uint8_t> bundle = kltools::BuildGlobalBBundle();
    // The car types' payload is padded from the bundle's start, so the car
    // chunks are written after the pad chunk in one writer.
    kltools::ChunkWriter cars;
    cars.Out().Raw(bundle);
    kltools::WriteSampleCarInfoChunks(cars, kltools::kSampleDiscCarriesSculptData); // with the dent pieces the damage display shows
    kltools::WriteSampleCarLightMaterials(cars);
    kltools::WriteSampleVinylGlobalChunks(cars);
    kltools::WriteSamplePresetChunks(cars);
    // The cars' damage sequence, which every race's cars run.
    std::vector<uint8_t> damage;
    std::string sequenceError;
    if (!kltools::SampleCarDamageSequence(&damage, &sequenceError)) {
        fprintf(stderr, "mkdisc: %s\n", sequenceError.c_str());
        return false;
    }
    cars.AlignNextPayload(16);
    kltools::WriteEventSequenceContainer(cars, {damage});
    cars.AlignNextPayload(4);
    cars.Chunk(AnimDirectoryFormat::kChunkAnimDirectory, kltools::WriteAnimDirectoryPayload(kltools::SampleAnimDirectory()));
    std::string error; // the disc-error screen stays resident from start-up
    if (!kltools::WriteFngPackageChunk(cars, kltools::kFngDiscError, false, error)) {
        fprintf(stderr, "mkdisc: DiscError.fng: %s\n", error.c_str());
        return false;
    }
    // The message box and the on-screen keyboard any screen may open.
    if (!kltools::WriteFngPackageChunk(cars, kltools::FngFeDialogDescription().c_str(), false, error) ||
        !kltools::WriteFngPackageChunk(cars, kltools::FngKeyboardDescription().c_str(), false, error)) {
        fprintf(stderr, "mkdisc: FeDialog.fng / Keyboard.fng: %s\n", error.c_str());
        return false;
    }
    // The controller-unplugged message the pad input raises anywhere.
    if (!kltools::WriteFngPackageChunk(cars, kltools::kFngControllerUnplugged, false, error)) {
        fprintf(stderr, "mkdisc: ControllerUnplugged.fng: %s\n", error.c_str());
        return false;
    }
    // The memory-card flows' autosave icon, over whatever screen is up.
    if (!kltools::WriteFngPackageChunk(cars, kltools::kFngAutosaveOverlay, false, error)) {
        fprintf(stderr, "mkdisc: Autosave_Overlay.fng: %s\n", error.c_str());
        return false;
    }
    // The start-up's loading packages and the streaming bar.
    for (const char* package : kltools::kFngLoadingBoot)
        if (!kltools::WriteFngPackageChunk(cars, package, false, error)) {
            fprintf(stderr, "mkdisc: loading package: %s\n", error.c_str());
            return false;
        }
    if (!kltools::WriteFngPackageChunk(cars, kltools::kFngTrackStreamerLoading, false, error)) {
        fprintf(stderr, "mkdisc: trackStreamerLoading.fng: %s\n", error.c_str());
        return false;
    }
    // The loading screens, up in the front end and in races alike.
    for (const char* package : {"Loading.fng", "Loading_Tips.fng", "Loading_Controller_Rev.fng"})
        if (!kltools::WriteFngPackageChunk(cars, kltools::FngLoadingDescription(package).c_str(), false, error)) {
            fprintf(stderr, "mkdisc: %s: %s\n", package, error.c_str());
            return false;
        }
    kltools::WriteFrontEndGlobalTextures(cars);
    kltools::RasterFont body; // its page is in the language texture pack
    if (!kltools::SampleDiscFont(false, body, error)) {
        fprintf(stderr, "mkdisc: %s\n", error.c_str());
        return false;
    }
    kltools::WriteFontChunk(cars, body.mFont);
    bundle = cars.Take();
    std::vector<uint8_t> tracks = kltools::BuildTrackTableChunk(); // the game flow names track files by it
    bundle.insert(bundle.end(), tracks.begin(), tracks.end());
    std::vector<uint8_t> block = kltools::LZCompressBytes(bundle);
    if (block.empty()) return false;
    return kltools::WriteFileBytes((root / "GLOBAL" / "GLOBALB.LZC").string(), block);
}

} // namespace

KL_DISC_PART("chunks", BuildChunkFiles);
