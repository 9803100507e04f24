/*
 * Synthesises five mono float clips once, in the constructor, and mixes them on SDL's audio
 * thread. PlayOneShot turns a name into a pointer to one of those vectors and stores it in a
 * voice; SDL then calls Callback, whose Mix adds up the busy voices and frees those that reach
 * their end. Both threads use voices_, so it changes under the device lock. The clip vectors must
 * stay as built, since voices point straight at them.
 */
#include "app/frontend/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sp {

namespace {

constexpr float kTwoPi = 6.2831853f;

// A soft pluck whose pitch rises: picking a ball up.
std::vector<float> MakeStack() {
    // Multiplied before dividing, as 12 / 100 alone is 0 in integers: 44100 * 12 / 100 gives 5292
    // samples, 0.12 s.
    const int n = SdlAudio::kSampleRate * 12 / 100;
    std::vector<float> out(static_cast<size_t>(n));
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / SdlAudio::kSampleRate;
        float frequency = 420 + 900 * t / 0.12f;
        // The phase is summed sample by sample because the pitch moves, from 420 Hz to 1320 Hz;
        // sin(2 pi f t) with this changing f would sweep twice as fast.
        phase += kTwoPi * frequency / SdlAudio::kSampleRate;
        float envelope = std::min(1.0f, t / 0.004f) * std::exp(-t * 32);
        out[static_cast<size_t>(i)] = 0.45f * envelope * (std::sin(phase) + 0.25f * std::sin(2 * phase));
    }
    return out;
}

// A coin-like ding: two bright partials, the second a fourth above, ringing out.
std::vector<float> MakeUnstack() {
    const int n = SdlAudio::kSampleRate * 35 / 100;
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / SdlAudio::kSampleRate;
        float a = std::sin(kTwoPi * 1318.5f * t) * std::exp(-t * 9);
        float second = t > 0.06f ? std::sin(kTwoPi * 1760.0f * (t - 0.06f)) * std::exp(-(t - 0.06f) * 8) : 0;
        float attack = std::min(1.0f, t / 0.002f);
        out[static_cast<size_t>(i)] =
            0.3f * attack * (a + 0.8f * second + 0.15f * std::sin(kTwoPi * 2637 * t) * std::exp(-t * 20));
    }
    return out;
}

// A whoosh: noise through a sweeping one-pole band, swelling and fading.
std::vector<float> MakeShoot() {
    const int n = SdlAudio::kSampleRate * 28 / 100;
    std::vector<float> out(static_cast<size_t>(n));
    uint32_t seed = 0x1234567u;
    float low = 0, band = 0;
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / SdlAudio::kSampleRate;
        seed = seed * 1664525u + 1013904223u;
        // The seed wraps by unsigned overflow; its top 24 bits, 0 to 16777215, fit a float exactly
        // and map to -1 up to just under 1.
        float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        float cutoff = 0.02f + 0.25f * std::sin(3.14159f * t / 0.28f);
        low += cutoff * (noise - low);
        band += cutoff * (low - band);
        float envelope = std::sin(3.14159f * std::min(t / 0.28f, 1.0f));
        // `band` is `low` filtered once more, so their difference drops both the deepest and the
        // highest parts of the noise.
        out[static_cast<size_t>(i)] = 1.6f * envelope * envelope * (low - band);
    }
    return out;
}

// A swish-and-ding for a ball that goes in: a quick rising pair of bright tones with a shimmer.
std::vector<float> MakeScore() {
    const int n = SdlAudio::kSampleRate * 45 / 100;
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / SdlAudio::kSampleRate;
        float first = std::sin(kTwoPi * 1046.5f * t) * std::exp(-t * 14);
        float late = t - 0.07f;
        float second = late > 0 ? std::sin(kTwoPi * 1568.0f * late) * std::exp(-late * 7) : 0;
        float shimmer = late > 0 ? std::sin(kTwoPi * 3136.0f * late) * std::exp(-late * 18) : 0;
        float attack = std::min(1.0f, t / 0.003f);
        out[static_cast<size_t>(i)] = 0.28f * attack * (first + 0.9f * second + 0.2f * shimmer);
    }
    return out;
}

// A short brass-like fanfare: C, E, G rising, then the high C held, each note a few odd harmonics.
std::vector<float> MakeFanfare() {
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    const float starts[] = {0.0f, 0.11f, 0.22f, 0.33f};
    const float lengths[] = {0.12f, 0.12f, 0.12f, 0.55f};
    const int n = SdlAudio::kSampleRate * 95 / 100;
    std::vector<float> out(static_cast<size_t>(n), 0.0f);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / SdlAudio::kSampleRate - starts[k];
            // Neighbouring notes overlap by 10 ms (the first ends at 0.12 s, the second starts at
            // 0.11 s), so samples are added, not assigned. The last ends at 0.88 s, inside the
            // 0.95 s buffer.
            if (t < 0 || t > lengths[k]) continue;
            float envelope = std::min(1.0f, t / 0.01f) * std::min(1.0f, (lengths[k] - t) / 0.04f);
            float vibrato = k == 3 ? 1.0f + 0.004f * std::sin(kTwoPi * 5.5f * t) : 1.0f;
            float phase = kTwoPi * notes[k] * vibrato * t;
            float tone = std::sin(phase) + 0.35f * std::sin(3 * phase) + 0.15f * std::sin(5 * phase);
            out[static_cast<size_t>(i)] += 0.22f * envelope * tone;
        }
    }
    return out;
}

}  // namespace

SdlAudio::SdlAudio()
    : stack_(MakeStack()),
      unstack_(MakeUnstack()),
      shoot_(MakeShoot()),
      score_(MakeScore()),
      fanfare_(MakeFanfare()) {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    auto open = [&] {
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        // With no changes allowed, SDL converts to the hardware's format itself, so Mix can count
        // on mono floats at kSampleRate.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    };
    open();
    if (!device_) {
        // No sound card: the dummy driver keeps the game running, silently.
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    // Closing stops the callback before the clips and voices it reads are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudio::PlayOneShot(std::string_view clip, float volume) {
    const std::vector<float>* samples = clip == "stack"     ? &stack_
                                        : clip == "unstack" ? &unstack_
                                        : clip == "shoot"   ? &shoot_
                                        : clip == "score"   ? &score_
                                        : clip == "fanfare" ? &fanfare_
                                                            : nullptr;
    if (!samples || paused() || !device_) return;
    SDL_LockAudioDevice(device_);
    // A free voice, else the one nearest its end.
    Voice* best = &voices_[0];
    for (Voice& v : voices_) {
        if (!v.clip) {
            best = &v;
            break;
        }
        // Compares samples already played: with all 16 voices busy, the one with the highest count
        // gives way, and a tie keeps the earlier voice.
        if (v.position > best->position) best = &v;
    }
    *best = {samples, 0, std::clamp(volume, 0.0f, 1.0f)};
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::SetPaused(bool paused) {
    Audio::SetPaused(paused);
    if (!device_) return;
    // Pausing drops the voices for good, so nothing resumes later; the device itself runs on and
    // plays silence.
    SDL_LockAudioDevice(device_);
    if (paused)
        for (Voice& v : voices_) v.clip = nullptr;
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Callback(void* self, Uint8* stream, int length) {
    static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<float*>(stream),
                                      length / static_cast<int>(sizeof(float)));
}

void SdlAudio::Mix(float* out, int samples) {
    // Runs on SDL's audio thread with the device lock held: no allocation here.
    std::memset(out, 0, static_cast<size_t>(samples) * sizeof(float));
    for (Voice& v : voices_) {
        if (!v.clip) continue;
        // A voice in use has position < size, because it is freed below on reaching the end; the
        // subtraction therefore can't wrap.
        size_t n = std::min(static_cast<size_t>(samples), v.clip->size() - v.position);
        const float* source = v.clip->data() + v.position;
        for (size_t i = 0; i < n; ++i) out[i] += source[i] * v.volume;
        v.position += n;
        if (v.position >= v.clip->size()) v.clip = nullptr;
    }
    // Overlapping voices can sum past 1; tanh bends them back into range instead of clipping hard.
    // Quiet sound barely changes: 0.1 becomes 0.0997, while 2 becomes 0.964.
    for (int i = 0; i < samples; ++i) out[i] = std::tanh(out[i]);
}

}  // namespace sp
