#include <zephel/core/Random.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include <zephel/core/LogManager.h>
#include <zephel/core/utility.h>
#include "core/hexDigit.h"

// The generator is PCG32 (XSH RR 64/32), written from its published
// description: 16 bytes of state, a multiply and an add per draw, output that
// passes the usual statistical batteries, and a state that is two numbers to
// save. Its sequences also let streams differ without sharing a seed.

namespace zp {

namespace {

constexpr std::uint64_t MULTIPLIER = 6364136223846793005ULL;
// Any odd increment gives a full-period sequence; this is the one of an
// unnamed sequence.
constexpr std::uint64_t DEFAULT_SEQUENCE = 0xDA3E39CB94B95BDBULL;

// Exactly 16 hexadecimal digits, else false.
bool readHex(const std::string& text, std::uint64_t& value) {
  if (text.size() != 16) return false;
  std::uint64_t result = 0;
  for (char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0) return false;
    result = (result << 4) | static_cast<std::uint64_t>(digit);
  }
  value = result;
  return true;
}

std::string hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

}  // namespace

Random& Random::getInstance() {
  static Random instance;
  return instance;
}

Random::Random() : state(0), stream(1) { seed(1); }

Random::Random(std::uint64_t new_seed) : state(0), stream(1) { seed(new_seed); }

Random::Random(std::uint64_t new_seed, std::uint64_t sequence) : state(0), stream(1) { seed(new_seed, sequence); }

void Random::seed(std::uint64_t new_seed) { seed(new_seed, DEFAULT_SEQUENCE); }

void Random::seed(std::uint64_t new_seed, std::uint64_t sequence) {
  // The seed is added between two draws, so that seeds that differ in a few
  // low bits start far apart.
  state = 0;
  stream = (sequence << 1) | 1;
  next();
  state += new_seed;
  next();
}

std::uint32_t Random::next() {
  const std::uint64_t old = state;
  state = old * MULTIPLIER + stream;
  const auto shifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
  const auto rotation = static_cast<std::uint32_t>(old >> 59);
  return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

Random::result_type Random::operator()() { return next(); }

std::uint32_t Random::below(std::uint32_t bound) {
  if (bound == 0) {
    LogManager::getInstance().writeLog("Random::below(): Error! Bound %u is not positive.", bound);
    return 0;
  }
  // Draws under the threshold (2^32 mod bound of them) would make the
  // smallest results likelier: they are drawn again.
  const std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
  for (;;) {
    const std::uint32_t r = next();
    if (r >= threshold) return r % bound;
  }
}

int Random::between(int low, int high) {
  if (low > high) {
    LogManager::getInstance().writeLog("Random::between(): Error! Low %d is above high %d.", low, high);
    return low;
  }
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  // Every int from INT_MIN to INT_MAX: each 32-bit draw is one of them.
  const std::uint32_t offset = span > 0xFFFFFFFFULL ? next() : below(static_cast<std::uint32_t>(span));
  return static_cast<int>(static_cast<std::int64_t>(low) + offset);
}

double Random::real() {
  // 27 and 26 bits make the 53 of a double's mantissa.
  const std::uint64_t a = next() >> 5;
  const std::uint64_t b = next() >> 6;
  return static_cast<double>((a << 26) | b) * (1.0 / 9007199254740992.0);
}

double Random::real(double low, double high) {
  if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) return low;
  const double result = low + (high - low) * real();
  // Rounding can reach high itself, which the range leaves out.
  return result < high ? result : low;
}

bool Random::chance(double p) {
  if (!(p > 0.0)) return false;
  if (p >= 1.0) return true;
  return real() < p;
}

std::string Random::serialize() const { return "random_state:" + hex(state) + ",random_stream:" + hex(stream) + ","; }

int Random::deserialize(const std::string& text) {
  // Read from this text alone: match() would take an empty text for the
  // last one it parsed.
  const std::string state_text = matchKeepingSpaces(text, "random_state");
  const std::string stream_text = matchKeepingSpaces(text, "random_stream");
  if (state_text.empty() && stream_text.empty()) {
    LogManager::getInstance().writeLog("Random::deserialize(): Error! No random state in the text.");
    return -1;
  }
  std::uint64_t new_state = 0;
  std::uint64_t new_stream = 0;
  if (!readHex(state_text, new_state)) {
    LogManager::getInstance().writeLog("Random::deserialize(): Error! '%s' is no random state.", state_text.c_str());
    return -1;
  }
  if (!readHex(stream_text, new_stream) || (new_stream & 1) == 0) {
    LogManager::getInstance().writeLog("Random::deserialize(): Error! '%s' is no random stream.", stream_text.c_str());
    return -1;
  }
  state = new_state;
  stream = new_stream;
  return 0;
}

bool Random::operator==(const Random& other) const { return state == other.state && stream == other.stream; }

bool Random::operator!=(const Random& other) const { return !(*this == other); }

}  // namespace zp
