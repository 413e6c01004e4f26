// The host's NAND store: the title's files are the files of <save>/nand/,
// the save directory's own folder for console files (so the logs beside it
// are never listed as saves). A safe write goes to "NAME~" beside its file,
// which the commit flushes and renames over it; "~" is no console name's
// character, so an unfinished one is never listed and the next start removes it.
#include "platform/host_files.h"
#include "platform/nand/nand_store.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <string>

namespace {

constexpr const char kFolder[] = "nand";
constexpr const char kTempSuffix[] = "~";

class HostStore : public NandStore {
public:
    // The folder must be a directory of the save directory itself: a link
    // there could lead the store's deletes and listings anywhere.
    bool Ready() override {
        struct stat st;
        return PlatformHostFilesGetRoot()[0] != '\0' && PlatformHostDirectoryMake(kFolder) &&
               lstat(Dir().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    void RemoveLeftovers() override {
        if (!Ready()) return;
        ForEach([&](const std::string& name, bool regular) {
            if (regular && name.size() > 1 && name.back() == '~') unlink((Dir() + "/" + name).c_str());
        });
    }

    void List(std::vector<std::string>& names) override {
        names.clear();
        ForEach([&](const std::string& name, bool regular) {
            if (regular && NANDIsValidName(name.c_str())) names.push_back(name);
        });
    }

    bool Length(const std::string& name, u32& length) override {
        struct stat st;
        if (!Ready() || lstat(Path(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        length = st.st_size > 0x7FFFFFFF ? 0x7FFFFFFFu : u32(st.st_size);
        return true;
    }

    s32 OpenRead(const std::string& name) override { return PlatformHostFileOpen(Relative(name).c_str(), kHostFileRead); }
    s32 BeginWrite(const std::string& name) override {
        return PlatformHostFileReplaceBegin(Relative(name).c_str(), kTempSuffix);
    }
    s32 ReadAt(s32 h, u32 offset, void* data, u32 size) override { return PlatformHostFileRead(h, offset, data, size); }
    s32 WriteAt(s32 h, u32 offset, const void* data, u32 size) override {
        return PlatformHostFileWrite(h, offset, data, size);
    }
    bool Commit(s32 h) override { return PlatformHostFileReplaceCommit(h); }
    void Discard(s32 h) override { PlatformHostFileReplaceDiscard(h); }
    void CloseRead(s32 h) override { PlatformHostFileClose(h); }
    bool Remove(const std::string& name) override { return Ready() && unlink(Path(name).c_str()) == 0; }

private:
    static std::string Dir() { return std::string(PlatformHostFilesGetRoot()) + "/" + kFolder; }
    // Names reaching here passed the console-name rule: no separator, no "..".
    static std::string Path(const std::string& name) { return Dir() + "/" + name; }
    static std::string Relative(const std::string& name) { return std::string(kFolder) + "/" + name; }

    template <class F>
    void ForEach(F each) {
        if (!Ready()) return;
        DIR* dir = opendir(Dir().c_str());
        if (dir == nullptr) return;
        while (const dirent* e = readdir(dir)) {
            struct stat st;
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            each(name, lstat(Path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode));
        }
        closedir(dir);
    }
};

} // namespace

NandStore* NANDHostStore() {
    static HostStore sHost;
    return &sHost;
}
