// The data layer's texts: its brace-pattern formats go to the localiser with
// their typed arguments, its times to the timer's printing and its text
// hashes to the language files.
#include "data/dal_text_calls.h"
#include "fe/engine/localize.h"
#include "fe/engine/localizer.h"
#include "main/real_time.h"

namespace {

const bool sDalTextLinksInstalled = [] {
    gDALTextCalls.mFormat = [](char* buffer, int size, const char* format, const DALFormatArg* args, int count) {
        using Uq::Localizer::LocArg;
        LocArg converted[8];
        const int n = count < 8 ? count : 8;
        for (int i = 0; i < n; ++i) {
            const DALFormatArg& a = args[i];
            converted[i] = a.mKind == DALFormatArg::kInt       ? LocArg::Int(a.mInt)
                           : a.mKind == DALFormatArg::kDecimal ? LocArg::Decimal(a.mDecimal)
                                                               : LocArg::Text(a.mText ? a.mText : "");
        }
        Uq::Localizer::LocalizerManager::FormatStringExplicit(buffer, size, format, converted, n);
    };
    gDALTextCalls.mPrintTime = [](int ticks, int flags, char* out) { Timer(ticks).PrintToString(out, flags); };
    gDALTextCalls.mLocalized = [](unsigned hash) -> const char* {
        return Localize::DoesStringExist(hash) ? Localize::GetLocalizedString(hash) : nullptr;
    };
    return true;
}();

} // namespace
