#pragma once
#include <cstdint>
#include <random>

namespace orv {

/// A random source with a range: integers in [minInt, maxInt] and reals in [minReal, maxReal).
/// Carries a 32-bit and a 64-bit Mersenne Twister, seeded from the platform's random device, and
/// draws from the 64-bit one only when the range needs it. Deterministic for a given seed.
class Random {
public:
    /// Seeds both engines from the random device and sets the range [min, max) of that form.
    Random(int min, int max);
    Random(int64_t min, int64_t max);
    Random(float min, float max);
    Random(double min, double max);

    /// Integers [min, max - 1] (never below min), reals [min, max); uses the 32-bit engine.
    void SetRange(int min, int max);
    /// As the int form; switches to the 64-bit engine when a bound lies outside 0..4294967295,
    /// otherwise keeps the engine in use.
    void SetRange(int64_t min, int64_t max);
    /// Integers from min and max - 1 truncated toward zero (never below min), reals [min, max);
    /// uses the 32-bit engine.
    void SetRange(float min, float max);
    /// As the float form; switches to the 64-bit engine when a bound lies beyond the float
    /// range, otherwise keeps the engine in use.
    void SetRange(double min, double max);

    /// Reseeds both engines with one value (the 32-bit engine takes its low 32 bits); the range
    /// is kept. Two sources reseeded alike and given the same range draw the same sequence.
    void Seed(uint64_t seed);

    /// The next integer of the range, narrowed to 32 bits.
    int NextInt();
    /// The next integer of the range.
    int64_t NextInt64();
    /// The next real of the range, in [minReal, maxReal) also after narrowing to float.
    float NextFloat();
    /// The next real of the range, in [minReal, maxReal).
    double NextDouble();

private:
    void SetIntegerRange(int64_t min, int64_t maxExclusive);
    void SetIntegerRangeFromReals(double min, double max);
    void SetRealRange(double min, double max);
    template <typename Distribution>
    typename Distribution::result_type Draw(Distribution& distribution);

    int64_t minInt = 0;     ///< Smallest integer drawn.
    int64_t maxInt = 0;     ///< Largest integer drawn (inclusive).
    double minReal = 0.0;   ///< Smallest real drawn.
    double maxReal = 1.0;   ///< Exclusive upper end of the reals.
    bool use64 = false;     ///< Draw from engine64 instead of engine32.
    std::mt19937_64 engine64;
    std::mt19937 engine32;
    std::uniform_int_distribution<int64_t> intRange;
    std::uniform_real_distribution<double> realRange;
};

}  // namespace orv
