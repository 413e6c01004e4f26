// luac50 SOURCE -o CHUNK: compiles a Lua 5.0 source file to a precompiled
// chunk for the script VM. -l also prints the instructions of every function.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/byte_writer.h"
#include "tools/luac50/luac50.h"
#include "tools/luac50/luac50_internal.h"

namespace {

// Reads the arguments, compiles the source file and writes the chunk, with a listing on request.
// main() loads the bytes, empties a leading '#' line and calls Luac50Compile; only if that
// succeeds does it list or write. ListAll() prints a parsed function and then its inner ones. A
// wrong command line, an unreadable source, a compile error or a failed write ends with status 1.
int Usage() {
    std::fprintf(stderr, "usage: luac50 [-l] SOURCE -o CHUNK\n");
    return 1;
}

void ListAll(const luac50::Proto& f, const std::string& path) {
    std::printf("function %s (line %d, %d params%s, %d upvalues, %d registers)\n", path.c_str(),
                f.mLineDefined, f.mNumParams, f.mIsVararg ? " + arg" : "", f.mNumUpvalues, f.mMaxStackSize);
    for (size_t pc = 0; pc < f.mCode.size(); ++pc) {
        std::printf("  %4zu [%d] %s\n", pc, f.mLineInfo[pc], luac50::ListInstruction(f.mCode[pc]).c_str());
    }
    // The path grows with each level: the second function inside the first one of main is
    // main.0.1.
    for (size_t i = 0; i < f.mProtos.size(); ++i) ListAll(*f.mProtos[i], path + "." + std::to_string(i));
}

} // namespace

int main(int argc, char** argv) {
    std::string sourcePath, outPath;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o") {
            // -o takes the argument after it, so a final -o is an error.
            if (++i >= argc) return Usage();
            outPath = argv[i];
        } else if (arg == "-l") {
            list = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else if (sourcePath.empty()) {
            sourcePath = arg;
        } else {
            return Usage();
        }
    }
    // With -l alone no output file is needed.
    if (sourcePath.empty() || (outPath.empty() && !list)) return Usage();

    std::vector<uint8_t> bytes;
    if (!kltools::ReadFileBytes(sourcePath, bytes)) {
        std::fprintf(stderr, "luac50: cannot read %s\n", sourcePath.c_str());
        return 1;
    }
    std::string source(bytes.begin(), bytes.end());
    // A first line starting with '#' (an interpreter line) is not Lua; its
    // newline stays so that line numbers hold.
    if (!source.empty() && source[0] == '#') source.erase(0, source.find('\n') == std::string::npos ? source.size() : source.find('\n'));

    std::string chunkName = "@" + sourcePath;
    std::vector<uint8_t> chunk;
    std::string error;
    if (!Luac50Compile(source, chunkName, chunk, error)) {
        std::fprintf(stderr, "luac50: %s\n", error.c_str());
        return 1;
    }
    if (list) {
        // Luac50Compile hands back bytes only, so the source is parsed again to get the function
        // tree.
        luac50::Proto main;
        luac50::ParseChunk(source, chunkName, main, error);
        ListAll(main, "main");
    }
    if (!outPath.empty() && !kltools::WriteFileBytes(outPath, chunk)) return 1;
    return 0;
}
