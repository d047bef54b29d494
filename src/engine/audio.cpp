/*
 * Plays clips through the platform's audio output and keeps a record of the calls. A source holds
 * one main voice, which Play, Stop, Pause and UnPause act on, and a list of one-shot voices that
 * may overlap it. ClipMaking is the handshake between the thread that makes samples and those
 * waiting for them.
 */
#include "engine/audio.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

void ClipMaking::wait() const {
    if (!done()) {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return done(); });
    }
    // Read without the lock: error_ is written before done_ is released, and done() acquires it.
    if (error_)
        std::rethrow_exception(error_);
}

void ClipMaking::finish(std::exception_ptr error) {
    {
        // Setting done_ under the mutex keeps a waiter from testing it, missing the notification
        // and then sleeping for good.
        const std::lock_guard lock(mutex_);
        error_ = std::move(error);
        done_.store(true, std::memory_order_release);
    }
    finished_.notify_all();
}

// The voices are left out, so the copy starts silent and cannot stop or pause sounds of the
// original.
AudioSource::AudioSource(const AudioSource& o)
    : ComponentOf<AudioSource>(o), clip(o.clip), loop(o.loop), volume(o.volume), mute_(o.mute_) {}

AudioSource::~AudioSource() = default;

void AudioSource::record(const char* action, const AudioClip* c, float vol) const {
    AudioEvent e;
    e.time = engine().time().time;
    e.frame = engine().time().frameCount;
    e.source = gameObject().name;
    e.action = action;
    e.clip = c ? c->name : "";
    e.volume = vol;
    engine().recordAudio(std::move(e));
}

void AudioSource::Play() {
    // Recorded before anything is checked, so a call without a clip also leaves an event.
    record("play", clip.get(), volume);
    AudioOutput& out = engine().platform().audio();
    if (voice_ >= 0)
        out.stop(voice_);
    voice_ = -1;
    paused_ = false;
    // A muted source still starts its voice, at volume 0, so unmuting brings it in at the point it
    // has reached.
    if (clip)
        voice_ = out.start(clip, mute_ ? 0 : volume, loop);
}

void AudioSource::Stop() {
    record("stop", clip.get(), volume);
    if (voice_ >= 0)
        engine().platform().audio().stop(voice_);
    voice_ = -1;
    paused_ = false;
}

void AudioSource::Pause() {
    record("pause", clip.get(), volume);
    if (voice_ >= 0 && !paused_) {
        engine().platform().audio().pause(voice_);
        paused_ = true;
    }
}

void AudioSource::UnPause() {
    record("unpause", clip.get(), volume);
    if (voice_ >= 0 && paused_) {
        engine().platform().audio().resume(voice_);
        paused_ = false;
    }
}

bool AudioSource::isPlaying() const {
    return voice_ >= 0 && !paused_ && engine().platform().audio().isPlaying(voice_);
}

void AudioSource::PlayOneShot(const ClipPtr& c, float vol) {
    record("playOneShot", c.get(), vol);
    if (!c)
        return;
    AudioOutput& out = engine().platform().audio();
    // Ids of finished sounds are dropped here, so the list does not grow with each shot.
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [&](int v) { return !out.isPlaying(v); }),
                    oneShots_.end());
    int v = out.start(c, mute_ ? 0 : vol * volume, false);
    if (v >= 0)
        oneShots_.push_back(v);
}

void AudioSource::setMute(bool m) {
    // Setting the same state again does nothing and records no event.
    if (m == mute_)
        return;
    mute_ = m;
    record(m ? "mute" : "unmute", clip.get(), volume);
    AudioOutput& out = engine().platform().audio();
    if (voice_ >= 0)
        out.setVolume(voice_, m ? 0 : volume);
    for (int v : oneShots_)
        out.setVolume(v, m ? 0 : volume);
}

void AudioSource::OnDisable() {
    // A source switched off or unloaded falls silent, as on the phone.
    AudioOutput& out = engine().platform().audio();
    if (voice_ >= 0)
        out.stop(voice_);
    for (int v : oneShots_)
        out.stop(v);
    // The ids are forgotten along with the sounds, so switching the source on again resumes
    // nothing; mute_ stays as it was.
    voice_ = -1;
    paused_ = false;
    oneShots_.clear();
}

}  // namespace engine
