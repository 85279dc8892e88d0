#include "realmodes.h"

#include <cmath>

namespace srccalc {

namespace {
constexpr int kNodes = 4;  // 0, r1, r2, r3
using TNodeSet = unsigned;  // bit i: node i

// Nodes (in units of 1/t) closer together than this form a cluster whose
// divided difference is a Taylor series; farther apart, the recurrence
// divides across the set's smallest and largest node. With the nodes sorted
// that way the two lower-order differences are positive and the larger
// exceeds the smaller by at least exp(spread/(m+1)), so a division across a
// spread of 1 loses at most a factor 8 of the rounding per order.
constexpr Extended kCluster = 1;
// Terms of the cluster's series: nodes within 1/2 of its centre, and
// 0.5^18/18! is below 2^-64 of the smallest divided difference there.
constexpr int kSeriesTerms = 18;

// [y0 .. ym] exp for |yi| <= 1/2: the sum over k >= 0 of h_k(y0..ym)/(k+m)!
// with h_k the complete homogeneous symmetric polynomial of degree k, built
// up node by node as h_k(y0..yj) = h_k(y0..y(j-1)) + yj h_(k-1)(y0..yj).
Extended ClusterSeries(const Extended* y, int count)
{
    const int m = count - 1;
    std::array<Extended, kNodes> h{};  // h[j]: h_k(y0..yj) at the current k
    h.fill(1);
    Extended factorial = 1;  // (k+m)!
    for (int i = 2; i <= m; ++i)
        factorial *= i;
    Extended sum = 1 / factorial;
    for (int k = 1; k <= kSeriesTerms; ++k) {
        h[0] *= y[0];
        for (int j = 1; j < count; ++j)
            h[j] = h[j - 1] + y[j] * h[j];
        factorial *= k + m;
        sum += h[m] / factorial;
    }
    return sum;
}

// The divided differences of exp over subsets of the scaled nodes z, each
// computed once.
class TDividedExp {
public:
    explicit TDividedExp(const std::array<Extended, kNodes>& z) : z_(z) {}

    Extended Of(TNodeSet set)
    {
        if (known_ & (1u << set))
            return value_[set];
        int count = 0, low = -1, high = -1;
        for (int i = 0; i < kNodes; ++i) {
            if (!(set & (1u << i)))
                continue;
            ++count;
            if (low < 0 || z_[i] < z_[low])
                low = i;
            if (high < 0 || z_[i] > z_[high])
                high = i;
        }
        Extended v;
        const Extended spread = z_[high] - z_[low];
        if (count == 1) {
            v = std::exp(z_[low]);
        } else if (spread < kCluster) {
            const Extended centre = z_[low] + spread / 2;
            std::array<Extended, kNodes> y{};
            int n = 0;
            for (int i = 0; i < kNodes; ++i) {
                if (set & (1u << i))
                    y[n++] = z_[i] - centre;
            }
            v = std::exp(centre) * ClusterSeries(y.data(), count);
        } else {
            v = (Of(set & ~(1u << low)) - Of(set & ~(1u << high))) / spread;
        }
        known_ |= 1u << set;
        value_[set] = v;
        return v;
    }

private:
    std::array<Extended, kNodes> z_;
    std::array<Extended, 1 << kNodes> value_{};
    unsigned known_ = 0;
};
}  // namespace

// Method: the divided differences of exp(s t) over the nodes are t^m times
// those of exp over the nodes scaled by t, [x0..xm] exp(s t) =
// t^m [x0 t .. xm t] exp; each is a Taylor series about its centre where
// its nodes lie within 1/t of each other, else the recurrence across its
// smallest and largest node (McCurdy, Ng and Parlett's splitting of the
// nodes into clusters). A few exponentials and some fifty products per
// instant, accurate to a few roundings as roots merge, at any spacing.
TRealModes::TValues TRealModes::At(Extended t) const
{
    TDividedExp divided({0, root_[0] * t, root_[1] * t, root_[2] * t});
    TValues v;
    Extended power = 1;  // t^k
    for (int k = 0; k < 3; ++k) {
        // N[k] over r1..r(k+1) (nodes 1..k+1), D[k] over 0, r1..r(k+1).
        const TNodeSet roots = ((1u << (k + 2)) - 1) & ~1u;
        v.N[k] = divided.Of(roots) * power;
        power *= t;
        v.D[k] = divided.Of(roots | 1u) * power;
    }
    return v;
}

}  // namespace srccalc
