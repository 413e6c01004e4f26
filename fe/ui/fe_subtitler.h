// The subtitle screen ("FESubtitler.fng"): shows the subtitles of a movie
// that plays elsewhere (a cinematic's), named in one static buffer the
// cinematic sets before the screen is pushed (cut to 63 characters).
#pragma once
#include "fe/ui/menu_screen.h"
#include "sim/iface/unplug_error_allowable.h"

class FESubtitler : public MenuScreen, public IUnplugErrorAllowable {
public:
    static constexpr const char* kPackage = "FESubtitler.fng";
    static constexpr int kNameBytes = 64;
    static constexpr int kGameModePauseMenu = 8;

    explicit FESubtitler(ScreenConstructorData* data);
    ~FESubtitler() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FESubtitler(data); }
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    // Only while the front end is in its pause game mode (8).
    bool IsUnplugMessageAllowed() override;

    // Copied bounded and terminated; a null name leaves the buffer as it is.
    static void SetMovieName(const char* name);
    static const char* GetMovieName() { return MovieFilename; }
    static char MovieFilename[kNameBytes];

private:
    void* mSubtitler = nullptr; // owned
};
