// The now-playing banner and its locked hand-over from the music object.
#include "fe/ui/fe_music_chyron.h"

#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/localizer.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "foundation/base/bmutex.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

alignas(FeMusicChyron) unsigned char sMusicChyronStorage[sizeof(FeMusicChyron)];

// The pending announcement and the flags, shared with the announcing thread:
// every access holds sMusicChyronMutex.
bMutex sMusicChyronMutex;
bool sMutexMade = false;
char sMusicTitle[FeMusicChyron::kPendingSize];
char sMusicDesc1[FeMusicChyron::kPendingSize];
char sMusicDesc2[FeMusicChyron::kPendingSize];
bool sShowMusicChyron = false;
bool sShowingMusicChyron = false;
bool sDismissMusicChyron = false;

// Before Initialize there is no lock, and no other thread yet.
struct MusicChyronLock {
    MusicChyronLock() {
        if (sMutexMade) sMusicChyronMutex.Lock();
    }
    ~MusicChyronLock() {
        if (sMutexMade) sMusicChyronMutex.Unlock();
    }
    MusicChyronLock(const MusicChyronLock&) = delete;
    MusicChyronLock& operator=(const MusicChyronLock&) = delete;
};

void CopyMusicChyronText(char* to, const char* from) {
    std::memset(to, 0, FeMusicChyron::kPendingSize);
    if (from) std::strncpy(to, from, FeMusicChyron::kPendingSize - 1);
}

void MusicChyronToWide(char16_t* to, const char* packed) {
    to[0] = 0;
    if (packed) Uq::Localizer::LocalizerManager::PackedToUCS2(to, FeChyronMessage::kTextSize, packed);
}

} // namespace

void* FeMusicChyron::MusicChyronScreenPtr = nullptr;
FeMusicChyron* FeMusicChyron::sInstance = nullptr;

void FeMusicChyron::Initialize() {
    if (!MusicChyronScreenPtr) MusicChyronScreenPtr = sMusicChyronStorage;
    if (!sMutexMade) {
        sMusicChyronMutex.Create();
        sMutexMade = true;
    }
    MusicChyronLock lock;
    sShowMusicChyron = sShowingMusicChyron = sDismissMusicChyron = false;
}

MenuScreen* FeMusicChyron::Create(ScreenConstructorData* data) {
    if (!MusicChyronScreenPtr || sInstance) return nullptr; // one screen in the one storage
    sInstance = ::new (MusicChyronScreenPtr) FeMusicChyron(data);
    return sInstance;
}

FeMusicChyron::FeMusicChyron(ScreenConstructorData* data) : FeChyronBase(data, kFirstMessageDelay) {}

FeMusicChyron::~FeMusicChyron() {
    if (sInstance != this) return;
    sInstance = nullptr;
    // A banner up when its package goes is gone with it: the next stay's
    // first track must not be cut short for it.
    MusicChyronLock lock;
    sShowingMusicChyron = sDismissMusicChyron = false;
}

void FeMusicChyron::QueueChyronMessage(const char* title, const char* line1, const char* line2) {
    if (!sMutexMade) return; // before start-up there is nothing to show on
    MusicChyronLock lock;
    if (sShowingMusicChyron) sDismissMusicChyron = true;
    if (!InFrontEnd()) return;
    CopyMusicChyronText(sMusicTitle, title);
    CopyMusicChyronText(sMusicDesc1, line1);
    CopyMusicChyronText(sMusicDesc2, line2);
    sShowMusicChyron = true;
}

void FeMusicChyron::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    if (message == FEPackageManager::kScreenTick) {
        MusicChyronLock lock;
        if (sShowMusicChyron) {
            // A banner the new track cut short ends now, and the new one shows
            // at once: the request is spent on it, not on the new banner.
            if (sDismissMusicChyron && IsShowing()) {
                sDismissMusicChyron = false;
                mShowTime = Now() - kLongAgo;
            }
            Summon(sMusicTitle, sMusicDesc1, sMusicDesc2);
            sShowMusicChyron = false;
            sShowingMusicChyron = true;
        }
    }
    FeChyronBase::NotificationMessage(message, object, param1, param2);
}

void FeMusicChyron::Summon(const char* title, const char* line1, const char* line2) {
    if (!InFrontEnd() || !FEPackageManager::mInstance) return;
    auto* screen = dynamic_cast<FeMusicChyron*>(FEPackageManager::mInstance->FindScreen(kPackage));
    if (screen == nullptr) return;
    FESound::Play("SOUND_MUSIC_CHYRON_IN");
    screen->SetText(title, line1, line2);
}

void FeMusicChyron::SetText(const char* title, const char* line1, const char* line2) {
    // The title queue drops its oldest when full: its lines go with it.
    if (CountQueued() >= kMaxMessages) delete mDescriptions.RemoveHead();
    QueueMessage(title, kChyronGame, kTitleTimeScale, true);
    auto* d = new FeMusicChyronMessage;
    MusicChyronToWide(d->mLine1, line1);
    MusicChyronToWide(d->mLine2, line2);
    mDescriptions.AddTail(d);
}

void FeMusicChyron::Show() {
    mLongestSecondary = 0.0f;
    if (FeMusicChyronMessage* d = mDescriptions.RemoveHead()) {
        FEObject* one = Find(kLine1String);
        FEObject* two = Find(kLine2String);
        if (one) FE::String::SetString(one, d->mLine1);
        if (two) FE::String::SetString(two, d->mLine2);
        auto asString = [](FEObject* o) { return o && o->mType == FE_String ? static_cast<FEString*>(o) : nullptr; };
        mLongestSecondary = std::max(GetStringLength(asString(one), d->mLine1), GetStringLength(asString(two), d->mLine2));
        FeChyronBase::Show();
        delete d;
        return;
    }
    FeChyronBase::Show();
}

float FeMusicChyron::GetDisplayLength() {
    MusicChyronLock lock;
    if (sDismissMusicChyron) {
        sDismissMusicChyron = false;
        return 0.0f; // out at the next tick
    }
    return kBannerSeconds;
}

void FeMusicChyron::SignalChyronTransitionOut() {
    FESound::Play("SOUND_MUSIC_CHYRON_OUT");
    MusicChyronLock lock;
    sShowingMusicChyron = false;
}

void FeMusicChyron::Dismiss() {
    cFEng& host = cFEng::Get();
    if (host.IsPackagePushed(kPackage)) host.PopNoControlPackage(kPackage);
}

bool FeMusicChyron::IsPending() {
    MusicChyronLock lock;
    return sShowMusicChyron;
}
bool FeMusicChyron::IsShowingBanner() {
    MusicChyronLock lock;
    return sShowingMusicChyron;
}
bool FeMusicChyron::IsDismissRequested() {
    MusicChyronLock lock;
    return sDismissMusicChyron;
}
