// The now-playing banner: when a music track starts in the front end, the
// chyron logic shows its title and two lines of description (artist, album)
// on the soundtrack package "VIBELIST.fng" (and on the race's "Chyron_IG.fng").
// The music object announces a track from any thread; the announcement is
// handed over under a lock and shown at the next screen tick.
#pragma once
#include "fe/ui/fe_chyron.h"

struct FeMusicChyronMessage : public bTNode<FeMusicChyronMessage> {
    char16_t mLine1[FeChyronMessage::kTextSize] = {};
    char16_t mLine2[FeChyronMessage::kTextSize] = {};
};

class FeMusicChyron : public FeChyronBase {
public:
    static constexpr const char* kPackage = "VIBELIST.fng";
    static constexpr u32 kLine1String = 0x11DB9E17;
    static constexpr u32 kLine2String = 0x48097852;
    static constexpr float kFirstMessageDelay = 5.0f;
    static constexpr float kBannerSeconds = 4.0f;
    static constexpr int kTitleTimeScale = 3;
    static constexpr int kPendingSize = 256;
    static constexpr int kLongAgo = 0x10000000; // ticks: past any message's display time

    explicit FeMusicChyron(ScreenConstructorData* data);
    ~FeMusicChyron() override;
    // In the storage Initialize reserved (see FeChyron).
    static void operator delete(void*) noexcept {}

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    void Show() override;
    float GetLongestSecondaryMessageLength() override { return mLongestSecondary; }
    float GetDisplayLength() override;
    void SignalChyronTransitionOut() override;
    // Queues the title (0.45 s a character, the game icon, the button hint)
    // and its two description lines.
    void SetText(const char* title, const char* line1, const char* line2);

    // Start-up: the screen's storage and the lock, nothing pending.
    static void Initialize();
    static MenuScreen* Create(ScreenConstructorData* data);
    static FeMusicChyron* sInstance; // the live screen, or null
    // From the music object, on any thread: kept for the next tick, in the
    // front end only; a banner up is cut short.
    static void QueueChyronMessage(const char* title, const char* line1, const char* line2);
    // The banner on "VIBELIST.fng", in the front end only.
    static void Summon(const char* title, const char* line1, const char* line2);
    // Unloads the soundtrack package when it is up.
    static void Dismiss();

    // Under the lock (tests).
    static bool IsPending();
    static bool IsShowingBanner();
    static bool IsDismissRequested();
    static void* MusicChyronScreenPtr;

    int CountDescriptions() const { return mDescriptions.CountElements(); }

private:
    float mLongestSecondary = 0.0f;
    bTList<FeMusicChyronMessage> mDescriptions; // in step with the title queue, owned
};
