// File helpers for the tools' writers.
#include "tools/common/byte_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kltools {

// Moves whole files between disk and byte vectors. Writing goes through a temporary file that
// replaces the target only after a successful flush, while reading loads everything at once.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::path p(path);
    // The error code is not checked here: if the folder is missing, opening the temporary file
    // fails and reports it.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Write beside the target, then rename, so a failed run never leaves half a file.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            fprintf(stderr, "cannot write %s\n", tmp.c_str());
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out errors that buffering would hide until the stream closes, which
        // happens before the rename.
        if (!out.flush()) {
            fprintf(stderr, "cannot write %s\n", tmp.c_str());
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        fprintf(stderr, "cannot rename %s to %s: %s\n", tmp.c_str(), path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// An empty file gives true and an empty vector; if opening fails, the vector keeps its old
// contents.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace kltools
