#include "platform/sdl/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace rt::desktop {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kHalfTau = kTau / 2;
constexpr float kPeak = 0.9f;

double midi(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Small and fixed-seed, so a sound is the same on every run.
struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

// A sine by rotation: one complex multiplication a sample instead of a call to sin, which makes a
// minute of music a matter of milliseconds.
struct Phasor {
  double c, s, dc, ds;
  Phasor(double freq, int rate, double phase = 0)
      : c(std::cos(phase)),
        s(std::sin(phase)),
        dc(std::cos(kTau * freq / rate)),
        ds(std::sin(kTau * freq / rate)) {}
  double next() {
    double v = s, nc = c * dc - s * ds;
    s = s * dc + c * ds;
    c = nc;
    return v;
  }
};

constexpr int kMaxPartials = 8;

// A buffer that sounds are added into. A looping one wraps tails round to its start, so the last
// note rings on into the first when the loop repeats.
struct Track {
  std::vector<float>& out;
  int rate;
  bool wrap;

  size_t size() const { return out.size(); }
  double seconds() const { return static_cast<double>(out.size()) / rate; }
  // Sounds start inside the track and last at most its length, so one wrap is enough.
  void add(long i, float v) {
    long n = static_cast<long>(out.size());
    if (wrap && i >= n) i -= n;
    if (i >= 0 && i < n) out[static_cast<size_t>(i)] += v;
  }
  long at(double t) const { return static_cast<long>(std::lround(t * rate)); }
  long span(double t0, double dur) const {
    return at(std::min(dur, wrap ? seconds() : seconds() - t0));
  }

  // A struck note: partials (ratio, level) decaying with time constant `decay`; higher partials
  // die faster, which is what makes a bell or a pluck sound like one.
  void strike(double t0, double freq, float amp, double decay,
              std::initializer_list<std::pair<double, double>> partials, double attack = 0.004) {
    long start = at(t0), len = span(t0, decay * 7.0);
    std::vector<Phasor> osc;
    double level[kMaxPartials], fall[kMaxPartials];
    for (auto [ratio, l] : partials) {
      if (osc.size() == kMaxPartials) break;
      level[osc.size()] = l;
      fall[osc.size()] = std::exp(-ratio / (decay * rate));
      osc.emplace_back(freq * ratio, rate);
    }
    const long rise = std::max(1L, at(attack));
    for (long i = 0; i < len; ++i) {
      double v = 0;
      for (size_t k = 0; k < osc.size(); ++k) {
        v += level[k] * osc[k].next();
        level[k] *= fall[k];
      }
      double env = i < rise ? static_cast<double>(i) / rise : 1.0;
      add(start + i, static_cast<float>(amp * env * v));
    }
  }

  // A held tone with soft edges, and a singer's waver of `vibrato` (a fraction of the pitch).
  void hold(double t0, double dur, double freq, float amp, double fade,
            std::initializer_list<std::pair<double, double>> partials, double vibrato = 0) {
    long start = at(t0), len = span(t0, dur);
    std::vector<Phasor> osc;
    double level[kMaxPartials], phase[kMaxPartials] = {}, ratios[kMaxPartials];
    for (auto [ratio, l] : partials) {
      if (osc.size() == kMaxPartials) break;
      level[osc.size()] = l;
      ratios[osc.size()] = ratio;
      osc.emplace_back(freq * ratio, rate);
    }
    Phasor wobble(5.5, rate);
    for (long i = 0; i < len; ++i) {
      double t = static_cast<double>(i) / rate;
      double env = std::max(0.0, std::min({1.0, t / fade, (dur - t) / fade}));
      double v = 0;
      if (vibrato == 0) {
        for (size_t k = 0; k < osc.size(); ++k) v += level[k] * osc[k].next();
      } else {
        double f = freq * (1.0 + vibrato * wobble.next());
        for (size_t k = 0; k < osc.size(); ++k) {
          phase[k] += kTau * f * ratios[k] / rate;
          v += level[k] * std::sin(phase[k]);
        }
      }
      add(start + i, static_cast<float>(amp * env * v));
    }
  }

  // A burst of noise, brightened by taking differences (a crude high-pass).
  void hiss(double t0, double decay, float amp, Noise& n, bool bright) {
    long start = at(t0), len = span(t0, decay * 6);
    const double fall = std::exp(-1.0 / (decay * rate));
    double g = amp;
    float last = 0;
    for (long i = 0; i < len; ++i) {
      float x = n.next();
      float v = bright ? (x - last) * 0.5f : x;
      last = x;
      add(start + i, static_cast<float>(g) * v);
      g *= fall;
    }
  }

  // A drum's thump: a sine whose pitch falls.
  void thump(double t0, double from, double to, double decay, float amp) {
    long start = at(t0), len = span(t0, decay * 6);
    const double fall = std::exp(-1.0 / (decay * rate)),
                 glide = std::exp(-1.0 / (decay * 0.4 * rate));
    double phase = 0, g = amp, bend = 1;
    for (long i = 0; i < len; ++i) {
      phase += kTau * (to + (from - to) * bend) / rate;
      add(start + i, static_cast<float>(g * std::sin(phase)));
      g *= fall;
      bend *= glide;
    }
  }
};

using Partials = std::initializer_list<std::pair<double, double>>;
const Partials kBell{{1.0, 1.0}, {2.0, 0.35}, {2.76, 0.2}, {5.4, 0.08}};
const Partials kPluck{{1.0, 1.0}, {2.0, 0.4}, {3.0, 0.15}};
const Partials kSoftSquare{{1.0, 1.0}, {3.0, 0.25}, {5.0, 0.08}};
const Partials kSine{{1.0, 1.0}};

void click(Track& k) {
  Noise n(7);
  k.strike(0, 1800, 0.45f, 0.012, kSine, 0.0005);
  k.hiss(0, 0.003, 0.25f, n, true);
}

void chime(Track& k) {
  double gap = std::min(0.22, k.seconds() * 0.3);
  double ring = std::max(0.15, k.seconds() * 0.35);
  k.strike(0, midi(79), 0.32f, ring, kBell);    // G5
  k.strike(gap, midi(76), 0.32f, ring, kBell);  // E5
}

void success(Track& k) {
  const double notes[] = {72, 76, 79, 84};  // C E G C
  double step = std::min(0.1, k.seconds() / 6);
  for (int i = 0; i < 4; ++i)
    k.strike(step * i, midi(notes[i]), 0.22f, i == 3 ? std::max(0.2, k.seconds() * 0.3) : 0.12,
             kSoftSquare);
}

void fail(Track& k) {
  // Three falling notes, the last one held and wavering: the sound of a missed turn.
  double len = k.seconds(), step = len / 4.0;
  const double notes[] = {64, 63, 62};
  for (int i = 0; i < 3; ++i) {
    double dur = i == 2 ? len - step * 2 : step * 0.95;
    k.hold(step * i, dur, midi(notes[i] - 12), 0.22f, 0.02, {{1, 1.0}, {2, 0.5}, {3, 0.25}},
           i == 2 ? 0.012 : 0.0);
  }
}

void fireworks(Track& k) {
  Noise n(2024);
  int bursts = std::max(1, static_cast<int>(k.seconds() / 0.6));
  for (int b = 0; b < bursts; ++b) {
    double t = (b + 0.15 * (n.next() + 1)) * k.seconds() / bursts;
    k.thump(t, 140, 45, 0.12, 0.35f);
    k.hiss(t, 0.06, 0.3f, n, false);
    // The crackle that follows: sparse bright ticks fading out.
    for (int c = 0; c < 24; ++c) {
      double dt = 0.08 + 0.45 * (n.next() + 1) * 0.5;
      k.hiss(t + dt, 0.004, 0.12f * static_cast<float>(1.0 - dt), n, true);
    }
  }
}

void coin(Track& k) {
  double gap = std::min(0.07, k.seconds() * 0.3);
  k.strike(0, midi(83), 0.2f, 0.05, kSoftSquare);                                  // B5
  k.strike(gap, midi(88), 0.22f, std::max(0.08, k.seconds() * 0.3), kSoftSquare);  // E6
}

void horn(Track& k) {
  const Partials reedy{{1, 1.0}, {2, 0.5}, {3, 0.3}, {4, 0.15}, {5, 0.1}};
  k.hold(0, k.seconds(), 415, 0.13f, 0.02, reedy);
  k.hold(0, k.seconds(), 523, 0.11f, 0.02, reedy);
}

void indicator(Track& k) {
  Noise n(11);
  k.strike(0, 2300, 0.3f, 0.006, kSine, 0.0005);
  k.hiss(0, 0.002, 0.15f, n, true);
  if (k.seconds() >= 0.3) {
    k.strike(k.seconds() / 2, 1700, 0.3f, 0.006, kSine, 0.0005);
    k.hiss(k.seconds() / 2, 0.002, 0.15f, n, true);
  }
}

void beep(Track& k) {
  k.hold(0, k.seconds(), 880, 0.25f, 0.01, kSine);
}

void whoosh(Track& k) {
  Noise n(5);
  double len = k.seconds();
  double low = 0;
  for (size_t i = 0; i < k.size(); ++i) {
    double t = static_cast<double>(i) / k.rate / len;
    // A one-pole low-pass whose cutoff rises and falls: wind rushing past.
    double cutoff = 300 + 5000 * std::sin(kHalfTau * t);
    double a = 1 - std::exp(-kTau * cutoff / k.rate);
    low += a * (n.next() - low);
    double env = std::sin(kHalfTau * t);
    k.out[i] += static_cast<float>(0.5 * env * env * low);
  }
}

void engine(Track& k) {
  // A four-cylinder idle. Frequencies are whole cycles of the loop, so it repeats seamlessly.
  double len = k.seconds();
  auto whole = [&](double f) { return std::max(1.0, std::round(f * len)) / len; };
  double f0 = whole(38);
  std::vector<Phasor> harmonics;
  for (int h = 1; h <= 8; ++h) harmonics.emplace_back(f0 * h, k.rate, h * 0.7);
  Phasor firing(whole(76), k.rate), wobble(whole(3), k.rate);
  for (size_t i = 0; i < k.size(); ++i) {
    double v = 0;
    for (int h = 1; h <= 8; ++h) v += harmonics[h - 1].next() / h;
    double pulse = 0.7 + 0.3 * firing.next();
    double drift = 1.0 + 0.05 * wobble.next();
    k.out[i] += static_cast<float>(0.16 * v * pulse * drift);
  }
}

// Level music: a I-vi-IV-V loop in C with pad, bass, arpeggio and soft drums, a whole number of
// bars long.
void music(Track& k) {
  const int progression[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int arpOrder[8] = {0, 1, 2, 1, 0, 1, 2, 3};
  int bars = std::max(4, static_cast<int>(std::lround(k.seconds() / 2.4 / 4.0)) * 4);
  double bar = k.seconds() / bars, beat = bar / 4, eighth = beat / 2;
  Noise n(99);
  for (int b = 0; b < bars; ++b) {
    const int* chord = progression[b % 4];
    double t0 = b * bar;
    for (int v = 0; v < 3; ++v)
      for (double detune : {0.997, 1.003})
        k.hold(t0, bar * 1.02, midi(chord[v]) * detune, 0.035f, 0.3, {{1, 1.0}, {2, 0.2}});
    for (double at : {0.0, 2.0, 3.5})
      k.strike(t0 + at * beat, midi(chord[0] - 24), 0.2f, 0.35, kPluck);
    for (int e = 0; e < 8; ++e) {
      int step = arpOrder[(e + (b / 4) * 2) % 8];
      double note = step == 3 ? chord[0] + 12 : chord[step];
      k.strike(t0 + e * eighth, midi(note + 12), 0.07f, 0.18, kBell);
      if (e % 2 == 1) k.hiss(t0 + e * eighth, 0.015, 0.05f, n, true);
    }
    k.thump(t0, 120, 50, 0.12, 0.22f);
    k.thump(t0 + 2 * beat, 120, 50, 0.12, 0.18f);
  }
}

// Tyres at the limit: a high, wavering whine over a little hiss. Looping: its wobble and its
// pitch are whole cycles of the loop.
void squeal(Track& k) {
  double len = k.seconds();
  auto whole = [&](double f) { return std::max(1.0, std::round(f * len)) / len; };
  const double f0 = whole(1150), depth = 0.035, rate = whole(7);
  Noise n(31);
  double phase = 0, phase2 = 0, low = 0;
  for (size_t i = 0; i < k.size(); ++i) {
    double t = static_cast<double>(i) / k.rate;
    double f = f0 * (1 + depth * std::sin(kTau * rate * t));
    phase += kTau * f / k.rate;
    phase2 += kTau * f * 1.5 / k.rate;
    low += 0.2 * (n.next() - low);
    double v = 0.6 * std::sin(phase) + 0.25 * std::sin(phase2) + 0.25 * low;
    k.out[i] += static_cast<float>(0.35 * v);
  }
}

// Pads on discs: a dull rushing noise, low-passed. Looping.
void brakes(Track& k) {
  Noise n(43);
  double low = 0, lower = 0;
  for (size_t i = 0; i < k.size(); ++i) {
    low += 0.08 * (n.next() - low);
    lower += 0.3 * (low - lower);
    k.out[i] += static_cast<float>(1.6 * lower);
  }
}

// A crash: a heavy low thud and the crunch that goes with it.
void crash(Track& k) {
  Noise n(57);
  k.thump(0, 110, 38, 0.09, 0.8f);
  k.hiss(0, 0.05, 0.45f, n, false);
  k.hiss(0.015, 0.02, 0.25f, n, true);
}

// A fine: two short low buzzes.
void buzz(Track& k) {
  const Partials rough{{1, 1.0}, {2, 0.6}, {3, 0.45}, {4, 0.3}, {5, 0.2}, {6, 0.12}};
  double dur = k.seconds() * 0.4;
  k.hold(0, dur, 146.8, 0.16f, 0.01, rough);                  // D3
  k.hold(k.seconds() * 0.5, dur, 138.6, 0.16f, 0.01, rough);  // C#3
}

// The seat belt's tongue going into its buckle: a scrape, then a firm double click.
void buckle(Track& k) {
  Noise n(61);
  k.hiss(0, 0.02, 0.12f, n, true);
  double at = std::min(0.06, k.seconds() * 0.4);
  k.strike(at, 2600, 0.4f, 0.008, kSine, 0.0005);
  k.hiss(at, 0.003, 0.3f, n, true);
  k.strike(at + 0.018, 1900, 0.3f, 0.01, kSine, 0.0005);
}

struct Named {
  std::string_view name;
  void (*make)(Track&);
  bool loops;
};
const Named kSynths[] = {
    {"click", click, false},   {"chime", chime, false},         {"success", success, false},
    {"fail", fail, false},     {"fireworks", fireworks, false}, {"coin", coin, false},
    {"horn", horn, false},     {"indicator", indicator, false}, {"beep", beep, false},
    {"whoosh", whoosh, false}, {"engine", engine, true},        {"music", music, true},
    {"squeal", squeal, true},  {"brakes", brakes, true},        {"crash", crash, false},
    {"buzz", buzz, false},     {"buckle", buckle, false},
};

}  // namespace

const std::vector<std::string_view>& synthNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (auto& s : kSynths) v.push_back(s.name);
    return v;
  }();
  return names;
}

bool synthesize(std::string_view name, float seconds, int sampleRate, std::vector<float>& out) {
  if (!std::isfinite(seconds)) seconds = 1;
  seconds = std::clamp(seconds, 0.01f, 600.0f);
  out.assign(
      static_cast<size_t>(std::max(1.0, std::round(static_cast<double>(seconds) * sampleRate))),
      0.0f);
  for (auto& s : kSynths) {
    if (s.name != name) continue;
    Track k{out, sampleRate, s.loops};
    s.make(k);
    // Notes pile up in short renderings: keep every sound below full scale, with headroom for
    // the mixer.
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    if (peak > kPeak)
      for (float& x : out) x *= kPeak / peak;
    if (!s.loops) {
      // A few milliseconds of fade at the end, so a sound cut at its length does not click.
      size_t fade = std::min(out.size(), static_cast<size_t>(sampleRate / 200));
      for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / fade;
    }
    return true;
  }
  Track k{out, sampleRate, false};
  beep(k);
  for (float& x : out) x *= 0.5f;
  return false;
}

}  // namespace rt::desktop
