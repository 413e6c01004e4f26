// Writes seeds for the movie-queue fuzz target: blocks the movie player
// itself saves (empty, three played movies with two waiting, a full queue
// with a long played list).
#include "gameplay/objects/movie_queue.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
bool Write(const std::string& path, const GMoviePlayer& player) {
    std::vector<unsigned char> block(player.SavedSize() + 16);
    unsigned char* cursor = block.data();
    if (!player.Save(cursor, block.data() + block.size(), block.data())) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const size_t n = size_t(cursor - block.data());
    const bool ok = std::fwrite(block.data(), 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    GMoviePlayer empty;
    GMoviePlayer some;
    for (const char* name : {"FMV01_Intro", "FMV02_Hub", "FMV07_GripElite"}) some.Play(name);
    some.Queue("FMV03_Race");
    some.Queue("FMV04_Rival");
    GMoviePlayer full;
    for (int i = 0; i < 40; ++i) full.Play(("played_" + std::to_string(i)).c_str());
    for (int i = 0; i < GMoviePlayer::kNumSlots; ++i)
        full.Queue(("queued_movie_with_a_long_name_" + std::to_string(i)).substr(0, 31).c_str());
    if (!Write(dir + "/queue0.bin", empty) || !Write(dir + "/queue1.bin", some) || !Write(dir + "/queue2.bin", full))
        return 1;
    return 0;
}
