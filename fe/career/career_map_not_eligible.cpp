/*
 * Fills the notice in a single call to Init: the flags become text lines and icon looks, then the
 * notice's text is measured and its clamped line count goes to the package as a SET_n message. The
 * constructor publishes sInstance, and the destructor clears it only while it still points at this
 * screen.
 */
#include "fe/career/career_map_not_eligible.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/fe_object_api.h"
#include "foundation/base/name_hash.h"

#include <cstdio>

FEHubNotEligible* FEHubNotEligible::sInstance = nullptr;

FEHubNotEligible::FEHubNotEligible(ScreenConstructorData* data) : MenuScreen(data) { sInstance = this; }

FEHubNotEligible::~FEHubNotEligible() {
    if (sInstance == this) sInstance = nullptr;
}

void FEHubNotEligible::Init(bool noGrip, bool noDrift, bool noDrag, bool noRired) {
    const bool missing[4] = {noGrip, noDrift, noDrag, noRired};
    int n = 1;
    for (int m = 0; m < 4; ++m) {
        if (missing[m]) {
            char name[32];
            // n counts missing modes, so lines fill without gaps: with only drag missing, its
            // label goes on MODE_1_DATA.
            std::snprintf(name, sizeof name, "MODE_%d_DATA", n++);
            if (FEObject* line = FE::Object::FindObject(mPackageName, FEHashUpper(name))) {
                FE::String::SetLanguageHash(line, kModeLabels[m]);
                FE::Object::SetScript(line, FEHashUpper("SHOW"), true);
            }
        } else if (FEObject* icon = FE::Object::FindObject(mPackageName, FEHashUpper(kModeIcons[m]))) {
            FE::Object::SetScript(icon, FEHashUpper("ELIGIBLE"), true);
        }
    }
    // Stays 1 when the text or its font is not found; ClampLines then makes it SET_2.
    int lines = 1;
    if (FEString* text = FE::String::FindString(mPackageName, kNoticeText)) {
        if (FEngFont* font = FindFont(text->mHandle)) {
            const bool wrap = (text->mJustification & FEngFont::kWordWrap) != 0;
            lines = font->GetNumLines(text->mString.GetString(), text->mLeading, text->mFlags, text->mMaxWidth, wrap);
        }
    }
    char message[16];
    std::snprintf(message, sizeof message, "SET_%d", ClampLines(lines));
    cFEng::Get().QueuePackageMessage(FEHashUpper(message), mPackageName, nullptr);
}
