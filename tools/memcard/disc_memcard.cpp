// The sample disc's memory-card files: the message file (our English for
// every text the back end shows, through the id table) and the save banner's
// banner and icon images.
#include "save/memcard/task_manager.h"
#include "tools/common/byte_writer.h"
#include "tools/memcard/banner_images.h"
#include "tools/memcard/locale_writer.h"
#include "tools/mkdisc/disc_part.h"

namespace {

bool BuildMemcardTexts(const std::filesystem::path& root) {
    const std::vector<uint8_t> file = kltools::WriteLocaleFile({kltools::EnglishMemcardTexts()}, true);
    const std::vector<uint8_t> banner = kltools::WriteBannerImage();
    const std::vector<uint8_t> icon = kltools::WriteIconImage();
    if (banner.size() != TovimcIface::REVSaveBanner::kBannerBytes || icon.size() != TovimcIface::REVSaveBanner::kIconBytes)
        return false;
    return kltools::WriteFileBytes((root / "MEMCARD" / "LOCALE_ENGLISH.loc").string(), file) &&
           kltools::WriteFileBytes((root / "MEMCARD" / "banner.raw").string(), banner) &&
           kltools::WriteFileBytes((root / "MEMCARD" / "icon1.raw").string(), icon);
}

} // namespace

KL_DISC_PART("memcard", BuildMemcardTexts);
