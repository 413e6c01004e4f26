// The profile's jukebox: the licensed songs of the audio data's song mapping
// (at most 40) with the player's order and the choice of which ones play.
// The list is built once per run from the attribute data; saving writes and
// loading reads only the values of the entries it holds.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/utl/vector.h"
#include "platform/os_types.h"
#include "save/memcard_savable.h"

struct JukeboxEntry {
    s32 mSongIndex = 0; // position in the song mapping
    u32 mSongKey = 0;   // the song's `music` collection
    u8 mPlayability = 0; // 0 left out, 2 played
};

// The number of songs in the mapping, set by Jukebox::Default.
extern s32 g_MaxSongs;

// The audio data's keys: the main audio-system collection, its licensed-music
// reference and the song mapping of the collection that reference names.
namespace JukeboxKeys {
inline constexpr u32 kAudioSystemClass = stringhash32("audiosystem");
inline constexpr u32 kMusicClass = stringhash32("music");
inline constexpr u32 kMainCollection = 0x8BAA8566u; // the audio settings' main collection
inline constexpr u32 kLicensedMusic = stringhash32("LicensedMusic"); // Attrib::RefSpec
inline constexpr u32 kMapping = stringhash32("WSMapping");           // Attrib::RefSpec array, one per song
// Words of a song's fixed layout: its default playability (low 8 bits) and
// the music identifier a preview asks the music player for.
inline constexpr unsigned kPlayabilityWord = 0;
inline constexpr unsigned kMusicIdWord = 8;
inline constexpr unsigned kMusicLayoutSize = 36;
} // namespace JukeboxKeys

class Jukebox : public UTL::FixedVector<JukeboxEntry, 40, 16>, public Uq::Memcard::IMemcardSavable {
public:
    static constexpr unsigned kMaxEntries = 40;
    Jukebox() : IMemcardSavable("Jukebox", 0) {}

    // Rebuilds the list from the attribute data; without the main collection
    // the list stays as it was.
    void Default();
    void SaveData(int) override;
    // Only the entries the list holds are read back; an entry whose song
    // index leaves the mapping or whose playability is neither 0 nor 2 keeps
    // the value the attribute data gave it.
    bool LoadData(int) override;
    void DefaultData(int) override { Default(); }
};
