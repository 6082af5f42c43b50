#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

// Building blocks for the synthesised sounds. Everything is plain float mono buffers at one
// rate; randomness comes from seeded generators so every build writes the same bytes.
namespace soundgen {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<float>;

struct Stereo {
  Buffer left;
  Buffer right;
};

inline std::size_t Samples(double seconds) {
  return static_cast<std::size_t>(std::llround(seconds * kRate));
}
inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

// xorshift64*: small, fast and the same on every machine.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // Uniform in [-1, 1).
  float Bipolar() { return static_cast<float>((Next() >> 40) * (2.0 / 16777216.0) - 1.0); }
  float Unit() { return static_cast<float>((Next() >> 40) * (1.0 / 16777216.0)); }

 private:
  std::uint64_t state_;
};

// RBJ biquad filters.
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass, Peak };
  Biquad() = default;
  Biquad(Kind kind, double hz, double q, double gainDb = 0.0) { Set(kind, hz, q, gainDb); }
  void Set(Kind kind, double hz, double q, double gainDb = 0.0);
  float Process(float x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

// A state-variable low-pass whose cutoff may change every sample (filter sweeps, plucks).
class SweepLowPass {
 public:
  float Process(float x, double cutoffHz, double resonance = 0.2);

 private:
  double low_ = 0, band_ = 0;
};

// Attack, decay, sustain level, release; `gate` is how long the note is held.
struct Adsr {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
  double At(double t, double gate) const;
  double Length(double gate) const { return gate + release; }
};

// Band-limited oscillators (PolyBLEP) so the high notes do not alias.
class Oscillator {
 public:
  enum class Wave { Sine, Saw, Square, Triangle };
  explicit Oscillator(Wave wave, double phase = 0.0) : wave_(wave), phase_(phase) {}
  float Next(double hz);

 private:
  Wave wave_;
  double phase_;
  double triangle_ = 0.0;
};

// 1 for most of a voice, falling to 0 over its last fifth, so a decaying voice that is cut at
// its computed length ends without a step.
inline double EndTaper(std::size_t i, std::size_t length) {
  const std::size_t fade = length / 5;
  const std::size_t left = length - i;
  return left >= fade || fade == 0 ? 1.0 : static_cast<double>(left) / fade;
}

// A damped sine: the ring of one mode of a struck body.
void AddMode(Buffer& out, std::size_t start, double hz, double decaySeconds, double amplitude,
             double phase = 0.0);

// Freeverb-style room: parallel combs then series all-passes.
class Reverb {
 public:
  Reverb(double roomSize, double damping, int stereoSpread = 0);
  float Process(float x);

 private:
  struct Comb {
    std::vector<float> line;
    std::size_t pos = 0;
    float store = 0;
  };
  struct AllPass {
    std::vector<float> line;
    std::size_t pos = 0;
  };
  std::vector<Comb> combs_;
  std::vector<AllPass> allPasses_;
  float feedback_;
  float damping_;
};

// Mixes a mono buffer through a room; `wet` is the reverb's share.
Buffer WithReverb(const Buffer& dry, double roomSize, double damping, double wet,
                  double tailSeconds);
void Mix(Buffer& into, const Buffer& from, std::size_t offset, double gain = 1.0);
void FadeEdges(Buffer& buffer, double inSeconds, double outSeconds);
void RemoveDc(Buffer& buffer);
double Peak(const Buffer& buffer);
void NormalizePeak(Buffer& buffer, double peakDb);
// A look-ahead peak limiter: gain drops before a peak arrives and recovers slowly after it,
// which keeps drums from forcing the whole track quiet.
void LimitPeaks(Stereo& audio, double ceiling, double lookAheadSeconds, double releaseSeconds);

}  // namespace soundgen
