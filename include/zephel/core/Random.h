/// \class zp::Random
/// A stream of random numbers that repeats from its seed and whose state can
/// be saved as attribute text and put back, so that a saved game draws on as
/// it would have. Any number of streams may be made (a map generator takes
/// one); the engine keeps one of its own, seeded at start-up from the seed it
/// gives std::srand (the configuration's "random_seed", or a replay's), so
/// that a replayed game draws the same numbers:
/// \code
/// zp::Random& random = zp::Random::getInstance();
/// int damage = random.between(1, 6);     // 1 to 6, each as likely
/// if (random.chance(0.25)) dodge();      // one time in four
/// std::string saved = random.serialize();  // "random_state:...,random_stream:...,"
/// ...
/// random.deserialize(saved);             // the same numbers again from here
/// \endcode
#pragma once

#include <cstdint>
#include <string>

namespace zp {

class Random {
 public:
  /// What operator() returns, for the standard library's algorithms
  /// (std::shuffle and the distributions).
  using result_type = std::uint32_t;

  /// The engine's stream, created at the first call and alive until the
  /// program exits; GameManager::startUp seeds it.
  static Random& getInstance();

  /// A stream seeded with 1, as std::rand is before any std::srand.
  Random();
  /// A stream seeded with the seed, on the default sequence.
  explicit Random(std::uint64_t new_seed);
  /// A stream seeded with the seed on one of 2^63 sequences: streams that
  /// differ only in their sequence draw unrelated numbers.
  Random(std::uint64_t new_seed, std::uint64_t sequence);

  /// Starts the stream again from the seed, on the default sequence.
  void seed(std::uint64_t new_seed);
  /// Starts the stream again from the seed, on the sequence.
  void seed(std::uint64_t new_seed, std::uint64_t sequence);

  /// The next 32 random bits.
  std::uint32_t next();
  /// The next 32 random bits, for the standard library's algorithms.
  result_type operator()();
  /// The smallest value operator() returns: 0.
  static constexpr result_type min() { return 0; }
  /// The largest value operator() returns: 2^32 - 1.
  static constexpr result_type max() { return 0xFFFFFFFFu; }

  /// A whole number from 0 to bound - 1, each equally likely (no modulo
  /// bias); 0, with "Random::below(): Error! Bound %u is not positive.", for
  /// a bound of 0.
  std::uint32_t below(std::uint32_t bound);
  /// A whole number from low to high, both included, each equally likely;
  /// any two ints may be given. low, with
  /// "Random::between(): Error! Low %d is above high %d.", when low > high.
  int between(int low, int high);
  /// A real number in [0, 1), with 53 random bits.
  double real();
  /// A real number in [low, high); low when the range is empty or not finite.
  double real(double low, double high);
  /// True with the probability p: never for p <= 0, always for p >= 1.
  bool chance(double p);

  /// The state as attribute text, "random_state:HEX,random_stream:HEX,"
  /// (16 hexadecimal digits each), to be saved with the objects' attributes.
  std::string serialize() const;
  /// Puts back a state that serialize wrote; the text may hold other items
  /// too. 0; or -1, the stream unchanged, with
  /// "Random::deserialize(): Error! No random state in the text.",
  /// "Random::deserialize(): Error! '%s' is no random state." or
  /// "Random::deserialize(): Error! '%s' is no random stream." (a stream
  /// written by serialize is always odd).
  int deserialize(const std::string& text);

  /// Whether both streams will draw the same numbers from here.
  bool operator==(const Random& other) const;
  /// Whether the streams will draw different numbers from here.
  bool operator!=(const Random& other) const;

 private:
  // PCG32 (XSH RR): a 64-bit linear congruential state, of which each draw
  // shows 32 bits, xor-shifted and rotated by its top bits.
  std::uint64_t state;
  // The increment of the congruence: odd, and so one sequence of 2^63.
  std::uint64_t stream;
};

}  // namespace zp
