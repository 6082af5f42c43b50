#include "tools/soundgen/Music.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tools/soundgen/Instruments.h"

namespace soundgen {
namespace {

using Kind = Biquad::Kind;
using Wave = Oscillator::Wave;

// Ringing past the song's end (reverb, delay, releases) is folded back onto its start, so the
// loop point sounds like any other bar line.
constexpr double kTailSeconds = 6.0;

double Beat(double beats) { return beats * kSecondsPerBeat; }

struct Chord {
  int bass;                // bass root, MIDI
  std::vector<int> notes;  // voicing for the pad and the arpeggio
};

Chord ChordNamed(const std::string& name) {
  if (name == "Am") return {45, {57, 60, 64}};
  if (name == "F") return {41, {57, 60, 65}};
  if (name == "C") return {48, {55, 60, 64}};
  if (name == "G") return {43, {55, 59, 62}};
  if (name == "Em") return {40, {55, 59, 64}};
  if (name == "E") return {40, {56, 59, 64}};
  return {38, {57, 62, 65}};  // Dm
}

// One chord per bar. Sections of eight: A, B, a breakdown that builds, then from bar 24 (where
// the game comes in) A and B at full strength, a new C, and a four-bar turn back into A.
const std::array<const char*, kBars> kProgression = {
    "Am", "F", "C", "G", "Am", "F", "C", "G",   // A
    "F", "G", "Em", "Am", "F", "G", "E", "E",   // B
    "Dm", "Am", "F", "G", "Dm", "Am", "F", "E", // breakdown
    "Am", "F", "C", "G", "Am", "F", "C", "G",   // A, full
    "F", "G", "Em", "Am", "F", "G", "E", "E",   // B, full
    "Dm", "G", "C", "Am", "Dm", "G", "E", "Am", // C
    "F", "G", "Em", "E"};                       // turnaround

enum class Part { A, B, Breakdown, FullA, FullB, C, Turn };

Part PartOfBar(int bar) {
  if (bar < 8) return Part::A;
  if (bar < 16) return Part::B;
  if (bar < 24) return Part::Breakdown;
  if (bar < 32) return Part::FullA;
  if (bar < 40) return Part::FullB;
  if (bar < 48) return Part::C;
  return Part::Turn;
}

bool IsFull(Part p) { return p == Part::FullA || p == Part::FullB || p == Part::C; }

struct Note {
  double beat, length;
  int pitch;
};

// Melodies, in beats from the start of their eight-bar section.
const std::vector<Note> kMelodyA = {
    {0, 0.5, 76}, {0.5, 0.5, 81}, {1, 1, 84}, {2, 0.5, 83}, {2.5, 0.5, 81}, {3, 1, 79},
    {4, 1.5, 81}, {5.5, 0.5, 77}, {6, 0.5, 81}, {6.5, 1.5, 84},
    {8, 0.5, 79}, {8.5, 0.5, 76}, {9, 1, 79}, {10, 0.5, 84}, {10.5, 0.5, 83}, {11, 1, 79},
    {12, 1.5, 86}, {13.5, 0.5, 83}, {14, 1, 79},
    {16, 0.5, 76}, {16.5, 0.5, 81}, {17, 1, 84}, {18, 0.5, 83}, {18.5, 0.5, 81}, {19, 1, 79},
    {20, 1.5, 81}, {21.5, 0.5, 77}, {22, 0.5, 81}, {22.5, 1.5, 84},
    {24, 0.5, 79}, {24.5, 0.5, 76}, {25, 1, 79}, {26, 0.5, 84}, {26.5, 0.5, 83}, {27, 1, 79},
    {28, 0.5, 83}, {28.5, 0.5, 84}, {29, 1, 86}, {30, 2, 88}};

const std::vector<Note> kMelodyB = {
    {0, 1, 84}, {1, 0.5, 81}, {1.5, 0.5, 84}, {2, 1.5, 89}, {3.5, 0.5, 88},
    {4, 1, 86}, {5, 0.5, 83}, {5.5, 0.5, 86}, {6, 2, 91},
    {8, 0.5, 88}, {8.5, 0.5, 86}, {9, 1, 83}, {10, 0.5, 79}, {10.5, 0.5, 83}, {11, 1, 88},
    {12, 1.5, 84}, {13.5, 0.5, 83}, {14, 2, 81},
    {16, 0.5, 81}, {16.5, 0.5, 84}, {17, 1, 89}, {18, 0.5, 88}, {18.5, 0.5, 84}, {19, 1, 81},
    {20, 0.5, 83}, {20.5, 0.5, 86}, {21, 1, 91}, {22, 0.5, 89}, {22.5, 0.5, 86}, {23, 1, 83},
    {24, 1, 80}, {25, 1, 83}, {26, 1, 88}, {27, 1, 86},
    {28, 2, 83}, {30, 1, 80}, {31, 1, 76}};

const std::vector<Note> kMelodyC = {
    {0, 0.5, 77}, {0.5, 0.5, 81}, {1, 0.5, 86}, {1.5, 0.5, 81}, {2, 1, 89}, {3, 1, 88},
    {4, 0.5, 86}, {4.5, 0.5, 83}, {5, 0.5, 79}, {5.5, 0.5, 83}, {6, 2, 86},
    {8, 0.5, 88}, {8.5, 0.5, 91}, {9, 0.5, 88}, {9.5, 0.5, 84}, {10, 1, 79}, {11, 1, 84},
    {12, 3, 81},
    {16, 0.5, 77}, {16.5, 0.5, 81}, {17, 0.5, 86}, {17.5, 0.5, 81}, {18, 1, 89}, {19, 1, 88},
    {20, 0.5, 86}, {20.5, 0.5, 89}, {21, 1, 91}, {22, 1, 89}, {23, 1, 86},
    {24, 1, 88}, {25, 0.5, 86}, {25.5, 0.5, 83}, {26, 1, 80}, {27, 1, 83},
    {28, 2, 81}, {30, 0.5, 76}, {30.5, 0.5, 81}, {31, 1, 84}};

// The last bar's run up into the first bar's E.
const std::vector<Note> kTurnRun = {{12, 0.5, 64}, {12.5, 0.5, 68}, {13, 0.5, 71},
                                    {13.5, 0.5, 74}, {14, 0.5, 76}, {14.5, 0.5, 80},
                                    {15, 1, 83}};

// ---- drums -------------------------------------------------------------------------------

void Kick(Buffer& out, double t, double amp) {
  AddSweptSine(out, t, 165.0, 48.0, 0.028, 0.22, amp);
  AddNoiseBurst(out, t, 0.0003, 0.004, Biquad(Kind::BandPass, 3200, 1.0), amp * 0.25,
                static_cast<std::uint64_t>(t * 1000) + 1);
}

void Snare(Buffer& out, double t, double amp) {
  AddSweptSine(out, t, 240.0, 185.0, 0.01, 0.05, amp * 0.55);
  AddNoiseBurst(out, t, 0.0008, 0.11, Biquad(Kind::BandPass, 3800, 0.6), amp * 0.9,
                static_cast<std::uint64_t>(t * 1000) + 7);
  AddNoiseBurst(out, t, 0.0005, 0.035, Biquad(Kind::HighPass, 7000, 0.7), amp * 0.4,
                static_cast<std::uint64_t>(t * 1000) + 9);
}

void Hat(Buffer& out, double t, double amp, bool open) {
  AddNoiseBurst(out, t, 0.0004, open ? 0.12 : 0.022, Biquad(Kind::HighPass, 8000, 0.8), amp,
                static_cast<std::uint64_t>(t * 1000) + 3);
}

void Crash(Buffer& out, double t, double amp) {
  AddNoiseBurst(out, t, 0.001, 0.55, Biquad(Kind::HighPass, 4500, 0.6), amp,
                static_cast<std::uint64_t>(t * 1000) + 5);
  for (double hz : {3150.0, 4720.0, 6390.0, 8210.0}) AddMode(out, Samples(t), hz, 0.4, amp * 0.03);
}

void RenderDrums(Buffer& kick, Buffer& snare, Buffer& hats, Buffer& crash) {
  for (int bar = 0; bar < kBars; ++bar) {
    const Part part = PartOfBar(bar);
    const double b0 = bar * 4.0;
    const bool lastOfSection = bar % 8 == 7;
    if (bar % 8 == 0) Crash(crash, Beat(b0), part == Part::A ? 0.35 : 0.5);

    // Kick: four on the floor, except the first half of the breakdown, which drops it.
    const bool kickOn = !(part == Part::Breakdown && bar < 20);
    if (kickOn) {
      for (int q = 0; q < 4; ++q) Kick(kick, Beat(b0 + q), 1.0);
      if (IsFull(part) && bar % 2 == 1) Kick(kick, Beat(b0 + 3.5), 0.6);
    }

    // Snare on two and four; the breakdown's second half rolls up into the entry bar.
    if (part == Part::Breakdown) {
      if (bar == 20 || bar == 21) {
        Snare(snare, Beat(b0 + 1), 0.6);
        Snare(snare, Beat(b0 + 3), 0.6);
      } else if (bar == 22) {
        for (int e = 0; e < 8; ++e) Snare(snare, Beat(b0 + e * 0.5), 0.35 + 0.04 * e);
      } else if (bar == 23) {
        for (int s = 0; s < 16; ++s) Snare(snare, Beat(b0 + s * 0.25), 0.4 + 0.035 * s);
      }
    } else {
      Snare(snare, Beat(b0 + 1), 0.8);
      Snare(snare, Beat(b0 + 3), 0.8);
      if (lastOfSection || bar == kBars - 1) {
        // A fill into the next section (and, in the last bar, into the top of the song).
        for (int s = 0; s < 4; ++s) Snare(snare, Beat(b0 + 3 + s * 0.25), 0.35 + 0.12 * s);
      }
    }

    // Hats: eighths, sixteenths with open off-beats in the full sections, sparse in the
    // breakdown's first half.
    if (part == Part::Breakdown && bar < 20) {
      for (int q = 0; q < 4; ++q) Hat(hats, Beat(b0 + q + 0.5), 0.25, false);
    } else if (IsFull(part)) {
      for (int s = 0; s < 16; ++s) {
        const bool offBeat = s % 4 == 2;
        Hat(hats, Beat(b0 + s * 0.25), offBeat ? 0.4 : (s % 2 == 0 ? 0.3 : 0.18), offBeat);
      }
    } else {
      for (int e = 0; e < 8; ++e) Hat(hats, Beat(b0 + e * 0.5), e % 2 ? 0.3 : 0.22, false);
    }
  }
}

// ---- pitched parts -----------------------------------------------------------------------

void RenderBass(Buffer& bass) {
  for (int bar = 0; bar < kBars; ++bar) {
    const Part part = PartOfBar(bar);
    const int root = ChordNamed(kProgression[bar]).bass;
    const double b0 = bar * 4.0;
    if (part == Part::Breakdown && bar < 20) {
      AddSynthNote(bass, Beat(b0), MidiHz(root), Beat(3.8), Adsr{0.02, 0.4, 0.6, 0.2}, 0.5, 400,
                   Wave::Saw, 2, 5.0);
      continue;
    }
    // Driving eighths with an octave jump on the off-beats of two and four.
    static constexpr int kOctave[8] = {0, 0, 0, 12, 0, 0, 0, 12};
    for (int e = 0; e < 8; ++e) {
      const double t = Beat(b0 + e * 0.5);
      const double hz = MidiHz(root + kOctave[e]);
      AddPluck(bass, t, hz, 0.16, 0.55, IsFull(part) ? 1500 : 1000, Wave::Saw);
      AddPluck(bass, t, hz * 0.5, 0.18, 0.35, 300, Wave::Square);
    }
  }
}

void RenderPads(Buffer& left, Buffer& right) {
  for (int bar = 0; bar < kBars; ++bar) {
    const Part part = PartOfBar(bar);
    const Chord chord = ChordNamed(kProgression[bar]);
    double cutoff = IsFull(part) ? 2600 : 1700;
    if (part == Part::Breakdown) cutoff = 1200 + 250 * (bar - 16);  // opens up over the build
    const Adsr env{0.08, 0.5, 0.8, 0.35};
    for (int n : chord.notes) {
      AddSynthNote(left, Beat(bar * 4.0), MidiHz(n), Beat(3.9), env, 0.16, cutoff, Wave::Saw, 3,
                   11.0);
      AddSynthNote(right, Beat(bar * 4.0), MidiHz(n) * 1.0015, Beat(3.9), env, 0.16, cutoff,
                   Wave::Saw, 3, 13.0);
    }
  }
}

void RenderArp(Buffer& left, Buffer& right) {
  static constexpr int kOrder[8] = {0, 1, 2, 3, 2, 1, 3, 2};
  for (int bar = 0; bar < kBars; ++bar) {
    const Part part = PartOfBar(bar);
    if (part != Part::Breakdown && !IsFull(part)) continue;
    const Chord chord = ChordNamed(kProgression[bar]);
    const double amp = part == Part::Breakdown ? 0.3 : 0.16;
    const double bright = part == Part::Breakdown ? 1500 + 400 * (bar - 16) : 2500;
    for (int s = 0; s < 16; ++s) {
      const int idx = kOrder[s % 8];
      const int pitch = idx == 3 ? chord.notes[0] + 12 : chord.notes[idx];
      Buffer& side = s % 2 == 0 ? left : right;
      AddPluck(side, Beat(bar * 4.0 + s * 0.25), MidiHz(pitch + 12), 0.09, amp, bright);
    }
  }
}

void RenderMelody(Buffer& lead, Buffer& octave, const std::vector<Note>& melody, int sectionBar,
                  double amp, double cutoff, bool doubled) {
  const Adsr env{0.012, 0.2, 0.7, 0.12};
  for (const Note& n : melody) {
    const double start = Beat(sectionBar * 4.0 + n.beat);
    const double gate = Beat(n.length) * 0.9;
    AddSynthNote(lead, start, MidiHz(n.pitch), gate, env, amp, cutoff, Wave::Saw, 2, 7.0,
                 n.length >= 1.0 ? 0.005 : 0.0);
    if (doubled)
      AddSynthNote(octave, start, MidiHz(n.pitch - 12), gate, env, amp * 0.5, cutoff * 0.7,
                   Wave::Square, 1);
  }
}

void RenderLead(Buffer& lead, Buffer& octave) {
  RenderMelody(lead, octave, kMelodyA, 0, 0.22, 2400, false);
  RenderMelody(lead, octave, kMelodyB, 8, 0.22, 2600, false);
  RenderMelody(lead, octave, kMelodyA, 24, 0.26, 3400, true);
  RenderMelody(lead, octave, kMelodyB, 32, 0.26, 3400, true);
  RenderMelody(lead, octave, kMelodyC, 40, 0.26, 3600, true);
  RenderMelody(lead, octave, kTurnRun, 48, 0.2, 3000, false);
}

// The lead's echo: a dotted eighth to the left, a dotted quarter to the right.
void PingPongDelay(const Buffer& in, Buffer& left, Buffer& right) {
  const std::size_t d1 = Samples(Beat(0.75));
  const std::size_t d2 = Samples(Beat(1.5));
  Buffer echo(in.size(), 0.0f);
  Biquad tone(Kind::LowPass, 3000, 0.7);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const float fed = i >= d2 ? echo[i - d2] * 0.35f : 0.0f;
    echo[i] = tone.Process((i >= d1 ? in[i - d1] : 0.0f) * 0.5f + fed);
  }
  for (std::size_t i = 0; i < in.size(); ++i) {
    left[i] += echo[i] * 0.45f;
    right[i] += (i >= d1 ? echo[i - d1] : 0.0f) * 0.4f;
  }
}

// Sidechain-style pumping: pads and bass dip under each kick, the dance-music lift.
Buffer KickDucking(std::size_t length) {
  Buffer gain(length, 1.0f);
  for (int bar = 0; bar < kBars; ++bar) {
    if (PartOfBar(bar) == Part::Breakdown && bar < 20) continue;
    for (int q = 0; q < 4; ++q) {
      const std::size_t start = Samples(Beat(bar * 4.0 + q));
      const std::size_t len = Samples(Beat(1.0));
      for (std::size_t i = 0; i < len && start + i < length; ++i) {
        const double t = static_cast<double>(i) / kRate;
        gain[start + i] = static_cast<float>(1.0 - 0.45 * std::exp(-t / 0.09));
      }
    }
  }
  return gain;
}

void Fit(Buffer& b, std::size_t length) { b.resize(length, 0.0f); }

}  // namespace

Stereo RenderMusic() {
  const std::size_t songLength = Samples(kSongSeconds);
  const std::size_t length = songLength + Samples(kTailSeconds);

  Buffer kick, snare, hats, crash, bass, padL, padR, arpL, arpR, lead, octave;
  RenderDrums(kick, snare, hats, crash);
  RenderBass(bass);
  RenderPads(padL, padR);
  RenderArp(arpL, arpR);
  RenderLead(lead, octave);
  for (Buffer* b : {&kick, &snare, &hats, &crash, &bass, &padL, &padR, &arpL, &arpR, &lead, &octave})
    Fit(*b, length);

  const Buffer duck = KickDucking(length);
  Stereo mix{Buffer(length, 0.0f), Buffer(length, 0.0f)};
  Buffer send(length, 0.0f);
  for (std::size_t i = 0; i < length; ++i) {
    const float d = duck[i];
    const float drums = kick[i] * 0.9f + snare[i] * 0.55f;
    const float center = drums + bass[i] * 0.75f * (0.5f + 0.5f * d) + lead[i] + octave[i];
    mix.left[i] = center + hats[i] * 0.3f + crash[i] * 0.45f + padL[i] * d + arpL[i] +
                  arpR[i] * 0.35f;
    mix.right[i] = center + hats[i] * 0.45f + crash[i] * 0.4f + padR[i] * d + arpR[i] +
                   arpL[i] * 0.35f;
    send[i] = snare[i] * 0.25f + (padL[i] + padR[i]) * 0.2f * d + lead[i] * 0.35f +
              (arpL[i] + arpR[i]) * 0.3f + octave[i] * 0.2f;
  }
  PingPongDelay(lead, mix.left, mix.right);

  Reverb roomL(0.78, 0.45, 0), roomR(0.78, 0.45, 23);
  for (std::size_t i = 0; i < length; ++i) {
    mix.left[i] += roomL.Process(send[i]) * 0.9f;
    mix.right[i] += roomR.Process(send[i]) * 0.9f;
  }
  RemoveDc(mix.left);
  RemoveDc(mix.right);

  // Fold the tail onto the start: the song is now one period of an endless loop.
  for (Buffer* ch : {&mix.left, &mix.right}) {
    for (std::size_t i = songLength; i < length; ++i) (*ch)[i - songLength] += (*ch)[i];
    ch->resize(songLength);
  }

  // Level: bring the body of the mix to a steady loudness, then hold the peaks under the
  // ceiling. The limiter sees the song as a loop (a second of the end before the start, a
  // second of the start after the end), so its gain is continuous across the loop point too.
  double sumSquares = 0.0;
  for (std::size_t i = 0; i < songLength; ++i)
    sumSquares += mix.left[i] * mix.left[i] + mix.right[i] * mix.right[i];
  const double rms = std::sqrt(sumSquares / (2.0 * songLength));
  const double gain = DbToGain(-14.0) / rms;
  const std::size_t pad = Samples(1.0);
  Stereo looped{Buffer(songLength + 2 * pad), Buffer(songLength + 2 * pad)};
  for (std::size_t i = 0; i < looped.left.size(); ++i) {
    const std::size_t src = (i + songLength - pad) % songLength;
    looped.left[i] = static_cast<float>(mix.left[src] * gain);
    looped.right[i] = static_cast<float>(mix.right[src] * gain);
  }
  LimitPeaks(looped, DbToGain(-2.0), 0.003, 0.12);
  Stereo out{Buffer(looped.left.begin() + pad, looped.left.begin() + pad + songLength),
             Buffer(looped.right.begin() + pad, looped.right.begin() + pad + songLength)};
  return out;
}

}  // namespace soundgen
