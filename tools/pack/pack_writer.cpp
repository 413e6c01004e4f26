// The pack writer: packs, directory and pack list.
#include "tools/pack/pack_writer.h"

#include "foundation/files/bfile.h"
#include "tools/common/byte_writer.h"

#include <algorithm>
#include <cstdio>

namespace kltools {

namespace {

// Passed to Fields in Directory(), so the words of an entry go out through the one ByteWriter in
// the order in which Fields visits them.
struct WriteWord {
    ByteWriter& mOut;
    void operator()(const uint32_t& w) { mOut.U32(w); }
};

} // namespace

// Splits at either kind of slash, so "ZQF\ZDIR.BIN" becomes root/ZQF/ZDIR.BIN on any host. Empty
// parts are dropped: doubled or trailing separators add nothing, and a leading one can't replace
// root.
std::filesystem::path DiscPath(const std::filesystem::path& root, const std::string& name) {
    std::filesystem::path p = root;
    std::string part;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) p /= part;
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) p /= part;
    return p;
}

int PackWriter::AddPack(const std::string& fileName) {
    mSlots.push_back({kPackSlotCommand, fileName, {}});
    return static_cast<int>(mSlots.size()) - 1;
}

int PackWriter::AddEmptySlot(const std::string& command) {
    mSlots.push_back({command, "", {}});
    return static_cast<int>(mSlots.size()) - 1;
}

// The disc sector stays open until Directory(), because it depends on the sizes of the packs in
// earlier slots, which may still grow after this call.
int PackWriter::AddFile(int slot, const std::string& name, const std::vector<uint8_t>& bytes) {
    int index = AddFile(slot, name, bytes, 0);
    mRecords.back().mDefaultDiscSector = true;
    return index;
}

int PackWriter::AddFile(int slot, const std::string& name, const std::vector<uint8_t>& bytes, uint32_t discSector) {
    // An unknown slot throws std::out_of_range here, before a pack or the record list has changed.
    std::vector<uint8_t>& pack = mSlots.at(slot).mBytes;
    bFileDirectoryEntry e{};
    e.mHash = bFileGetFilenameHash(name.c_str());
    e.mPackIndex = static_cast<uint32_t>(slot);
    // The division is exact, since each earlier add left the pack a whole number of sectors long.
    e.mPackSector = static_cast<uint32_t>(pack.size() / kPackSectorSize);
    e.mDiscSector = discSector;
    e.mSize = static_cast<uint32_t>(bytes.size());
    pack.insert(pack.end(), bytes.begin(), bytes.end());
    // Rounds up to whole sectors with zeros: 3,000 bytes in an empty pack make it 4,096 long. An
    // empty file adds nothing, so the next file gets the same sector.
    pack.resize((pack.size() + kPackSectorSize - 1) / kPackSectorSize * kPackSectorSize, 0);
    mRecords.push_back({e, false});
    return static_cast<int>(mRecords.size()) - 1;
}

void PackWriter::AddRecord(const bFileDirectoryEntry& record) { mRecords.push_back({record, false}); }

std::vector<uint8_t> PackWriter::Directory() const {
    // Bases are a running sum of pack sizes. With disc base 100 and slots of 2, 0 and 5 sectors
    // they are 100, 102 and 102: an empty slot takes no room.
    std::vector<uint32_t> packBase(mSlots.size(), mDiscBase);
    for (size_t i = 1; i < mSlots.size(); ++i)
        packBase[i] = packBase[i - 1] + static_cast<uint32_t>(mSlots[i - 1].mBytes.size() / kPackSectorSize);
    std::vector<bFileDirectoryEntry> records;
    for (const Record& r : mRecords) {
        bFileDirectoryEntry e = r.mEntry;
        if (r.mDefaultDiscSector && e.mPackIndex < packBase.size()) e.mDiscSector = packBase[e.mPackIndex] + e.mPackSector;
        records.push_back(e);
    }
    // Sorts copies, so the record indices handed out by AddFile keep their meaning; stability
    // keeps entries of equal hash in the order of adding.
    std::stable_sort(records.begin(), records.end(),
                     [](const bFileDirectoryEntry& a, const bFileDirectoryEntry& b) { return a.mHash < b.mHash; });
    ByteWriter out;
    WriteWord write{out};
    for (bFileDirectoryEntry& e : records) Fields(write, e);
    return out.Take();
}

std::string PackWriter::PackList() const {
    std::string text;
    for (const Slot& s : mSlots) {
        text += s.mCommand;
        if (!s.mFileName.empty()) text += " \"" + s.mFileName + "\"";
        text += "\r\n";
    }
    return text;
}

// Goes packs, pack list, directory, and stops at the first failure; files written before that stay
// on disk.
bool PackWriter::Write(const std::filesystem::path& root, const std::string& folder) const {
    for (const Slot& s : mSlots)
        if (!s.mFileName.empty() && !WriteFileBytes(DiscPath(root, folder + s.mFileName).string(), s.mBytes)) return false;
    char listName[kPackPathSize * 2];
    std::snprintf(listName, sizeof(listName), kPackListFormat, folder.c_str());
    std::string list = PackList();
    if (!WriteFileBytes(DiscPath(root, listName).string(), std::vector<uint8_t>(list.begin(), list.end()))) return false;
    std::string dirName = folder + "ZDIR.BIN";
    return WriteFileBytes(DiscPath(root, dirName).string(), Directory());
}

} // namespace kltools
