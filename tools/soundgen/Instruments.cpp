/*
 * Adds single synthesised voices into a shared mono buffer. Each voice turns its start time into a
 * sample index, works out a finite length from its decay or gate, grows the buffer to fit and then
 * sums itself in, so voices may overlap. Oscillators, filters and noise generators are local to a
 * call, so the buffer is the only thing one voice passes to the next. Decaying voices are cut
 * after six or seven time constants and lean on EndTaper to close quietly, while the held note
 * ends through its envelope's release.
 */
#include "tools/soundgen/Instruments.h"

#include <algorithm>

namespace soundgen {
namespace {

// Only ever lengthens: a short voice placed inside longer material must not cut it off. New
// samples are zero because the voices add to what is there.
void Grow(Buffer& out, std::size_t end) {
  if (out.size() < end) out.resize(end, 0.0f);
}

}  // namespace

void AddNoiseBurst(Buffer& out, double start, double attack, double decay, Biquad filter,
                   double amp, std::uint64_t seed) {
  const std::size_t begin = Samples(start);
  // After seven time constants the decay is down to e^-7, about 0.1%, so little is left for the
  // taper to hide.
  const std::size_t length = Samples(attack + decay * 7.0);
  Grow(out, begin + length);
  Rng rng(seed);
  const double step = std::exp(-1.0 / (decay * kRate));
  double fall = 1.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double env = t / attack;
    // The decay starts counting only here, so it begins at full level however long the attack was.
    if (t >= attack) {
      env = fall;
      fall *= step;
    }
    out[begin + i] +=
        static_cast<float>(filter.Process(rng.Bipolar()) * env * amp * EndTaper(i, length));
  }
}

void AddBell(Buffer& out, double start, double hz, double decay, double amp, double ratio,
             double index) {
  const std::size_t begin = Samples(start);
  const std::size_t length = Samples(decay * 6.0);
  Grow(out, begin + length);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The depth fades four times as fast as the tone: after one `decay` it is at e^-4, about 2%,
    // while the tone is still at 37%.
    const double modEnv = index * std::exp(-t / (decay * 0.25));
    const double env = std::min(1.0, t / 0.002) * std::exp(-t / decay) * EndTaper(i, length);
    const double mod = modEnv * std::sin(kTwoPi * hz * ratio * t);
    out[begin + i] += static_cast<float>(amp * env * std::sin(kTwoPi * hz * t + mod));
  }
}

void AddPluck(Buffer& out, double start, double hz, double decay, double amp, double brightnessHz,
              Oscillator::Wave wave) {
  const std::size_t begin = Samples(start);
  const std::size_t length = Samples(decay * 6.0);
  Grow(out, begin + length);
  Oscillator osc(wave);
  SweepLowPass filter;
  const double ampStep = std::exp(-1.0 / (decay * kRate));
  const double cutoffStep = std::exp(-1.0 / (decay * 0.35 * kRate));
  double decayEnv = 1.0, cutoffEnv = 1.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, t / 0.003) * decayEnv * EndTaper(i, length);
    // Falls towards the note's own pitch, not zero, so the fundamental is not swept away. With hz
    // 110 and brightnessHz 1000 it starts at 1110.
    const double cutoff = hz + brightnessHz * cutoffEnv;
    out[begin + i] += static_cast<float>(amp * env * filter.Process(osc.Next(hz), cutoff, 0.3));
    decayEnv *= ampStep;
    cutoffEnv *= cutoffStep;
  }
}

void AddSynthNote(Buffer& out, double start, double hz, double gate, const Adsr& env, double amp,
                  double cutoffHz, Oscillator::Wave wave, int voices, double detuneCents,
                  double vibratoDepth) {
  const std::size_t begin = Samples(start);
  const std::size_t length = Samples(env.Length(gate));
  Grow(out, begin + length);
  std::vector<Oscillator> oscs;
  std::vector<double> ratios;
  for (int v = 0; v < voices; ++v) {
    // Spreads voices evenly from -1 to 1: three voices at 9 cents sit at -9, 0 and +9. A lone
    // voice stays in tune and avoids dividing by zero.
    const double spread = voices == 1 ? 0.0 : (2.0 * v / (voices - 1) - 1.0);
    ratios.push_back(std::pow(2.0, spread * detuneCents / 1200.0));
    // Staggered phases keep the voices from all starting in step.
    oscs.emplace_back(wave, 0.37 * v);
  }
  Biquad filter(Biquad::Kind::LowPass, cutoffHz, 0.8);
  // Detuned voices add roughly by power, so the square root keeps loudness about even as voices
  // are added.
  const double norm = 1.0 / std::sqrt(static_cast<double>(voices));
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Vibrato fades in after the attack, as a player's would.
    const double vib = vibratoDepth > 0.0
                           ? 1.0 + vibratoDepth * std::min(1.0, std::max(0.0, t - 0.12) / 0.3) *
                                       std::sin(kTwoPi * 5.5 * t)
                           : 1.0;
    double s = 0.0;
    for (int v = 0; v < voices; ++v) s += oscs[v].Next(hz * ratios[v] * vib);
    out[begin + i] += static_cast<float>(amp * env.At(t, gate) * filter.Process(
                                                                    static_cast<float>(s * norm)));
  }
}

void AddSweptSine(Buffer& out, double start, double fromHz, double toHz, double glide,
                  double decay, double amp) {
  const std::size_t begin = Samples(start);
  const std::size_t length = Samples(decay * 7.0);
  Grow(out, begin + length);
  double phase = 0.0;
  const double glideStep = std::exp(-1.0 / (glide * kRate));
  const double decayStep = std::exp(-1.0 / (decay * kRate));
  double glideLeft = 1.0, level = 1.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = toHz + (fromHz - toHz) * glideLeft;
    // Phase is accumulated because the pitch moves; computing it as hz * t would bend the glide.
    phase += hz / kRate;
    if (phase >= 1.0) phase -= 1.0;
    const double env = std::min(1.0, t / 0.0008) * level * EndTaper(i, length);
    out[begin + i] += static_cast<float>(amp * env * std::sin(kTwoPi * phase));
    glideLeft *= glideStep;
    level *= decayStep;
  }
}

}  // namespace soundgen
