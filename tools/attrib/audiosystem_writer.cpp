/*
 * Builds the sample audio settings as class and collection specs and hands them to a VaultWriter.
 * A class spec gets its definitions and goes to AddClass; collections of that class then get
 * entries under the same keys and go to AddCollection. Collections point at one another by the
 * hashes of class and collection names, so both ends of a link must hash the same string.
 * References, numbers and curve tables are laid down as raw bytes in the host's byte order. The
 * audio system with its optional music, the car audio and the impacts are three separate groups,
 * each with its own entry point.
 */
#include "tools/attrib/audiosystem_writer.h"

#include "audio/controllers/car_audio_attributes_format.h"
#include "audio/sfx/engine_audio_keys.h"
#include "audio/system/audiosystem_format.h"
#include "save/jukebox.h"
#include "tools/attrib/vehicle_writer.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

namespace kltools {

namespace {
// An Attrib::RefSpec as stored: class key, collection key, a cache word of 0.
void AppendRef(std::vector<uint8_t>& out, uint32_t classKey, uint32_t collectionKey) {
    // Three words make 12 bytes, the element size given wherever a reference is defined or stored;
    // a list of n references is therefore 12 * n bytes long.
    const uint32_t words[3] = {classKey, collectionKey, 0};
    // The old size is kept as an offset, not a pointer, because resize may move the buffer; data()
    // is read again after it.
    const size_t at = out.size();
    out.resize(at + sizeof words);
    std::memcpy(out.data() + at, words, sizeof words);
}
} // namespace

void AddSampleAudioSystem(VaultWriter& v, bool withMusic) {
    using namespace AudioSystemKeys;
    // Building the vector explicitly selects the overload below, which does the work for both.
    AddSampleAudioSystem(v, std::vector<std::string>(std::begin(kSampleEventSystems), std::end(kSampleEventSystems)), withMusic);
}

// The caller's list sets both the array size in the class definition and the entry in the main
// collection. Its size is narrowed to 16 bits, so it must stay below 65536 names.
void AddSampleAudioSystem(VaultWriter& v, const std::vector<std::string>& eventSystems, bool withMusic) {
    using namespace AudioSystemKeys;
    const uint32_t refType = stringhash32("Attrib::RefSpec");
    const uint32_t stringKeyType = stringhash32("Attrib::StringKey");
    // The sound-data file names: arrays of string keys.
    const std::pair<uint32_t, std::vector<std::string>> names[] = {
        {kEvtSys, eventSystems},
        {kCommonBanks, {std::begin(kSampleCommonBanks), std::end(kSampleCommonBanks)}},
        {kAEMSMiscBanks, {std::begin(kSampleMiscBanks), std::end(kSampleMiscBanks)}},
        {kIGGlobalBank, {kSampleIGGlobalBank}},
        {kAEMSStitchBanks, {std::begin(kSampleStitchBanks), std::end(kSampleStitchBanks)}},
        {kIGGlobalBank2, {kSampleIGGlobalBank2}},
        {kSkidBank, {kSampleSkidBank}},
        {kWSDataFile, {kSampleWSDataFile}},
        {kMusicStreamFile, {kSampleMusicStreamFile}},
    };
    // The one class serves several kinds of collection: the main one, the languages and the
    // licensed song list. Its definitions are therefore the union of what they hold, and a given
    // collection fills just some of them.
    AttribClassSpec c;
    c.mKey = kClass;
    // With music this call adds the default, seven languages, the main collection and the licensed
    // list, ten collections against the 16 slots set here.
    c.mCollectionSlots = 16;
    c.mDefinitions.push_back(DefinitionOf(kLanguageSettings, refType, 0, 12, Attrib::kDefArray, kLanguageIndices));
    // The same table feeds these definitions and the main collection's entries further down, so a
    // key added to it gets both, and the defined array size is the number of names listed.
    for (const auto& [key, texts] : names)
        c.mDefinitions.push_back(DefinitionOf(key, stringKeyType, 0, 8, Attrib::kDefArray, uint16_t(texts.size())));
    // The language settings' speech and cut-scene files (English only on the sample disc).
    const std::pair<uint32_t, const char*> languageFiles[] = {
        {kSpeechIndexFile, kSampleSpeechIndexFile}, {kSpeechEventFile, kSampleSpeechEventFile},
        {kSpeechCsisFile, kSampleSpeechCsisFile},   {kSpeechStreamFile, kSampleSpeechStreamFile},
        {kNISStreamFile, kSampleNISStreamFile}};
    for (const auto& [key, name] : languageFiles) c.mDefinitions.push_back(DefinitionOf(key, stringKeyType, 0, 8, Attrib::kDefArray, 1));
    // The licensed songs: the main collection's reference to the collection whose mapping lists them.
    c.mDefinitions.push_back(DefinitionOf(JukeboxKeys::kLicensedMusic, refType, 0, 12, 0));
    // The 64 here is the defined size of the mapping array and is repeated where AddSampleMusic
    // stores it; change the two together.
    c.mDefinitions.push_back(DefinitionOf(JukeboxKeys::kMapping, refType, 0, 12, Attrib::kDefArray, 64));
    v.AddClass(c);

    // What a missing reference falls back to.
    AttribCollectionSpec fallback;
    fallback.mKey = stringhash32("default");
    fallback.mClass = kClass;
    v.AddCollection(fallback);

    std::vector<uint8_t> refs;
    // The references are gathered in the order of this list, so a language's position here becomes
    // its index in the main collection's kLanguageSettings array.
    for (const char* name : kSampleLanguageCollections) {
        AttribCollectionSpec language;
        language.mKey = stringhash32(name);
        language.mClass = kClass;
        language.mParent = fallback.mKey;
        // This compares pointers, not text. It works because name is read from this same array,
        // and it gives the files to the first language while the others are left with their parent
        // alone.
        if (name == kSampleLanguageCollections[0])
            for (const auto& [key, file] : languageFiles) language.mEntries.push_back(StringKeyArray(key, {file}));
        v.AddCollection(language);
        AppendRef(refs, kClass, language.mKey);
    }
    AttribCollectionSpec main;
    main.mKey = kMainCollection;
    main.mClass = kClass;
    main.mParent = fallback.mKey;
    // kLanguageIndices is also the count in the definition, so the list of language collections
    // has to supply that many 12-byte references.
    main.mEntries.push_back(AttribEntrySpec::ArrayOf(kLanguageSettings, refType, 12, kLanguageIndices, refs));
    for (const auto& [key, texts] : names) main.mEntries.push_back(StringKeyArray(key, texts));
    // Called while main is still being filled, since it appends an entry to main, and after
    // AddClass above, since it also adds a collection of the audiosystem class.
    if (withMusic) AddSampleMusic(v, main);
    v.AddCollection(main);
}

// Links the songs in three steps: main refers to the licensed_music collection, whose mapping
// array refers to the song collections. Main is only extended here; adding it to the vault is left
// to the caller, whose class must already define kMapping and kLicensedMusic.
void AddSampleMusic(VaultWriter& v, AttribCollectionSpec& main) {
    const uint32_t refType = stringhash32("Attrib::RefSpec");
    const uint32_t intType = stringhash32("int");
    AttribClassSpec music;
    music.mKey = MusicKeys::kClass;
    music.mCollectionSlots = 8;
    music.mLayoutSize = MusicKeys::kLayoutSize;
    music.mDefinitions.push_back(DefinitionOf(MusicKeys::kHub, intType, 0, 4, Attrib::kDefArray, 8));
    music.mDefinitions.push_back(DefinitionOf(MusicKeys::kAltEventID, intType, 0, 4, 0));
    music.mDefinitions.push_back(DefinitionOf(MusicKeys::kNameKey, intType, 0, 4, 0));
    v.AddClass(music);
    // Two songs the jukebox leaves out until the player picks them (playability
    // 0), so the sample runs hear the scores; each may play in its own hubs.
    const struct {
        const char* mName;
        uint32_t mEvent;
        std::vector<int32_t> mHubs;
    } songs[] = {{"sample_song_1", MusicKeys::kSampleSongEvents[0], {1, 2}},
                 {"sample_song_2", MusicKeys::kSampleSongEvents[1], {3}}};
    std::vector<uint8_t> refs;
    for (const auto& song : songs) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(song.mName);
        c.mClass = music.mKey;
        // The layout must have its full size before the copy below writes into it. Apart from the
        // event word it stays zero.
        c.mLayout.assign(MusicKeys::kLayoutSize, 0);
        // The event number goes straight into the layout at word kEventWord, four bytes per word.
        // No definition above covers it, so that constant alone fixes its place.
        std::memcpy(c.mLayout.data() + MusicKeys::kEventWord * 4, &song.mEvent, 4);
        std::vector<uint8_t> hubs(song.mHubs.size() * 4);
        std::memcpy(hubs.data(), song.mHubs.data(), hubs.size());
        // The count 8 repeats the definition's array size and is not the number of hubs held: the
        // first song passes 8 bytes for hubs 1 and 2, the second 4 bytes for hub 3.
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(MusicKeys::kHub, intType, 4, 8, hubs));
        // The same hash as the collection key, stored as a value too so that it can be read as an
        // attribute. It needs a variable because its bytes are taken by address.
        const uint32_t name = stringhash32(song.mName);
        c.mEntries.push_back(AttribEntrySpec::Value(MusicKeys::kNameKey, intType,
                                                    std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&name),
                                                                         reinterpret_cast<const uint8_t*>(&name) + 4)));
        v.AddCollection(c);
        AppendRef(refs, music.mKey, c.mKey);
    }
    AttribCollectionSpec licensed;
    licensed.mKey = stringhash32("licensed_music");
    licensed.mClass = AudioSystemKeys::kClass;
    // Two songs give 24 bytes of references, while the count stays at the 64 of the definition.
    licensed.mEntries.push_back(AttribEntrySpec::ArrayOf(JukeboxKeys::kMapping, refType, 12, 64, refs));
    v.AddCollection(licensed);
    // A single reference, stored with Value rather than ArrayOf because kLicensedMusic is defined
    // without the array flag.
    std::vector<uint8_t> ref;
    AppendRef(ref, AudioSystemKeys::kClass, licensed.mKey);
    main.mEntries.push_back(AttribEntrySpec::Value(JukeboxKeys::kLicensedMusic, refType, ref));
}

// Goes with AddSampleEngineSynthesis, which fills these same two keys. The definitions belong in
// the class spec before it is handed to AddClass, as AddSampleEngineAudio does.
void AddEngineSynthesisDefinitions(AttribClassSpec& c) {
    const uint32_t stringKeyType = stringhash32("Attrib::StringKey");
    for (uint32_t key : {EngineSoundKeys::kQuentaData, EngineSoundKeys::kQuentaDataOff})
        c.mDefinitions.push_back(DefinitionOf(key, stringKeyType, 0, 8, Attrib::kDefArray, 1));
}

void AddSampleEngineSynthesis(AttribCollectionSpec& e) {
    e.mEntries.push_back(StringKeyArray(EngineSoundKeys::kQuentaData, {kSampleQuentaOn}));
    e.mEntries.push_back(StringKeyArray(EngineSoundKeys::kQuentaDataOff, {kSampleQuentaOff}));
}

namespace {
// A curve array's value: the array header, the curves, then each curve's key
// tables, the curves' table slots linked to them.
AttribEntrySpec CurveArrayEntry(uint32_t key, const std::vector<CurveSpec>& curves) {
    const uint32_t curveType = stringhash32("Curve");
    constexpr uint32_t kHeader = 16, kCurve = 44; // an aligned array's header; sizeof(Curve)
    std::vector<uint8_t> heads, tables;
    std::vector<std::pair<uint32_t, uint32_t>> links;
    // Offsets count from the start of the value, header included. With three curves the tables
    // begin at 16 + 3 * 44 = 148.
    const uint32_t tablesAt = kHeader + kCurve * uint32_t(curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        // Each curve is first built as a value of its own: 44 bytes of curve, then its tables,
        // with pointers as offsets inside that value. The loop splits the two parts, because array
        // elements must lie side by side at a fixed stride.
        const AttribEntrySpec one = CurveEntry(key, curves[i]);
        heads.insert(heads.end(), one.mBytes.begin(), one.mBytes.begin() + kCurve);
        // Must be taken before this curve's tables are appended. If the first curve's tables took
        // 24 bytes, the second's would start at 148 + 24 = 172.
        const uint32_t base = tablesAt + uint32_t(tables.size());
        // Both ends of a link move. A slot at offset s of curve 1 lands at 16 + 44 + s, and a
        // target at 44, the first table byte of the single value, lands exactly at base.
        for (const auto& [slot, to] : one.mPointers) links.push_back({kHeader + kCurve * uint32_t(i) + slot, base + to - kCurve});
        tables.insert(tables.end(), one.mBytes.begin() + kCurve, one.mBytes.end());
    }
    // The array's count and stride describe the curves alone; the tables follow as extra bytes
    // that are reached through the links.
    std::vector<uint8_t> bytes = ArrayBytes(0, uint16_t(kCurve), uint16_t(curves.size()), heads);
    bytes.insert(bytes.end(), tables.begin(), tables.end());
    AttribEntrySpec e = AttribEntrySpec::Value(key, curveType, bytes);
    // The bytes already carry their array header, so Value is used and the array flag set by hand.
    // ArrayOf is given bare elements elsewhere in this code and takes no links.
    e.mFlags = Attrib::kEntryArray;
    e.mPointers = links;
    return e;
}

// The count comes from the values passed, so it has to agree with the one given to Define for the
// same key, such as 4 for kBlendTime.
AttribEntrySpec FloatArrayEntry(uint32_t key, const std::vector<float>& values) {
    return AttribEntrySpec::ArrayOf(key, stringhash32("float"), 4, uint16_t(values.size()), FloatBytes(values));
}

// An arrayCount of 0 means a plain value and anything else an array of that size: kShiftTimeExtra,
// with 2, gets the array flag, while the keys of kFloats do not. The offset is 0 because nothing
// defined this way lies in the layout.
void Define(AttribClassSpec& c, uint32_t key, const char* type, uint16_t size, uint16_t arrayCount = 0) {
    c.mDefinitions.push_back(DefinitionOf(key, stringhash32(type), 0, size, arrayCount ? Attrib::kDefArray : 0, arrayCount));
}

// The class with its "default" collection; the sample car's collection to fill, under it.
AttribCollectionSpec SampleCarCollectionOf(VaultWriter& v, const AttribClassSpec& c) {
    // The class is added here, so a caller finishes its definitions before the call.
    v.AddClass(c);
    AttribCollectionSpec fallback;
    fallback.mKey = stringhash32("default");
    fallback.mClass = c.mKey;
    v.AddCollection(fallback);
    AttribCollectionSpec e;
    e.mKey = stringhash32(kSampleCarName);
    e.mClass = c.mKey;
    e.mParent = fallback.mKey;
    // Not yet in the vault: the caller fills the entries and then passes it to AddCollection.
    return e;
}

// Pairs keys and values by position. N is deduced from both arrays, so lists of different lengths
// do not compile, but two swapped figures would go unnoticed.
template <size_t N>
void AddFloats(AttribCollectionSpec& e, const uint32_t (&keys)[N], const float (&values)[N]) {
    for (size_t i = 0; i < N; ++i) e.mEntries.push_back(AttribEntrySpec::Float(keys[i], stringhash32("float"), values[i]));
}

// The sample car's shift pattern: the rpm dips through an up-shift and
// flares through a down-shift, a throttle stab wobbles, a high-gear launch bogs.
void AddSampleShiftPattern(VaultWriter& v) {
    using namespace ShiftPatternKeys;
    AttribClassSpec c;
    c.mKey = kClass;
    Define(c, kShiftPattern, "Curve", 44, 3);
    Define(c, kDownShiftPattern, "Curve", 44, 3);
    Define(c, kBlendTime, "float", 4, 4);
    Define(c, kShiftTimeExtra, "float", 4, 2);
    for (uint32_t key : kFloats) Define(c, key, "float", 4);
    AttribCollectionSpec e = SampleCarCollectionOf(v, c);
    // Each curve lists its key positions, then the values there. The first starts at 1, drops to
    // 0.75 at position 0.3 and is back at 1 by the end. Three curves match the array size of 3
    // defined above.
    e.mEntries.push_back(CurveArrayEntry(kShiftPattern, {{{0.0f, 0.3f, 1.0f}, {1.0f, 0.75f, 1.0f}},
                                                         {{0.0f, 0.5f, 1.0f}, {0.2f, 0.1f, 1.0f}},
                                                         {{0.0f, 0.5f, 1.0f}, {0.1f, 0.1f, 1.0f}}}));
    e.mEntries.push_back(CurveArrayEntry(kDownShiftPattern, {{{0.0f, 0.4f, 1.0f}, {1.0f, 1.15f, 1.0f}},
                                                             {{0.0f, 0.5f, 1.0f}, {0.6f, 0.9f, 1.0f}},
                                                             {{0.0f, 0.5f, 1.0f}, {0.3f, 0.6f, 1.0f}}}));
    e.mEntries.push_back(FloatArrayEntry(kBlendTime, {0.05f, 0.08f, 0.05f, 0.08f}));
    e.mEntries.push_back(FloatArrayEntry(kShiftTimeExtra, {0.05f, 0.05f}));
    // Thirteen figures in the order of kFloats; a key added there needs its figure at the same
    // place here.
    const float figures[] = {6.0f, 14.0f, 0.04f, 0.5f, 0.6f, 4.0f, 9.0f, 0.05f, 0.5f, 0.3f, 0.5f, 0.2f, 0.5f};
    AddFloats(e, kFloats, figures);
    v.AddCollection(e);
}

// The sample car's engine audio as the controllers read it: an engine
// recorded from 800 to 8000 rpm, its two-voice window from 2000 to 7000.
void AddSampleEngineAudio(VaultWriter& v) {
    using namespace EngineAudioKeys;
    AttribClassSpec c;
    c.mKey = kClass;
    Define(c, kRPMCurve, "Curve", 44);
    for (uint32_t key : kFloats) Define(c, key, "float", 4);
    for (uint32_t key : kInts) Define(c, key, "int", 4);
    // Adds the two recording names to this class, and must come before SampleCarCollectionOf hands
    // the class to the vault.
    AddEngineSynthesisDefinitions(c);
    c.mDefinitions.push_back(DefinitionOf(DrivetrainSoundKeys::kSweetBank, stringhash32("Attrib::StringKey"), 0, 8, Attrib::kDefArray, 1));
    Define(c, DrivetrainSoundKeys::kWhineVolume, "int", 4);
    Define(c, DrivetrainSoundKeys::kSweetVolume, "int", 4);
    Define(c, CarExtraSoundKeys::kSputterVolume, "int", 4);
    AttribCollectionSpec e = SampleCarCollectionOf(v, c);
    AddSampleEngineSynthesis(e);
    // The drivetrain's sweeteners (car class 1) and reverse whine at unity.
    e.mEntries.push_back(StringKeyArray(DrivetrainSoundKeys::kSweetBank, {DrivetrainSoundKeys::kSampleSweetBank}));
    // 32768 is one above the largest 16-bit signed value, so these volumes need the full int they
    // are defined as.
    e.mEntries.push_back(AttribEntrySpec::Inline(DrivetrainSoundKeys::kWhineVolume, stringhash32("int"), 32768u));
    e.mEntries.push_back(AttribEntrySpec::Inline(DrivetrainSoundKeys::kSweetVolume, stringhash32("int"), 32768u));
    e.mEntries.push_back(AttribEntrySpec::Inline(CarExtraSoundKeys::kSputterVolume, stringhash32("int"), 32768u));
    // A straight line from (0, 0) to (1, 1), which returns its input unchanged. It is a single
    // curve, so it needs no array wrapper.
    e.mEntries.push_back(CurveEntry(kRPMCurve, {{0.0f, 1.0f}, {0.0f, 1.0f}}));
    // In the order of kFloats. The first two are the recorded range, 800 to 8000 rpm.
    const float floats[] = {800.0f, 8000.0f, 0.2f, 0.2f, 200.0f, 200.0f, 0.6f, 1.0f,
                            0.2f,   0.6f,    0.5f, 0.8f, 0.1f,   0.3f,   0.2f, 0.5f};
    AddFloats(e, kFloats, floats);
    // In the order of kInts. The second and third are the two-voice window, 2000 to 7000 rpm.
    const int ints[] = {1, 2000, 7000, 32767, 24000, 20000, 26000, 8000};
    // The loop below runs over kInts, so a shorter list of values would be read past its end; this
    // stops such a mismatch at compile time.
    static_assert(std::size(ints) == std::size(kInts));
    for (size_t i = 0; i < std::size(kInts); ++i)
        e.mEntries.push_back(AttribEntrySpec::Inline(kInts[i], stringhash32("int"), uint32_t(ints[i])));
    v.AddCollection(e);
}

// The sample car's turbo: half a second to spool at full rpm, boost over a second.
void AddSampleTurboSFX(VaultWriter& v) {
    using namespace TurboSFXKeys;
    AttribClassSpec c;
    c.mKey = kClass;
    // The keys of kPairs are arrays of two floats, which is why the entries below pass two values
    // each, while the two minimums are single floats.
    for (uint32_t key : kPairs) Define(c, key, "float", 4, 2);
    Define(c, kSpoolMinThrottle, "float", 4);
    Define(c, kSpoolMinRPM, "float", 4);
    c.mDefinitions.push_back(DefinitionOf(CarExtraSoundKeys::kTurboBank, stringhash32("Attrib::StringKey"), 0, 8, Attrib::kDefArray, 1));
    Define(c, CarExtraSoundKeys::kFlutterAmp, "int", 4);
    Define(c, CarExtraSoundKeys::kFlutterPeriod, "int", 4);
    Define(c, CarExtraSoundKeys::kBlowerVolume, "int", 4, 2);
    AttribCollectionSpec e = SampleCarCollectionOf(v, c);
    e.mEntries.push_back(FloatArrayEntry(kSpoolTime, {0.5f, 1.5f}));
    e.mEntries.push_back(FloatArrayEntry(kSpoolLoad, {0.6f, 0.1f}));
    e.mEntries.push_back(FloatArrayEntry(kBlowOffThreshold, {0.4f, 0.8f}));
    e.mEntries.push_back(FloatArrayEntry(kBoostTime, {1.0f, 2.0f}));
    e.mEntries.push_back(AttribEntrySpec::Float(kSpoolMinThrottle, stringhash32("float"), 0.2f));
    e.mEntries.push_back(AttribEntrySpec::Float(kSpoolMinRPM, stringhash32("float"), 0.25f));
    // Its blower: a flutter of its own, the blow-off valve a little under the whine.
    e.mEntries.push_back(StringKeyArray(CarExtraSoundKeys::kTurboBank, {CarExtraSoundKeys::kSampleTurboBank}));
    e.mEntries.push_back(AttribEntrySpec::Inline(CarExtraSoundKeys::kFlutterAmp, stringhash32("int"), 2000u));
    e.mEntries.push_back(AttribEntrySpec::Inline(CarExtraSoundKeys::kFlutterPeriod, stringhash32("int"), 300u));
    // The whine comes first and the blow-off valve second, at 24000 / 32768, about 0.73 of it.
    const int32_t volumes[2] = {32768, 24000};
    std::vector<uint8_t> b(sizeof volumes);
    std::memcpy(b.data(), volumes, sizeof volumes);
    e.mEntries.push_back(AttribEntrySpec::ArrayOf(CarExtraSoundKeys::kBlowerVolume, stringhash32("int"), 4, 2, b));
    v.AddCollection(e);
}

// Every car with nitrous hears the "default" nitrous bank.
void AddSampleNosSFX(VaultWriter& v) {
    AttribClassSpec c;
    c.mKey = CarExtraSoundKeys::kNosClass;
    c.mDefinitions.push_back(DefinitionOf(CarExtraSoundKeys::kNosBankName, stringhash32("Attrib::StringKey"), 0, 8, Attrib::kDefArray, 1));
    v.AddClass(c);
    // Here "default" itself holds the bank, so the collection is built directly:
    // SampleCarCollectionOf would add an empty default and return one for the sample car.
    AttribCollectionSpec e;
    e.mKey = stringhash32("default");
    e.mClass = c.mKey;
    e.mEntries.push_back(StringKeyArray(CarExtraSoundKeys::kNosBankName, {CarExtraSoundKeys::kSampleNosBank}));
    v.AddCollection(e);
}

// The engine damage's banks, of which each car's damage sound draws one, and the radiator's.
void AddSampleEngineDamage(VaultWriter& v) {
    using namespace CarExtraSoundKeys;
    const uint32_t keyType = stringhash32("Attrib::StringKey");
    AttribClassSpec c;
    c.mKey = kEngineDamageClass;
    // The array sizes and the entries below are taken from the same lists, so adding a bank to a
    // list changes both together.
    c.mDefinitions.push_back(DefinitionOf(kBaseBank, keyType, 0, 8, Attrib::kDefArray, uint16_t(std::size(kSampleDamageBanks))));
    c.mDefinitions.push_back(DefinitionOf(kRadBank, keyType, 0, 8, Attrib::kDefArray, uint16_t(std::size(kSampleRadBanks))));
    v.AddClass(c);
    AttribCollectionSpec e;
    e.mKey = stringhash32("default");
    e.mClass = c.mKey;
    e.mEntries.push_back(StringKeyArray(kBaseBank, {std::begin(kSampleDamageBanks), std::end(kSampleDamageBanks)}));
    e.mEntries.push_back(StringKeyArray(kRadBank, {std::begin(kSampleRadBanks), std::end(kSampleRadBanks)}));
    v.AddCollection(e);
}
} // namespace

void AddSampleCarAudio(VaultWriter& v) {
    using namespace CarAudioKeys;
    const uint32_t refType = stringhash32("Attrib::RefSpec");
    // These five calls add one class each; with the caraudio class below that makes the six of
    // kCarAudioClassCount. A further class here must be counted there too.
    AddSampleShiftPattern(v);
    AddSampleEngineAudio(v);
    AddSampleTurboSFX(v);
    AddSampleNosSFX(v);
    AddSampleEngineDamage(v);
    AttribClassSpec c;
    c.mKey = kCarAudioClass;
    c.mLayoutSize = kLayoutSize;
    // Both references live in the fixed layout, at bytes 0 and 12. The AppendRef calls below must
    // keep this order, or the shift pattern and the engine audio would change places.
    c.mDefinitions.push_back(DefinitionOf(kShiftPattern, refType, 0, 12, Attrib::kDefInLayout));
    c.mDefinitions.push_back(DefinitionOf(kEngineAudio, refType, 12, 12, Attrib::kDefInLayout));
    c.mDefinitions.push_back(DefinitionOf(DrivetrainSoundKeys::kShiftBank, stringhash32("Attrib::StringKey"), 0, 8, Attrib::kDefArray, 1));
    Define(c, DrivetrainSoundKeys::kShiftVol, "int", 4, 2);
    v.AddClass(c);
    for (const char* name : {"default", kSampleCarName, kSampleStage1CarAudio, kSampleStage2CarAudio}) {
        // The stages' caraudio sounds as the sample car's does.
        const bool car = std::strcmp(name, "default") != 0;
        // The stage collections get keys of their own but refer to the sample car's collections,
        // so samplecar_stage1 needs no shift pattern or engine audio under its name. "default"
        // refers to the default collections that the calls above added.
        const char* sounds = car ? kSampleCarName : name;
        AttribCollectionSpec e;
        e.mKey = stringhash32(name);
        e.mClass = kCarAudioClass;
        // The layout starts empty, so this reference fills bytes 0 to 11 and the next one bytes 12
        // to 23.
        AppendRef(e.mLayout, kShiftPatternClass, stringhash32(sounds));
        AppendRef(e.mLayout, kEngineAudioClass, stringhash32(sounds));
        if (car) {
            // The sample car's gear changes: a change down a little quieter than one up.
            e.mEntries.push_back(StringKeyArray(DrivetrainSoundKeys::kShiftBank, {DrivetrainSoundKeys::kSampleShiftBank}));
            // The change down is element 0 and the change up element 1.
            const int32_t volumes[2] = {26000, 32767};
            std::vector<uint8_t> b(8);
            std::memcpy(b.data(), volumes, 8);
            e.mEntries.push_back(AttribEntrySpec::ArrayOf(DrivetrainSoundKeys::kShiftVol, stringhash32("int"), 4, 2, b));
        }
        v.AddCollection(e);
    }
}

void AddSampleAudioImpacts(VaultWriter& v) {
    AttribClassSpec c;
    c.mKey = stringhash32("audioimpact");
    c.mCollectionSlots = 8;
    v.AddClass(c);
    constexpr uint32_t kKeyType = stringhash32("UCrc32"), kIntType = stringhash32("int"), kShortType = stringhash32("s16");
    constexpr uint32_t kCar = 0x336FCACFu, kWall = 0x3E275E32u, kFront = 0xD5ADD1AAu, kSide = 0x15562639u,
                       kBottomOut = 0x8FE44DFEu;
    // Matched by index with kSampleImpactNames: the first list is for impact_car_wall, and the two
    // empty ones are for impact_ground and impact_prop.
    const std::vector<uint32_t> descriptions[5] = {{kCar, kWall, kFront}, {kCar, kSide}, {}, {kCar, kBottomOut}, {}};
    const auto words = [](const std::vector<uint32_t>& w) {
        std::vector<uint8_t> b(w.size() * 4);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!w.empty()) std::memcpy(b.data(), w.data(), b.size());
        return b;
    };
    for (int i = 0; i < 5; ++i) {
        AttribCollectionSpec e;
        e.mKey = stringhash32(kSampleImpactNames[i]);
        e.mClass = c.mKey;
        // An impact without description keys gets no DESCRIPTION entry at all, rather than an
        // array of no elements.
        if (!descriptions[i].empty())
            e.mEntries.push_back(AttribEntrySpec::ArrayOf(stringhash32("DESCRIPTION"), kKeyType, 4,
                                                          uint16_t(descriptions[i].size()), words(descriptions[i])));
        // Stitches are numbered in blocks of three per impact, softest first: impact_car_car,
        // index 1, takes 3, 4 and 5, and the last impact ends at 14. Reordering kSampleImpactNames
        // would therefore shift the stitches an impact plays.
        for (int level = 0; level < 3; ++level) {
            const std::string name = "STITCH_LEVEL_" + std::to_string(level);
            e.mEntries.push_back(AttribEntrySpec::ArrayOf(stringhash32(name.c_str()), kIntType, 4, 1,
                                                          words({uint32_t(3 * i + level)})));
        }
        // The stitches themselves step 6 dB a level; the levels play them as they are.
        const int16_t volumes[4] = {32767, 32767, 32767, 0};
        std::vector<uint8_t> vb(sizeof volumes);
        std::memcpy(vb.data(), volumes, sizeof volumes);
        // The array holds four 16-bit volumes, one more than the three stitch levels written
        // above; the fourth is 0.
        e.mEntries.push_back(AttribEntrySpec::ArrayOf(0xFCC8E754u, kShortType, 2, 4, vb));
        v.AddCollection(e);
    }
}

} // namespace kltools
