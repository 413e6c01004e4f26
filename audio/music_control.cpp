// The music controller: the interactive music engine's set-up, its map, and
// the stream track that plays through the music stream channel's stream.
#include "audio/music.h"

#include "audio/system/aems_manager.h"
#include "audio/system/audio_memory.h"
#include "audio/system/audiosystem_format.h"
#include "audio/system/stream_channels.h"
#include "audio/system/uqx_sound.h"
#include "foundation/base/data_fault.h"
#include "platform/dvd.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sndlib/system/snd_system.h"

#include <new>

stWSParms* SFXCTL_Music::m_pWSParms = nullptr;
SFXCTL_Music* g_pSFXCTL_Music = nullptr;

namespace {

struct MusicCritical {
    MusicCritical() { SNDSYS_entercritical(); }
    ~MusicCritical() { SNDSYS_leavecritical(); }
    MusicCritical(const MusicCritical&) = delete;
    MusicCritical& operator=(const MusicCritical&) = delete;
};

void* MusicAlloc(u32 size) { return gAudioMemoryManager.AllocateMemory(int(size), "AUD:Wayscore", false); }
void MusicFree(void* p) { gAudioMemoryManager.FreeMemory(p); }

SndBase* CreateMusicController(unsigned fromTop) {
    void* place = AudioMemBase::operator new(sizeof(SFXCTL_Music), SFXCTL_Music::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) SFXCTL_Music : nullptr;
}

// The audio settings' name of the music stream file; null without one.
const char* MusicStreamName() {
    const Attrib::Instance* settings = g_pUqXSound ? g_pUqXSound->GetAudioSettings() : nullptr;
    const auto* name = settings ? static_cast<const Attrib::StringKey*>(
                                      settings->GetAttributePointer(AudioSystemKeys::kMusicStreamFile, 0))
                                : nullptr;
    return name && name->IsNotEmpty() ? name->GetString() : nullptr;
}

} // namespace

SFXCTL_Music::~SFXCTL_Music() {
    if (m_pWSParms) DestroyTrack(m_pWSParms);
    MusicCritical lock;
    PATH_shutdown();
    if (g_pSFXCTL_Music == this) g_pSFXCTL_Music = nullptr;
}

void SFXCTL_Music::InitSFX() {
    PATH_setmemhooks(MusicAlloc, MusicFree);
    PATH_vectortotovi6();
    PATH_vectortosnd();
    PATH_callbacks(SongProgressCallback, EventReleaseCallback, EventActionCallback);
    SFXCTL::InitSFX();
}

void SFXCTL_Music::SetupSFX(CSTATE_Base* state) {
    SFXCTL::SetupSFX(state);
    g_pSFXCTL_Music = this;
}

void SFXCTL_Music::UpdateParams(float) {
    stWSParms* p = m_pWSParms;
    if (!p) return;
    if (p->mStatusFlags & 0x1000000u) PATH_status(p->mProjectID, &p->mProjectStatus);
    if (p->mStatusFlags & 0x2u) p->mLastTrackStatus = PATH_trackstatus(p->mProjectID);
}

void SFXCTL_Music::InitWSParms(stWSParms* parms, int trackShift, int projectShift) {
    if (!parms) return;
    m_pWSParms = parms;
    parms->mStreamAttached = parms->mSongEnded = parms->mSongProgress = parms->mEventPending = 0;
    parms->mTrackID = 0x1000000u << trackShift;
    parms->mCallbackID = parms->mTrackID | 0x10000000u;
    parms->mProjectID = parms->mCallbackID | (1u << projectShift);
    DataFault fault;
    // The map's named values change in place: the engine works on the listing's copy.
    if (!parms->mMapFile || PATH_addmapfile(const_cast<void*>(parms->mMapFile), parms->mMapSize, "WSDATA", &fault) < 0) {
        if (parms->mMapFile) OSReport("sound data: %s @0x%llx: %s\n", "music map", static_cast<unsigned long long>(fault.mOffset), fault.mText);
        return;
    }
    parms->mMapLoaded = 1;
    if (!mStreamImp) CreateTrack(0);
    ++mBindings;
}

bool SFXCTL_Music::StreamPath(const char* name, char* out) {
    const char* why = nullptr;
    if (UqXAemsManager::BuildPath(eSNDPATH_WSDATA, name, out, &why)) return true;
    OSReport("sound data: music stream file \"%s\": %s; no music stream\n", name ? name : "", why);
    return false;
}

void SFXCTL_Music::CreateTrack(int) {
    stWSParms* p = m_pWSParms;
    const char* name = MusicStreamName();
    char path[UqXAemsManager::kPathSize];
    if (!p || !name || !StreamPath(name, path)) return;
    // A name that is no file of the disc (a link leading off it among them)
    // makes no track: its stream would only fail on every read. Nor does a
    // stream file cut short of the segments the map plays, which would end
    // them in silence wherever the music goes: it is refused here, by its
    // length on the disc (the directory's, no read).
    DVDFileInfo info;
    const s32 entry = DVDConvertPathToEntrynum(path);
    if (entry < 0 || !DVDFastOpen(entry, &info)) {
        OSReport("sound data: %s: no such music stream file on the disc; no music stream\n", path);
        return;
    }
    const u32 length = info.mLength;
    DVDClose(&info);
    // (A hundredth to spare for the rate's rounding.)
    const u64 needed = PATH_streamlength(p->mProjectID);
    if (u64(length) + needed / 100 < needed) {
        OSReport("sound data: %s: the music map plays to 0x%llX, past the file's %u bytes; no music stream\n", path,
                 static_cast<unsigned long long>(needed), unsigned(length));
        return;
    }
    if (PATH_createstreamtrack(p->mProjectID, path, kQueueAheadMs) < 0) return;
    mStreamImp = PATH_createstreamimp(p->mProjectID, kStreamRequests, 0);
    if (mStreamImp) AttachStreamInstance(p);
}

void SFXCTL_Music::AttachStreamInstance(stWSParms* parms) {
    Path::IPathTrack* track = parms ? PATH_gettrackimp(parms->mProjectID) : nullptr;
    UqXS_StreamChannel* channel = gpUqXS_StrmMgr ? gpUqXS_StrmMgr->GetStreamChannel(eSTRM_MUSIC) : nullptr;
    if (!track || !channel || channel->GetHandle() < 0) return;
    track->AttachStream(channel->GetHandle());
    parms->mStreamAttached = 1;
    PATH_clearallevents(PATH_ALLPROJECTS);
}

void SFXCTL_Music::DetachStreamInstance(stWSParms* parms) {
    Path::IPathTrack* track = parms ? PATH_gettrackimp(parms->mProjectID) : nullptr;
    if (track) track->DetachStream();
    if (parms) parms->mStreamAttached = 0;
}

void SFXCTL_Music::DestroyTrack(stWSParms* parms) {
    if (!parms) return;
    if (parms->mStreamAttached) DetachStreamInstance(parms);
    {
        MusicCritical lock;
        PATH_destroy(parms->mProjectID);
    }
    mStreamImp = nullptr;
    parms->mMapLoaded = 0;
    if (m_pWSParms == parms) m_pWSParms = nullptr;
    if (mBindings > 0) --mBindings;
}

void SFXCTL_Music::SongProgressCallback(u32 id, int value) {
    stWSParms* p = m_pWSParms;
    if (!p) return;
    p->mEventPending = 0;
    if (id != p->mCallbackID) return;
    p->mLastProgress = value;
    if (value == -1) p->mSongEnded = 1;
    else p->mSongProgress = 1;
}

const SndBase::TypeInfo SFXCTL_Music::s_TypeInfo{0x01010000, "SFXCTL_Music", &SFXCTL::s_TypeInfo, &CreateMusicController};
