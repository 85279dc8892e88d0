#include "realmodes.h"

#include <cmath>

namespace srccalc {

namespace {
constexpr int kSize = 4;
using TMatrix = std::array<std::array<Extended, kSize>, kSize>;

// Product of two upper triangular matrices.
TMatrix Product(const TMatrix& a, const TMatrix& b)
{
    TMatrix c{};
    for (int i = 0; i < kSize; ++i) {
        for (int j = i; j < kSize; ++j) {
            Extended sum = 0;
            for (int k = i; k <= j; ++k)
                sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
    }
    return c;
}

// Terms of the Taylor series on a matrix of norm at most 1/2: 1/2^19/19! is
// below the 64-bit significand's rounding.
constexpr int kTaylorTerms = 19;
constexpr Extended kScaledNorm = 0.5L;

// Below this product of the nodes' smallest distance and t, the sums of
// exponentials cancel: a divided difference of order m loses about
// m!/(gap t)^m of its rounding, 6e3 times at the third order here (1e-15),
// so the matrix exponential takes over.
constexpr Extended kSeparated = 0.1L;
}  // namespace

TRealModes::TRealModes(const std::array<Extended, 3>& Roots) : root_(Roots)
{
    const std::array<Extended, 4> x{0, Roots[0], Roots[1], Roots[2]};
    minGap_ = std::fabs(x[1] - x[0]);
    for (int i = 0; i < kSize; ++i)
        for (int j = i + 1; j < kSize; ++j)
            minGap_ = std::fmin(minGap_, std::fabs(x[j] - x[i]));
    if (!(minGap_ > 0))
        return;
    // Lagrange's weights of the divided difference over x[first..last].
    const auto weights = [&x](int first, int last, std::array<Extended, 4>& w) {
        for (int j = first; j <= last; ++j) {
            Extended product = 1;
            for (int i = first; i <= last; ++i)
                if (i != j)
                    product *= x[j] - x[i];
            w[j] = 1 / product;
        }
    };
    for (int k = 0; k < 3; ++k) {
        weights(0, k + 1, weightD_[k]);
        weights(1, k + 1, weightN_[k]);
    }
}

TRealModes::TValues TRealModes::At(Extended t) const
{
    if (!(minGap_ * t >= kSeparated))
        return ByMatrixExponential(t);
    // Method: each mode as a sum of the nodes' exponentials with the weights
    // fixed at construction; three exponentials per instant.
    const std::array<Extended, 4> e{1, std::exp(root_[0] * t), std::exp(root_[1] * t), std::exp(root_[2] * t)};
    TValues v;
    for (int k = 0; k < 3; ++k) {
        Extended d = 0, n = 0;
        for (int j = 0; j <= k + 1; ++j) {
            d += weightD_[k][j] * e[j];
            n += weightN_[k][j] * e[j];
        }
        v.D[k] = d;
        v.N[k] = n;
    }
    return v;
}

// Method (Opitz): for the bidiagonal matrix B with x0..x3 on the diagonal and
// ones above it, exp(B)[i][j] is the divided difference of exp over
// x_i..x_j. With x = (0, r1, r2, r3) t, the divided differences of exp(s t)
// over the roots are those times a power of t. exp(B) by scaling and
// squaring of its Taylor series; a triangular matrix with close diagonal
// entries is where this is accurate and the recurrence of divided
// differences is not.
TRealModes::TValues TRealModes::ByMatrixExponential(Extended t) const
{
    TValues v;
    if (t == 0) {
        v.N[0] = 1;
        return v;
    }
    TMatrix b{};
    const Extended x[kSize] = {0, root_[0] * t, root_[1] * t, root_[2] * t};
    Extended norm = 0;
    for (int i = 0; i < kSize; ++i) {
        b[i][i] = x[i];
        if (i + 1 < kSize)
            b[i][i + 1] = 1;
        norm = std::fmax(norm, std::fabs(x[i]) + 1);
    }
    int squarings = 0;
    if (norm > kScaledNorm)
        squarings = static_cast<int>(std::ceil(std::log2(norm / kScaledNorm)));
    const Extended scale = std::ldexp(Extended(1), -squarings);
    for (int i = 0; i < kSize; ++i) {
        for (int j = i; j < kSize; ++j)
            b[i][j] *= scale;
    }
    // Horner's scheme: I + B(I + B/2(I + B/3(...))).
    TMatrix e{};
    for (int i = 0; i < kSize; ++i)
        e[i][i] = 1;
    for (int k = kTaylorTerms; k >= 1; --k) {
        TMatrix term = Product(b, e);
        for (int i = 0; i < kSize; ++i) {
            for (int j = i; j < kSize; ++j)
                term[i][j] /= k;
            term[i][i] += 1;
        }
        e = term;
    }
    for (int k = 0; k < squarings; ++k)
        e = Product(e, e);

    // exp(B)[0][k+1] = t^(k+1) [0, r1..r(k+1)] and exp(B)[1][k+1] = t^k [r1..r(k+1)].
    Extended power = t;
    for (int k = 0; k < 3; ++k) {
        v.D[k] = e[0][k + 1] * power;
        v.N[k] = e[1][k + 1] * (power / t);
        power *= t;
    }
    return v;
}

}  // namespace srccalc
