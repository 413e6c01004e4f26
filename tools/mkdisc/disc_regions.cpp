// Sample-disc part: what the game flow loads for the front end and a race:
// the front-end bundles and vault, the boot textures, the in-game bundles
// (one of them compressed) and, per track, its bundle and streaming region.
// All are small well-formed bundles of pad chunks; the track bundles also
// carry a colour cube and a collision pack, so that their loaders run.
#include "tools/mkdisc/disc_regions.h"
#include "anim/lib/anim_bank.h"
#include "tools/anim/anim_bank_writer.h"
#include "tools/anim/skeleton_writer.h"
#include "tools/anim/world_anim_writer.h"
#include "anim/skeleton/anim_skeleton.h"

#include "foundation/base/name_hash.h"
#include "game/fe_sim_activity.h"
#include "sim/attrib/attrib_format.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/fe_cameras_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vault_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/codec/lz_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/ice/sample_cameras.h"
#include "tools/fng/fng_car_select_packages.h"
#include "tools/fng/fng_career_map_packages.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_frontend_packages.h"
#include "tools/fng/fng_garage_packages.h"
#include "tools/fng/fng_garage_screen_packages.h"
#include "tools/fng/fng_hub_packages.h"
#include "tools/fng/fng_hud_packages.h"
#include "tools/fng/fng_menu_packages.h"
#include "tools/fng/fng_postrace_packages.h"
#include "tools/font/font_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/attrib/effect_writer.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/events/event_record_writer.h"
#include "tools/events/event_seq_writer.h"
#include "physics/damage/damage_zone.h"
#include "physics/dynamics/smackable.h"
#include "tools/track/dev_track.h"
#include "tools/track/event_box_writer.h"
#include "tools/track/fountain_writer.h"
#include "world/collision/world_trigger.h"
#include "tools/track/sample_race_line.h"
#include "tools/gameplay/gameplay_writer.h"
#include "tools/track/surface_effect_writer.h"
#include "tools/track/track_collision.h"
#include "tools/track/track_data_writer.h"
#include "tools/track/track_props.h"
#include "tools/track/track_scenery.h"
#include "tools/track/track_solids.h"
#include "tools/track/track_streamer_writer.h"
#include "world/track_info_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace kltools {

const SampleTrack kSampleTracks[4] = {{6500, "L6R_FE"}, {6000, "L6R"}, {7000, "L7R"}, {kSampleSideRouteTrack, "L6S"}};

namespace {
// The chunk the game's front-end vault loader turns into the vault in place
// (main/flow/vault_loading.h, kChunkFEVault).
constexpr uint32_t kChunkFEVaultInBundle = 0x3B701;
} // namespace

namespace {
// Writes the fields of a track record as they stand.
struct TrackInfoPut {
    ByteWriter& mW;
    void operator()(uint16_t& v) { mW.U16(v); }
    template <size_t N>
    void operator()(char (&s)[N]) { mW.Raw(s, N); }
    template <size_t N>
    void operator()(uint8_t (&b)[N]) { mW.Raw(b, N); }
};
} // namespace

std::vector<uint8_t> BuildTrackTableChunk() {
    ChunkWriter w;
    w.Begin(kChunkTrackInfo);
    TrackInfoPut put{w.Out()};
    for (const SampleTrack& t : kSampleTracks) {
        TrackInfo record{};
        std::memcpy(record.mRegionName, t.mDirectory, std::min(std::strlen(t.mDirectory), sizeof record.mRegionName - 1));
        record.mTrackNumber = uint16_t(t.mNumber);
        Fields(put, record);
    }
    w.End();
    return w.Take();
}

namespace {

// The track's event boxes. The back straight's: each car that crosses one
// scatters puddles where it stands and takes one step's push forward along
// the box (60 m/s^2, 1 m/s at 60 Hz); the pit entry's marks its zone; the
// crew prompt's two show and hide the button prompt. They fire as the car
// leaves, so once per crossing.
bool WriteSampleEventBoxes(ChunkWriter& w, const BuiltTrack& built, std::string* error) {
    constexpr u32 kVehicles = 0x20; // the activator bit every car's body sets
    const TrackEventBoxDesc place = SampleTrackEventBoxPlace(built);
    const u32 flags = WTrigger::kTriggerEnabled | WTrigger::kTriggerFireOnExit | kVehicles;
    SeqEventRecord puddle, push, region;
    if (!WriteEventRecord("EPuddle", {kSamplePuddleSurfaceName, 5u, 3u, 4.0f}, &puddle, error) ||
        !WriteEventRecord("EAccelerate", {0.0f, 0.0f, kSampleEventBoxPush, 0, 1}, &push, error) ||
        !WriteEventRecord("EDynamicRegion", {1}, &region, error))
        return false;
    std::vector<TrackEventBoxDesc> boxes;
    // The third, across the loop at the pit entry, marks the pit entry's zone visited.
    for (const SeqEventRecord* r : {&puddle, &push, &region}) {
        TrackEventBoxDesc d = r == &region ? SamplePitEntryBoxPlace(built) : place;
        d.mFlags = flags;
        d.mEvent.resize(4 + r->mFields.size());
        std::memcpy(d.mEvent.data(), &r->mKey, 4);
        std::memcpy(d.mEvent.data() + 4, r->mFields.data(), r->mFields.size());
        boxes.push_back(std::move(d));
    }
    // The crew prompt: shown as a car leaves the box ahead of the grid, hidden
    // past the first bend. The prompt is the first local player's, whichever car crosses.
    for (const int show : {1, 0}) {
        SeqEventRecord prompt;
        if (!WriteEventRecord("ETogglePushButtonOverlay", {0u, int32_t(show)}, &prompt, error)) return false;
        TrackEventBoxDesc d = show == 1 ? SampleTrackBoxAt(built, kSamplePromptOnPoint, kSamplePromptOnAt)
                                        : SampleTrackBoxAt(built, kSamplePromptOffPoint, kSamplePromptOffAt);
        d.mFlags = flags;
        d.mEvent.resize(4 + prompt.mFields.size());
        std::memcpy(d.mEvent.data(), &prompt.mKey, 4);
        std::memcpy(d.mEvent.data() + 4, prompt.mFields.data(), prompt.mFields.size());
        d.mText = kSamplePromptText;
        boxes.push_back(std::move(d));
    }
    if (!WriteTrackEventBoxes(w, boxes)) {
        *error = "a sample event box's record does not fit a box";
        return false;
    }
    return true;
}

// A prop's engine (keyed by its collection) whose system stands until the
// prop's first impact, runs the action then and answers no later one.
void AnswerFirstImpact(EventSeqBuilder& b, const char* prop, uint32_t action) {
    const auto key = [](const char* name) { return stringhash32(name); };
    const uint32_t standing =
        b.AddState({{DamageZone::kImpactStimuli[0], key("struck"), action}}, 0, EventSys::Data::kActionOwn);
    const uint32_t done = b.AddState({}, 0, EventSys::Data::kActionOwn);
    const uint32_t system = b.AddSystem(key("standing"), key("standing"), {{key("standing"), standing}, {key("struck"), done}});
    b.AddEngine(prop, {{Smackable::kVehicleImpactSystem, system}});
}

// The sample cone's sequence: the first car to knock it loose strikes sparks
// off it, kept on the cone by name while it flies, and 3 s later it is gone.
bool SampleConeSequence(std::vector<uint8_t>* out, std::string* error) {
    SeqEventRecord sparks, kill;
    if (!WriteEventRecord("EPlayObjectEffect", {kSampleSparkEffect, 0u, 1.0f, kSampleSparkEffect, 0u, 1u}, &sparks, error) ||
        !WriteEventRecord("EKillObject", {}, &kill, error))
        return false;
    const auto key = [](const char* name) { return stringhash32(name); };
    EventSeqBuilder b;
    const uint32_t spark = b.AddEventList({sparks});
    const uint32_t gone = b.AddEventList({kill});
    AnswerFirstImpact(b, kSampleConePropName, b.AddAction(3.5f, {{key("start"), spark}}, {{3.0f, gone}}));
    *out = b.Block();
    return true;
}

// The sample barrel's sequence: the first car to knock it loose sets it off,
// a damaging blast from its centre growing at 10 m/s from 0.5 m to 6 m that
// spares the barrel itself. It goes off once.
bool SampleBarrelSequence(std::vector<uint8_t>* out, std::string* error) {
    SeqEventRecord blast;
    if (!WriteEventRecord("ESpawnExplosion", {0u, 10.0f, 6.0f, 0.5f, 0u, 1u, 0u, 0u, 0u}, &blast, error)) return false;
    const auto key = [](const char* name) { return stringhash32(name); };
    EventSeqBuilder b;
    const uint32_t boom = b.AddEventList({blast});
    AnswerFirstImpact(b, kSampleBarrelPropName, b.AddAction(0.5f, {{key("start"), boom}}, {}));
    *out = b.Block();
    return true;
}

// The start-light gantry's sequence (its engine named by its collection):
// the "StartLight" system stands dark until the race's start lights send
// "StartBoth", then shows red, amber and green for a second each; on green
// it fires its action's "lit" tag, which sets the gantry's "Lamps" system
// going, and goes dark again, ready for the next start.
bool SampleStartLightSequence(std::vector<uint8_t>* out, std::string* error) {
    const auto key = [](const char* name) { return stringhash32(name); };
    SeqEventRecord next, tag, reset, lamps;
    if (!WriteEventRecord("EProcessStimulus", {"this", "next", "QUEUE_ALLOW"}, &next, error) ||
        !WriteEventRecord("EFireEventTag", {"lit", 1, 0}, &tag, error) ||
        !WriteEventRecord("EResetSystem", {"this"}, &reset, error) ||
        !WriteEventRecord("EProcessStimulus", {kSampleGantryLampsSystem, "go", "QUEUE_ALLOW"}, &lamps, error))
        return false;
    EventSeqBuilder b;
    const uint32_t step = b.AddEventList({next});
    const uint32_t done = b.AddEventList({tag, reset});
    const uint32_t lit = b.AddEventList({lamps});
    const uint32_t timed = b.AddAction(2.0f, {}, {{kSampleStartLightStep, step}});
    const uint32_t last = b.AddAction(2.0f, {{key("lit"), lit}}, {{kSampleStartLightStep, done}});
    using R = EventSeqBuilder::Response;
    const uint32_t off = b.AddState({R{key("StartBoth"), key("red"), 0}}, 0, EventSys::Data::kActionOwn);
    const uint32_t red = b.AddState({R{key("next"), key("amber"), 0}}, timed, EventSys::Data::kActionOwn);
    const uint32_t amber = b.AddState({R{key("next"), key("green"), 0}}, timed, EventSys::Data::kActionOwn);
    const uint32_t green = b.AddState({}, last, EventSys::Data::kActionOwn);
    const uint32_t lights = b.AddSystem(key("off"), key("off"),
                                        {{key("off"), off}, {key("red"), red}, {key("amber"), amber}, {key("green"), green}});
    const uint32_t dark = b.AddState({R{key("go"), key("go"), 0}}, 0, EventSys::Data::kActionOwn);
    const uint32_t going = b.AddState({}, 0, EventSys::Data::kActionOwn);
    const uint32_t lampSystem = b.AddSystem(key("dark"), key("dark"), {{key("dark"), dark}, {key("go"), going}});
    b.AddEngine(kSampleGantryPropName, {{key(kSampleStartLightSystem), lights}, {key(kSampleGantryLampsSystem), lampSystem}});
    *out = b.Block();
    return true;
}

// The garage set's car positions: the main stand at the origin, facing
// along +x, and the stands the front-end takes switch the car to.
std::vector<MarkerSpec> SampleGarageCarPositions() {
    return {{"CarPosition_Main", {0.0f, 0.0f, 0.0f}, 0, 0},
            {"CarPosition_Generic", {0.0f, 0.0f, 0.0f}, 0, 0},
            {"CarPosition_1", {0.0f, 0.0f, 0.0f}, 0, 0x4000},
            {"CarPosition_2", {6.0f, 0.0f, 0.0f}, 0, 0x8000}};
}

std::vector<uint8_t> PadBundle(size_t bytes = 24) {
    ChunkWriter w;
    w.Pad(bytes);
    return w.Take();
}

// The development track also carries the circuit the track builder makes.
// Its stream file holds every section the builder made; other tracks stream nothing.
bool TrackBundle(int number, std::vector<uint8_t>* out, std::vector<uint8_t>* stream) {
    *stream = PadBundle();
    ChunkWriter w;
    w.Pad(8);
    w.Chunk(0x17006, std::vector<uint8_t>(16, 0)); // colour cube
    // The garage set: where the front end's car stands, and the ground the
    // dyno's simulated car stands on beside it (the set has no other world).
    if (number == kSampleTracks[0].mNumber) {
        WritePositionMarkers(w, SampleGarageCarPositions());
        GroundPatchSpec ground;
        ground.mX = FESimActivity::kSimCarX;
        ground.mSurfaceKey = kSurfaceAsphalt;
        WriteGroundPatch(w, ground);
    }
    if (number == 6000 || number == kSampleSideRouteTrack) {
        WriteTrackTextures(w);
        WriteTrackLightMaterials(w);
        BuiltTrack built;
        std::string error;
        TrackBuildOptions options;
        options.mSkipFEStartOnSpur = TheDiscVariant().mSkipFEStartOnSpur;
        options.mSideRoute = number == kSampleSideRouteTrack;
        if (!AppendDevelopmentTrack(w, &built, &error, options)) {
            fprintf(stderr, "mkdisc: %s\n", error.c_str());
            return false;
        }
        WriteTrackSolids(w, built); // after the textures and light materials its tables link to
        RaceLinePolylines line;
        if (!DevelopmentRaceLine(&line, &error)) {
            fprintf(stderr, "mkdisc: %s\n", error.c_str());
            return false;
        }
        w.AlignNextPayload(16);
        // The track with the bend's shortcut also has the line of the race
        // laid out for it; that line keeps to the bend as the circuit's does.
        std::vector<WRaceLineInfo> lines = {RaceLineRecord(SampleRaceLineLayoutKey(), line)};
        if (number == kSampleSideRouteTrack) lines.push_back(RaceLineRecord(stringhash32(kSampleSideRouteLayout), line));
        WriteRaceLineTableChunk(w, lines);
        const std::vector<TrackPropPlacement> props = SampleTrackProps(built);
        if (!built.mVisible.mBoundaries.empty()) WriteTrackSceneryResident(w, built.mVisible.mBoundaries[0].mSection, &props);
        // The section's prop animations (section A1 = 101).
        for (const kltools::WorldAnimChunkBytes& c : kltools::WriteWorldAnimSection(101, kltools::SampleTrackWorldAnims(101))) {
            w.AlignNextPayload(16);
            w.Chunk(c.mId, c.mPayload);
        }
        WriteTrackSun(w);
        // Two fountains beside the start straight, for the environment's sound states.
        WriteFountainTable(w, SampleFountains(built));
        // The puddle area on the start straight.
        WriteSurfaceEffectTriggers(w, SampleSurfaceEffectTriggers(built));
        w.AlignNextPayload(16);
        if (!WriteSampleEventBoxes(w, built, &error)) {
            fprintf(stderr, "mkdisc: %s\n", error.c_str());
            return false;
        }
        // The props' sequences.
        std::vector<uint8_t> cone, barrel, gantry;
        if (!SampleConeSequence(&cone, &error) || !SampleBarrelSequence(&barrel, &error) ||
            !SampleStartLightSequence(&gantry, &error)) {
            fprintf(stderr, "mkdisc: %s\n", error.c_str());
            return false;
        }
        w.AlignNextPayload(16);
        WriteEventSequenceContainer(w, {cone, barrel, gantry});
        // The bounds of the props the track places.
        w.AlignNextPayload(16);
        w.Chunk(CollisionGeometry::kChunkBoundsPack, BoundsPackPayload(SamplePropBounds()));
        if (!built.mVisible.mBoundaries.empty()) WriteTrackEmitterLibraries(w, built.mVisible.mBoundaries[0].mSection);
        if (!built.mVisible.mBoundaries.empty() && !built.mVisible.mBoundaries[0].mOutline.empty()) {
            const BoundarySpec& b = built.mVisible.mBoundaries[0];
            WriteTrackLightPack(w, b.mSection, b.mOutline[0].x, b.mOutline[0].y);
        }
        const StreamRegionSpec desc = DevelopmentStreamRegion(built, true);
        StreamRegion region = BuildStreamRegion(desc);
        WriteStreamRegionChunks(w, desc, region);
        *stream = std::move(region.mStreamFile);
    }
    *out = w.Take();
    return true;
}

// The front-end vault: its own class with the default collection and the
// customisation lists' cameras, and the garage's camera set-ups.
std::vector<uint8_t> FrontEndVaultPack() {
    VaultWriter v("frontend");
    AttribClassSpec cls;
    cls.mKey = stringhash32("frontend");
    v.AddClass(cls);
    AttribCollectionSpec c;
    c.mKey = stringhash32("default");
    c.mClass = cls.mKey;
    v.AddCollection(c);
    AddSampleFECameras(v);
    AddSampleCustomizationPartCameras(v);
    return WriteVaultPack({v.Build()});
}

bool Write(const std::filesystem::path& root, const char* dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    return WriteFileBytes((root / dir / name).string(), bytes);
}

// The first front-end bundle: the camera takes' gradient overlay, compressed.
std::vector<uint8_t> FrontEnd1Bundle() {
    ChunkWriter w;
    w.Pad(24);
    std::string error;
    if (!WriteFngPackageChunk(w, kFngICEGradient, true, error)) {
        fprintf(stderr, "mkdisc: FEICEGradient.fng: %s\n", error.c_str());
        return {};
    }
    for (const char* package : {kFngVibelist, kFngChyron, kFngBlackScreen, kFngAnyMovie, kFngSubtitler})
        if (!WriteFngPackageChunk(w, package, true, error)) {
            fprintf(stderr, "mkdisc: chyron package: %s\n", error.c_str());
            return {};
        }
    // The boot's splash and language choice, and the main menu.
    for (const std::string& package : {FngSplashDescription(), FngAnimMenuDescription("LS_LangSelect.fng"),
                                       FngAnimMenuDescription("FeMainMenu.fng"), FngPressStartDescription(),
                                       FngControllerConfigDescription(), FngStrapScreenDescription(), FngPCOptionsDescription(), FngCreditsDescription(),
                                       FngJukeboxDescription(), FngCodeEntryDescription(), FngTreeDescription(),
                                       FngTutorialDescription(false), FngTutorialDescription(true),
                                       FngTutorialEndstateDescription(),
                                       FngHubTreeDescription(), FngCareerMapDescription("FEHubMap.fng"),
                                       FngCareerMapDescription("FERaceDayHubMap.fng"), FngHubNotEligibleDescription(),
                                       FngCarSelectDescription(), FngKingFlowDescription("FEKingFlow.fng"),
                                       FngKingFlowDescription("FEKingFlowRewards.fng"), FngCareerOverviewDescription(),
                                       FngMarkerManagementDescription(), FngEventRecordsDescription(),
                                       FngRaceDayCreationDescription(), FngRaceDayDefineEventsDescription()})
        if (!WriteFngPackageChunk(w, package.c_str(), true, error)) {
            fprintf(stderr, "mkdisc: boot and menu packages: %s\n", error.c_str());
            return {};
        }
    // The career tree's car lot and the race-mode choice a purchase asks.
    for (const char* package : {"FECarLot.fng", "FE_ModeSelect.fng"})
        if (!WriteFngPackageChunk(w, FngGarageScreenDescription(package).c_str(), true, error)) {
            fprintf(stderr, "mkdisc: %s: %s\n", package, error.c_str());
            return {};
        }
    // The garage scene behind the menus.
    if (!WriteFngPackageChunk(w, kFngGarageMain, true, error)) {
        fprintf(stderr, "mkdisc: FeGarageMain.fng: %s\n", error.c_str());
        return {};
    }
    // The screens the career's garage flow pushes (the hub's bundle brings its own copies).
    for (const char* package : {"FECarsBlueprints.fng", "FEGarageRepairDialog.fng", "FEBlueprint_Summary.fng", "FEDyno.fng",
                                "FECustomization_TUNING.fng", "FECustomizationMenu.fng", "FECustomizePart_LIST.fng", "FEPaint.fng", "FE_Autosculpt.fng",
                                "FEVinylsLayerList.fng", "FEVinylSelect.fng", "FeVinylModify.fng"})
        if (!WriteFngPackageChunk(w, FngGarageScreenDescription(package).c_str(), true, error)) {
            fprintf(stderr, "mkdisc: %s: %s\n", package, error.c_str());
            return {};
        }
    WriteFrontEndTextures(w);
    RasterFont title; // its page is in the language texture pack
    if (!SampleDiscFont(true, title, error)) {
        fprintf(stderr, "mkdisc: %s\n", error.c_str());
        return {};
    }
    WriteFontChunk(w, title.mFont);
    return w.Take();
}

// The in-race movies flow's bundle: the movie and subtitle screens.
std::vector<uint8_t> InGameMovieBundle() {
    ChunkWriter w;
    w.Pad(24);
    std::string error;
    for (const char* package : {kFngAnyMovie, kFngSubtitler})
        if (!WriteFngPackageChunk(w, package, true, error)) {
            fprintf(stderr, "mkdisc: movie package: %s\n", error.c_str());
            return {};
        }
    return w.Take();
}

// The post-race bundle: every post-race page, the matchup screen and the damage dialog; the
// pause bundle carries the damage dialog for the restart's repair.
std::vector<uint8_t> PostRaceBundle(bool damageDialogOnly) {
    ChunkWriter w;
    w.Pad(24);
    std::string error;
    for (const char* package : kFngPostRacePackages) {
        if (damageDialogOnly && std::string(package) != "FeDamageDialog.fng") continue;
        if (!WriteFngPackageChunk(w, FngPostRaceDescription(package).c_str(), true, error)) {
            fprintf(stderr, "mkdisc: %s: %s\n", package, error.c_str());
            return {};
        }
    }
    if (damageDialogOnly) return w.Take();
    // The demo's results and the practice menu.
    for (const char* package : kFngPostRaceMorePackages)
        if (!WriteFngPackageChunk(w, FngPostRaceDescription(package).c_str(), true, error)) {
            fprintf(stderr, "mkdisc: %s: %s\n", package, error.c_str());
            return {};
        }
    return w.Take();
}

// The pre-race matchup's bundle: the matchup screen alone.
// The race day's bundle: the backdrop, the hub screen and the screens its flow pushes.
std::vector<uint8_t> HubBundle() {
    ChunkWriter w;
    w.Pad(24);
    std::string error;
    for (const char* package : kFngHubPackages)
        if (!WriteFngPackageChunk(w, FngHubDescription(package).c_str(), true, error)) {
            fprintf(stderr, "mkdisc: %s: %s\n", package, error.c_str());
            return {};
        }
    // The garage's car screens: the hub's car actions open the blueprint
    // summary; the others stay with it until the garage has a bundle of its own.
    // The player cars' collision bounds, for the dyno's simulated car: the
    // race's global bundle, which has them too, is not loaded in the front end.
    w.AlignNextPayload(16);
    w.Chunk(CollisionGeometry::kChunkBoundsPack, BoundsPackPayload({SampleCarBounds(), SampleSecondCarBounds()}));
    for (const char* package : kFngGarageScreenPackages)
        if (!WriteFngPackageChunk(w, FngGarageScreenDescription(package).c_str(), true, error)) {
            fprintf(stderr, "mkdisc: %s: %s\n", package, error.c_str());
            return {};
        }
    WriteGarageScreenTextures(w);
    // The hub is entered from a race with the front end unloaded, but a won
    // race day's reward push waits for the front end's vault: the bundle
    // brings it, so the baskets are filled before the hub's flow starts.
    w.AlignNextPayload(16);
    w.Chunk(kChunkFEVaultInBundle, FrontEndVaultPack());
    return w.Take();
}

std::vector<uint8_t> MatchupBundle() {
    ChunkWriter w;
    w.Pad(24);
    std::string error;
    if (!WriteFngPackageChunk(w, FngPostRaceDescription("FeEventMatchup.fng").c_str(), true, error)) {
        fprintf(stderr, "mkdisc: FeEventMatchup.fng: %s\n", error.c_str());
        return {};
    }
    return w.Take();
}

// The race's global bundle: the engine's own textures, the camera sets, the
// sample car's collision bounds until the car loader brings each car's own
// (the camera sets' and the bounds pack's payloads are 16-byte aligned), and
// what the other disc parts add (the sound's stitch bank).
InGameAChunkWriter sInGameAWriters[8];
int sInGameAWriterCount = 0;

std::vector<uint8_t> InGameABundle() {
    ChunkWriter w;
    w.Pad(24);
    WriteEngineTextures(w);
    w.AlignNextPayload(16);
    w.Chunk(kICECamerasChunkId, WriteIceSetPayload(SampleIceSets()));
    w.AlignNextPayload(16);
    w.Chunk(CollisionGeometry::kChunkBoundsPack, BoundsPackPayload({SampleCarBounds(), SampleSecondCarBounds(), SampleTrafficCarBounds()}));
    w.AlignNextPayload(16);
    w.Chunk(kChunkAnimBank, kltools::SampleClipBank());
    w.AlignNextPayload(16);
    w.Chunk(kChunkSkeleton, kltools::WriteSkeletonObject(kltools::kSampleSkeletonName, kltools::SampleSkeletonBones()));
    // The race's own overlays: the totalled car and the spectator view.
    std::string error;
    for (const char* package : kFngInGameOverlayPackages)
        if (!WriteFngPackageChunk(w, FngPostRaceDescription(package).c_str(), true, error)) {
            fprintf(stderr, "mkdisc: %s: %s\n", package, error.c_str());
            return {};
        }
    for (int i = 0; i < sInGameAWriterCount; ++i) sInGameAWriters[i](w);
    return w.Take();
}

// A HUD bundle: its package, which finds its textures in the HUD texture pack.
std::vector<uint8_t> HudBundle(const char* package) {
    ChunkWriter w;
    w.Pad(24);
    std::string error;
    if (!WriteFngPackageChunk(w, FngHudDescription(package).c_str(), true, error)) {
        fprintf(stderr, "mkdisc: %s: %s\n", package, error.c_str());
        return {};
    }
    // The single-player HUDs carry the cinematic and staging flashers' package too.
    if ((std::strcmp(package, "HUD_SingleRace.fng") == 0 || std::strcmp(package, "HUD_SingleRaceDrag.fng") == 0) &&
        !WriteFngPackageChunk(w, FngNISFlasherDescription().c_str(), true, error)) {
        fprintf(stderr, "mkdisc: HUD_NISFlashers.fng: %s\n", error.c_str());
        return {};
    }
    return w.Take();
}

bool WriteHudBundles(const std::filesystem::path& root) {
    struct Bundle {
        const char* mFile;
        const char* mPackage;
    };
    for (const Bundle& b : {Bundle{"HUD_InGameSingleRace.bun", "HUD_SingleRace.fng"},
                            Bundle{"HUD_InGameSingleRaceDrag.bun", "HUD_SingleRaceDrag.fng"},
                            Bundle{"InGameSplitScreen.bun", "HUD_Player1.fng"},
                            Bundle{"InGameSplitScreenPlayer2.bun", "HUD_Player2.fng"}}) {
        const std::vector<uint8_t> bytes = HudBundle(b.mPackage);
        if (bytes.empty() || !Write(root, "GLOBAL", b.mFile, bytes)) return false;
    }
    return true;
}

bool BuildRegionFiles(const std::filesystem::path& root) {
    const std::vector<uint8_t> frontEnd1 = FrontEnd1Bundle();
    bool ok = !frontEnd1.empty() && Write(root, "FRONTEND", "FRONTB1.BUN", frontEnd1) && Write(root, "FRONTEND", "FRONTB2.BUN", PadBundle()) &&
              Write(root, "GLOBAL", "FE_ATTRIB.BIN", FrontEndVaultPack()) &&
              // The front-end flows' resource bundles; their packages come with their flows.
              Write(root, "GLOBAL", "InGameHub.bun", HubBundle()) &&
              Write(root, "GLOBAL", "InGamePostrace.bun", PostRaceBundle(false)) && Write(root, "GLOBAL", "InGameMovie.bun", InGameMovieBundle()) &&
              Write(root, "GLOBAL", "PreRaceMatchup.bun", MatchupBundle()) &&
              Write(root, "GLOBAL", "UNIQUEBOOTTEXTURES.BIN", PadBundle()) &&
              Write(root, "GLOBAL", "InGameA.bun", InGameABundle()) &&
              Write(root, "GLOBAL", "INGAMEB.LZC", LZCompressBytes(PadBundle(40))) && WriteHudBundles(root);
    for (const SampleTrack& t : kSampleTracks) {
        std::vector<uint8_t> bundle, stream;
        ok = ok && TrackBundle(t.mNumber, &bundle, &stream) && Write(root, "TRACKS", std::string(t.mDirectory) + ".BUN", bundle) &&
             Write(root, "TRACKS", std::string("STREAM") + t.mDirectory + ".BUN", stream);
    }
    return ok;
}

} // namespace

KL_DISC_PART("regions", BuildRegionFiles);

bool AddInGameAChunks(InGameAChunkWriter write) {
    if (!write || sInGameAWriterCount == int(std::size(sInGameAWriters))) return false;
    sInGameAWriters[sInGameAWriterCount++] = write;
    return true;
}

} // namespace kltools
