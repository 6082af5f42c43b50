#pragma once

#include "tools/soundgen/Dsp.h"

// Voices shared by the effects and the music. Each adds into `out` at a start time in seconds,
// growing the buffer when the note rings past its end.
namespace soundgen {

// Noise through a filter, shaped by a fast attack and an exponential decay.
void AddNoiseBurst(Buffer& out, double start, double attack, double decay, Biquad filter,
                   double amp, std::uint64_t seed);
// Two-operator FM: a modulator at `ratio` times the pitch whose depth dies away faster than
// the tone, which is what makes a struck metal bar sound bright and then pure.
void AddBell(Buffer& out, double start, double hz, double decay, double amp, double ratio = 3.5,
             double index = 2.5);
// A saw or square through a low-pass that closes after the pluck.
void AddPluck(Buffer& out, double start, double hz, double decay, double amp,
              double brightnessHz, Oscillator::Wave wave = Oscillator::Wave::Saw);
// A held note: detuned saws (or another wave) through a low-pass, shaped by an ADSR.
void AddSynthNote(Buffer& out, double start, double hz, double gate, const Adsr& env, double amp,
                  double cutoffHz, Oscillator::Wave wave = Oscillator::Wave::Saw, int voices = 2,
                  double detuneCents = 8.0, double vibratoDepth = 0.0);
// A pitch that glides exponentially from `fromHz` to `toHz` (drums, button blips).
void AddSweptSine(Buffer& out, double start, double fromHz, double toHz, double glide,
                  double decay, double amp);

}  // namespace soundgen
