// The lane type of the sine and cosine kernels (trig_kernel.h) for
// several arguments: a group of n registers of the table r
// (geometry/registers.h), r::width n lanes.  n independent chains of
// operations, which the processor overlaps.  Each operator is the table's
// operation on every register, so each lane's bits are those of the
// kernel on one double.
//
// No include guard: included after trig_kernel.h, inside the unnamed
// namespace and the target of the file that includes it (trig.cpp,
// trig_wide.cpp), as trig_kernel.h is, so that each file has its own copy
// built for its own instructions.  Where the table is fused (has FMA),
// two_prod takes the exact error of a product from one fused
// multiply-add, fms(a, b, p) = a b - p; the lookup then leaves out the
// halves of the table entries that Dekker's product needs.

template <typename r, int n>
struct group {
    static constexpr int width = r::width * n;
    typename r::reg v[n];
};

template <typename r, int n>
struct group_mask {
    typename r::mask v[n];
};

// f of each register of a and b.
template <typename r, int n, typename T, typename F>
TRIG_INLINE T each(const T& a, const T& b, F f)
{
    T out;
    for (int i = 0; i < n; ++i) {
        out.v[i] = f(a.v[i], b.v[i]);
    }
    return out;
}

template <typename r, int n>
TRIG_INLINE group<r, n> all(double a)
{
    group<r, n> out;
    for (int i = 0; i < n; ++i) {
        out.v[i] = r::set(a);
    }
    return out;
}

template <typename r, int n>
TRIG_INLINE group<r, n> operator+(const group<r, n>& a, const group<r, n>& b)
{
    return each<r, n>(a, b, [](auto p, auto q) { return r::add(p, q); });
}
template <typename r, int n>
TRIG_INLINE group<r, n> operator-(const group<r, n>& a, const group<r, n>& b)
{
    return each<r, n>(a, b, [](auto p, auto q) { return r::sub(p, q); });
}
template <typename r, int n>
TRIG_INLINE group<r, n> operator*(const group<r, n>& a, const group<r, n>& b)
{
    return each<r, n>(a, b, [](auto p, auto q) { return r::mul(p, q); });
}
template <typename r, int n>
TRIG_INLINE group<r, n> operator+(const group<r, n>& a, double b)
{
    return a + all<r, n>(b);
}
template <typename r, int n>
TRIG_INLINE group<r, n> operator-(const group<r, n>& a, double b)
{
    return a - all<r, n>(b);
}
template <typename r, int n>
TRIG_INLINE group<r, n> operator*(const group<r, n>& a, double b)
{
    return a * all<r, n>(b);
}
template <typename r, int n>
TRIG_INLINE group<r, n> operator+(double a, const group<r, n>& b)
{
    return all<r, n>(a) + b;
}
template <typename r, int n>
TRIG_INLINE group<r, n> operator-(double a, const group<r, n>& b)
{
    return all<r, n>(a) - b;
}
template <typename r, int n>
TRIG_INLINE group<r, n> operator*(double a, const group<r, n>& b)
{
    return all<r, n>(a) * b;
}
template <typename r, int n>
TRIG_INLINE group<r, n> operator-(const group<r, n>& a)
{
    group<r, n> out;
    for (int i = 0; i < n; ++i) {
        out.v[i] = r::neg(a.v[i]);
    }
    return out;
}
template <typename r, int n>
TRIG_INLINE group<r, n> abs_of(const group<r, n>& a)
{
    group<r, n> out;
    for (int i = 0; i < n; ++i) {
        out.v[i] = r::abs(a.v[i]);
    }
    return out;
}
template <typename r, int n>
TRIG_INLINE group_mask<r, n> operator<(const group<r, n>& a, const group<r, n>& b)
{
    group_mask<r, n> out;
    for (int i = 0; i < n; ++i) {
        out.v[i] = r::below(a.v[i], b.v[i]);
    }
    return out;
}
template <typename r, int n>
TRIG_INLINE group_mask<r, n> operator<(const group<r, n>& a, double b)
{
    return a < all<r, n>(b);
}
template <typename r, int n>
TRIG_INLINE group_mask<r, n> operator>=(const group<r, n>& a, double b)
{
    group_mask<r, n> out;
    for (int i = 0; i < n; ++i) {
        out.v[i] = r::at_least(a.v[i], r::set(b));
    }
    return out;
}
template <typename r, int n>
TRIG_INLINE group_mask<r, n> operator&&(const group_mask<r, n>& a, const group_mask<r, n>& b)
{
    return each<r, n>(a, b, [](auto p, auto q) { return r::both(p, q); });
}

// a where on is set, b elsewhere.
template <typename r, int n>
TRIG_INLINE group<r, n> pick(const group_mask<r, n>& on, const group<r, n>& a, double b)
{
    group<r, n> out;
    for (int i = 0; i < n; ++i) {
        out.v[i] = r::pick(on.v[i], a.v[i], r::set(b));
    }
    return out;
}

template <typename r, int n>
TRIG_INLINE void load(const double* p, group<r, n>* a)
{
    for (int i = 0; i < n; ++i) {
        a->v[i] = r::load(p + r::width * i);
    }
}
template <typename r, int n>
TRIG_INLINE void store(const group<r, n>& a, double* p)
{
    for (int i = 0; i < n; ++i) {
        r::store(p + r::width * i, a.v[i]);
    }
}
// Lane j of the mask as bit j.
template <typename r, int n>
TRIG_INLINE int bits_of(const group_mask<r, n>& m)
{
    int b = 0;
    for (int i = 0; i < n; ++i) {
        b |= r::bits(m.v[i]) << (r::width * i);
    }
    return b;
}

// a b = p + e exactly: e from one fused multiply-add, where the table has
// it; the halves are not needed.
template <typename r, int n>
    requires r::fused
TRIG_INLINE dd<group<r, n>> two_prod(group<r, n> a, const dd<group<r, n>>&, group<r, n> b,
                                     const dd<group<r, n>>&)
{
    dd<group<r, n>> out;
    for (int i = 0; i < n; ++i) {
        out.hi.v[i] = r::mul(a.v[i], b.v[i]);
        out.lo.v[i] = r::fms(a.v[i], b.v[i], out.hi.v[i]);
    }
    return out;
}

// The rounding test of every lane (decided of trig_kernel.h).
template <typename r, int n>
TRIG_INLINE group_mask<r, n> decided(const group<r, n>& yh, const group<r, n>& yl, const group<r, n>& e)
{
    const group<r, n> a = abs_of(yh);
    group<r, n> binade;
    for (int i = 0; i < n; ++i) {
        binade.v[i] = r::exponent(a.v[i]);
    }
    const group_mask<r, n> below = abs_of(yl) + e * (1.0 + 0x1p-20) < binade * 0x1p-53;
    group_mask<r, n> out;
    for (int i = 0; i < n; ++i) {
        out.v[i] = r::except(below.v[i], r::equal(a.v[i], binade.v[i]));
    }
    return out;
}

// Whether |x| <= pi/4 in every lane.
template <typename r, int n>
TRIG_INLINE bool reduction_left_out(const group<r, n>& x)
{
    int in = 0;
    for (int i = 0; i < n; ++i) {
        in |= r::bits(r::at_most(r::abs(x.v[i]), r::set(quarter_pi))) << (r::width * i);
    }
    return in == (1 << group<r, n>::width) - 1;
}

// The lanes take k + 1.5 2^52 itself, whose low bits are k mod 4.
template <typename r, int n>
TRIG_INLINE group<r, n> quadrant_of(const group<r, n>& shifted)
{
    return shifted;
}

// The table lookup of every lane (lookup1 of trig_kernel.h), q the
// reduction's k + 1.5 2^52.
struct group_lookup {
    template <typename r, int n>
    TRIG_INLINE void operator()(const group<r, n>& x, const group<r, n>& q, group<r, n>* a, group<r, n>* sh,
                                group<r, n>* sl, group<r, n>* ch, group<r, n>* cl, dd<group<r, n>>* sh2,
                                dd<group<r, n>>* ch2) const
    {
        constexpr int w = r::width;
        for (int j = 0; j < n; ++j) {
            const typename r::reg shifted = r::add(r::mul(x.v[j], r::set(256.0)), r::set(shifter));
            std::int32_t i[w];
            std::int32_t k[w];
            r::words(shifted, i);
            r::words(q.v[j], k);
            double s_hi[w];
            double s_lo[w];
            double s_head[w];
            double c_hi[w];
            double c_lo[w];
            double c_head[w];
            for (int m = 0; m < w; ++m) {
                const turned e = entry(i[m], k[m]);
                s_hi[m] = e.s_hi;
                s_lo[m] = e.s_lo;
                s_head[m] = e.s_head;
                c_hi[m] = e.c_hi;
                c_lo[m] = e.c_lo;
                c_head[m] = e.c_head;
            }
            a->v[j] = r::mul(r::sub(shifted, r::set(shifter)), r::set(0x1p-8));
            sh->v[j] = r::from(s_hi);
            sl->v[j] = r::from(s_lo);
            ch->v[j] = r::from(c_hi);
            cl->v[j] = r::from(c_lo);
            if constexpr (!r::fused) {
                sh2->hi.v[j] = r::from(s_head);
                ch2->hi.v[j] = r::from(c_head);
            }
        }
        if constexpr (r::fused) {
            // Dekker's halves, which two_prod does without.
            *sh2 = {*sh, all<r, n>(0.0)};
            *ch2 = {*ch, all<r, n>(0.0)};
        } else {
            sh2->lo = *sh - sh2->hi;
            ch2->lo = *ch - ch2->hi;
        }
    }
};
