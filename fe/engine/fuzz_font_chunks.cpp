// Fuzz target: any bytes as the payload of a font chunk, placed at the end of
// a buffer (so a read past it trips the sanitizer). A font that loads is
// found, measures and prints a text with every kind of character (line breaks,
// spaces, the converted codes, kerning pairs) into a render object, wrapped
// and squeezed, and is unloaded.
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_chunk_loaders.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/fe_render_object.h"
#include "platform/os_arena.h"
#include "render/assets/texture_pack.h"

#include <cstring>

namespace {

constexpr size_t kMax = 1 << 16;
alignas(16) unsigned char gImage[kMax + 16];

void Ignore(const ePoly&, TextureInfo*, TextureInfo*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMax - 16) return 0;
    static TextureInfo* sPage = [] {
        if (!PlatformArenaInit()) __builtin_trap();
        InitFEngMemoryPool();
        FERenderObject::sSubmit = Ignore;
        TextureInfo* t = eCreateTextureInfo();
        t->mWidth = 256;
        t->mHeight = 128;
        return t;
    }();
    unsigned char* payload = gImage + 16 + ((kMax - size) & ~size_t(3));
    auto* chunk = reinterpret_cast<bChunk*>(payload - 8);
    chunk->mID = FontFormat::kChunkId;
    chunk->mSize = static_cast<uint32_t>(size);
    std::memcpy(payload, data, size);
    LoaderFEngFont(chunk);
    if (FEngFont* font = FindFontByChunk(chunk)) {
        font->SetTexture(sPage);
        if (FindFont(font->GetNameHash()) != font) __builtin_trap(); // the newest answers first
        const char16_t text[] = u"AV Wo^rd\n \u0099\u00A0\uFF41 \u2122\u0153 kerning\r end";
        font->GetTextHeight(text, 3, 0, 40, true);
        font->GetNumLines(text, 0, 0, 0, false);
        font->GetTextWidth(text, 0);
        FEString string;
        string.SetString(text);
        string.mJustification = FEngFont::kJustifyCentre | FEngFont::kWordWrap;
        string.mMaxWidth = 60;
        FERenderObject* render = new FERenderObject(&string, sPage);
        bMatrix4 m;
        bIdentity(&m);
        FEColor colour(0xFFFFFFFFu);
        font->RenderString(colour, text, &string, m, render);
        string.mJustification = FEngFont::kJustifyRight;
        font->RenderString(colour, text, &string, m, render);
        render->Clear();
        delete render;
    }
    UnloaderFEngFont(chunk);
    return 0;
}
