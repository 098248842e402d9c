// The engine's random stream: the published generator's numbers, ranges
// without bias, reals and chances, and its state saved as attribute text and
// put back.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Random.h>
#include "LogCapture.h"

namespace {

class RandomTest : public zp_test::LogCapture {};

std::vector<std::uint32_t> draw(zp::Random& random, int count) {
  std::vector<std::uint32_t> result;
  for (int i = 0; i < count; i++) result.push_back(random.next());
  return result;
}

}  // namespace

// The first numbers of the generator's published demonstration (seed 42,
// sequence 54): any slip in the state update or the output permutation
// changes them.
TEST_F(RandomTest, DrawsThePublishedNumbersOfItsGenerator) {
  zp::Random random(42, 54);
  EXPECT_EQ(draw(random, 6),
            (std::vector<std::uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e}));
}

TEST_F(RandomTest, TheSameSeedRepeatsAndOtherSeedsOrSequencesDiffer) {
  zp::Random a(7), b(7), c(8), d(7, 1);
  const std::vector<std::uint32_t> first = draw(a, 20);
  EXPECT_EQ(first, draw(b, 20));
  EXPECT_NE(first, draw(c, 20));
  EXPECT_NE(first, draw(d, 20));
  // Seeding again starts over; a stream made with no seed is one seeded with 1.
  a.seed(7);
  EXPECT_EQ(draw(a, 20), first);
  zp::Random unseeded, one(1);
  EXPECT_TRUE(unseeded == one);
  EXPECT_EQ(draw(unseeded, 5), draw(one, 5));
}

TEST_F(RandomTest, RangesHoldTheirEndsAndNothingElse) {
  zp::Random random(3);
  const struct {
    int low;
    int high;
  } ranges[] = {{1, 6}, {-3, 3}, {5, 5}, {0, 1}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 2, INT_MAX}};
  for (const auto& r : ranges) {
    bool seen_low = false, seen_high = false;
    for (int i = 0; i < 2000; i++) {
      const int value = random.between(r.low, r.high);
      ASSERT_GE(value, r.low);
      ASSERT_LE(value, r.high);
      seen_low |= value == r.low;
      seen_high |= value == r.high;
    }
    EXPECT_TRUE(seen_low && seen_high) << r.low << " to " << r.high;
  }
  // The whole of int: both halves come up.
  int negative = 0;
  for (int i = 0; i < 1000; i++) negative += random.between(INT_MIN, INT_MAX) < 0 ? 1 : 0;
  EXPECT_GT(negative, 400);
  EXPECT_LT(negative, 600);
}

// A bound of three quarters of 2^32: taking a draw modulo the bound would
// make the first third of the results twice as likely as the rest (1/2 of
// the draws instead of 1/3).
TEST_F(RandomTest, ABoundFarFromAPowerOfTwoIsNotBiased) {
  zp::Random random(11);
  const std::uint32_t bound = 0xC0000000u;
  int low_third = 0;
  const int draws = 30000;
  for (int i = 0; i < draws; i++) {
    const std::uint32_t value = random.below(bound);
    ASSERT_LT(value, bound);
    low_third += value < 0x40000000u ? 1 : 0;
  }
  EXPECT_NEAR(static_cast<double>(low_third) / draws, 1.0 / 3.0, 0.02);
  // Small bounds: each face of a die near a sixth.
  std::vector<int> faces(6, 0);
  for (int i = 0; i < 60000; i++) faces[static_cast<size_t>(random.between(1, 6) - 1)]++;
  for (int count : faces) EXPECT_NEAR(count, 10000, 500);
}

TEST_F(RandomTest, RealsLieInTheirRangeAndChancesComeAsOftenAsAsked) {
  zp::Random random(5);
  double sum = 0;
  for (int i = 0; i < 20000; i++) {
    const double value = random.real();
    ASSERT_GE(value, 0.0);
    ASSERT_LT(value, 1.0);
    sum += value;
    const double scaled = random.real(-2.5, 4.0);
    ASSERT_GE(scaled, -2.5);
    ASSERT_LT(scaled, 4.0);
  }
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
  EXPECT_EQ(random.real(3.0, 3.0), 3.0);
  EXPECT_EQ(random.real(4.0, 1.0), 4.0);

  int quarter = 0;
  for (int i = 0; i < 20000; i++) {
    EXPECT_FALSE(random.chance(0.0));
    EXPECT_FALSE(random.chance(-1.0));
    EXPECT_TRUE(random.chance(1.0));
    quarter += random.chance(0.25) ? 1 : 0;
  }
  EXPECT_NEAR(quarter, 5000, 300);
}

TEST_F(RandomTest, TheStandardLibraryShufflesWithIt) {
  std::vector<int> deck(52);
  std::iota(deck.begin(), deck.end(), 0);
  std::vector<int> a = deck, b = deck;
  zp::Random first(99), second(99);
  std::shuffle(a.begin(), a.end(), first);
  std::shuffle(b.begin(), b.end(), second);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, deck);
  std::sort(a.begin(), a.end());
  EXPECT_EQ(a, deck);
}

TEST_F(RandomTest, WrongArgumentsAreLoggedAndGiveTheLowEnd) {
  zp::Random random(1);
  EXPECT_EQ(random.between(4, 3), 4);
  EXPECT_TRUE(logged("Random::between(): Error! Low 4 is above high 3."));
  EXPECT_EQ(random.below(0), 0u);
  EXPECT_TRUE(logged("Random::below(): Error! Bound 0 is not positive."));
}

// Saved among other attributes, as a game saves it with its objects, and put
// back: the numbers drawn after the save come again.
TEST_F(RandomTest, AStateSavedAndPutBackDrawsTheSameNumbersAgain) {
  zp::Random random(2024);
  draw(random, 17);
  const std::string saved = "id:3,pos-x:2.5," + random.serialize() + "type:Hero,";
  const std::vector<std::uint32_t> after = draw(random, 50);
  zp::Random restored(1);
  ASSERT_EQ(restored.deserialize(saved), 0);
  EXPECT_EQ(draw(restored, 50), after);
  EXPECT_TRUE(restored == random);
  // Text as serialize writes it: two items of 16 hexadecimal digits.
  EXPECT_EQ(zp::Random(1).serialize().size(), std::string("random_state:,random_stream:,").size() + 32);
}

TEST_F(RandomTest, TextThatHoldsNoStateIsRefusedAndTheStreamGoesOnUnchanged) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "Random::deserialize(): Error! No random state in the text."},
      {"id:3,", "Random::deserialize(): Error! No random state in the text."},
      {"random_state:12345,random_stream:0000000000000001,",
       "Random::deserialize(): Error! '12345' is no random state."},
      {"random_state:000000000000000g,random_stream:0000000000000001,",
       "Random::deserialize(): Error! '000000000000000g' is no random state."},
      {"random_stream:0000000000000001,", "Random::deserialize(): Error! '' is no random state."},
      {"random_state:0000000000000001,random_stream:0000000000000002,",
       "Random::deserialize(): Error! '0000000000000002' is no random stream."},
      {"random_state:0000000000000001,", "Random::deserialize(): Error! '' is no random stream."},
  };
  for (const auto& c : cases) {
    zp::Random random(8), untouched(8);
    EXPECT_EQ(random.deserialize(c.text), -1) << c.text;
    EXPECT_TRUE(logged(c.message)) << c.message;
    EXPECT_TRUE(random == untouched) << c.text;
  }
}
