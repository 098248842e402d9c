// Makes the game's five sound effects and its music from arithmetic alone and
// writes them as 16-bit mono PCM WAV files, so that no audio file is kept in
// the repository. The build runs it to fill the run directory:
//   zp-synth OUTPUT_DIR
// writes pickup.wav, drop-bag.wav, drop-empty.wav, order-success.wav,
// order-fail.wav and main-music.wav there. The output is the same on every run.
// Installed with the engine, it also makes one tone for a game of one's own:
//   zp-synth --tone FILE SECONDS HERTZ
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

using Samples = std::vector<float>;

double midiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Linear attack from 0 and linear release to 0, so that every note starts and
// ends silent and nothing clicks where notes meet.
double envelope(double t, double duration, double attack, double release) {
  if (t <= 0.0 || t >= duration) return 0.0;
  double a = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
  double r = release > 0.0 ? std::min(1.0, (duration - t) / release) : 1.0;
  return a * r;
}

// A square wave with only its first odd harmonics: bright but not harsh, and
// without the aliasing of a true square.
double softSquare(double phase) {
  double x = TWO_PI * phase;
  return std::sin(x) + 0.3 * std::sin(3.0 * x) + 0.12 * std::sin(5.0 * x) + 0.05 * std::sin(7.0 * x);
}

double triangle(double phase) {
  double p = phase - std::floor(phase);
  return 4.0 * std::fabs(p - 0.5) - 1.0;
}

// A fixed-seed generator, so that noise (and the files) are the same every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state(seed) {}
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state;
};

// Adds a voice into out at start (seconds). With wrap, whatever runs past the
// end comes back in at the start: that keeps a loop seamless.
template <typename Voice>
void addVoice(Samples& out, double start, double duration, bool wrap, Voice voice) {
  const long total = static_cast<long>(out.size());
  const long first = std::lround(start * SAMPLE_RATE);
  const long count = std::lround(duration * SAMPLE_RATE);
  for (long i = 0; i < count; i++) {
    long at = first + i;
    if (wrap) {
      at %= total;
    } else if (at >= total) {
      break;
    }
    out[at] += static_cast<float>(voice(static_cast<double>(i) / SAMPLE_RATE));
  }
}

// Scales the track so that its loudest sample has the given peak (of full scale).
void normalize(Samples& samples, double peak) {
  float loudest = 0.0f;
  for (float s : samples) loudest = std::max(loudest, std::fabs(s));
  if (loudest <= 0.0f) return;
  const float gain = static_cast<float>(peak / loudest);
  for (float& s : samples) s *= gain;
}

void putLE(std::vector<unsigned char>& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; i++) bytes.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

bool writeWav(const std::string& path, const Samples& samples) {
  const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
  std::vector<unsigned char> bytes;
  bytes.reserve(44 + data_size);
  bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
  putLE(bytes, 36 + data_size, 4);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  putLE(bytes, 16, 4);  // fmt chunk size
  putLE(bytes, 1, 2);   // PCM
  putLE(bytes, 1, 2);   // mono
  putLE(bytes, SAMPLE_RATE, 4);
  putLE(bytes, SAMPLE_RATE * 2, 4);  // bytes per second
  putLE(bytes, 2, 2);                // bytes per frame
  putLE(bytes, 16, 2);               // bits per sample
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  putLE(bytes, data_size, 4);
  for (float s : samples) {
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    putLE(bytes, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF, 2);
  }

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "zp-synth: cannot write '%s'\n", path.c_str());
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "zp-synth: error while writing '%s'\n", path.c_str());
    return false;
  }
  return true;
}

Samples silence(double seconds) { return Samples(static_cast<size_t>(std::lround(seconds * SAMPLE_RATE)), 0.0f); }

// A short bright blip: a soft square gliding up an octave, gone in a tenth of a second.
Samples makePickup() {
  const double length = 0.12;
  Samples out = silence(length);
  double phase = 0.0;
  addVoice(out, 0.0, length, false, [&](double t) {
    double hz = 880.0 * std::pow(2.0, std::min(t / 0.06, 1.0));
    phase += hz / SAMPLE_RATE;
    return softSquare(phase) * std::exp(-t / 0.04) * envelope(t, length, 0.002, 0.01);
  });
  normalize(out, 0.7);
  return out;
}

// A soft thud: a low sine falling in pitch, with a puff of muffled noise.
Samples makeDropBag() {
  const double length = 0.25;
  Samples out = silence(length);
  double phase = 0.0;
  addVoice(out, 0.0, length, false, [&](double t) {
    double hz = 55.0 + 125.0 * std::exp(-t / 0.04);
    phase += hz / SAMPLE_RATE;
    return std::sin(TWO_PI * phase) * std::exp(-t / 0.07) * envelope(t, length, 0.003, 0.03);
  });
  Noise noise(7);
  double low = 0.0;
  addVoice(out, 0.0, 0.08, false, [&](double t) {
    low += 0.08 * (noise.next() - low);  // one-pole low-pass: only the rumble stays
    return 1.5 * low * std::exp(-t / 0.02) * envelope(t, 0.08, 0.002, 0.01);
  });
  normalize(out, 0.75);
  return out;
}

// A dull low buzz: two slightly detuned low saws, muffled, that beat against each other.
Samples makeDropEmpty() {
  const double length = 0.32;
  Samples out = silence(length);
  double phase_a = 0.0;
  double phase_b = 0.0;
  double low = 0.0;
  addVoice(out, 0.0, length, false, [&](double t) {
    phase_a += 82.0 / SAMPLE_RATE;
    phase_b += 84.5 / SAMPLE_RATE;
    double saw = (phase_a - std::floor(phase_a)) + (phase_b - std::floor(phase_b)) - 1.0;
    low += 0.06 * (saw - low);
    return low * envelope(t, length, 0.008, 0.12);
  });
  normalize(out, 0.7);
  return out;
}

// A rising arpeggio: C, E, G and the C above, bell-like, the last note ringing longest.
Samples makeOrderSuccess() {
  const double length = 0.8;
  Samples out = silence(length);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; i++) {
    const double start = i * 0.085;
    const double ring = length - start;
    const double hz = midiToHz(notes[i]);
    const double decay = i == 3 ? 0.25 : 0.12;
    addVoice(out, start, ring, false, [=](double t) {
      double x = TWO_PI * hz * t;
      double tone = std::sin(x) + 0.4 * std::sin(2.0 * x) + 0.15 * std::sin(3.0 * x);
      return tone * std::exp(-t / decay) * envelope(t, ring, 0.003, 0.05);
    });
  }
  normalize(out, 0.7);
  return out;
}

// A falling tone: a wobbling soft square sliding down an octave, from G to the G below.
Samples makeOrderFail() {
  const double length = 0.7;
  Samples out = silence(length);
  double phase = 0.0;
  addVoice(out, 0.0, length, false, [&](double t) {
    double hz = 392.0 * std::pow(0.5, std::min(t / 0.6, 1.0)) * (1.0 + 0.015 * std::sin(TWO_PI * 7.0 * t));
    phase += hz / SAMPLE_RATE;
    return softSquare(phase) * std::exp(-t / 0.35) * envelope(t, length, 0.01, 0.2);
  });
  normalize(out, 0.65);
  return out;
}

// The music: 16 bars of 4/4 at 120 beats a minute (32 seconds), melody, bass,
// arpeggiated chords and light drums. The length is a whole number of beats
// and every voice is rendered with wrap-around, so the loop has no seam.
Samples makeMainMusic() {
  const double beat = 0.5;
  const double eighth = beat / 2.0;
  const int bars = 16;
  const double bar = 4.0 * beat;
  Samples out = silence(bars * bar);

  // Chord of each bar: root (MIDI, bass octave) and its three tones (arpeggio octave).
  struct Chord {
    int root;
    int tones[3];
  };
  const Chord C{36, {60, 64, 67}};
  const Chord Am{45, {57, 60, 64}};
  const Chord F{41, {57, 60, 65}};
  const Chord G{43, {55, 59, 62}};
  const Chord Em{40, {55, 59, 64}};
  const Chord progression[bars] = {C, Am, F, G, C, Am, F, G, F, G, Em, Am, F, G, C, G};

  // Melody: pairs of MIDI note (0 for a rest) and length in eighths; 8 eighths a bar.
  const int melody[][2] = {
      {76, 2}, {79, 1}, {76, 1}, {72, 2}, {74, 2},           // C
      {76, 2}, {72, 2}, {69, 4},                             // Am
      {77, 2}, {81, 1}, {77, 1}, {72, 2}, {74, 2},           // F
      {74, 1}, {76, 1}, {77, 1}, {74, 1}, {71, 2}, {67, 2},  // G
      {76, 2}, {79, 1}, {76, 1}, {84, 2}, {83, 1}, {81, 1},  // C
      {79, 2}, {76, 2}, {72, 2}, {76, 2},                    // Am
      {77, 1}, {76, 1}, {74, 1}, {72, 1}, {74, 2}, {76, 2},  // F
      {74, 2}, {71, 2}, {67, 2}, {0, 2},                     // G
      {81, 2}, {81, 1}, {79, 1}, {77, 2}, {81, 2},           // F
      {79, 2}, {79, 1}, {77, 1}, {74, 2}, {79, 2},           // G
      {76, 2}, {79, 1}, {76, 1}, {71, 2}, {76, 2},           // Em
      {81, 2}, {79, 1}, {76, 1}, {72, 2}, {69, 2},           // Am
      {77, 2}, {81, 2}, {84, 2}, {81, 2},                    // F
      {79, 2}, {83, 2}, {86, 2}, {83, 2},                    // G
      {84, 2}, {79, 1}, {76, 1}, {72, 2}, {76, 2},           // C
      {74, 2}, {79, 1}, {77, 1}, {74, 2}, {71, 2},           // G, leading back to the start
  };

  double at = 0.0;
  for (const auto& note : melody) {
    const double length = note[1] * eighth;
    if (note[0] != 0) {
      const double hz = midiToHz(note[0]);
      addVoice(out, at, length, true, [=](double t) {
        // A slight vibrato: the phase of hz x (1 + 0.004 sin(w t)), integrated.
        const double w = TWO_PI * 5.5;
        return 0.32 * softSquare(hz * (t + 0.004 * (1.0 - std::cos(w * t)) / w)) * envelope(t, length, 0.01, 0.04) *
               (0.75 + 0.25 * std::exp(-t / 0.1));
      });
    }
    at += length;
  }

  Noise noise(2024);
  for (int b = 0; b < bars; b++) {
    const Chord& chord = progression[b];
    const double bar_start = b * bar;
    // Bass: root, fifth, octave, fifth, one a beat.
    const int bass_notes[4] = {chord.root, chord.root + 7, chord.root + 12, chord.root + 7};
    for (int q = 0; q < 4; q++) {
      const double hz = midiToHz(bass_notes[q]);
      addVoice(out, bar_start + q * beat, beat, true,
               [=](double t) { return 0.36 * triangle(hz * t) * envelope(t, beat, 0.005, 0.05); });
    }
    // Arpeggio: the chord's tones up and down in eighths, plucked.
    const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int e = 0; e < 8; e++) {
      const double hz = midiToHz(chord.tones[order[e]] + 12);
      addVoice(out, bar_start + e * eighth, eighth, true, [=](double t) {
        return 0.12 * std::sin(TWO_PI * hz * t) * std::exp(-t / 0.08) * envelope(t, eighth, 0.003, 0.03);
      });
    }
    // Drums: kick on beats 1 and 3, a light snare on 2 and 4, a hat on every eighth.
    for (int q = 0; q < 4; q += 2) {
      addVoice(out, bar_start + q * beat, 0.2, true, [](double t) {
        double phase = 45.0 * t + (75.0 * 0.03) * (1.0 - std::exp(-t / 0.03));
        return 0.5 * std::sin(TWO_PI * phase) * std::exp(-t / 0.07) * envelope(t, 0.2, 0.002, 0.03);
      });
    }
    for (int q = 1; q < 4; q += 2) {
      addVoice(out, bar_start + q * beat, 0.15, true, [&noise](double t) {
        return (0.18 * noise.next() + 0.1 * std::sin(TWO_PI * 190.0 * t)) * std::exp(-t / 0.04) *
               envelope(t, 0.15, 0.001, 0.03);
      });
    }
    for (int e = 0; e < 8; e++) {
      double previous = 0.0;
      addVoice(out, bar_start + e * eighth, 0.05, true, [&noise, &previous](double t) {
        double n = noise.next();
        double bright = n - previous;  // the difference of white noise keeps its highs
        previous = n;
        return 0.05 * bright * std::exp(-t / 0.012) * envelope(t, 0.05, 0.0005, 0.01);
      });
    }
  }
  normalize(out, 0.85);
  return out;
}

}  // namespace

// One soft square tone, its start and end faded so that it does not click.
Samples makeTone(double seconds, double hertz) {
  Samples out(static_cast<size_t>(std::lround(seconds * SAMPLE_RATE)), 0.0f);
  addVoice(out, 0.0, seconds, false,
           [&](double t) { return envelope(t, seconds, 0.005, std::min(0.03, seconds / 3)) * softSquare(hertz * t); });
  normalize(out, 0.7);
  return out;
}

// A number of the command line, or NaN when it is none.
double number(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end != text && *end == '\0' ? value : std::nan("");
}

int main(int argc, char** argv) {
  const char* usage = "usage: zp-synth OUTPUT_DIR\n       zp-synth --tone FILE SECONDS HERTZ\n";
  if (argc == 5 && std::string(argv[1]) == "--tone") {
    const double seconds = number(argv[3]);
    const double hertz = number(argv[4]);
    // Up to a minute, and pitches a speaker plays.
    if (!(seconds > 0.0 && seconds <= 60.0) || !(hertz >= 20.0 && hertz <= 20000.0)) {
      std::fprintf(stderr, "zp-synth: a tone lasts more than 0 and at most 60 seconds, at 20 to 20000 Hz\n%s", usage);
      return 2;
    }
    return writeWav(argv[2], makeTone(seconds, hertz)) ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  struct Output {
    const char* name;
    Samples (*make)();
  };
  const Output outputs[] = {
      {"pickup.wav", makePickup},        {"drop-bag.wav", makeDropBag},
      {"drop-empty.wav", makeDropEmpty}, {"order-success.wav", makeOrderSuccess},
      {"order-fail.wav", makeOrderFail}, {"main-music.wav", makeMainMusic},
  };
  int failed = 0;
  for (const Output& output : outputs) {
    if (!writeWav(dir + output.name, output.make())) failed++;
  }
  return failed == 0 ? 0 : 1;
}
