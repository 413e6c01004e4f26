// The subtitle screen shown over a cinematic: it keeps the name of the movie
// whose subtitles it shows (cut to 63 characters). No subtitles are drawn yet.
#pragma once

class FESubtitler {
public:
    static void SetMovieName(const char* name);
    static const char* GetMovieName();
};
