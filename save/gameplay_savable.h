// The gameplay manager's saved record in the career file: its whole durable
// state as one 65,536-byte block. The save layer sits below gameplay, so the
// manager's serialiser, reader and reset reach it through calls gameplay
// installs at start-up.
#pragma once
#include "save/memcard_savable.h"

struct GGameplaySaveCalls {
    // GManager::SerializeGameplayData / DeserializeGameplayData on the
    // 16-aligned buffer; false when the manager cannot write or refuses it.
    bool (*mSerialize)(unsigned char* buffer, unsigned size) = nullptr;
    bool (*mDeserialize)(unsigned char* buffer, unsigned size) = nullptr;
    // GCareer::ResetCareerData, then GManager::ResetAllGameplayData.
    void (*mReset)() = nullptr;
};
inline constinit GGameplaySaveCalls gGameplaySaveCalls;

namespace Uq::Memcard {

class GameplayBinarySavableHelper : public IMemcardSavable {
public:
    static constexpr u32 kSize = 65536;
    static constexpr char kName[] = "GameplayData";
    static constexpr char kKeyText[] = "GameplayBinarySavableHelper";

    GameplayBinarySavableHelper() : IMemcardSavable(kName, 1) {}
    void SaveData(int fileType) override;
    bool LoadData(int fileType) override;
    void DefaultData(int fileType) override;

private:
    // The block is built here, 16-aligned as the serialiser expects, and
    // copied into the chunk; the chunk's payload lies on a 16-byte boundary
    // of the save buffer too, so a load reads it in place.
    alignas(16) unsigned char mBlock[kSize];
};

// The records the game's memory-card interface makes; null until MakeSavables.
GameplayBinarySavableHelper* GetGameplaySavable();
// Makes them once (registering them with the career file, in their order).
void MakeBinarySavables();

} // namespace Uq::Memcard
