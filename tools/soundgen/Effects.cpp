#include "tools/soundgen/Effects.h"

#include <functional>

#include "tools/soundgen/Instruments.h"

namespace soundgen {
namespace {

using Kind = Biquad::Kind;
using Wave = Oscillator::Wave;

// A basketball on a hardwood floor: the ball's low thud with its pitch falling as it leaves
// the floor, a short slap of the skin, then the boards' own ringing modes.
Buffer BallBounce() {
  Buffer b;
  AddSweptSine(b, 0.0, 210.0, 92.0, 0.025, 0.075, 0.9);
  AddNoiseBurst(b, 0.0, 0.0005, 0.006, Biquad(Kind::BandPass, 2400, 0.9), 0.9, 11);
  AddNoiseBurst(b, 0.0, 0.001, 0.03, Biquad(Kind::LowPass, 700, 0.7), 0.5, 12);
  const double modes[][3] = {{186, 0.09, 0.35}, {431, 0.06, 0.22}, {877, 0.04, 0.12},
                             {1342, 0.028, 0.08}, {2115, 0.018, 0.05}, {3020, 0.012, 0.03}};
  for (auto& m : modes) AddMode(b, Samples(0.0015), m[0], m[1], m[2]);
  return WithReverb(b, 0.35, 0.5, 0.12, 0.25);
}

// A press that goes forward: a tight click and a small rising wooden "pop".
Buffer ClickForward() {
  Buffer b;
  AddNoiseBurst(b, 0.0, 0.0003, 0.003, Biquad(Kind::BandPass, 3500, 1.2), 0.6, 21);
  AddSweptSine(b, 0.0, 620.0, 940.0, 0.02, 0.035, 0.7);
  AddMode(b, 0, 1880, 0.02, 0.2);
  AddBell(b, 0.012, 1397.0, 0.05, 0.18, 2.0, 1.0);
  return WithReverb(b, 0.2, 0.6, 0.08, 0.12);
}

// Going back: the same family, darker and falling.
Buffer ClickBack() {
  Buffer b;
  AddNoiseBurst(b, 0.0, 0.0003, 0.003, Biquad(Kind::BandPass, 2600, 1.2), 0.55, 31);
  AddSweptSine(b, 0.0, 820.0, 470.0, 0.025, 0.04, 0.75);
  AddMode(b, 0, 1240, 0.018, 0.18);
  return WithReverb(b, 0.2, 0.6, 0.08, 0.12);
}

// A soft double tock, like a switch being flipped.
Buffer ClickPause() {
  Buffer b;
  for (int i = 0; i < 2; ++i) {
    const double t = i * 0.045;
    AddNoiseBurst(b, t, 0.0003, 0.004, Biquad(Kind::BandPass, 2000, 1.0), 0.4, 41 + i);
    AddMode(b, Samples(t), i == 0 ? 720 : 560, 0.025, 0.55);
    AddMode(b, Samples(t), i == 0 ? 1710 : 1330, 0.012, 0.2);
  }
  return WithReverb(b, 0.2, 0.6, 0.08, 0.12);
}

// A light, high "ti".
Buffer ClickTi() {
  Buffer b;
  AddNoiseBurst(b, 0.0, 0.0002, 0.002, Biquad(Kind::HighPass, 5000, 0.7), 0.35, 51);
  AddMode(b, 0, 2640, 0.018, 0.6);
  AddMode(b, 0, 5310, 0.008, 0.15);
  return WithReverb(b, 0.15, 0.6, 0.06, 0.1);
}

// A tab or segment changing: a crisp dry "ka" of a small hard object.
Buffer ClickKa() {
  Buffer b;
  AddNoiseBurst(b, 0.0, 0.0003, 0.009, Biquad(Kind::BandPass, 2300, 2.5), 1.0, 61);
  AddMode(b, 0, 1150, 0.014, 0.35);
  AddMode(b, 0, 3150, 0.007, 0.2);
  return WithReverb(b, 0.15, 0.6, 0.05, 0.1);
}

// The countdown: a woodblock, so it cuts through the music without sounding like an alarm.
Buffer CountdownTick() {
  Buffer b;
  AddNoiseBurst(b, 0.0, 0.0002, 0.002, Biquad(Kind::BandPass, 4000, 1.0), 0.4, 71);
  AddMode(b, 0, 1760, 0.03, 0.7);
  AddMode(b, 0, 2930, 0.015, 0.25);
  AddMode(b, 0, 4450, 0.007, 0.1);
  return WithReverb(b, 0.3, 0.5, 0.1, 0.2);
}

// An arena horn: two detuned saws a tritone-ish apart, driven into a soft clip and then
// rounded off, with the slight warble of a real horn.
Buffer TimeUpBuzzer() {
  Buffer b(Samples(1.15), 0.0f);
  Oscillator a(Wave::Saw), c(Wave::Saw, 0.3), sub(Wave::Square, 0.1);
  Biquad tone(Kind::LowPass, 2600, 0.9), body(Kind::Peak, 700, 1.2, 5.0);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double wobble = 1.0 + 0.004 * std::sin(kTwoPi * 7.0 * t);
    double s = 0.5 * a.Next(196.0 * wobble) + 0.45 * c.Next(277.2 * wobble) +
               0.35 * sub.Next(98.0 * wobble);
    s = std::tanh(2.2 * s);
    const double env = std::min(1.0, t / 0.012) * (t > 1.0 ? std::max(0.0, 1.0 - (t - 1.0) / 0.12) : 1.0);
    b[i] = static_cast<float>(env * body.Process(tone.Process(static_cast<float>(s))));
  }
  return WithReverb(b, 0.5, 0.5, 0.12, 0.5);
}

// Stage cleared: a bright rising arpeggio on bells and plucks, landing on a held major chord.
Buffer JingleCompleted() {
  Buffer b;
  const double notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    AddBell(b, i * 0.11, MidiHz(notes[i] + 12), 0.5, 0.25);
    AddPluck(b, i * 0.11, MidiHz(notes[i]), 0.25, 0.35, 3500);
  }
  const Adsr pad{0.02, 0.3, 0.6, 0.5};
  for (double n : {60.0, 64.0, 67.0, 72.0, 74.0})
    AddSynthNote(b, 0.44, MidiHz(n), 0.8, pad, 0.16, 3200, Wave::Saw, 3, 9.0);
  AddBell(b, 0.44, MidiHz(88), 0.8, 0.2, 3.5, 2.0);
  return WithReverb(b, 0.7, 0.4, 0.3, 1.2);
}

// Stage failed: a muted horn sliding down four steps, the last one drooping.
Buffer JingleFailed() {
  Buffer b;
  const double notes[] = {67, 66, 65, 64};
  const Adsr horn{0.04, 0.1, 0.8, 0.15};
  for (int i = 0; i < 4; ++i) {
    const double start = i * 0.32;
    const double gate = i == 3 ? 0.75 : 0.24;
    AddSynthNote(b, start, MidiHz(notes[i]), gate, horn, 0.45, i == 3 ? 900 : 1300, Wave::Saw, 2,
                 6.0, i == 3 ? 0.012 : 0.0);
    AddSynthNote(b, start, MidiHz(notes[i] - 12), gate, horn, 0.25, 600, Wave::Square, 1);
  }
  return WithReverb(b, 0.55, 0.5, 0.22, 1.0);
}

// The final result: a short brass fanfare (short, short, long) on I-IV-V-I, then sparkle.
Buffer JingleResult() {
  Buffer b;
  struct Stab {
    double start, gate;
    std::vector<double> chord;
  };
  const std::vector<Stab> stabs = {{0.0, 0.12, {60, 64, 67, 72}},
                                   {0.18, 0.12, {60, 65, 69, 72}},
                                   {0.36, 0.3, {62, 67, 71, 74}},
                                   {0.78, 1.1, {60, 64, 67, 72, 76}}};
  const Adsr brass{0.03, 0.15, 0.75, 0.3};
  for (const Stab& s : stabs) {
    for (double n : s.chord) AddSynthNote(b, s.start, MidiHz(n), s.gate, brass, 0.13, 2400, Wave::Saw, 3, 7.0);
    AddSynthNote(b, s.start, MidiHz(s.chord[0] - 24), s.gate, brass, 0.3, 500, Wave::Square, 1);
  }
  const double sparkle[] = {84, 88, 91, 96, 100};
  for (int i = 0; i < 5; ++i) AddBell(b, 0.8 + i * 0.07, MidiHz(sparkle[i]), 0.6, 0.12);
  AddNoiseBurst(b, 0.78, 0.02, 0.5, Biquad(Kind::HighPass, 6000, 0.7), 0.18, 81);
  AddSweptSine(b, 0.78, 120, 55, 0.04, 0.2, 0.5);
  return WithReverb(b, 0.75, 0.4, 0.3, 1.5);
}

// A goal: two bright bell strikes a fifth apart with a shimmer on top.
Buffer GoalChime() {
  Buffer b;
  AddBell(b, 0.0, MidiHz(88), 0.3, 0.5, 3.5, 2.2);
  AddBell(b, 0.09, MidiHz(95), 0.38, 0.45, 3.5, 2.2);
  AddBell(b, 0.09, MidiHz(107), 0.2, 0.08, 1.41, 1.0);
  AddBell(b, 0.0, MidiHz(76), 0.25, 0.2, 1.0, 1.5);
  return WithReverb(b, 0.55, 0.4, 0.22, 0.8);
}

// A ball launched: air rushing past, a band of noise sweeping up, over a soft hand "thup".
Buffer ShotWhoosh() {
  Buffer b(Samples(0.36), 0.0f);
  Rng rng(91);
  SweepLowPass low;
  Biquad high(Kind::HighPass, 300, 0.7);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double cutoff = 600.0 + 3600.0 * std::min(1.0, t / 0.16);
    const double env = std::min(1.0, t / 0.05) * std::exp(-std::max(0.0, t - 0.05) / 0.07);
    b[i] = static_cast<float>(0.8 * env * high.Process(low.Process(rng.Bipolar(), cutoff, 0.6)));
  }
  AddSweptSine(b, 0.0, 160.0, 90.0, 0.02, 0.03, 0.45);
  AddNoiseBurst(b, 0.0, 0.0005, 0.008, Biquad(Kind::LowPass, 1200, 0.7), 0.4, 92);
  return WithReverb(b, 0.3, 0.5, 0.1, 0.2);
}

// A clean swish through the net: bright noise that flutters as the strands brush the ball,
// loudest a moment after the ball enters and trailing off below.
Buffer NetSwish() {
  Buffer b(Samples(0.5), 0.0f);
  Rng rng(101), flutterRng(102);
  Biquad band(Kind::BandPass, 5200, 0.8), high(Kind::HighPass, 1800, 0.7),
      air(Kind::Peak, 8500, 1.0, 4.0);
  double flutter = 1.0, flutterTarget = 1.0;
  std::size_t nextGrain = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    if (i >= nextGrain) {
      flutterTarget = 0.45 + 0.55 * flutterRng.Unit();
      nextGrain = i + Samples(0.012 + 0.014 * flutterRng.Unit());
    }
    flutter += (flutterTarget - flutter) * 0.004;
    const double env = std::min(1.0, t / 0.03) * std::exp(-std::max(0.0, t - 0.06) / 0.11);
    const float n = rng.Bipolar();
    b[i] = static_cast<float>(env * flutter * air.Process(band.Process(high.Process(n)) * 1.6f));
  }
  return WithReverb(b, 0.35, 0.5, 0.12, 0.3);
}

// Combo stingers: each step up is higher, longer and fuller than the one before.
Buffer ComboStinger(int level) {
  Buffer b;
  static const std::vector<std::vector<double>> arps = {
      {72, 76, 79}, {74, 78, 81, 86}, {76, 80, 83, 88, 92}, {79, 83, 86, 91, 95, 98}};
  const auto& notes = arps[level];
  const double step = 0.065 - 0.005 * level;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    AddPluck(b, i * step, MidiHz(notes[i]), 0.22 + 0.03 * level, 0.35, 4000 + 800 * level);
    AddBell(b, i * step, MidiHz(notes[i] + 12), 0.35 + 0.05 * level, 0.16);
  }
  const double end = notes.size() * step;
  if (level >= 1) {
    const Adsr pad{0.01, 0.2, 0.5, 0.35};
    for (double n : {notes[0] - 12, notes[1] - 12, notes[2] - 12})
      AddSynthNote(b, end - step, MidiHz(n), 0.3 + 0.1 * level, pad, 0.1 + 0.03 * level, 2500 + 600 * level,
                   Wave::Saw, 3, 9.0);
  }
  if (level >= 2) AddNoiseBurst(b, end - step, 0.08, 0.25, Biquad(Kind::HighPass, 7000, 0.7), 0.1 * level, 111 + level);
  if (level == 3) AddBell(b, end, MidiHz(103), 0.8, 0.15, 3.5, 2.0);
  return WithReverb(b, 0.6 + 0.05 * level, 0.4, 0.22 + 0.03 * level, 1.0);
}

// Unlock: a latch clacking open, then a rising shimmer.
Buffer UnlockSound() {
  Buffer b;
  for (int i = 0; i < 2; ++i) {
    const double t = i * 0.06;
    AddNoiseBurst(b, t, 0.0003, 0.006, Biquad(Kind::BandPass, 3000, 1.5), 0.6, 121 + i);
    for (double hz : {2310.0, 3720.0, 5140.0}) AddMode(b, Samples(t), hz * (i ? 0.92 : 1.0), 0.03, 0.12);
  }
  const double notes[] = {84, 88, 91, 96};
  for (int i = 0; i < 4; ++i) AddBell(b, 0.16 + i * 0.07, MidiHz(notes[i]), 0.45, 0.3, 3.5, 1.8);
  AddNoiseBurst(b, 0.16, 0.15, 0.2, Biquad(Kind::HighPass, 8000, 0.7), 0.08, 125);
  return WithReverb(b, 0.6, 0.4, 0.25, 0.9);
}

// Refused: two short low buzzes stepping down. Rounded so it is clear but not harsh.
Buffer ErrorSound() {
  Buffer b;
  const Adsr env{0.006, 0.05, 0.8, 0.04};
  AddSynthNote(b, 0.0, 233.1, 0.11, env, 0.5, 1400, Wave::Square, 2, 10.0);
  AddSynthNote(b, 0.16, 185.0, 0.16, env, 0.5, 1200, Wave::Square, 2, 10.0);
  return WithReverb(b, 0.3, 0.5, 0.1, 0.25);
}

struct Recipe {
  const char* name;
  std::function<Buffer()> make;
  double peakDb;  // clicks sit lower than jingles so a busy moment is not all clicks
};

}  // namespace

std::vector<Effect> RenderEffects() {
  const std::vector<Recipe> recipes = {
      {"BallDon", BallBounce, -2.0},
      {"ButtonOn", ClickForward, -5.0},
      {"ButtonBack", ClickBack, -5.0},
      {"ButtonPause", ClickPause, -5.0},
      {"Completed", JingleCompleted, -2.0},
      {"Failed", JingleFailed, -3.0},
      {"Result", JingleResult, -2.0},
      {"GoalIn", GoalChime, -2.5},
      {"Shot", ShotWhoosh, -5.0},
      {"Swish", NetSwish, -3.0},
      {"TimeCount", CountdownTick, -3.0},
      {"TimeUp", TimeUpBuzzer, -3.0},
      {"GoodNormal", [] { return ComboStinger(0); }, -3.5},
      {"GoodUp", [] { return ComboStinger(1); }, -3.0},
      {"ExcellentNormal", [] { return ComboStinger(2); }, -2.5},
      {"ExcellentUp", [] { return ComboStinger(3); }, -2.0},
      {"ButtonTi", ClickTi, -6.0},
      {"Ka", ClickKa, -6.0},
      {"Unlock", UnlockSound, -2.5},
      {"Error", ErrorSound, -4.0},
  };
  std::vector<Effect> effects;
  for (const Recipe& r : recipes) {
    Buffer b = r.make();
    RemoveDc(b);
    // Trim what the reverb left below hearing, then fade so no effect ends on a step.
    std::size_t end = b.size();
    const double floor = Peak(b) * DbToGain(-56.0);
    while (end > Samples(0.05) && std::fabs(b[end - 1]) < floor) --end;
    b.resize(end);
    FadeEdges(b, 0.0005, std::min(0.06, b.size() * 0.2 / kRate));
    NormalizePeak(b, r.peakDb);
    effects.push_back({r.name, std::move(b)});
  }
  return effects;
}

}  // namespace soundgen
