// The cut-scene stream object: a cut-scene's settings, its item queued held
// on stream channel 2 and released as the scene starts, its volume from the
// mix and its loop.
#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/aems_manager.h"
#include "audio/system/audiosystem_format.h"
#include "audio/system/nis_stream_format.h"
#include "audio/system/sound_states.h"
#include "audio/system/stream_channels.h"
#include "audio/system/uqx_sound.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/build_region.h"
#include "sndlib/stream/snd_stream.h"

#include <cstring>

namespace {

constexpr int kFullLowPass = 65535;

class ChannelIO final : public NISStreamIO {
public:
    explicit ChannelIO(UqXS_StreamChannel* c) : mChannel(c) {}
    // A language the disc has no cut-scene stream file for reads nothing: an
    // empty name would open the disc's root.
    int AddToStrmReq(const char* file, long position, int hold) override {
        return file != nullptr && *file != '\0' ? mChannel->AddToStrmReq(file, position, hold) : -1;
    }
    int ModifyHold(int request, int hold) override { return mChannel->ModifyHold(request, hold); }
    void PurgeStream() override { mChannel->PurgeStream(); }
    int GetTimeBuffered() override {
        const int ms = mChannel->GetTimeBuffered();
        if (ms > 0) return ms;
        // A held item is not parsed until it is let go, so the player knows no
        // rate for it yet, and how far its reader has got follows the reader's
        // thread, which the input log does not record: a request the channel
        // holds counts as buffered, so a cinematic waits the same frames in
        // every run (its reader fills the buffer behind it on the disc's clock).
        SNDSTREAMSTATUS status{};
        return mChannel->GetStatus(&status) >= 0 && status.mRequests > 0 ? 1 : 0;
    }
    void SetVol(int volume, bool ramp) override { mChannel->SetVol(volume, ramp); }
    void SetLowPass(int value) override { mChannel->SetLowPass(value); }
    int GetFirstStatusValue() override {
        SNDSTREAMSTATUS status{};
        return mChannel->GetStatus(&status) < 0 ? 0 : status.mRequests;
    }

private:
    UqXS_StreamChannel* mChannel;
};

// A present attribute of the cut-scene's collection.
const void* Attribute(const Attrib::Instance& nis, uint32_t key) { return nis.GetAttributePointer(key, 0); }
bool Flag(const Attrib::Instance& nis, uint32_t key) {
    const void* p = Attribute(nis, key);
    return p != nullptr && *static_cast<const u8*>(p) != 0;
}
bool Int(const Attrib::Instance& nis, uint32_t key, s32& out) {
    const void* p = Attribute(nis, key);
    if (p == nullptr) return false;
    std::memcpy(&out, p, 4);
    return true;
}

} // namespace

SFXObj_NISStream::~SFXObj_NISStream() {
    StopStream();
    Destroy();
    if (gpUqXS_StrmMgr) gpUqXS_StrmMgr->RemoveStreamChannel(eSTRM_NISSFX);
    delete mOwnIO;
}

void SFXObj_NISStream::InitSFX() {
    SFX_Base::InitSFX();
    mKeepPlaying = false;
}

void SFXObj_NISStream::CreateSndPlayerVoice() {
    delete mOwnIO;
    mOwnIO = nullptr;
    if (UqXS_StreamChannel* c = gpUqXS_StrmMgr ? gpUqXS_StrmMgr->GetStreamChannel(eSTRM_NISSFX) : nullptr) mOwnIO = new ChannelIO(c);
}

// The channel is the region's: a new region's stream manager gives a new one.
NISStreamIO* SFXObj_NISStream::Stream() {
    if (mIO) return mIO;
    UqXS_StreamChannel* c = gpUqXS_StrmMgr ? gpUqXS_StrmMgr->GetStreamChannel(eSTRM_NISSFX) : nullptr;
    if (c == nullptr) {
        delete mOwnIO;
        mOwnIO = nullptr;
        return nullptr;
    }
    if (mOwnIO == nullptr || mChannel != c) {
        CreateSndPlayerVoice();
        mChannel = c;
    }
    return mOwnIO;
}

const char* SFXObj_NISStream::StreamFileName(char* out) {
    out[0] = '\0';
    const Attrib::Instance* s = g_pUqXSound ? g_pUqXSound->GetLanguageSettings() : nullptr;
    const auto* k = s ? static_cast<const Attrib::StringKey*>(s->GetAttributePointer(AudioSystemKeys::kNISStreamFile, 0)) : nullptr;
    if (k == nullptr || k->IsEmpty()) return out;
    const char* why = nullptr;
    if (!UqXAemsManager::BuildPath(eSNDPATH_NIS, k->GetString(), out, &why))
        OSReport("cut-scene audio: stream file \"%s\": %s; cut-scenes play silent\n", k->GetString(), why);
    return out;
}

long SFXObj_NISStream::StreamPosition(int index) {
    const int language = UqXSkipFEIsSet() ? SkipFELanguage : BuildRegion::CurrentLanguage();
    return long(NISAudio::Offset(NISAudio::TableOf(language), index));
}

void SFXObj_NISStream::QueueNISStream(unsigned long key, int, ReadyCallback ready, bool buttonThrough, bool) {
    if (ready) mReady = ready;
    mButtonThrough = buttonThrough;
    mKey = key;
    const Attrib::Collection* c = Attrib::FindCollection(NISAudio::kClass, u32(key));
    if (c == nullptr) return;
    const Attrib::Instance nis(c);
    if (Velmoro::DMixIO* io = GetDMixIOPtr()) {
        io->SetDMixInput(1, Flag(nis, NISAudio::kMuteAICars) ? 32767 : 0);
        io->SetDMixInput(2, Flag(nis, NISAudio::kMutePlayerCar) ? 32767 : 0);
    }
    s32 volume = 32767;
    Int(nis, NISAudio::kVolume, volume);
    mVolume = volume;
    mKeepPlaying = Flag(nis, NISAudio::kLetAudioKeepPlaying);
    s32 index = -1;
    if (!Int(nis, NISAudio::kAudioStreamIndex, index)) return;
    // An index outside the tables has no audio: nothing is queued.
    if (index < 0 || index >= NISAudio::kStreamIndices) {
        OSReport("cut-scene audio: 0x%lx: stream index %d is outside 0..59; the scene plays silent\n", key, int(index));
        return;
    }
    mPending = index;
    mLooping = Flag(nis, NISAudio::kAudioLooping);
}

bool SFXObj_NISStream::QueueItem(int index, bool hold) {
    NISStreamIO* io = Stream();
    if (io == nullptr) return false;
    char file[kNameSize];
    StreamFileName(file);
    const int request = io->AddToStrmReq(file, StreamPosition(index), hold ? -1 : 0);
    if (request < 0) {
        // Nothing queued: the scene plays silent, and waits for no audio, nor loops any.
        mBuffered = true;
        mCurrentIndex = -1;
        mCurrentRequest = -1;
        return false;
    }
    mCurrentRequest = request;
    mBuffered = false;
    mCurrentIndex = index;
    return true;
}

void SFXObj_NISStream::UpdateParams(float) {
    NISStreamIO* io = Stream();
    if (io == nullptr) return;
    if (mPending >= 0) {
        QueueItem(mPending, true);
        mPending = -1;
        mHeldRequest = -1;
    }
    if (io->GetTimeBuffered() > 0) mBuffered = true;
    const int v = int((s64(GetDMixOutput(0, kDMixVolume)) * mVolume) / (1 << 23));
    io->SetVol(v, true);
    io->SetLowPass(kFullLowPass);
    if (mLooping && io->GetFirstStatusValue() < 2 && mCurrentIndex >= 0) {
        mHeldRequest = mCurrentRequest;
        QueueItem(mCurrentIndex, false);
    }
}

void SFXObj_NISStream::StartNIS() {
    NISStreamIO* io = Stream();
    if (io == nullptr) return;
    if (mHeldRequest >= 0) io->ModifyHold(mHeldRequest, 0);
    if (mCurrentRequest >= 0) io->ModifyHold(mCurrentRequest, 0);
    if (Velmoro::DMixIO* d = GetDMixIOPtr()) d->SetDMixInput(0, 32767);
}

void SFXObj_NISStream::NISActivityDone() {
    mPending = -1;
    if (!mKeepPlaying) StopStream();
    if (Velmoro::DMixIO* d = GetDMixIOPtr()) {
        d->SetDMixInput(2, 0);
        d->SetDMixInput(1, 0);
    }
}

void SFXObj_NISStream::StopStream() {
    if (NISStreamIO* io = mIO ? mIO : (gpUqXS_StrmMgr && gpUqXS_StrmMgr->GetStreamChannel(eSTRM_NISSFX) ? Stream() : nullptr))
        io->PurgeStream();
    mVolume = 32767;
    mKeepPlaying = false;
    // A loop stops with the stream: nothing is left to queue again.
    mLooping = false;
    mCurrentIndex = -1;
    if (Velmoro::DMixIO* d = GetDMixIOPtr()) d->SetDMixInput(0, 0);
}
