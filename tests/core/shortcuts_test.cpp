// The core's shortcuts must not change the engine's results: the fast sine/cosine
// against the library's.
#include "fasttrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace srccalc;

namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;

TEST(SinCos, AgreesWithTheLibrary)
{
    // A few units in the last place of values of magnitude <= 1.
    const Extended tol = 1e-18L;
    std::vector<Extended> xs = {0,          1e-30L,       kPi / 4,      kPi / 4 * 1.0000001L,
                                kPi / 2,    -kPi / 2,     kPi,          3 * kPi / 2,
                                2 * kPi,    100 * kPi,    12345.678L,   -98765.4321L,
                                0x1p19L - 1, 0x1p19L,     1e7L,         -1e12L};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> wide(-3e5, 3e5);
    // A fixed seed makes every run draw the same 2000 arguments, so a failure can be reproduced
    // from the printed x.
    for (int i = 0; i < 2000; ++i)
        xs.push_back(static_cast<Extended>(wide(rng)));
    for (const Extended x : xs) {
        Extended s, c;
        SinCos(x, s, c);
        // Dividing the error by tol puts the allowed band at ±1, which means |s − sin x| must stay
        // within 1e-18; the argument is printed as a double when it fails.
        EXPECT_NEAR(static_cast<double>((s - std::sin(x)) / tol), 0.0, 1.0) << static_cast<double>(x);
        EXPECT_NEAR(static_cast<double>((c - std::cos(x)) / tol), 0.0, 1.0) << static_cast<double>(x);
    }
}

// The sine alone is the sine of the pair, bit for bit, on both the reduced
// and the library's paths.
TEST(Sine, IsTheSineOfSinCos)
{
    // -0.0 is listed beside 0 because SameBits compares the bit patterns, so the sine must keep
    // the sign of zero as well.
    std::vector<Extended> xs = {0,        -0.0L,       1e-30L,      kPi / 4,     -kPi / 4,
                                kPi / 2,  kPi,         -3 * kPi / 2, 12345.678L, 0x1p19L - 1,
                                0x1p19L,  1e7L,        -1e12L};
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> wide(-3e5, 3e5);
    std::uniform_real_distribution<double> narrow(-8, 8);
    for (int i = 0; i < 3000; ++i)
        xs.push_back(static_cast<Extended>(i % 2 ? wide(rng) : narrow(rng)));
    for (const Extended x : xs) {
        Extended s, c;
        SinCos(x, s, c);
        const Extended alone = Sine(x);
        ASSERT_TRUE(SameBits(alone, s)) << static_cast<double>(x);
    }
}

TEST(RoundToInteger, NearestWithTiesToEven)
{
    struct Case {
        Extended y;
        std::int64_t k;
    };
    // 2.5 → 2, 3.5 → 4 and −2.5 → −2 show that ties go to the even neighbour, not away from zero;
    // 2^61 checks a result far beyond 32 bits.
    const Case cases[] = {{0, 0},       {0.4L, 0},       {-0.4L, 0},     {0.6L, 1},
                          {-0.6L, -1},  {2.5L, 2},       {3.5L, 4},      {-2.5L, -2},
                          {-3.5L, -4},  {1e6L + 0.6L, 1000001}, {-123456789.49L, -123456789},
                          {0x1p61L, std::int64_t{1} << 61}};
    for (const Case& c : cases) {
        // Seeding k with 99 shows that RoundToInteger writes k even when the answer is 0.
        std::int64_t k = 99;
        EXPECT_EQ(RoundToInteger(c.y, k), static_cast<Extended>(c.k)) << static_cast<double>(c.y);
        EXPECT_EQ(k, c.k) << static_cast<double>(c.y);
    }
}

}  // namespace
