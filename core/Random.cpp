#include "core/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {

namespace {

constexpr double kFloatMax = 3.4028234663852886e38;

/// Truncation toward zero that saturates at the int64 limits (NaN gives 0): a plain cast of an
/// out-of-range real is undefined behaviour.
int64_t TruncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(value);
}

/// The largest value of type T below `end`, for results that rounded up onto an exclusive end.
template <typename T>
T BelowEnd(T value, T begin, T end) {
    if (value < end || !(begin < end)) return value;
    return std::nextafter(end, begin);
}

}  // namespace

Random::Random(int min, int max) {
    std::random_device device;
    engine32.seed(device());
    engine64.seed(device());
    SetRange(min, max);
}

Random::Random(int64_t min, int64_t max) : Random(0, 1) { SetRange(min, max); }

Random::Random(float min, float max) : Random(0, 1) { SetRange(min, max); }

Random::Random(double min, double max) : Random(0, 1) { SetRange(min, max); }

void Random::SetIntegerRange(int64_t min, int64_t maxExclusive) {
    minInt = min;
    // An empty or inverted range draws min; max - 1 is only formed when it cannot overflow.
    maxInt = maxExclusive > min ? maxExclusive - 1 : min;
    intRange = std::uniform_int_distribution<int64_t>(minInt, maxInt);
}

void Random::SetIntegerRangeFromReals(double min, double maxMinusOne) {
    minInt = TruncateToInt64(min);
    maxInt = std::max(TruncateToInt64(maxMinusOne), minInt);
    intRange = std::uniform_int_distribution<int64_t>(minInt, maxInt);
}

void Random::SetRealRange(double min, double max) {
    minReal = min;
    // An inverted range would be undefined for the distribution: it collapses onto min.
    maxReal = max < min ? min : max;
    realRange = std::uniform_real_distribution<double>(minReal, maxReal);
}

void Random::SetRange(int min, int max) {
    SetIntegerRange(min, max);
    SetRealRange(min, max);
    use64 = false;
}

void Random::SetRange(int64_t min, int64_t max) {
    SetIntegerRange(min, max);
    SetRealRange(static_cast<double>(min), static_cast<double>(max));
    constexpr int64_t kUint32Max = 4294967295;
    if (minInt < 0 || minInt > kUint32Max || maxInt < 0 || maxInt > kUint32Max) use64 = true;
}

void Random::SetRange(float min, float max) {
    SetIntegerRangeFromReals(min, max - 1.0f);
    SetRealRange(min, max);
    use64 = false;
}

void Random::SetRange(double min, double max) {
    SetIntegerRangeFromReals(min, max - 1.0);
    SetRealRange(min, max);
    auto beyondFloat = [](double v) { return v < -kFloatMax || v > kFloatMax; };
    if (beyondFloat(minReal) || beyondFloat(maxReal)) use64 = true;
}

void Random::Seed(uint64_t seed) {
    engine32.seed(static_cast<uint32_t>(seed));
    engine64.seed(seed);
    // The distributions hold no state in libstdc++, but a reset keeps that an implementation detail.
    intRange.reset();
    realRange.reset();
}

template <typename Distribution>
typename Distribution::result_type Random::Draw(Distribution& distribution) {
    return use64 ? distribution(engine64) : distribution(engine32);
}

int Random::NextInt() { return static_cast<int>(NextInt64()); }

int64_t Random::NextInt64() { return Draw(intRange); }

float Random::NextFloat() {
    // A double just below maxReal can round to it as a float; keep the end exclusive.
    const float value = static_cast<float>(Draw(realRange));
    return BelowEnd(value, static_cast<float>(minReal), static_cast<float>(maxReal));
}

double Random::NextDouble() { return BelowEnd(Draw(realRange), minReal, maxReal); }

}  // namespace orv
