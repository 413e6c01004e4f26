// The jukebox list: built from the licensed-music mapping, saved as three
// values per entry.
#include "save/jukebox.h"

#include "sim/attrib/attrib.h"

// Lists up to 40 licensed songs from the attribute data and moves them to and from the save
// record, three ints an entry. Default has to run before a load: LoadData walks the entries
// already in the list and checks each stored index against the g_MaxSongs that Default set.
s32 g_MaxSongs = 0;

void Jukebox::Default() {
    using namespace JukeboxKeys;
    const Attrib::Instance main(Attrib::FindCollection(kAudioSystemClass, kMainCollection));
    if (!main.IsValid()) return;
    const auto* licensed = static_cast<const Attrib::RefSpec*>(main.GetAttributePointer(kLicensedMusic, 0));
    const Attrib::Instance music(licensed ? licensed->GetCollection() : nullptr);
    const Attrib::Attribute mapping = music.IsValid() ? music.Get(kMapping) : Attrib::Attribute();
    g_MaxSongs = mapping.IsValid() ? s32(mapping.GetLength()) : 0;
    clear();
    for (s32 i = 0; i < g_MaxSongs && size() < kMaxEntries; ++i) {
        const auto* ref = static_cast<const Attrib::RefSpec*>(music.GetAttributePointer(kMapping, unsigned(i)));
        JukeboxEntry e;
        e.mSongIndex = i;
        e.mSongKey = ref ? ref->GetCollectionKey() : 0;
        Attrib::Instance song(ref ? ref->GetCollection() : nullptr);
        song.SetDefaultLayout(kMusicLayoutSize);
        if (const u32* words = static_cast<const u32*>(song.GetLayoutPointer()))
            e.mPlayability = u8(words[kPlayabilityWord] & 0xFF);
        push_back(e);
    }
}

void Jukebox::SaveData(int) {
    for (const JukeboxEntry& e : *this) {
        WriteIntToChunk(e.mSongIndex, 0);
        // The key passes through s32, so one with its top bit set is written as a negative number;
        // the u32 cast in LoadData brings back the same bits.
        WriteIntToChunk(long(s32(e.mSongKey)), 0);
        WriteIntToChunk(e.mPlayability, 0);
    }
}

bool Jukebox::LoadData(int) {
    for (JukeboxEntry& e : *this) {
        const long index = ReadInt(true);
        const u32 key = u32(ReadInt(true));
        const long playability = ReadInt(true);
        // The three ints are read before this test, so a refused entry leaves the next one lined
        // up; with 30 songs, index 30 is refused.
        if (index < 0 || index >= g_MaxSongs || (playability != 0 && playability != 2)) continue;
        e.mSongIndex = s32(index);
        e.mSongKey = key;
        e.mPlayability = u8(playability);
    }
    return true;
}
