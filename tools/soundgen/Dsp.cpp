/*
 * Provides the parts that sounds are built from: filters, envelopes, oscillators, decaying
 * partials and a reverb, plus functions that mix, fade and level whole buffers. Filters,
 * oscillators and the reverb are fed one sample at a time and keep their state between calls, so
 * samples must arrive in order and each independent signal needs its own object. The buffer
 * functions edit in place, except for WithReverb, which returns a longer copy. Times and
 * frequencies are converted to samples through the shared kRate.
 */
#include "tools/soundgen/Dsp.h"

#include <algorithm>
#include <deque>

namespace soundgen {

// Only the coefficients change, not the filter's history, so it can be retuned in mid-signal. q
// must be above 0, and gainDb matters to Peak alone.
void Biquad::Set(Kind kind, double hz, double q, double gainDb) {
  // Staying under half the sample rate keeps sin(w), and with it alpha, above zero, which the
  // poles need to remain stable.
  hz = std::clamp(hz, 10.0, kRate * 0.49);
  const double w = kTwoPi * hz / kRate;
  const double cw = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
  switch (kind) {
    case Kind::LowPass:
      b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
      a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case Kind::HighPass:
      b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
      a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    // Scaling by alpha gives unity gain at the centre frequency whatever q is.
    case Kind::BandPass:
      b0 = alpha, b1 = 0, b2 = -alpha;
      a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
      break;
    case Kind::Peak: {
      // Divided by 40 rather than 20 because a acts in both numerator and denominator, so the gain
      // at the centre is a squared: 6 dB gives a of about 1.41 and a gain of about 2.
      const double a = std::pow(10.0, gainDb / 40.0);
      b0 = 1 + alpha * a, b1 = -2 * cw, b2 = 1 - alpha * a;
      a0 = 1 + alpha / a, a1 = -2 * cw, a2 = 1 - alpha / a;
      break;
    }
  }
  // Dividing by a0 makes the leading feedback coefficient 1, so it need not be stored.
  b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

float SweepLowPass::Process(float x, double cutoffHz, double resonance) {
  // Chamberlin state-variable filter, run twice per sample to stay stable up to high cutoffs.
  // 2 sin(x) with x at most 0.16 rad: the cubic term is all the accuracy a sweep needs, and
  // this runs for every sample of every pluck.
  const double w = std::numbers::pi * std::min(cutoffHz, kRate * 0.2) / (2.0 * kRate);
  const double f = 2.0 * (w - w * w * w / 6.0);
  // Resonance 0 gives a damping of 2. The cap at 0.95 leaves 0.1, so the damping never vanishes.
  const double damp = 2.0 * (1.0 - std::clamp(resonance, 0.0, 0.95));
  for (int i = 0; i < 2; ++i) {
    // The order matters: high uses the low just updated, and band uses that high.
    low_ += f * band_;
    const double high = x - low_ - damp * band_;
    band_ += f * high;
  }
  return static_cast<float>(low_);
}

// Computes the level from time alone, so it can be asked for any moment in any order. gate is when
// the release starts.
double Adsr::At(double t, double gate) const {
  if (t < 0) return 0.0;
  // With attack 0.1, decay 0.2 and sustain 0.5, time 0.2 is halfway through the decay and gives
  // 0.75. A zero attack or decay is skipped before its division.
  auto held = [&](double u) {
    if (u < attack) return u / attack;
    u -= attack;
    if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
    return sustain;
  };
  if (t < gate) return held(t);
  // The release starts from the level actually reached, so a note let go during its attack does
  // not jump.
  const double level = held(gate);
  const double r = (t - gate) / release;
  // The square makes the fall quick at first and gentle at the end: halfway through, a quarter of
  // the level is left.
  return r >= 1.0 ? 0.0 : level * (1.0 - r) * (1.0 - r);
}

namespace {
// Correction that rounds off a waveform's jump within one sample on either side of the wrap, which
// reduces aliasing. t is the phase from 0 to 1 and dt its step per sample. At t = 0 it returns -1,
// which moves a saw from -1 to 0, the middle of its jump.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

float Oscillator::Next(double hz) {
  const double dt = hz / kRate;
  double v = 0.0;
  switch (wave_) {
    case Wave::Sine: v = std::sin(kTwoPi * phase_); break;
    case Wave::Saw: v = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt); break;
    case Wave::Square:
    case Wave::Triangle: {
      v = phase_ < 0.5 ? 1.0 : -1.0;
      v += PolyBlep(phase_, dt);
      // The falling edge sits half a cycle later, so the phase is shifted by 0.5 and the
      // correction has the opposite sign.
      v -= PolyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
      // Half a cycle of dt * v sums to 0.5, and the factor 4 turns that into the full swing from
      // -1 to 1. The leak slowly drains any offset.
      if (wave_ == Wave::Triangle) {
        // Leaky integration of the band-limited square.
        triangle_ = dt * v * 4.0 + (1.0 - dt * 0.5) * triangle_;
        v = triangle_;
      }
      break;
    }
  }
  phase_ += dt;
  // One subtraction is enough while hz stays below kRate.
  if (phase_ >= 1.0) phase_ -= 1.0;
  return static_cast<float>(v);
}

void AddMode(Buffer& out, std::size_t start, double hz, double decaySeconds, double amplitude,
             double phase) {
  // The inner min stops the unsigned subtraction from wrapping when start lies past the end, in
  // which case nothing is added. After seven decay times the level is e^-7, about 0.0009, and
  // EndTaper shapes the end.
  const std::size_t length = std::min(out.size() - std::min(out.size(), start),
                                      Samples(decaySeconds * 7.0));
  // Recursive oscillator and decay: cheap, and exact enough for a few seconds.
  const double w = kTwoPi * hz / kRate;
  const double decayPerSample = std::exp(-1.0 / (decaySeconds * kRate));
  double c = std::cos(phase), s = std::sin(phase);
  const double cw = std::cos(w), sw = std::sin(w);
  double env = amplitude;
  for (std::size_t i = 0; i < length; ++i) {
    out[start + i] += static_cast<float>(env * s * EndTaper(i, length));
    // Rotates the pair (c, s) by w. The new cosine waits in nc because the sine still needs the
    // old one.
    const double nc = c * cw - s * sw;
    s = s * cw + c * sw;
    c = nc;
    env *= decayPerSample;
  }
}

// A roomSize from 0 to 1 gives a feedback of 0.7 to 0.98, below 1 so that echoes die away.
// stereoSpread lengthens every delay line, which lets a second channel sound different.
Reverb::Reverb(double roomSize, double damping, int stereoSpread)
    : feedback_(static_cast<float>(0.7 + 0.28 * roomSize)),
      damping_(static_cast<float>(damping * 0.4)) {
  static constexpr int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr int kAllPasses[] = {556, 441, 341, 225};
  for (int length : kCombs) combs_.push_back({std::vector<float>(length + stereoSpread, 0.0f)});
  for (int length : kAllPasses)
    allPasses_.push_back({std::vector<float>(length + stereoSpread, 0.0f)});
}

float Reverb::Process(float x) {
  float out = 0.0f;
  const float input = x * 0.015f;
  // The combs run side by side on the same input and are summed. Reading before writing makes the
  // delay equal to the line's length, and the low-pass in store dulls each further echo.
  for (auto& comb : combs_) {
    const float y = comb.line[comb.pos];
    comb.store = y * (1.0f - damping_) + comb.store * damping_;
    comb.line[comb.pos] = input + comb.store * feedback_;
    if (++comb.pos == comb.line.size()) comb.pos = 0;
    out += y;
  }
  // These run in series, each smearing the echoes of the one before.
  for (auto& ap : allPasses_) {
    const float buffered = ap.line[ap.pos];
    ap.line[ap.pos] = out + buffered * 0.5f;
    out = buffered - out;
    if (++ap.pos == ap.line.size()) ap.pos = 0;
  }
  return out;
}

Buffer WithReverb(const Buffer& dry, double roomSize, double damping, double wet,
                  double tailSeconds) {
  Buffer out(dry.size() + Samples(tailSeconds), 0.0f);
  Reverb reverb(roomSize, damping);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Silence is fed after the dry sound ends so the tail can ring out.
    const float x = i < dry.size() ? dry[i] : 0.0f;
    // wet lowers the dry part by only half its amount: 0.3 keeps 0.85 of it.
    out[i] = static_cast<float>(x * (1.0 - wet * 0.5) + reverb.Process(x) * wet);
  }
  return out;
}

// Adds to what is there and grows the target with silence if needed. The two buffers must be
// different objects, since growing one would otherwise grow both.
void Mix(Buffer& into, const Buffer& from, std::size_t offset, double gain) {
  if (into.size() < offset + from.size()) into.resize(offset + from.size(), 0.0f);
  for (std::size_t i = 0; i < from.size(); ++i)
    into[offset + i] += static_cast<float>(from[i] * gain);
}

void FadeEdges(Buffer& buffer, double inSeconds, double outSeconds) {
  const std::size_t in = std::min(buffer.size(), Samples(inSeconds));
  const std::size_t out = std::min(buffer.size(), Samples(outSeconds));
  // The first and last samples become exactly 0. In a buffer shorter than both fades together they
  // overlap and multiply.
  for (std::size_t i = 0; i < in; ++i) buffer[i] *= static_cast<float>(i) / in;
  for (std::size_t i = 0; i < out; ++i)
    buffer[buffer.size() - 1 - i] *= static_cast<float>(i) / out;
}

void RemoveDc(Buffer& buffer) {
  // Gentle 20 Hz high-pass: one pole and one zero.
  const double r = 1.0 - kTwoPi * 20.0 / kRate;
  double prevX = 0, prevY = 0;
  for (float& s : buffer) {
    // A constant input cancels in s - prevX, so its offset shrinks by r per sample. prevX must
    // take s before it is overwritten.
    const double y = s - prevX + r * prevY;
    prevX = s;
    prevY = y;
    s = static_cast<float>(y);
  }
}

double Peak(const Buffer& buffer) {
  double peak = 0.0;
  for (float s : buffer) peak = std::max(peak, static_cast<double>(std::fabs(s)));
  return peak;
}

void NormalizePeak(Buffer& buffer, double peakDb) {
  const double peak = Peak(buffer);
  // Silent or empty buffers stay as they are, which avoids a division by zero.
  if (peak <= 0.0) return;
  const double gain = DbToGain(peakDb) / peak;
  for (float& s : buffer) s = static_cast<float>(s * gain);
}

// Both channels must be equally long. They share one gain, so the stereo balance does not shift
// when a peak is held down.
void LimitPeaks(Stereo& audio, double ceiling, double lookAheadSeconds, double releaseSeconds) {
  const std::size_t n = audio.left.size();
  const std::size_t look = std::max<std::size_t>(1, Samples(lookAheadSeconds));
  // Gain each sample needs on its own, then the minimum over the look-ahead window (a
  // monotonic deque keeps that linear), then a release that never rises faster than allowed.
  std::vector<float> need(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double peak = std::max(std::fabs(audio.left[i]), std::fabs(audio.right[i]));
    // With a ceiling of 0.9, a peak of 1.2 needs a gain of 0.75.
    need[i] = static_cast<float>(peak > ceiling ? ceiling / peak : 1.0);
  }
  std::deque<std::size_t> window;
  const double recover = 1.0 - std::exp(-1.0 / (releaseSeconds * kRate));
  double gain = 1.0;
  // Fast enough to fall from 1 to 0 within the look-ahead: over 100 samples, a drop to 0.75 takes
  // 25.
  const double attackStep = 1.0 / static_cast<double>(look);
  double target = 1.0;
  // Output trails input by look samples, so the loop runs that much longer to finish the end of
  // the sound.
  for (std::size_t i = 0; i < n + look; ++i) {
    if (i < n) {
      while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
      window.push_back(i);
    }
    if (i < look) continue;
    const std::size_t at = i - look;
    while (!window.empty() && window.front() < at) window.pop_front();
    // Needs rise from front to back in the window, so the front is the smallest gain required
    // ahead.
    target = window.empty() ? 1.0 : need[window.front()];
    if (target < gain) {
      gain = std::max(target, gain - attackStep);
    } else {
      gain += (target - gain) * recover;
    }
    // The ramp down may not have reached a sudden peak; the sample itself is never let over.
    const double g = std::min(gain, static_cast<double>(need[at]));
    audio.left[at] = static_cast<float>(audio.left[at] * g);
    audio.right[at] = static_cast<float>(audio.right[at] * g);
  }
}

}  // namespace soundgen
