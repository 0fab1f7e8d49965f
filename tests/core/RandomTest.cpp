#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>

#include "core/Random.h"

namespace orv {
namespace {

constexpr int kDraws = 2000;

TEST(Random, IntegerRanges) {
    struct Case {
        int min, max;
        int lowest, highest;
    };
    const Case cases[] = {{0, 27, 0, 26}, {5, 5, 5, 5}, {5, 4, 5, 5}, {-3, 3, -3, 2}, {-10, -9, -10, -10}};
    for (const Case& c : cases) {
        Random random(c.min, c.max);
        std::set<int> seen;
        for (int i = 0; i < kDraws; ++i) {
            const int v = random.NextInt();
            ASSERT_GE(v, c.lowest) << c.min << ".." << c.max;
            ASSERT_LE(v, c.highest) << c.min << ".." << c.max;
            seen.insert(v);
        }
        // Every value of these small ranges turns up.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.highest - c.lowest + 1));
    }
}

TEST(Random, ExtremeIntegerBounds) {
    constexpr int64_t lo = std::numeric_limits<int64_t>::min();
    Random random(lo, lo);  // max - 1 would overflow: the range is {min}
    EXPECT_EQ(random.NextInt64(), lo);
    Random wide(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    for (int i = 0; i < 100; ++i) EXPECT_LT(wide.NextInt(), std::numeric_limits<int>::max());
}

TEST(Random, RealRanges) {
    Random unit(0.0f, 1.0f);
    Random span(2.5, 7.5);
    for (int i = 0; i < kDraws; ++i) {
        const float f = unit.NextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        ASSERT_EQ(unit.NextInt(), 0);  // maxInt = trunc(1 - 1) = 0
        const double d = span.NextDouble();
        ASSERT_GE(d, 2.5);
        ASSERT_LT(d, 7.5);
        const int64_t n = span.NextInt64();  // trunc(2.5) .. trunc(6.5)
        ASSERT_GE(n, 2);
        ASSERT_LE(n, 6);
    }
    // The int form gives the reals the same bounds.
    Random ints(10, 20);
    for (int i = 0; i < 100; ++i) {
        const double d = ints.NextDouble();
        ASSERT_GE(d, 10.0);
        ASSERT_LT(d, 20.0);
    }
}

TEST(Random, InvertedRealRangeCollapsesOntoTheMinimum) {
    Random random(0, 1);
    random.SetRange(5.5, 2.0);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(random.NextDouble(), 5.5);
        EXPECT_EQ(random.NextInt(), 5);
    }
    random.SetRange(3.0f, -4.0f);
    EXPECT_EQ(random.NextFloat(), 3.0f);
    random.SetRange(9, 2);
    EXPECT_EQ(random.NextDouble(), 9.0);
    EXPECT_EQ(random.NextInt(), 9);
}

TEST(Random, RealsBeyondTheInt64RangeSaturate) {
    Random random(-1e300, 1e300);
    const int64_t n = random.NextInt64();  // integers span the whole int64 range, without UB
    (void)n;
    Random nan(std::numeric_limits<double>::quiet_NaN(), 1.0);
    EXPECT_EQ(nan.NextInt64(), 0);
}

// Which engine a range selects, seen through reseeding: a source and a standard engine of the
// expected width with the same seed and the same distribution draw the same values.
template <typename Engine>
void ExpectDrawsFrom(Random& random, int64_t lo, int64_t hi) {
    random.Seed(99);
    Engine engine(static_cast<typename Engine::result_type>(99));
    std::uniform_int_distribution<int64_t> range(lo, hi);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(random.NextInt64(), range(engine)) << i;
}

TEST(Random, SixtyFourBitRule) {
    // int form: never 64-bit.
    Random intForm(-1, 10);
    ExpectDrawsFrom<std::mt19937>(intForm, -1, 9);
    // int64 form with a bound below 0: 64-bit.
    Random int64Form(int64_t{-1}, int64_t{10});
    ExpectDrawsFrom<std::mt19937_64>(int64Form, -1, 9);
    // A later int64 range inside 0..4294967295 keeps the engine; the int form clears it.
    int64Form.SetRange(int64_t{0}, int64_t{100});
    ExpectDrawsFrom<std::mt19937_64>(int64Form, 0, 99);
    int64Form.SetRange(0, 100);
    ExpectDrawsFrom<std::mt19937>(int64Form, 0, 99);
    int64Form.SetRange(int64_t{0}, int64_t{4294967297});  // maxInt 4294967296 is past 32 bits
    ExpectDrawsFrom<std::mt19937_64>(int64Form, 0, 4294967296);

    // double form: 64-bit only for bounds beyond the float range; float form clears it.
    Random doubleForm(0.0, 10.0);
    ExpectDrawsFrom<std::mt19937>(doubleForm, 0, 9);
    doubleForm.SetRange(-1e39, 10.0);
    ExpectDrawsFrom<std::mt19937_64>(doubleForm, std::numeric_limits<int64_t>::min(), 9);
    doubleForm.SetRange(0.0, 10.0);
    ExpectDrawsFrom<std::mt19937_64>(doubleForm, 0, 9);
    doubleForm.SetRange(0.0f, 10.0f);
    ExpectDrawsFrom<std::mt19937>(doubleForm, 0, 9);
}

TEST(Random, ReseedingGivesTheStandardSequences) {
    // Over [0, 2^32) the 32-bit engine's words come through unchanged, so the standard's check
    // value holds: the 10000th output of mt19937 with the default seed 5489 is 4123659995.
    Random random(int64_t{0}, int64_t{4294967296});
    random.Seed(5489);
    int64_t value = 0;
    for (int i = 0; i < 10000; ++i) value = random.NextInt64();
    EXPECT_EQ(value, 4123659995);

    // The 64-bit engine is the standard one too (its check value: 9981545732273789042).
    std::mt19937_64 reference;
    reference.discard(9999);
    EXPECT_EQ(reference(), 9981545732273789042ull);
    Random wide(int64_t{-5}, int64_t{1} << 40);
    ExpectDrawsFrom<std::mt19937_64>(wide, -5, (int64_t{1} << 40) - 1);

    // Two sources reseeded alike with the same range repeat each other, reals included.
    Random a(0.0, 1.0), b(0.0, 1.0);
    a.Seed(0x1234567890abcdefull);
    b.Seed(0x1234567890abcdefull);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.NextDouble(), b.NextDouble());
        ASSERT_EQ(a.NextInt(), b.NextInt());
    }
    // The 32-bit engine takes the low 32 bits of the seed.
    Random c(0, 1000), d(0, 1000);
    c.Seed(0xffffffff00000007ull);
    d.Seed(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(c.NextInt(), d.NextInt());
}

TEST(Random, FreshSourcesDiffer) {
    // Seeded from the random device: two sources drawing 64-bit values agree with negligible odds.
    Random a(int64_t{-1}, std::numeric_limits<int64_t>::max()), b(int64_t{-1}, std::numeric_limits<int64_t>::max());
    EXPECT_NE(a.NextInt64(), b.NextInt64());
}

}  // namespace
}  // namespace orv
