// Chunks that carry a short text, and a loader pair that logs each text as it
// is loaded and unloaded, so a test reads in one list the order in which a
// file's chunks reached their loaders and left them.
#pragma once
#include "foundation/files/chunk_loader.h"
#include "tools/chunks/chunk_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kltest {

inline std::vector<std::string> sTextChunkLog;

inline int LogTextChunkLoad(bChunk* c) {
    sTextChunkLog.push_back("load " + std::string(reinterpret_cast<const char*>(c->GetData())));
    return 1;
}
inline int LogTextChunkUnload(bChunk* c) {
    sTextChunkLog.push_back("unload " + std::string(reinterpret_cast<const char*>(c->GetData())));
    return 1;
}

// One chunk of the given id per text, each text padded with zeros to 8 bytes
// (so at most 7 characters keep their terminator).
inline void AddTextChunks(kltools::ChunkWriter& w, unsigned id, const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
        std::vector<uint8_t> payload(8, 0);
        std::copy(t.begin(), t.end(), payload.begin());
        w.Chunk(id, payload);
    }
}

} // namespace kltest
