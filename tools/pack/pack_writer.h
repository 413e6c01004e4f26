// Writes the pack files of the pack-file device: the packs themselves (files
// at 2,048-byte sector starts), the directory "ZQF\ZDIR.BIN" (records sorted
// by name hash, copies in the order they were added) and the pack list
// "ZQF\NAMES.HOO".
#pragma once
#include "foundation/syslib/pack_format.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kltools {

class PackWriter {
public:
    // A slot whose pack is fileName (relative to the folder); returns the slot.
    // Slots are numbered in the order they are added.
    int AddPack(const std::string& fileName);
    // A slot without pack: the pack list gives it another command.
    int AddEmptySlot(const std::string& command = "Empty:");

    // Stores a copy of a file in a pack, at the pack's next sector. The disc
    // sector steers the choice among copies; by default the packs are laid
    // out one after another from discBase, and the copy lies where its bytes do.
    // Returns the copy's record index in the order of adding.
    int AddFile(int slot, const std::string& name, const std::vector<uint8_t>& bytes);
    int AddFile(int slot, const std::string& name, const std::vector<uint8_t>& bytes, uint32_t discSector);
    // A record for bytes that are not stored (fixtures of broken directories).
    void AddRecord(const bFileDirectoryEntry& record);

    void SetDiscBase(uint32_t sector) { mDiscBase = sector; }

    std::vector<uint8_t> Directory() const;
    std::string PackList() const;
    const std::vector<uint8_t>& Pack(int slot) const { return mSlots.at(slot).mBytes; }
    int NumSlots() const { return static_cast<int>(mSlots.size()); }

    // Writes the packs, the directory and the pack list under root/folder
    // (folder in the runtime's form, "ZQF\"); false with a message on stderr.
    bool Write(const std::filesystem::path& root, const std::string& folder = kPackFolder) const;

private:
    struct Slot {
        std::string mCommand; // kPackSlotCommand, or the command of an empty slot
        std::string mFileName;
        std::vector<uint8_t> mBytes;
    };
    struct Record {
        bFileDirectoryEntry mEntry;
        bool mDefaultDiscSector;
    };

    std::vector<Slot> mSlots;
    std::vector<Record> mRecords;
    uint32_t mDiscBase = 0;
};

// A disc name ("ZQF\PACK0.BIN") as a host path under root.
std::filesystem::path DiscPath(const std::filesystem::path& root, const std::string& name);

} // namespace kltools
