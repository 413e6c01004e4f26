// Fuzz target: a kind byte, then a string-table chunk payload (0), a
// character-table payload (1) or a 16-bit text file (2). A table is loaded
// from the end of a low buffer (so a read past it trips the sanitizer), each
// of its strings looked up and widened, then unloaded; a text file is read,
// wrapped and walked, and each line broken into credits roll lines.
#include "fe/engine/localizer.h"
#include "fe/engine/unicode_file.h"
#include "fe/ui/flows/credits.h"

#include <cstring>

namespace {

using Uq::Localizer::LocalizerManager;

constexpr size_t kMax = 1 << 16;
alignas(16) unsigned char gImage[kMax + 16];

// The loaded text of the last character-table input, widening the strings of later ones.
alignas(16) unsigned char gTable[kMax + 16];

bChunk* Place(unsigned char* image, uint32_t id, const uint8_t* data, size_t size) {
    // Chunk header 8 bytes before a 4-aligned payload that ends the buffer's used part.
    unsigned char* payload = image + 16 + ((kMax - size) & ~size_t(3));
    auto* chunk = reinterpret_cast<bChunk*>(payload - 8);
    chunk->mID = id;
    chunk->mSize = static_cast<uint32_t>(size);
    std::memcpy(payload, data, size);
    return chunk;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > kMax - 16) return 0;
    const uint8_t kind = data[0] % 3;
    ++data;
    --size;
    if (kind == 2) {
        UnicodeFile f;
        if (f.LoadFromBytes(data, size)) {
            f.LineWrap(20);
            CreditsRollLines roll;
            char line[CreditsRollLines::kLocalisedChars + 1];
            for (const char16_t* l = f.First(); l; l = f.Next()) {
                size_t n = 0;
                for (; l[n] && n < sizeof line - 1; ++n) line[n] = char(l[n] & 0xFF ? l[n] & 0xFF : '?');
                line[n] = 0;
                roll.AddStringToBuffer(line);
            }
        }
        return 0;
    }
    if (kind == 1) {
        static bChunk* loaded = nullptr;
        if (loaded) LocalizerManager::UnloadHistogram(loaded);
        loaded = Place(gTable, LocFormat::kHistogramChunkId, data, size);
        if (!LocalizerManager::LoadHistogram(loaded)) loaded = nullptr;
        char16_t wide[64];
        char packed[64];
        const char16_t probe[] = {0xE9, 0x416, 0xFF80, 'a', 0x20AC, 0};
        LocalizerManager::UCS2ToPacked(packed, sizeof(packed), probe);
        LocalizerManager::PackedToUCS2(wide, 64, packed);
        return 0;
    }
    LocalizerManager::Initialize(5);
    bChunk* chunk = Place(gImage, LocFormat::kStringChunkId, data, size);
    if (!LocalizerManager::LoadLanguage(chunk)) return 0;
    const Uq::Localizer::Category* c = LocalizerManager::GetCategory(0);
    for (uint32_t i = 0; c && i < c->mCount; ++i) {
        const char* s = LocalizerManager::SearchForString(c->mEntries[i].mHash);
        if (!s) __builtin_trap(); // every entry is found
        char16_t wide[256];
        LocalizerManager::PackedToUCS2(wide, 256, s);
        char out[256];
        LocalizerManager::FormatStringExplicit(out, sizeof(out), s,
                                               {Uq::Localizer::LocArg::Int(1), Uq::Localizer::LocArg::Decimal(2.5),
                                                Uq::Localizer::LocArg::Text("t")});
    }
    LocalizerManager::UnloadLanguage(chunk);
    return 0;
}
