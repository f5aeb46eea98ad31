// The fast paths of sine and cosine (trig.cpp), as templates over the lane
// type V: double for one argument, a group of lanes in SIMD registers for
// several; and the fast path of the arc tangent, for one argument.  Every
// operation of a lane type is the IEEE operation of each lane, so all
// give the same bits.
//
// No include guard: trig.cpp includes this once, for one lane and the SSE2
// lanes, and trig_wide.cpp once more inside its AVX2 target, so that the
// AVX2 lanes and the FMA form of one argument have their own copy of the
// kernels compiled for that processor (trig_fixed.h before it, outside
// that target, so that the fixed-point functions, which have one copy for
// the whole program, stay of the baseline processor).  Each includer opens an unnamed namespace around it (each copy
// stays within its own translation unit) and defines TRIG_INLINE; a lane
// type brings its operators, abs_of, decided, reduction_left_out, quadrant_of,
// pick, load, store and bits_of, found at the instantiation by the type, and its
// number of lanes as V::width (the groups of registers of trig_group.h).

inline double abs_of(double a) { return std::fabs(a); }

template <typename V>
struct dd {
    V hi;
    V lo;
};

// a + b = s + e exactly (Knuth).
template <typename V>
TRIG_INLINE dd<V> two_sum(V a, V b)
{
    const V s = a + b;
    const V bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b = s + e exactly, for |a| >= |b| or a = 0 (Dekker).
template <typename V>
TRIG_INLINE dd<V> fast_two_sum(V a, V b)
{
    const V s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with hi of 26 bits (Veltkamp), for |a| < 2^995.
template <typename V>
TRIG_INLINE dd<V> halves(V a)
{
    const V c = 134217729.0 * a;  // 2^27 + 1
    const V hi = c - (c - a);
    return {hi, a - hi};
}

// a b = p + e exactly (Dekker), for products far from under- and overflow,
// from the halves x of a and y of b.
template <typename V>
TRIG_INLINE dd<V> two_prod(V a, dd<V> x, V b, dd<V> y)
{
    const V p = a * b;
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

template <typename V>
TRIG_INLINE dd<V> two_prod(V a, V b)
{
    return two_prod(a, halves(a), b, halves(b));
}

// ---- Ziv's rounding test --------------------------------------------------

// Whether yh is the double nearest every value within e of yh + yl, for a
// normal yh and |yl| at most half an ulp of yh (as fast_two_sum leaves it):
// whether |yl| + e stays below half an ulp, the distance to the midpoints
// on either side of yh.  Where yh is a power of two the midpoint below is
// a quarter of an ulp away: such a yh is left to the slow path (a few
// arguments: cos x = 1 for 2^-27 <= |x| < 2^-26.5, mostly).  The sum
// |yl| + e (1 + 2^-20) is rounded down by at most 2^-53 of itself, which
// the 2^-20 e covers (e is far above 2^-33 of the gap, the gap's 2^-53
// far below it).
TRIG_INLINE bool decided(double yh, double yl, double e)
{
    const double a = std::fabs(yh);
    const double binade = std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) & 0x7ff0000000000000u);
    return std::fabs(yl) + e * (1.0 + 0x1p-20) < binade * 0x1p-53 && a != binade;
}

// ---- sine and cosine --------------------------------------------------------

// sin and cos of r = rh + rl, |rh| <= pi/4 (1 + 2^-40), |rl| <= ulp(rh)/2,
// each to within 2^-68 of its magnitude.
//
// With r = a + h, a = i/256 the nearest table point (i = round(256 rh),
// exactly, by the 1.5 2^52 trick) and |hh| <= 2^-9,
//   sin(a + h) = sa + ca hh + (ca sh - sa ch) + (ca - sa hh) hl,
//   cos(a + h) = ca - sa hh - (sa sh + ca ch) - (sa + ca hh) hl,
// where h = hh + hl (hh = rh - a exactly, by Sterbenz's lemma, as a and
// rh are within a factor 2 for i != 0), sa + ca = the table's double-
// double values (within 2^-107), sh = sin hh - hh and ch = 1 - cos hh from
// their Taylor polynomials (to hh^7 and hh^6: truncation below 2^-89 hh and
// 2^-86, see make_trig_tables.py), and the hl terms are the first order in
// hl (hl^2 < 2^-106 r^2; the factor's own error hh^2/2 times |hl| <= 2^-53 r
// is below 2^-71 of the result).  The products ca hh and sa hh are exact
// (two_prod), and so are their sums with sa and ca (fast_two_sum: for
// i != 0, |sa| >= sin(2^-8) > 2^-9 >= |ca hh|, and sa = 0 for i = 0;
// |ca| > 0.7); what is added to them is below 2^-18 of the result in all,
// so its rounding errors, a few ulps of it, stay below 2^-69 of the result.
// For i = 0 (|r| < 2^-9) the same, with sa = 0, ca = 1: sin r = hh + sh + hl
// and cos r = 1 - ch - hh hl.
//
// The quadrant q comes in through the table: with sin(a + q pi/2) and
// cos(a + q pi/2) in place of sa and ca (the same values, swapped for an
// odd q, their signs changed), the same formulas give sin(q pi/2 + r) and
// cos(q pi/2 + r), with the same bounds; the sums stay exact with the
// roles swapped (|cos a| > 0.7, and |sin a| > 2^-9 or sin a = 0).
template <typename V, typename Q, typename I>
TRIG_INLINE void kernel(V rh, V hl, const Q& q, const I& idx, dd<V>* s, dd<V>* c)
{
    V a;
    V sa_hi;
    V sa_lo;
    V ca_hi;
    V ca_lo;
    dd<V> sa_halves;
    dd<V> ca_halves;
    idx(rh, q, &a, &sa_hi, &sa_lo, &ca_hi, &ca_lo, &sa_halves, &ca_halves);
    const V hh = rh - a;
    const V h2 = hh * hh;
    const V sh = (hh * h2) * (-0x1.5555555555555p-3 + h2 * (0x1.1111111111111p-7 + h2 * -0x1.a01a01a01a01ap-13));
    const V ch = h2 * (0.5 - h2 * (0x1.5555555555555p-5 - h2 * 0x1.6c16c16c16c17p-10));

    const dd<V> hh_halves = halves(hh);
    const dd<V> ps = two_prod(ca_hi, ca_halves, hh, hh_halves);
    const dd<V> s0 = fast_two_sum(sa_hi, ps.hi);
    const V s_rest = s0.lo + (ps.lo + (sa_lo + ca_lo * hh + (ca_hi * sh - sa_hi * ch) + (ca_hi - sa_hi * hh) * hl));
    const dd<V> sv = fast_two_sum(s0.hi, s_rest);

    const dd<V> pc = two_prod(sa_hi, sa_halves, hh, hh_halves);
    const dd<V> c0 = fast_two_sum(ca_hi, -pc.hi);
    const V c_rest = c0.lo - (pc.lo + (sa_lo * hh - ca_lo + (sa_hi * sh + ca_hi * ch) + (sa_hi + ca_hi * hh) * hl));
    const dd<V> cv = fast_two_sum(c0.hi, c_rest);

    *s = sv;
    *c = cv;
}

// Adding and taking away 1.5 2^52 rounds a double below 2^51 in magnitude
// to an integer, exactly, ties to even; the low 32 bits of the sum are
// that integer.
constexpr double shifter = 0x1.8p52;

// The double nearest pi/4 (below it).
constexpr double quarter_pi = tables::pi_half.hi / 2.0;

// The table's entry i, turned by q quarter turns: sin and cos of
// i/256 + q pi/2 as double-doubles, with the halves of their high parts.
struct turned {
    double s_hi;
    double s_lo;
    double s_head;
    double c_hi;
    double c_lo;
    double c_head;
};

TRIG_INLINE turned entry(std::int32_t i, std::int32_t q)
{
    const tables::sin_cos& e = tables::at_256th[i + tables::at_256th_zero];
    const bool odd = (q & 1) != 0;
    const double ss = (q & 2) != 0 ? -1.0 : 1.0;        // sin: - for q = 2, 3
    const double sc = ((q + 1) & 2) != 0 ? -1.0 : 1.0;  // cos: - for q = 1, 2
    const tables::pair& ps = odd ? e.c : e.s;
    const tables::pair& pc = odd ? e.s : e.c;
    return {ss * ps.hi, ss * ps.lo, ss * (odd ? e.c_head : e.s_head),
            sc * pc.hi, sc * pc.lo, sc * (odd ? e.s_head : e.c_head)};
}

// The table lookup of one lane: the nearest table point of r, and its
// entry turned by q.
struct lookup1 {
    TRIG_INLINE void operator()(double r, std::int32_t q, double* a, double* sh, double* sl, double* ch, double* cl,
                                dd<double>* sh2, dd<double>* ch2) const
    {
        const double shifted = r * 256.0 + shifter;
        const auto i = static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(shifted));
        const turned e = entry(i, q);
        *a = (shifted - shifter) * 0x1p-8;
        *sh = e.s_hi;
        *sl = e.s_lo;
        *ch = e.c_hi;
        *cl = e.c_lo;
        *sh2 = {e.s_head, e.s_hi - e.s_head};
        *ch2 = {e.c_head, e.c_hi - e.c_head};
    }
};

// Relative error of the kernels that the rounding test takes: 2^-67, twice
// their bound.
constexpr double kernel_err = 0x1p-67;

// Largest argument that Cody-Waite's reduction takes: k = round(x 2/pi)
// stays below 2^20, so k p1 and k p2 (33 bits each) are exact.
constexpr double cody_waite_top = 0x1p20;

// Below this, sin x rounds to x and cos x to 1: the next terms, x^3/6 and
// x^2/2, are below half the gap below x and 1 (a quarter of an ulp where
// x is a power of two: x^3/6 < 2^-54 x for |x| < 2^-26, and
// x^2/2 < 2^-54 for |x| < 2^-26.5).
constexpr double tiny = 0x1p-27;

// Whether the reduction may be left out: where |x| <= pi/4 (the double
// below pi/4) in every lane, it would leave x as it is (k = round(x 2/pi)
// = 0, r = x + 0 exactly).  One lane always takes it, which gives the same
// r: a branch on the range would be mispredicted for arguments on either
// side of pi/4 at random, at a cost above the reduction's.
inline bool reduction_left_out(double)
{
    return false;
}

// The quadrant of one lane: k mod 4, from the low bits of k + 1.5 2^52;
// the lanes take the sum itself.
inline std::int32_t quadrant_of(double shifted)
{
    return static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(shifted) & 3);
}

// The fast path for tiny <= |x| < cody_waite_top: sin x and cos x as
// double-doubles, and the error bound of the reduction.
//
// Cody-Waite: k = round(x 2/pi) by the 1.5 2^52 trick (ties to even; k is
// exactly 0 for |x| <= pi/4, where r = x), r = ((x - k p1) - k p2) - k p3.
// x - k p1 is exact (Sterbenz: k p1 is within a factor 2 of x), k p2 is
// exact, their difference is a two_sum, k p3 is rounded (error below
// 2^-121 |k|), and so is its difference with the low part (below
// 2^-120 |k| + 2^-106 |r|); the tail pi/2 - p1 - p2 - p3 is below 2^-122.
// So r is within 2^-118 |k| (the 2^-106 |r| lies within the kernels'
// margin), which moves sin and cos by no more.  The quadrant is k mod 4,
// from the low bits of k + 1.5 2^52.
template <typename V, typename I>
TRIG_INLINE void fast_sincos(V x, const I& idx, dd<V>* sv, dd<V>* cv, V* red_err)
{
    if (reduction_left_out(x)) {
        // k = 0 in every lane: the reduction would give r = x + 0 and no
        // error, exactly.
        *red_err = x - x;  // +0 (x is finite)
        kernel(x, *red_err, quadrant_of(*red_err + shifter), idx, sv, cv);
        return;
    }
    const V shifted = x * tables::two_over_pi_double + shifter;
    const V k = shifted - shifter;
    const V t1 = x - k * tables::p1;
    const V t2 = k * tables::p2;
    const dd<V> v = two_sum(t1, -t2);
    const V w = v.lo - k * tables::p3;
    const dd<V> r = two_sum(v.hi, w);
    *red_err = abs_of(k) * 0x1p-118;
    kernel(r.hi, r.lo, quadrant_of(shifted), idx, sv, cv);
}

// The results a caller takes: the sine, the cosine or both.  The kernel's
// work for a result no one takes is left out (all of it is inlined, so the
// compiler drops it).
constexpr int want_sin = 1;
constexpr int want_cos = 2;
constexpr int want_both = 3;

// sin and cos of |x| >= 2^20 (finite): the reduction of trig_fixed.h at
// 128 bits (Payne-Hanek: the bits of 2/pi that matter, times the mantissa),
// within 2 2^-128 of |f|, turned into a double-double (within 2^-104 |f|)
// and multiplied by pi/2 (within 2^-103 |r|): r within 2^-118 in all.
// Each result with whether it passed the rounding test.
template <int want>
TRIG_INLINE sin_cos large_sincos(double x, bool* s_ok, bool* c_ok)
{
    std::uint64_t m = 0;
    int e = 0;
    fixed_point::split(x, &m, &e);
    fixed_point::fixed<4> f;
    bool neg = false;
    const int q = fixed_point::reduce(m, e, &f, &neg);
    const double a1 = static_cast<double>(f.w[1]) * 0x1p-32;
    const double a2 = static_cast<double>(f.w[2]) * 0x1p-64;
    const double a3 = static_cast<double>(f.w[3]) * 0x1p-96;
    const double a4 = static_cast<double>(f.w[4]) * 0x1p-128;
    const dd<double> f0 = two_sum(a1, a2);  // exact: f to 64 bits
    const dd<double> fd = fast_two_sum(f0.hi, f0.lo + (a3 + a4));
    const dd<double> p = two_prod(fd.hi, tables::pi_half.hi);
    const dd<double> r = fast_two_sum(p.hi, p.lo + (fd.hi * tables::pi_half.lo + fd.lo * tables::pi_half.hi));
    dd<double> sv;
    dd<double> cv;
    kernel(neg ? -r.hi : r.hi, neg ? -r.lo : r.lo, q, lookup1{}, &sv, &cv);
    if (x < 0.0) {
        sv = {-sv.hi, -sv.lo};
    }
    constexpr double red_err = 0x1p-118;
    *s_ok = (want & want_sin) == 0 || decided(sv.hi, sv.lo, std::fabs(sv.hi) * kernel_err + red_err);
    *c_ok = (want & want_cos) == 0 || decided(cv.hi, cv.lo, std::fabs(cv.hi) * kernel_err + red_err);
    return {sv.hi, cv.hi};
}

// The fast path of one argument, tiny <= |x| (finite): the high parts of
// sin x and cos x, with whether the rounding test found each of the
// wanted ones to be the correctly rounded value (the other is reported
// decided).
template <int want>
TRIG_INLINE sin_cos one_sincos(double x, bool* s_ok, bool* c_ok)
{
    if (std::fabs(x) >= cody_waite_top) {
        return large_sincos<want>(x, s_ok, c_ok);
    }
    dd<double> s;
    dd<double> c;
    double red_err = 0.0;
    fast_sincos(x, lookup1{}, &s, &c, &red_err);
    *s_ok = (want & want_sin) == 0 || decided(s.hi, s.lo, std::fabs(s.hi) * kernel_err + red_err);
    *c_ok = (want & want_cos) == 0 || decided(c.hi, c.lo, std::fabs(c.hi) * kernel_err + red_err);
    return {s.hi, c.hi};
}

// ---- arc tangent ------------------------------------------------------------

// The double nearest z = ms 2^es / (mb 2^eb) (integer mantissas of 53
// bits), a tie taken towards zero, for z < 2^-53: that is the correctly
// rounded atan(z).  atan(z) = z (1 - d) with 0 < d < z^2/3 < 2^-107, and
// no rounding boundary lies that close to z unless z is one: z - b for a
// boundary b (a midpoint between doubles, of 54 significant bits) is a
// multiple of 2^min(es - eb, exponent of b) / mb, so either 0 or at least
// 2^-108 z away.  So atan(z) rounds as z does, except that a tie goes to
// the double below.  Worked out exactly by long division, bit by bit: the
// result's last bit has the weight 2^g, g = max(exponent of z - 52, -1074).
inline double tiny_atan(std::uint64_t ms, int es, std::uint64_t mb, int eb)
{
    const int ez = es - eb + (ms >= mb ? 0 : -1);  // z = 1.f 2^ez
    const int g = ez - 52 > -1074 ? ez - 52 : -1074;
    const int sh = es - eb - g;  // z / 2^g = ms 2^sh / mb
    if (sh < -1) {
        return 0.0;  // z < 2^-1075 (half the least subnormal) at most
    }
    std::uint64_t q = 0;
    std::uint64_t rem = 0;
    std::uint64_t d = sh < 0 ? 2 * mb : mb;
    const int bits = 53 + (sh > 0 ? sh : 0);
    for (int b = bits - 1; b >= 0; --b) {
        const std::uint64_t bit = b >= (sh > 0 ? sh : 0) ? (ms >> (b - (sh > 0 ? sh : 0))) & 1 : 0;
        rem = 2 * rem + bit;
        q = 2 * q + (rem >= d ? 1 : 0);
        rem = rem >= d ? rem - d : rem;
    }
    q += 2 * rem > d ? 1 : 0;  // above the midpoint; a tie stays below
    // q 2^g is a double (q <= 2^53): exact in two steps.
    return static_cast<double>(q) * fixed_point::pow2(g + 600) * fixed_point::pow2(-600);
}

// atan(z) of z = zh + zl, 2^-61 <= z <= 1, |zl| <= ulp(zh)/2, to within
// 2^-68 of its value.
//
// With c = i/128 the nearest table point (i = round(128 zh), exactly),
// atan z = atan c + atan u,
// u = (z - c)/(1 + z c), |u| <= 2^-8.  z - c = (zh - c) + zl with zh - c
// exact (Sterbenz); 1 + z c and the quotient as double-doubles (within
// 2^-104); atan u = u + u^3 (-1/3 + u^2/5 - u^4/7 + u^6/9) with the
// truncation below 2^-83 u (make_trig_tables.py), the correction below
// 2^-24 u computed in doubles (within 2^-75 u); atan c from the table
// (within 2^-107).  What is added to atan c + uh is below 2^-24 of the
// result, so its rounding stays below 2^-70 of it.
TRIG_INLINE dd<double> atan_kernel(double zh, double zl)
{
    const double shifted = zh * 128.0 + shifter;
    const auto i = static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(shifted));
    const double c = (shifted - shifter) * 0x1p-7;
    const double nh = zh - c;
    const dd<double> p = two_prod(zh, c);
    const dd<double> d0 = fast_two_sum(1.0, p.hi);
    const dd<double> den = fast_two_sum(d0.hi, d0.lo + (p.lo + zl * c));
    const double uh = nh / den.hi;
    const dd<double> back = two_prod(uh, den.hi);
    const double ul = (((nh - back.hi) - back.lo) + zl - uh * den.lo) / den.hi;
    const double u2 = uh * uh;
    const double corr =
        (uh * u2) * (-0x1.5555555555555p-2 +
                     u2 * (0x1.999999999999ap-3 + u2 * (-0x1.2492492492492p-3 + u2 * 0x1.c71c71c71c71cp-4)));
    const tables::pair& a = tables::atan_128th[i];
    const dd<double> s0 = two_sum(a.hi, uh);
    return fast_two_sum(s0.hi, s0.lo + (a.lo + (ul + corr)));
}

// c - v as a double-double, for c = hi + lo of pi/2 or pi and 0 <= v <= c.
TRIG_INLINE dd<double> from(const tables::pair& c, dd<double> v)
{
    const dd<double> s = two_sum(c.hi, -v.hi);
    return fast_two_sum(s.hi, s.lo + (c.lo - v.lo));
}

// The fast path of atan2, with whether the rounding test found its result
// to be the correctly rounded value.
TRIG_INLINE double one_atan2(double y, double x, bool* ok)
{
    *ok = true;
    if (std::isnan(x) || std::isnan(y)) {
        return x + y;
    }
    const double pi = tables::pi.hi;
    const double half_pi = tables::pi_half.hi;
    if (y == 0.0) {
        // atan2(+-0, x): +-0 for x > 0 and for +0, +-pi for x < 0 and -0.
        return (x > 0.0 || (x == 0.0 && !std::signbit(x))) ? y : std::copysign(pi, y);
    }
    if (x == 0.0) {
        return std::copysign(half_pi, y);
    }
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (ax == inf || ay == inf) {
        if (ax == inf && ay == inf) {
            return std::copysign(x > 0.0 ? half_pi / 2.0 : tables::three_pi_quarter, y);
        }
        if (ay == inf) {
            return std::copysign(half_pi, y);
        }
        return x > 0.0 ? std::copysign(0.0, y) : std::copysign(pi, y);
    }

    // theta = atan(small/big) in [0, pi/4]; the angle is theta, pi/2 -
    // theta above the diagonal, and pi less that for x < 0.
    const bool swap = ay > ax;
    const double small = swap ? ax : ay;
    const double big = swap ? ay : ax;
    std::uint64_t ms = 0;
    int es = 0;
    std::uint64_t mb = 0;
    int eb = 0;
    fixed_point::normal_split(small, &ms, &es);
    fixed_point::normal_split(big, &mb, &eb);
    const int k = es - eb;  // small/big = (ms/mb) 2^k, ms/mb in (1/2, 2)
    dd<double> theta;
    double err = 0.0;
    if (k < -60) {
        // small/big < 2^-59.
        if (!swap && x > 0.0) {
            return std::copysign(tiny_atan(ms, es, mb, eb), y);
        }
        // pi/2 -+ z or pi - z, with z < 2^-59 of the constant: its low part
        // is more than a fifth of an ulp from each midpoint, so z cannot
        // move the rounding; the quotient's error is immaterial.
        theta = {small / big, 0.0};
        err = 0x1p-100;
    } else {
        // ms/mb as a double-double, exactly scaled by 2^k (normal).
        const double fs = static_cast<double>(ms);
        const double fb = static_cast<double>(mb);
        const double wh = fs / fb;
        const dd<double> p = two_prod(wh, fb);
        const double wl = ((fs - p.hi) - p.lo) / fb;
        const double scale = fixed_point::pow2(k);
        theta = atan_kernel(wh * scale, wl * scale);
        err = theta.hi * 0x1p-66 + 0x1p-104;
    }
    dd<double> phi = theta;
    if (swap) {
        phi = from(tables::pi_half, phi);
    }
    if (x < 0.0) {
        phi = from(tables::pi, phi);
    }
    *ok = k < -60 || decided(phi.hi, phi.lo, err);
    return std::copysign(phi.hi, y);
}


// sincos of x[i] into s[i] and c[i], i < n, V::width lanes at a time with
// the table lookup idx.  The lanes outside the fast path's range (below
// tiny, from cody_waite_top on, not finite) are set to 1 for the
// arithmetic, and so are those past n of a short last group (0 there);
// the former are done by sincos, as are the lanes whose rounding the test
// leaves open.  A whole group that the test decides is stored at once.
template <typename V, typename I>
void lanes_of(const double* x, double* s, double* c, int n, const I& idx)
{
    constexpr int width = V::width;
    constexpr int all_lanes = (1 << width) - 1;
    for (int g = 0; g < n; g += width) {
        const int m = n - g < width ? n - g : width;
        double pad[width];
        const double* in = x + g;
        if (m < width) {
            for (int i = 0; i < width; ++i) {
                pad[i] = i < m ? x[g + i] : 0.0;
            }
            in = pad;
        }
        V raw;
        load(in, &raw);
        const V ax = abs_of(raw);
        const auto in_range = ax >= tiny && ax < cody_waite_top;
        const V xv = pick(in_range, raw, 1.0);
        const int fast = bits_of(in_range);
        dd<V> sv;
        dd<V> cv;
        V red_err;
        fast_sincos(xv, idx, &sv, &cv, &red_err);
        const int done = fast & bits_of(decided(sv.hi, sv.lo, abs_of(sv.hi) * kernel_err + red_err) &&
                                        decided(cv.hi, cv.lo, abs_of(cv.hi) * kernel_err + red_err));
        if (done == all_lanes) {
            store(sv.hi, s + g);
            store(cv.hi, c + g);
            continue;
        }
        double so[width];
        double co[width];
        store(sv.hi, so);
        store(cv.hi, co);
        for (int i = 0; i < m; ++i) {
            if ((done & (1 << i)) != 0) {
                s[g + i] = so[i];
                c[g + i] = co[i];
            } else {
                const sin_cos v = sincos(x[g + i]);
                s[g + i] = v.s;
                c[g + i] = v.c;
            }
        }
    }
}
