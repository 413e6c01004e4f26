// Menu sounds by id or name through the sound templates and the mapping.
#include "fe/ui/fe_sound.h"

#include "fe/engine/core/fe_list.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/presentation_calls.h"

FESound* FESound::mInstance = nullptr;
void (*FESound::sRequested)(u32 hash) = nullptr;
void (*FESound::sRequestedId)(int id) = nullptr;

void FESound::Init() {
    if (mInstance) return;
    mInstance = new FESound();
    mInstance->PushSoundTemplate(kBaseTemplate);
}

void FESound::Shutdown() {
    // Clearing the pointer lets Init build a fresh instance, and a FESoundTemplateScope that
    // outlives this one skips its pop.
    delete mInstance;
    mInstance = nullptr;
}

void FESound::PushSoundTemplate(u32 key) {
    ++mTop;
    // With kDepth 10, an eleventh push moves mTop to 10 and stores nothing; its pop brings mTop
    // back to 9, so the tenth template is current again.
    if (mTop < kDepth) mStack[mTop] = key;
}

void FESound::PopSoundTemplate() {
    if (mTop >= 0) --mTop;
}

// Past the depth this gives kNoTemplate, not the last key kept, so ids have no sound until the
// extra pushes are popped.
u32 FESound::GetCurTemplateKey() const { return mTop < 0 || mTop >= kDepth ? kNoTemplate : mStack[mTop]; }

u32 FESound::GetSoundNameHashFromId(int id) const {
    const u32 key = GetCurTemplateKey();
    if (key == kNoTemplate || id < 1 || id > kIds || !Attrib::Database::Get()) return 0;
    const Attrib::Collection* c = Attrib::FindCollection(kClass, key);
    if (!c) return 0;
    Attrib::Instance t(c);
    if (id == 7 || id == 8) {
        t.SetDefaultLayout(8);
        const u32* words = static_cast<const u32*>(t.GetLayoutPointer());
        return words ? words[id == 7 ? 1 : 0] : 0;
    }
    // Stays 0 if the attribute supplies no value, which Play(int) takes as silence.
    u32 hash = 0;
    t.Get(kIdKeys[id - 1]).Get<u32>(0, hash);
    return hash;
}

// Scans the records in order, and the first match wins; -1 means no trigger, so 0 still plays.
int FESound::GetUisndFromSoundNameHash(u32 hash) {
    if (!Attrib::Database::Get()) return -1;
    const Attrib::Collection* c = Attrib::FindCollection(kClass, kMappingCollection);
    if (!c) return -1;
    const Attrib::Instance t(c);
    const Attrib::Attribute records = t.Get(kMappingKey);
    const unsigned n = records.IsValid() ? records.GetLength() : 0;
    for (unsigned i = 0; i < n; ++i) {
        const auto* m = static_cast<const Mapping*>(records.GetElementPointer(i));
        if (m && m->mSoundHash == hash) return m->mTrigger;
    }
    return -1;
}

void FESound::PlaySound(u32 hash) {
    if (sRequested) sRequested(hash);
    const int trigger = GetUisndFromSoundNameHash(hash);
    if (trigger != -1) Sim::Call(Sim::gPresentationCalls.mPlayUISound, trigger);
}

void FESound::Play(int id) {
    if (sRequestedId) sRequestedId(id);
    if (!mInstance) return;
    const u32 hash = mInstance->GetSoundNameHashFromId(id);
    // These stop before PlaySound, so sRequestedId has seen the id but sRequested sees nothing.
    if (hash == 0 || hash == kNoneHash || hash == 0xFFFFFFFFu) return;
    PlaySound(hash);
}

// Needs neither the singleton nor a template, since the name's hash goes straight to the shared
// mapping.
void FESound::Play(const char* name) { PlaySound(FEHash(name)); }
