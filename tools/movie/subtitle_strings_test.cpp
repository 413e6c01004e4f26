// The sample subtitles read on the sample disc: every label a movie's
// subtitle list names has a text in each sample language's global strings,
// the part loaded in the front end and in races alike, so a movie shows its
// lines wherever it plays.
#include "fe/engine/loc_format.h"
#include "tools/loc/loc_samples.h"
#include "tools/loc/loc_writer.h"
#include "tools/movie/subtitle_writer.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

namespace {

TEST(SampleSubtitles, EveryLabelOfEveryListHasAGlobalTextInEachLanguage) {
    std::map<std::string, std::vector<kltools::SubtitleLine>> lists;
    for (const auto& e : std::filesystem::directory_iterator(KL_MOVIE_SUBTITLES_DIR)) {
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(kltools::ParseSubtitleList(text.str(), lists[e.path().filename().string()], error))
            << e.path() << ": " << error;
    }
    ASSERT_TRUE(lists.count("Uq_Bumper.txt")) << "the boot movie's list";
    for (const kltools::SampleLanguage& language : kltools::SampleLanguages()) {
        std::vector<kltools::LocText> texts;
        std::string error;
        ASSERT_TRUE(kltools::ParseLocSource(language.mGlobal, texts, error)) << error;
        std::map<uint32_t, std::u16string> byHash;
        for (const kltools::LocText& t : texts) byHash[t.mHash] = t.mText;
        for (const auto& [file, lines] : lists)
            for (const kltools::SubtitleLine& line : lines) {
                if (line.mLabel == "NULL") continue; // hides the box: no text of its own
                const auto found = byHash.find(LocFormat::StringHash(line.mLabel.c_str()));
                EXPECT_TRUE(found != byHash.end() && !found->second.empty())
                    << language.mName << ": " << file << " names " << line.mLabel << ", which has no text";
            }
    }
}

} // namespace
