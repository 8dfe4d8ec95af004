// The radio's music: sixteen seconds of a generated tune (a plucked melody over a bass line
// and a soft hi-hat, 120 beats a minute), MP3 at 128 kbit/s, which the radio station tool
// plays in a loop.
#include "mediaContent.h"

#include "content/mp3Files.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr U32 Rate = 44100;
constexpr F32 EighthSeconds = 0.25f;
constexpr U32 Eighths = 64;

struct Note {
    S32 midi; // 0: a rest
    U32 eighths;
};

// Eight bars of eight eighths each.
const Note Melody[] = {
    {72, 2}, {74, 1}, {76, 1}, {79, 2}, {76, 1}, {74, 1}, // 1
    {72, 2}, {69, 2}, {67, 4},                            // 2
    {69, 2}, {72, 1}, {74, 1}, {76, 2}, {74, 1}, {72, 1}, // 3
    {74, 8},                                              // 4
    {76, 2}, {79, 1}, {81, 1}, {79, 2}, {76, 1}, {74, 1}, // 5
    {72, 2}, {74, 2}, {76, 2}, {79, 2},                   // 6
    {81, 2}, {79, 1}, {76, 1}, {74, 2}, {72, 1}, {69, 1}, // 7
    {72, 6}, {0, 2},                                      // 8
};
// The root of each bar; the bass plays root, fifth, octave, fifth in quarters.
const S32 BassRoots[] = {48, 45, 41, 43, 48, 41, 43, 48};

F32 frequencyOf(S32 midi) {
    return 440.0f * std::pow(2.0f, F32(midi - 69) / 12.0f);
}

// A plucked tone into both channels at the gains given, from the start sample on.
void pluck(std::vector<F32>& mix, U32 start, F32 seconds, F32 hz, F32 decay, F32 left, F32 right,
           F32 brightness) {
    const U32 length = U32(seconds * F32(Rate));
    const U32 frames = U32(mix.size() / 2);
    for (U32 i = 0; i < length && start + i < frames; ++i) {
        const F32 t = F32(i) / F32(Rate);
        const F32 attack = std::min(1.0f, t / 0.01f);
        const F32 release = std::min(1.0f, F32(length - i) / (0.02f * F32(Rate)));
        const F32 envelope = attack * release * std::exp(-t / decay);
        const F32 phase = 6.2831853f * hz * t;
        const F32 value = envelope * (std::sin(phase) + brightness * std::sin(2.0f * phase) +
                                      0.5f * brightness * brightness * std::sin(3.0f * phase));
        mix[size_t(start + i) * 2] += value * left;
        mix[size_t(start + i) * 2 + 1] += value * right;
    }
}

// A short burst of noise on every eighth, the off-beats softer.
void hiHats(std::vector<F32>& mix) {
    U32 noise = 12345;
    const U32 length = U32(0.04f * F32(Rate));
    for (U32 e = 0; e < Eighths; ++e) {
        const U32 start = U32(F32(e) * EighthSeconds * F32(Rate));
        const F32 gain = e % 2 ? 0.03f : 0.06f;
        for (U32 i = 0; i < length; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const F32 white = F32(noise >> 8) / F32(1u << 24) * 2.0f - 1.0f;
            const F32 value = white * gain * (1.0f - F32(i) / F32(length));
            mix[size_t(start + i) * 2] += value;
            mix[size_t(start + i) * 2 + 1] += value;
        }
    }
}

std::vector<F32> composeTune() {
    std::vector<F32> mix(size_t(F32(Eighths) * EighthSeconds * F32(Rate)) * 2, 0.0f);
    U32 eighth = 0;
    for (const Note& note : Melody) {
        if (note.midi) {
            pluck(mix, U32(F32(eighth) * EighthSeconds * F32(Rate)),
                  F32(note.eighths) * EighthSeconds, frequencyOf(note.midi), 0.35f, 0.30f, 0.20f,
                  0.35f);
        }
        eighth += note.eighths;
    }
    const S32 steps[] = {0, 7, 12, 7};
    for (U32 bar = 0; bar < 8; ++bar) {
        for (U32 quarter = 0; quarter < 4; ++quarter) {
            const U32 start = U32(F32(bar * 8 + quarter * 2) * EighthSeconds * F32(Rate));
            pluck(mix, start, 2.0f * EighthSeconds, frequencyOf(BassRoots[bar] + steps[quarter]),
                  0.5f, 0.25f, 0.25f, 0.2f);
        }
    }
    hiHats(mix);
    return mix;
}

} // namespace

bool writeRadioMusic(SampleOutput& out) {
    const std::vector<F32> mix = composeTune();
    F32 peak = 0.0f;
    for (F32 value : mix) {
        peak = std::max(peak, std::fabs(value));
    }
    const F32 scale = peak > 0.0f ? 0.8f / peak : 0.0f;
    std::vector<S16> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        samples[i] = S16(mix[i] * scale * 32767.0f);
    }
    const std::string mp3 = Mp3Files::encodeStereo(samples, Rate, 128);
    return !mp3.empty() && out.writeFile("common/art/media/sampleRadio.mp3", mp3);
}
