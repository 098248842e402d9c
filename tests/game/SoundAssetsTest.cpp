// The sounds the build synthesizes into the run directory: their format and
// length, that they are audible, that each sounds the way its use asks, and
// that the music loops without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowFixture.h"

namespace {

constexpr double PI = 3.14159265358979323846;

struct Wav {
  bool ok = false;
  int format = 0;  // 1 is integer PCM
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<double> samples;  // first channel, scaled to [-1, 1)
  double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }
};

uint32_t le(const std::vector<unsigned char>& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; i--) v = (v << 8) | b[at + i];
  return v;
}

// Walks the RIFF chunks, so that extra chunks in the file would not matter.
Wav readWav(const std::string& path) {
  Wav wav;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    return wav;
  }
  bool have_format = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + at, b.begin() + at + 4);
    const size_t size = le(b, at + 4, 4);
    const size_t body = at + 8;
    if (body + size > b.size()) return wav;
    if (id == "fmt " && size >= 16) {
      wav.format = static_cast<int>(le(b, body, 2));
      wav.channels = static_cast<int>(le(b, body + 2, 2));
      wav.rate = static_cast<int>(le(b, body + 4, 4));
      wav.bits = static_cast<int>(le(b, body + 14, 2));
      have_format = true;
    } else if (id == "data" && have_format && wav.bits == 16 && wav.channels > 0) {
      const size_t frame = 2 * static_cast<size_t>(wav.channels);
      for (size_t i = body; i + frame <= body + size; i += frame) {
        wav.samples.push_back(static_cast<int16_t>(le(b, i, 2)) / 32768.0);
      }
      wav.ok = true;
    }
    at = body + size + (size & 1);
  }
  return wav;
}

Wav sound(const std::string& name) { return readWav(zp_test::runDir() + "/sounds/" + name + ".wav"); }

double rms(const std::vector<double>& x) {
  double sum = 0.0;
  for (double v : x) sum += v * v;
  return x.empty() ? 0.0 : std::sqrt(sum / x.size());
}

// The strongest frequency (to 5 Hz) between 40 Hz and 4 kHz in samples
// [from, to), by a scan of Goertzel filters.
double dominantHz(const Wav& wav, size_t from, size_t to) {
  double best_hz = 0.0;
  double best = -1.0;
  for (double hz = 40.0; hz <= 4000.0; hz += 5.0) {
    const double coeff = 2.0 * std::cos(2.0 * PI * hz / wav.rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t n = from; n < to; n++) {
      const double s0 = wav.samples[n] + coeff * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    if (power > best) {
      best = power;
      best_hz = hz;
    }
  }
  return best_hz;
}

TEST(SoundAssets, EachIsAudible16BitPcmOfItsLength) {
  const struct {
    const char* name;
    double min_seconds;
    double max_seconds;
  } cases[] = {
      {"pickup", 0.05, 0.3},       {"drop-bag", 0.1, 0.6},   {"drop-empty", 0.1, 0.6},
      {"order-success", 0.3, 1.5}, {"order-fail", 0.3, 1.5}, {"main-music", 20.0, 40.0},
  };
  for (const auto& c : cases) {
    const Wav wav = sound(c.name);
    ASSERT_TRUE(wav.ok) << c.name;
    EXPECT_EQ(wav.format, 1) << c.name;
    EXPECT_EQ(wav.bits, 16) << c.name;
    EXPECT_GE(wav.seconds(), c.min_seconds) << c.name;
    EXPECT_LE(wav.seconds(), c.max_seconds) << c.name;
    double peak = 0.0;
    for (double v : wav.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.25) << c.name;
    EXPECT_GT(rms(wav.samples), 0.03) << c.name;
    EXPECT_LT(peak, 1.0) << c.name << " clips";
  }
}

// Looping jumps from the last sample straight to the first: that jump must be
// no bigger than a typical step between neighbouring samples of the track.
TEST(SoundAssets, MusicLoopsWithoutAClick) {
  const Wav wav = sound("main-music");
  ASSERT_TRUE(wav.ok);
  ASSERT_GT(wav.samples.size(), 2u);
  std::vector<double> steps;
  for (size_t i = 1; i < wav.samples.size(); i++) steps.push_back(std::fabs(wav.samples[i] - wav.samples[i - 1]));
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  const double median_step = steps[steps.size() / 2];
  EXPECT_GT(median_step, 0.0);
  EXPECT_LE(std::fabs(wav.samples.front() - wav.samples.back()), median_step);
  // And the music is playing across the seam, not resting in silence there.
  const size_t second = static_cast<size_t>(wav.rate);
  std::vector<double> end(wav.samples.end() - second, wav.samples.end());
  std::vector<double> start(wav.samples.begin(), wav.samples.begin() + second);
  EXPECT_GT(rms(end), 0.03);
  EXPECT_GT(rms(start), 0.03);
}

TEST(SoundAssets, PitchesSuitTheirUse) {
  const Wav pickup = sound("pickup");
  const Wav thud = sound("drop-bag");
  const Wav buzz = sound("drop-empty");
  const Wav success = sound("order-success");
  const Wav fail = sound("order-fail");
  for (const Wav* w : {&pickup, &thud, &buzz, &success, &fail}) ASSERT_TRUE(w->ok);

  // A bright blip over a low thud and a low buzz.
  const double blip = dominantHz(pickup, 0, pickup.samples.size());
  EXPECT_GT(blip, 600.0);
  EXPECT_LT(dominantHz(thud, 0, thud.samples.size()), 200.0);
  EXPECT_LT(dominantHz(buzz, 0, buzz.samples.size()), 200.0);

  // The success arpeggio rises and the fail tone falls, from its first fifth to its last.
  const size_t n_success = success.samples.size();
  EXPECT_GT(dominantHz(success, n_success - n_success / 5, n_success), 1.2 * dominantHz(success, 0, n_success / 5));
  const size_t n_fail = fail.samples.size();
  EXPECT_LT(dominantHz(fail, n_fail - n_fail / 5, n_fail) * 1.2, dominantHz(fail, 0, n_fail / 5));
}

}  // namespace
