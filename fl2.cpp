// fl2 - a line filter: for each input line "XXn" write the number of x with
// n < x <= 2n for which n*x is divisible by x - n, in wrapped 32-bit arithmetic.
//
// Input lines carry a two-character prefix (never examined) and a decimal
// number field. A line longer than nine characters ends the run; so does the
// end of the input. The exit status is always 0 and nothing but counts is
// ever written.

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

// The two hot loops of the count come in four copies from three sources: one
// in the compiler's generic vectors, a template over the lane count built
// for 8 lanes under AVX2 (x86-64, through a function attribute) and for 4
// lanes for the default target, which every target compiles to its own
// vector instructions (SSE2 on x86-64, NEON on arm64); an AVX-512 copy in
// intrinsics (x86-64, through a function attribute); and the portable scalar
// loops, the plain reference that the others are tested against. One is
// chosen once at start-up: the best the CPU has, the 4-lane copy (the vector
// copy) where there is no AVX2. The line reader comes in three copies,
// chosen with them: AVX-512; one source for the AVX2 and the vector copies,
// compiled for AVX2 and for the default target (SSE2 on x86-64, NEON on
// arm64); and the portable one, which the portable loops take. The build
// says which copies the compiler can make (FL2_HAVE_AVX512, FL2_HAVE_AVX2,
// FL2_HAVE_VECTOR; assumed where the compiler is g++ or clang++ and nothing
// says otherwise; the AVX2 copy needs the vector one's source too), and
// FL2_KERNEL can pin one copy (1 portable, 2 AVX2, 3 AVX-512, 4 vector) so
// that the tests can check each on its own.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#ifndef FL2_HAVE_AVX512
#define FL2_HAVE_AVX512 1
#endif
#ifndef FL2_HAVE_AVX2
#define FL2_HAVE_AVX2 1
#endif
#else
#undef FL2_HAVE_AVX512
#undef FL2_HAVE_AVX2
#define FL2_HAVE_AVX512 0
#define FL2_HAVE_AVX2 0
#endif
#ifndef FL2_HAVE_VECTOR
#if defined(__GNUC__) || defined(__clang__)
#define FL2_HAVE_VECTOR 1
#else
#define FL2_HAVE_VECTOR 0
#endif
#endif
#ifndef FL2_KERNEL
#define FL2_KERNEL 0
#endif
#if FL2_HAVE_AVX512 || FL2_HAVE_AVX2 || defined(__SSE2__)
// g++ 12's AVX-512 header seeds its "undefined" vectors from themselves and
// then warns about it when the intrinsics are inlined (fixed in g++ 13).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

// ---------------------------------------------------------------------------
// The count
//
// For n >= 1 the candidate x = n + d, 1 <= d <= n, gives n*x = n^2 + n*d, so
//
//   func(n) = #{ d in [1, n] : d divides p(d) },  p(d) = wrap(n^2 + n*d),
//
// where wrap() reduces modulo 2^32 into [-2^31, 2^31) and "divides" means a
// zero truncating remainder, that is d | |p(d)|. The obvious loop costs n
// divisions; the methods below give the same count, bit for bit, with no
// division at all in the loops that matter.
//
// 1. No wrap (n <= 32767, so n^2 + n*d <= 2n^2 < 2^31). Then p(d) == n^2
//    (mod d), so d counts iff d | n^2, and the count is the number of
//    divisors of n^2 that are at most n. The divisors of n^2 pair up as
//    (e, n^2/e) around n, so with n = prod q^a that is (tau(n^2) + 1) / 2,
//    tau(n^2) = prod (2a + 1). Trial division by the primes up to 181; each
//    answer is kept once found, so a value that recurs costs a load.
//
// 2. Small d (d <= D = 2^16): test every candidate, by multiplying.
//    Write d = 2^s * o with o odd. As p(d) is n^2 + n*d less a multiple of
//    2^32 and 2^s | d, p(d) == n^2 (mod 2^s): 2^s divides every p(2^s * o)
//    if it divides n^2 (mod 2^32), and none otherwise. So the candidates are
//    taken in passes over s = 0, 1, ... while 2^s | n^2 (only s = 0 for
//    odd n), and within a pass d | p(d) iff o | x, x = |p(d)| <= 2^31.
//
//    Multiplying by o^-1 (mod 2^32) permutes Z/2^32 and maps the multiples
//    o*q, 0 <= q <= M = floor((2^32 - 1) / o), to q; so o | x iff
//    x * o^-1 mod 2^32 <= M. Because x <= 2^31, a smaller bound serves a
//    whole octave 2^k <= o < 2^(k+1): o | x gives x * o^-1 = x/o <= 2^(31-k),
//    while any other x gives x * o^-1 > M >= floor((2^32 - 1) / (2^(k+1) - 1))
//    >= 2^(31-k), as (2^(k+1) - 1) * 2^(31-k) = 2^32 - 2^(31-k) <= 2^32 - 1.
//
//      o | x  iff  x * o^-1 mod 2^32 <= 2^(31-k),  k = floor(log2 o).
//
//    Within a pass the odd o go in blocks of 2W (W lanes, W = 4, 8 or 16);
//    every block past the first lies inside one octave, since its first
//    o = 2Wm + 1 has an octave [2^k, 2^(k+1)) whose end is a multiple of 2W.
//    The first block takes one bound per lane. The inverses o^-1 of the odd
//    numbers below 2^16 (and a few more) are a constant table. (SSE2, which
//    has no 32-bit multiplication of four lanes, tests o | p by a range per
//    o instead, with no |p|: see count_direct_ranges.)
//
// 3. Large d (D < d <= n): enumerate the quotient instead. d counts iff
//    p(d) = d*t for an integer t, and then |t| = |p|/d <= 2^31/(D+1) = T.
//    Conversely, for an integer t,
//
//      d*t == n^2 + n*d (mod 2^32)  and  -2^31 <= d*t < 2^31
//
//    says exactly that d*t is the wrapped value p(d); the congruence is
//
//      d*m == c (mod 2^32),  m = n - t,  c = -n^2 mod 2^32.
//
//    Write m = 2^j * u with u odd. A solution needs 2^j | c, and then
//    d == d0 = (c / 2^j) * u^-1 (mod 2^(32-j)). Every d has one p(d) and so
//    at most one t: summing over t counts each d once. m = 0 cannot occur,
//    as n > 32767 = T >= t (and in step 4, as 2^j exactly divides m).
//
//    u^-1 from the table without a Newton step: write u = L + H*2^16 with L
//    odd and y = L^-1 mod 2^32 from the table. Then u*y = 1 + z with
//    z = H*2^16*y, and z^2 == 0 (mod 2^32), so (1 + z)^-1 == 1 - z and
//
//      u^-1 == y - H*y^2*2^16,  c*u^-1 == c*y - ((c*H mod 2^16) * (y^2 mod
//      2^16) mod 2^16) * 2^16   (mod 2^32),
//
//    a full multiplication and a 16-bit one, with y^2 mod 2^16 from a second
//    table. A block of W lanes (u = u1, u1 + 2, ..., u1 + 2W - 2) starts at
//    a table index (u1 - 1)/2 mod 2^15 that is a multiple of W, so all its
//    lanes share H and its loads are aligned: a load that straddles two
//    cache lines costs as much as two, and the loads are what the loop
//    waits for (a quarter more time per t when they straddled).
//
//    For j <= 7 the modulus 2^(32-j) >= 2^25 exceeds n, so d0 is the only
//    candidate; these t are run through in classes of equal j, where u
//    steps by 2, so that W lanes read W consecutive table entries. As
//    2^j | c, c * u^-1 mod 2^32 = (c/2^j * u^-1 mod 2^(32-j)) * 2^j = d0 * 2^j
//    with no masking, and D < d0 <= n iff D*2^j < d0*2^j <= n*2^j (no
//    overflow: n*2^j < 2^31). A counted d0 also has d0 <= 2^31/|t|, so the
//    vector loops test d0 <= min(n, 2^clz(m')) with m' <= |t| for a run of
//    256 t, a group of lanes at once (2^31/m' <= 2^clz(m')), which is rarely
//    true; only then are the group's lanes counted, in vectors: d0 > D, and
//    d0*t checked to lie in [-2^31, 2^31): with d0 < 2^24 and |t| < 2^19
//    both exact in single precision, and w = d0*t mod 2^32 read as signed,
//    d0*t = w + h*2^32 for an integer h, the one in range being h = 0.
//    fl(fl(d0)*fl(t) - fl(w)) is within 2^18 + 2^7 + rounding of h*2^32
//    (the product, below 2^43, is off by at most half a unit of 2^19, or not
//    at all if the multiply and subtract are fused; w by at most 2^7), so its
//    magnitude is below 2^31 exactly when h = 0.
//    For j >= 8 (one t in 256) the d == d0 in (D, min(n, 2^31/|t|)] are
//    counted with two shifts.
//
// 4. A split for each power of two. Let 2^a exactly divide n, a < 16; then
//    exactly 2^(2a) divides c, and d*m == c (mod 2^32) gives
//    ctz(d) + ctz(m) = 2a. So the d = 2^s * o of pass s of step 2 are the
//    only ones class j = 2a - s of step 3 can find, and each s may have its
//    own split: pass s takes o <= O = 2^(16-a), that is d <= D_s = O * 2^s,
//    and class j takes d in (D_s, n], so |t| <= T_s = floor(2^31/(D_s + 1)).
//    Pass s has O/2 odd o and class j has about 2*T_s / 2^(j+1) = 2^(15-a)
//    t: (2a + 1) * 2^(16-a) steps in all, against about 2^17 for any even n
//    with the one split D = 2^16 (3/4, 5/8 and 7/16 of it for a = 1, 2, 3).
//    For a >= 4 the classes j >= 8 (s < 2a - 7) keep D = 2^16 and the
//    passes s < 2a - 7 with them: fewer than 2^16 steps for those passes and
//    T/128 scalar ones for those classes, plus 8 * 2^(16-a) steps for the
//    others, up to a = 8 (beyond, every s keeps D = 2^16). With
//    s >= 2a - 7, D_s >= 2^13, so T_s < 2^18; and n - t may be negative,
//    which the congruence, read for residues, allows.
//
// For odd n, steps 2 and 3 take D/(2W) and T/W vector steps of W lanes, with
// one multiplication each (and a 16-bit one in step 3); even n take 1.5,
// 1.25 and 0.875 times as many for a = 1, 2, 3, 1.5 down to 1.03 times as
// many for a = 4 to 8, and at most twice as many beyond.

static constexpr uint32_t direct_limit = 1u << 16; // D
static constexpr int32_t quotient_limit = 32767;   // T = floor(2^31 / (D + 1))
static constexpr uint32_t fast_limit = 1u << 24;   // step 3 needs n < 2^24

// u^-1 mod 2^32 for odd u: 3u ^ 2 is right to 5 bits, and each Newton step
// x <- x*(2 - u*x) doubles that.
static constexpr uint32_t inverse(uint32_t u)
{
  uint32_t x = (3 * u) ^ 2;
  x *= 2 - u * x;
  x *= 2 - u * x;
  x *= 2 - u * x;
  return x;
}

// odd_inverses[i] = (2i + 1)^-1 mod 2^32, for the odd numbers below 2^16.
static constexpr size_t odd_inverse_count = 32768;
alignas(64) static constexpr auto odd_inverses = [] {
  std::array<uint32_t, odd_inverse_count> a{};
  for (size_t i = 0; i < odd_inverse_count; ++i)
    a[i] = inverse(static_cast<uint32_t>(2 * i + 1));
  return a;
}();

// (odd_inverses[i]^2 mod 2^16) * 2^16, for the quotient step.
alignas(64) static constexpr auto odd_inverse_squares = [] {
  std::array<uint32_t, odd_inverse_count> a{};
  for (size_t i = 0; i < odd_inverse_count; ++i)
    a[i] = odd_inverses[i] * odd_inverses[i] << 16;
  return a;
}();

// u^-1 mod 2^32 for odd u, from the table: u = L + H*2^16 with L < 2^16.
static inline uint32_t table_inverse(uint32_t u)
{
  const uint32_t y = odd_inverses[(u >> 1) & 32767];
  return y - ((u >> 16) * y * y << 16);
}

// ---------------------------------------------------------------------------
// Step 1: n <= 32767.

// The odd primes up to 181 = floor(sqrt(32767)), with q^-1 mod 2^32 and
// floor((2^32 - 1) / q): q divides n iff n * q^-1 mod 2^32 is at most that,
// and then the product is n / q (the identity of step 2).
static constexpr uint32_t odd_primes[] = {3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,
                                          41,  43,  47,  53,  59,  61,  67,  71,  73,  79,  83,
                                          89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139,
                                          149, 151, 157, 163, 167, 173, 179, 181};
static constexpr size_t odd_prime_count = sizeof odd_primes / sizeof odd_primes[0];

static constexpr auto prime_limits = [] {
  std::array<uint32_t, odd_prime_count> a{};
  for (size_t i = 0; i < odd_prime_count; ++i)
    a[i] = 0xffffffffu / odd_primes[i];
  return a;
}();

// Number of divisors of n^2 that are at most n; exact for 1 <= n <= 32767.
// O(pi(sqrt n)) multiplications.
static uint32_t divisors_of_square_up_to(uint32_t n)
{
  const int twos = std::countr_zero(n);
  n >>= twos;
  uint32_t tau = 2 * static_cast<uint32_t>(twos) + 1;
  for (size_t i = 0; i < odd_prime_count && odd_primes[i] * odd_primes[i] <= n; ++i) {
    const uint32_t q_inv = odd_inverses[odd_primes[i] >> 1];
    uint32_t a = 0;
    for (uint32_t q; (q = n * q_inv) <= prime_limits[i]; n = q)
      ++a;
    tau *= 2 * a + 1;
  }
  if (n > 1)
    tau *= 3;
  return (tau + 1) / 2;
}

// The answers for n <= 32767 found so far (0: not yet; no answer is 0).
// The largest is 473, for n = 27720.
static uint16_t small_counts[32768];

// ---------------------------------------------------------------------------
// Step 2: the portable loop and its vector copies.
//
// count_direct(n, limit, o_cap, s_begin, s_end): the number of d = 2^s * o
// in [1, limit], s_begin <= s < s_end, o odd and o <= o_cap, that divide
// wrap(n^2 + n*d); exact for o_cap <= 2^16, limit <= n < 2^31.
// O(min(limit, o_cap) / 2W) vector steps of W lanes for each such s with 2^s | n^2:
// one for odd n.

// 2^(31 - floor(log2 o)) for the odd o of the first block, o = 2i + 1.
alignas(64) static constexpr uint32_t first_bounds[16] = {
    1u << 31, 1u << 30, 1u << 29, 1u << 29, 1u << 28, 1u << 28, 1u << 28, 1u << 28,
    1u << 27, 1u << 27, 1u << 27, 1u << 27, 1u << 27, 1u << 27, 1u << 27, 1u << 27};

static int32_t count_direct_portable(uint32_t n, uint32_t limit, uint32_t o_cap, int s_begin,
                                     int s_end)
{
  int32_t count = 0;
  const int s_max = std::countr_zero(n * n); // 32 when n^2 == 0 (mod 2^32)
  for (int s = s_begin; s < s_end && s <= s_max && (limit >> s) != 0; ++s) {
    const uint32_t o_max = std::min(limit >> s, o_cap);
    const uint32_t step = n << (s + 1); // p grows by n * 2^s * 2 from o to o + 2
    for (int k = 0; k < 32 && (1u << k) <= o_max; ++k) {
      // The odd o in [2^k, 2^(k+1)), up to o_max, share the bound.
      const uint32_t o_begin = (1u << k) | 1;
      const uint32_t o_end = std::min(o_max, (2u << k) - 1);
      const uint32_t bound = 1u << (31 - k);
      uint32_t p = n * n + (n << s) * o_begin;
      for (uint32_t o = o_begin; o <= o_end; o += 2, p += step) {
        const uint32_t x = static_cast<int32_t>(p) < 0 ? 0u - p : p;
        count += x * odd_inverses[o >> 1] <= bound;
      }
    }
  }
  return count;
}

// ---------------------------------------------------------------------------
// Step 3, j <= 7: the portable loop and its vector copies.
//
// count_class(n, c, j, t_hi, t_count, d_low): the number of d in
// (d_low, n] with d*t = wrap(n^2 + n*d), summed over t = t_hi - k * 2^(j+1),
// 0 <= k < t_count, where each n - t is 2^j times an odd number, 2^j | c,
// c = -n^2 mod 2^32, j <= 7, 2^13 <= d_low < n < 2^24 and
// |t| <= 2^31 / (d_low + 1); the vector copies need t_count >= 16, the
// portable loop any t_count >= 0. O(t_count / W) vector steps of W lanes.

// True when d*t lies in [-2^31, 2^31).
static inline bool product_fits(uint32_t d, int32_t t)
{
  const int64_t p = int64_t{static_cast<int32_t>(d)} * t;
  return p >= INT32_MIN && p <= INT32_MAX;
}

static int32_t count_class_portable(uint32_t n, uint32_t c, int j, int32_t t_hi, int32_t t_count,
                                    uint32_t d_low)
{
  const uint32_t u0 = (n - static_cast<uint32_t>(t_hi)) >> j;
  const uint32_t low = (d_low + 1) << j;
  const uint32_t span = (n << j) - low;
  int32_t count = 0;
  for (int32_t k = 0; k < t_count; ++k) {
    const uint32_t shifted = c * table_inverse(u0 + 2 * static_cast<uint32_t>(k)); // d0 * 2^j
    if (shifted - low <= span)
      count += product_fits(shifted >> j, t_hi - k * (2 << j));
  }
  return count;
}

// A bound on d0 for the lanes of count_class whose t lie in
// [t_last, t_first]: a lane counts only if d0 <= 2^31 / |t|, and |t| >= m
// for them all, so d0 <= min(n, 2^31 / m) <= min(n, 2^clz(m)) for m >= 1.
// The vector loops test d0 <= reach instead of d0 <= n, which lets through
// one block in 37 for n near 10^7, at places no branch predictor can
// foresee, and with this bound about one in a thousand.
static inline uint32_t reach_of(uint32_t n, int32_t t_first, int32_t t_last)
{
  const uint32_t m = t_last > 0    ? static_cast<uint32_t>(t_last)
                     : t_first < 0 ? 0u - static_cast<uint32_t>(t_first)
                                   : 0u;
  return m == 0 ? n : std::min(n, 1u << std::countl_zero(m));
}

// ---------------------------------------------------------------------------
// The vector copies: the two loops written once, in the compiler's generic
// vectors of W 32-bit lanes, and built twice: W = 4 for the default target
// (SSE2 on every x86-64, NEON on every arm64) and W = 8 under
// target("avx2"). Only the entry points carry a target; they take and
// return scalars, and every helper is an always_inline template, so that it
// is compiled for the target of the entry point it lands in (a helper that
// stayed a call would pass its vectors in registers the caller may not
// have, which clang++ refuses). The few places where the instruction sets
// truly differ (SSE2's lack of a 32-bit multiplication of four lanes and of
// 32-bit minimums) are chosen with `if constexpr`.
//
// AVX-512 keeps a copy in intrinsics, below: built from this source at
// W = 16 the loops took 1.2 to 1.3 times as long, as generic code cannot
// test a compare's mask register directly, and g++ 12 has no absolute value
// of generic vectors without a signed negation that may overflow.
#if FL2_HAVE_AVX512
#define FL2_AVX512 __attribute__((target("avx512f,avx512bw")))
#endif
#if FL2_HAVE_AVX2
#define FL2_AVX2 __attribute__((target("avx2")))
#endif
#if FL2_HAVE_VECTOR

// The helpers pass vectors wider than the default target's by value; as
// they are always inlined, no such call is ever made, and the ABI that
// -Wpsabi warns about never comes into play. (To the end of the file: g++
// reports these at the end of the unit.)
#pragma GCC diagnostic ignored "-Wpsabi"

// The vector types of W lanes. A typedef: an alias template with
// vector_size silently makes a scalar type in g++ 12.
template <int W> struct lanes {
  typedef uint32_t u __attribute__((vector_size(4 * W)));
  typedef int32_t i __attribute__((vector_size(4 * W)));
  typedef uint16_t h __attribute__((vector_size(4 * W)));
  typedef float f __attribute__((vector_size(4 * W)));
};
template <int W> using u32v = typename lanes<W>::u;
template <int W> using i32v = typename lanes<W>::i;
template <int W> using u16v = typename lanes<W>::h;
template <int W> using f32v = typename lanes<W>::f;

#if defined(__SSE2__)
static constexpr bool have_sse2 = true;
#else
static constexpr bool have_sse2 = false;
#endif
// SSE2's four lanes, which have neither a 32-bit multiplication nor 32-bit
// minimums: step 2 in the form of three tables, the products in another
// lane order, and compares gathered by OR.
template <int W> static constexpr bool sse2_lanes = W == 4 && have_sse2;

// Lane k of a product of times<W>() is that of lane product_lane<W>(k) of
// its first factor. A lane's place does not matter to a count, so long as
// everything it is compared with takes the same place. SSE2 has no 32-bit
// multiplication of four lanes: two 32x32 -> 64-bit ones give lanes 0 and 2
// and lanes 1 and 3, and one shuffle takes their low halves in the order
// 0, 2, 1, 3 (against three shuffles for the order 0, 1, 2, 3, a quarter
// of the work of the loops below). Elsewhere the multiplication is one
// instruction, in order.
template <int W> static constexpr size_t product_lane(size_t k)
{
  if constexpr (sse2_lanes<W>)
    return k == 1 ? 2 : k == 2 ? 1 : k;
  return k;
}

// product_lane<W>(k) in lane k, and 2k + 1 in lane k, as tables to load.
template <int W>
alignas(64) static constexpr auto lane_ids = [] {
  std::array<int32_t, W> a{};
  for (size_t k = 0; k < W; ++k)
    a[k] = static_cast<int32_t>(product_lane<W>(k));
  return a;
}();
alignas(64) static constexpr auto odd_lanes = [] {
  std::array<uint32_t, 16> a{};
  for (size_t k = 0; k < 16; ++k)
    a[k] = static_cast<uint32_t>(2 * k + 1);
  return a;
}();

// W entries of a table from p.
template <int W, class T> [[gnu::always_inline]] static inline u32v<W> load(const T* p)
{
  static_assert(sizeof(T) == 4);
  u32v<W> v;
  memcpy(&v, p, sizeof v);
  return v;
}

// Lane k of the result is lane I[k] of v: the one form of shuffle that
// both compilers take, clang++ as __builtin_shufflevector and g++ as
// __builtin_shuffle with a constant index vector, which g++ 11 has (it
// gained __builtin_shufflevector only in 12). For integer vectors; neither
// form here changes the lane count (half_of() below takes a half).
template <int... I, class V> [[gnu::always_inline]] static inline V shuffle(V v)
{
#if defined(__clang__)
  return __builtin_shufflevector(v, v, I...);
#else
  return __builtin_shuffle(v, V{I...});
#endif
}

// x in every lane, as a shuffle of lane 0, which both compilers make one
// broadcast (g++ 12 makes x + {} of 16 lanes inside a loop into a chain of
// masked broadcasts).
template <int W> [[gnu::always_inline]] static inline u32v<W> splat(uint32_t x)
{
  const u32v<W> v = {x};
  if constexpr (W == 8)
    return shuffle<0, 0, 0, 0, 0, 0, 0, 0>(v);
  else
    return shuffle<0, 0, 0, 0>(v);
}

// The low and the high half of an 8-lane vector, as 4-lane ones.
template <class H, class V> [[gnu::always_inline]] static inline H half_of(V v, int which)
{
  static_assert(2 * sizeof(H) == sizeof(V));
  H h;
  memcpy(&h, reinterpret_cast<const char*>(&v) + which * sizeof h, sizeof h);
  return h;
}

// True when any lane of the mask m is set. Wider masks are folded in halves
// down to four lanes, whose test x86-64 has on every CPU (written lane by
// lane, g++ makes a chain of extracts).
template <int W> [[gnu::always_inline]] static inline bool any_lane(i32v<W> m)
{
  if constexpr (W == 8)
    return any_lane<4>(half_of<i32v<4>>(m, 0) | half_of<i32v<4>>(m, 1));
  else {
#if defined(__SSE2__)
    return _mm_movemask_ps(reinterpret_cast<__m128>(m)) != 0;
#else
    uint64_t half[2];
    memcpy(half, &m, sizeof half);
    return (half[0] | half[1]) != 0;
#endif
  }
}

// The number of lanes set in the mask m, folded in halves as any_lane's.
template <int W> [[gnu::always_inline]] static inline int32_t lanes_set(i32v<W> m)
{
  if constexpr (W == 8)
    return lanes_set<4>(half_of<i32v<4>>(m, 0) + half_of<i32v<4>>(m, 1));
  else
    return -(m[0] + m[1] + m[2] + m[3]);
}

// The smaller of a and b, lane by lane, unsigned and signed.
template <class V> [[gnu::always_inline]] static inline V minimum(V a, V b)
{
  return a < b ? a : b;
}

// |p| for p read as signed, 2^31 for -2^31: the smaller of p and -p read
// unsigned, two instructions where the instruction sets have an absolute
// value that only a signed negation, which may overflow, would call up.
template <int W> [[gnu::always_inline]] static inline u32v<W> magnitude(u32v<W> p)
{
  return minimum(p, 0u - p);
}

// a * b mod 2^32 for every lane of a, b the same in every lane, in the lane
// order product_lane<W>.
template <int W> [[gnu::always_inline]] static inline u32v<W> times(u32v<W> a, u32v<W> b)
{
#if defined(__SSE2__)
  if constexpr (sse2_lanes<W>) {
    const auto a64 = reinterpret_cast<__m128i>(a);
    const auto b64 = reinterpret_cast<__m128i>(b);
    const __m128i low = _mm_mul_epu32(a64, b64);
    const __m128i high = _mm_mul_epu32(_mm_srli_epi64(a64, 32), b64);
    return reinterpret_cast<u32v<W>>(
        _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high), 0x88)));
  }
#endif
  return a * b;
}

// v with its lanes in the order of times<W>().
template <int W> [[gnu::always_inline]] static inline u32v<W> in_product_order(u32v<W> v)
{
  if constexpr (sse2_lanes<W>)
    return shuffle<0, 2, 1, 3>(v);
  return v;
}

#if defined(__SSE2__)
// Step 2 for SSE2, one compare instead of |p| and a bound per octave. With
// y = p * o^-1 mod 2^32 read as signed, for odd o > 1 and -2^31 <= p < 2^31,
//
//   o | p  iff  -L <= y <= L,  L = floor(2^31 / o):
//
// if o | p then y = p/o; if |y| <= L then o*y lies in [-2^31, 2^31] and is
// congruent to p, so it is p, or 2^31 when p = -2^31, which an odd o > 1
// cannot make. As p(d) = n^2 + n*d less a multiple of 2^32, y = n^2 * o^-1 +
// n*2^s (mod 2^32), with no p to keep up. In unsigned arithmetic the test is
// y + L + 2^31 <= 2L - 2^31 read as signed; the tables hold both terms (for
// o = 1, which divides every p, 0 and 2^31 - 1), each group of four in the
// lane order of times<4>(), so that a group's entries meet its products.
// Without a 32-bit multiplication, |p| and the multiplication by o^-1 would
// cost more than the two loads.
static constexpr uint32_t half_range(size_t i) // L for o = 2i + 1 > 1
{
  return 0x80000000u / static_cast<uint32_t>(2 * i + 1);
}

// L + 2^31 and 2L - 2^31 for o = 2i + 1.
static constexpr uint32_t range_shift(size_t i)
{
  return i == 0 ? 0 : half_range(i) + 0x80000000u;
}
static constexpr int32_t range_top(size_t i)
{
  return i == 0 ? INT32_MAX : static_cast<int32_t>(2 * half_range(i) - 0x80000000u);
}

alignas(64) static constexpr auto direct_shifts = [] {
  std::array<uint32_t, odd_inverse_count> a{};
  for (size_t i = 0; i < odd_inverse_count; ++i)
    a[i] = range_shift(i - i % 4 + product_lane<4>(i % 4));
  return a;
}();
alignas(64) static constexpr auto direct_tops = [] {
  std::array<uint32_t, odd_inverse_count> a{};
  for (size_t i = 0; i < odd_inverse_count; ++i)
    a[i] = static_cast<uint32_t>(range_top(i - i % 4 + product_lane<4>(i % 4)));
  return a;
}();

// count_direct for SSE2: four vectors make a block of 16 lanes.
static int32_t count_direct_ranges(uint32_t n, uint32_t limit, uint32_t o_cap, int s_begin,
                                   int s_end)
{
  using u32x4 = u32v<4>;
  using i32x4 = i32v<4>;
  const u32x4 n2 = splat<4>(n * n);
  int32_t count = 0;
  const int s_max = std::countr_zero(n * n);
  for (int s = s_begin; s < s_end && s <= s_max && (limit >> s) != 0; ++s) {
    const uint32_t o_max = std::min(limit >> s, o_cap);
    const u32x4 ns = splat<4>(n << s);
    i32x4 misses = {}; // less one in a lane for each o that does not count
    uint32_t o = 1;
    for (; o + 30 <= o_max; o += 32) {
#pragma GCC unroll 4
      for (size_t v = 0; v < 4; ++v) {
        const size_t i = (o >> 1) + 4 * v;
        const u32x4 z =
            times<4>(load<4>(odd_inverses.data() + i), n2) + ns + load<4>(direct_shifts.data() + i);
        misses +=
            reinterpret_cast<i32x4>(z) > reinterpret_cast<i32x4>(load<4>(direct_tops.data() + i));
      }
    }
    count += static_cast<int32_t>((o - 1) / 2) + misses[0] + misses[1] + misses[2] + misses[3];
    for (; o <= o_max; o += 2) {
      const size_t i = o >> 1;
      count +=
          static_cast<int32_t>(n * n * odd_inverses[i] + (n << s) + range_shift(i)) <= range_top(i);
    }
  }
  return count;
}
#endif

// count_direct in W lanes: a block is the W odd o from o to o + 2W - 2,
// lane i holding p(2^s * (o + 2i)), tested as o | |p| by the bound of the
// octave. Every block past the first lies in one octave (its first o,
// 2Wm + 1, has an octave whose end is a multiple of 2W), and the first
// block's bounds are first_bounds. Past the first few octaves a divisor is
// rare, so a group of blocks is tested at once by the lowest of their
// products, and counted lane by lane only when that passes.
template <int W>
[[gnu::always_inline]] static inline int32_t
count_direct_lanes(uint32_t n, uint32_t limit, uint32_t o_cap, int s_begin, int s_end)
{
#if defined(__SSE2__)
  if constexpr (sse2_lanes<W>)
    return count_direct_ranges(n, limit, o_cap, s_begin, s_end);
#endif
  using U = u32v<W>;
  using I = i32v<W>;
  constexpr uint32_t span = 2 * W; // the o of a block: o, o + 2, ..., o + span - 2
  constexpr uint32_t blocks = 2;   // in a group
  const U odd = load<W>(odd_lanes.data());
  const I ids = reinterpret_cast<I>(load<W>(lane_ids<W>.data()));
  int32_t count = 0;
  const int s_max = std::countr_zero(n * n); // 32 when n^2 == 0 (mod 2^32)
  for (int s = s_begin; s < s_end && s <= s_max && (limit >> s) != 0; ++s) {
    const uint32_t o_max = std::min(limit >> s, o_cap);
    const U step = splat<W>((n << s) * span);
    U p = splat<W>(n * n) + splat<W>(n << s) * odd;
    U bound = load<W>(first_bounds);
    uint32_t o = 1;
    // Whole blocks first, an octave at a time (the first block alone), then
    // the last, part-filled one.
    while (o + span - 2 <= o_max) {
      const uint32_t octave_end = o == 1 ? 1 : (2u << (31 - std::countl_zero(o))) - (span - 1);
      if (o > 1)
        bound = splat<W>(1u << std::countl_zero(o));
      const uint32_t end = std::min(o_max - (span - 2), octave_end);
      for (; o + (blocks - 1) * span <= end; o += blocks * span) {
        U y[blocks];
        for (size_t b = 0; b < blocks; ++b) {
          y[b] = magnitude<W>(p) * load<W>(odd_inverses.data() + (o >> 1) + b * W);
          p += step;
        }
        U lowest = y[0];
        for (size_t b = 1; b < blocks; ++b)
          lowest = minimum(lowest, y[b]);
        if (any_lane<W>(lowest <= bound)) [[unlikely]] {
          for (size_t b = 0; b < blocks; ++b)
            count += lanes_set<W>(y[b] <= bound);
        }
      }
      for (; o <= end; o += span) {
        const U y = magnitude<W>(p) * load<W>(odd_inverses.data() + (o >> 1));
        count += lanes_set<W>(y <= bound);
        p += step;
      }
    }
    if (o <= o_max) {
      if (o > 1)
        bound = splat<W>(1u << std::countl_zero(o));
      const U y = magnitude<W>(p) * load<W>(odd_inverses.data() + (o >> 1));
      // Lanes past o_max made to fail.
      const auto valid = static_cast<int32_t>((o_max - o) / 2 + 1);
      count += lanes_set<W>((ids < valid ? y : ~U{}) <= bound);
    }
  }
  return count;
}

// (c*H + 2^15 mod 2^16) * 2^16 in every lane, for the t of count_class whose
// u = L + H*2^16: as every y^2 is odd, y^2 * (x + 2^15) == y^2 * x + 2^15
// (mod 2^16), so class_biased's products come out as d0 * 2^j + 2^31, which
// signed compares order as d0 * 2^j is ordered unsigned.
template <int W> [[gnu::always_inline]] static inline u16v<W> class_term(uint32_t c, uint32_t u)
{
  return reinterpret_cast<u16v<W>>(splat<W>((c * (u >> 16) + 0x8000u) << 16));
}

// d0 * 2^j + 2^31 (mod 2^32), read as signed, for the W t of count_class
// whose u^-1 are at table index i to i + W - 1, in the lane order of
// times<W>(); cv is c in every lane and ch its class_term.
template <int W>
[[gnu::always_inline]] static inline i32v<W> class_biased(size_t i, u32v<W> cv, u16v<W> ch)
{
  const auto y2 =
      reinterpret_cast<u16v<W>>(in_product_order<W>(load<W>(odd_inverse_squares.data() + i)));
  return reinterpret_cast<i32v<W>>(times<W>(load<W>(odd_inverses.data() + i), cv) -
                                   reinterpret_cast<u32v<W>>(y2 * ch));
}

// The lanes of a block of count_class whose d counts, from its class_biased
// values: d_low < d0 <= reach, that is d0 * 2^j - (d_low + 1) * 2^j below
// width = (reach - d_low) * 2^j (0 when reach <= d_low), where reach is at
// least any d0 that can count and at most n; and d0 * t in range, checked in
// single precision as the header says, |h| < 2^31 being a compare of its
// bits. Lane i (in the order of times<W>()) has t = t_first - ids[i] * t_step.
// The conditions are joined by selects (g++ 12 made an AND of 16-lane
// compares into scalar code).
template <int W>
[[gnu::always_inline]] static inline int32_t class_hits(i32v<W> biased, uint32_t d_low,
                                                        uint32_t width, i32v<W> ids, int j,
                                                        int32_t t_first, int32_t t_step)
{
  using U = u32v<W>;
  using I = i32v<W>;
  using F = f32v<W>;
  const U above = reinterpret_cast<U>(biased) - (((d_low + 1) << j) + 0x80000000u);
  const I hit = above < width;
  if (!any_lane<W>(hit))
    return 0;
  const U d = (reinterpret_cast<U>(biased) ^ 0x80000000u) >> j;
  const I t = (I{} + t_first) - ids * t_step;
  const F h = __builtin_convertvector(reinterpret_cast<I>(d), F) * __builtin_convertvector(t, F) -
              __builtin_convertvector(reinterpret_cast<I>(d * reinterpret_cast<U>(t)), F);
  const I size = hit ? reinterpret_cast<I>(h) & INT32_MAX : I{} + INT32_MAX;
  return lanes_set<W>(size < 0x4f000000); // the bits of 2^31 in single precision
}

// count_class in W lanes. Blocks of W t start at table indices that are
// multiples of W, so that all lanes of a block share H and its loads are
// aligned; the lanes before k = 0 and from k = t_count on are masked off
// (which needs t_count >= W). Whole blocks are tested a group at a time
// against reach_of's bound on d0, by their lowest value (on SSE2, which has
// no 32-bit minimum, by an OR of compares), and only a group that passes
// is counted lane by lane. u is a residue modulo 2^32 throughout, so it may
// wrap past 0 (and n - t < 0 is fine).
template <int W>
[[gnu::always_inline]] static inline int32_t
count_class_lanes(uint32_t n, uint32_t c, int j, int32_t t_hi, int32_t t_count, uint32_t d_low)
{
  using U = u32v<W>;
  using I = i32v<W>;
  // t in a group, tested at once, and in a run that shares reach_of's bound.
  constexpr int32_t group = 32;
  constexpr int32_t run = 256;
  const uint32_t u0 = (n - static_cast<uint32_t>(t_hi)) >> j;
  const int32_t t_step = 2 << j;
  const U cv = splat<W>(c);
  const I ids = reinterpret_cast<I>(load<W>(lane_ids<W>.data()));
  const uint32_t width_n = (n - d_low) << j;
  // A biased value that no lane counts with: d0 = d_low.
  const I none = reinterpret_cast<I>(splat<W>((d_low << j) + 0x80000000u));
  int32_t count = 0;
  int32_t k = -static_cast<int32_t>((u0 >> 1) & (W - 1));
  if (k < 0) {
    const uint32_t u = u0 + 2 * static_cast<uint32_t>(k);
    const I b = class_biased<W>((u >> 1) & 32767, cv, class_term<W>(c, u));
    count += class_hits<W>(ids >= -k ? b : none, d_low, width_n, ids, j, t_hi - k * t_step, t_step);
    k += W;
  }
  while (k + W <= t_count) {
    // A run of whole blocks that share H, up to the one ending at index
    // 32767: those that start before `end`.
    const uint32_t u = u0 + 2 * static_cast<uint32_t>(k);
    const u16v<W> ch = class_term<W>(c, u);
    size_t index = (u >> 1) & 32767;
    const int32_t end =
        std::min(t_count - W + 1, k + static_cast<int32_t>(odd_inverse_count - index));
    while (k + group - W < end) {
      const uint32_t reach =
          reach_of(n, t_hi - k * t_step, t_hi - std::min(k + run - 1, t_count - 1) * t_step);
      const auto top = reinterpret_cast<I>(splat<W>((reach << j) + 0x80000000u));
      const uint32_t width = reach > d_low ? (reach - d_low) << j : 0;
      for (const int32_t run_end = std::min(end, k + run); k + group - W < run_end;
           k += group, index += group) {
        I b[group / W];
        for (size_t v = 0; v < group / W; ++v)
          b[v] = class_biased<W>(index + v * W, cv, ch);
        bool pass;
        if constexpr (sse2_lanes<W>) {
          // b <= top as top + 1 > b, SSE2's one signed compare (top + 1 does
          // not overflow: reach << j < 2^31).
          const I above_top = top + 1;
          I below = above_top > b[0];
          for (size_t v = 1; v < group / W; ++v)
            below |= above_top > b[v];
          pass = any_lane<W>(below);
        } else {
          I lowest = b[0];
          for (size_t v = 1; v < group / W; ++v)
            lowest = minimum(lowest, b[v]);
          pass = any_lane<W>(lowest <= top);
        }
        if (pass) [[unlikely]] {
          for (size_t v = 0; v < group / W; ++v)
            count += class_hits<W>(b[v], d_low, width, ids, j,
                                   t_hi - (k + static_cast<int32_t>(v) * W) * t_step, t_step);
        }
      }
    }
    for (; k < end; k += W, index += W)
      count += class_hits<W>(class_biased<W>(index, cv, ch), d_low, width_n, ids, j,
                             t_hi - k * t_step, t_step);
  }
  if (k < t_count) {
    const uint32_t u = u0 + 2 * static_cast<uint32_t>(k);
    const I b = class_biased<W>((u >> 1) & 32767, cv, class_term<W>(c, u));
    count += class_hits<W>(ids < t_count - k ? b : none, d_low, width_n, ids, j, t_hi - k * t_step,
                           t_step);
  }
  return count;
}

static int32_t count_direct_vector(uint32_t n, uint32_t limit, uint32_t o_cap, int s_begin,
                                   int s_end)
{
  return count_direct_lanes<4>(n, limit, o_cap, s_begin, s_end);
}

static int32_t count_class_vector(uint32_t n, uint32_t c, int j, int32_t t_hi, int32_t t_count,
                                  uint32_t d_low)
{
  return count_class_lanes<4>(n, c, j, t_hi, t_count, d_low);
}

#if FL2_HAVE_AVX2
FL2_AVX2 static int32_t count_direct_avx2(uint32_t n, uint32_t limit, uint32_t o_cap, int s_begin,
                                          int s_end)
{
  return count_direct_lanes<8>(n, limit, o_cap, s_begin, s_end);
}

FL2_AVX2 static int32_t count_class_avx2(uint32_t n, uint32_t c, int j, int32_t t_hi,
                                         int32_t t_count, uint32_t d_low)
{
  return count_class_lanes<8>(n, c, j, t_hi, t_count, d_low);
}
#endif

#endif

// The AVX-512 copy, in intrinsics: blocks of 16 lanes, tested in pairs by
// one test of their two compare masks, and the rare lanes of step 3 counted
// from a mask too (see the vector copies above for why these are not
// built from that source).
#if FL2_HAVE_AVX512

FL2_AVX512 static int32_t count_direct_avx512(uint32_t n, uint32_t limit, uint32_t o_cap,
                                              int s_begin, int s_end)
{
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i odd = _mm512_add_epi32(_mm512_add_epi32(lane, lane), _mm512_set1_epi32(1));
  const __m512i first = _mm512_load_si512(first_bounds);
  const __m512i one = _mm512_set1_epi32(1);
  __m512i count = _mm512_setzero_si512();
  int32_t rare = 0; // counted from the masks of block pairs
  const int s_max = std::countr_zero(n * n);
  for (int s = s_begin; s < s_end && s <= s_max && (limit >> s) != 0; ++s) {
    const uint32_t o_max = std::min(limit >> s, o_cap);
    const __m512i step = _mm512_set1_epi32(static_cast<int>(n << (s + 5)));
    const __m512i step2 = _mm512_add_epi32(step, step);
    // Lane i holds p(2^s * (o + 2i)), starting at o = 1.
    __m512i p =
        _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(n * n)),
                         _mm512_mullo_epi32(_mm512_set1_epi32(static_cast<int>(n << s)), odd));
    __m512i bound = first;
    uint32_t o = 1;
    // Whole blocks first, an octave at a time (the first block alone), then
    // the last, part-filled one.
    while (o + 30 <= o_max) {
      const uint32_t octave_end = o == 1 ? 1 : (2u << (31 - std::countl_zero(o))) - 31;
      if (o > 1)
        bound = _mm512_set1_epi32(static_cast<int>(1u << std::countl_zero(o)));
      const uint32_t end = std::min(o_max - 30, octave_end);
      // Pairs of blocks: past the first few octaves a divisor is rare, and
      // one test of both masks is cheaper than adding them to the count.
      for (; o + 32 <= end; o += 64) {
        const __m512i inv_a = _mm512_load_si512(odd_inverses.data() + (o >> 1));
        const __m512i inv_b = _mm512_load_si512(odd_inverses.data() + (o >> 1) + 16);
        const __m512i y_a = _mm512_mullo_epi32(_mm512_abs_epi32(p), inv_a);
        const __m512i y_b = _mm512_mullo_epi32(_mm512_abs_epi32(_mm512_add_epi32(p, step)), inv_b);
        const __mmask16 hit_a = _mm512_cmple_epu32_mask(y_a, bound);
        const __mmask16 hit_b = _mm512_cmple_epu32_mask(y_b, bound);
        if (_kortestz_mask16_u8(hit_a, hit_b) == 0) [[unlikely]]
          rare += std::popcount(static_cast<unsigned>(hit_a)) +
                  std::popcount(static_cast<unsigned>(hit_b));
        p = _mm512_add_epi32(p, step2);
      }
      if (o <= end) {
        const __m512i inv = _mm512_load_si512(odd_inverses.data() + (o >> 1));
        const __m512i y = _mm512_mullo_epi32(_mm512_abs_epi32(p), inv);
        count = _mm512_mask_add_epi32(count, _mm512_cmple_epu32_mask(y, bound), count, one);
        p = _mm512_add_epi32(p, step);
        o += 32;
      }
    }
    if (o <= o_max) {
      const auto valid = static_cast<__mmask16>((1u << ((o_max - o) / 2 + 1)) - 1);
      if (o > 1)
        bound = _mm512_set1_epi32(static_cast<int>(1u << std::countl_zero(o)));
      const __m512i inv = _mm512_load_si512(odd_inverses.data() + (o >> 1));
      const __m512i y = _mm512_mullo_epi32(_mm512_abs_epi32(p), inv);
      count =
          _mm512_mask_add_epi32(count, _mm512_mask_cmple_epu32_mask(valid, y, bound), count, one);
    }
  }
  return _mm512_reduce_add_epi32(count) + rare;
}

// c * u^-1 mod 2^32 (that is d0 * 2^j) for the block of 16 t of count_class
// whose lane i has u = 2 * (index + i) + 1 + H*2^16, with ch = c*H*2^16 in
// every lane.
FL2_AVX512 static inline __m512i class_shifted_avx512(size_t index, __m512i ch, uint32_t c)
{
  const __m512i y = _mm512_load_si512(odd_inverses.data() + index);
  const __m512i y2 = _mm512_load_si512(odd_inverse_squares.data() + index);
  return _mm512_sub_epi32(_mm512_mullo_epi32(_mm512_set1_epi32(static_cast<int>(c)), y),
                          _mm512_mullo_epi16(y2, ch));
}

// The rare lanes of such a block, `hit`, with d0 <= n, where lane i has
// t = t_hi - (k + i) * 2^(j+1): how many have d0 > d_low too, and d0 * t in
// range.
FL2_AVX512 static int32_t class_hits_avx512(__m512i shifted, __mmask16 hit, int j, int32_t t_hi,
                                            int32_t k, uint32_t d_low)
{
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  hit = _mm512_mask_cmpgt_epu32_mask(hit, shifted, _mm512_set1_epi32(static_cast<int>(d_low << j)));
  const __m512i d = _mm512_srl_epi32(shifted, _mm_cvtsi32_si128(j));
  const __m512i t = _mm512_sub_epi32(_mm512_set1_epi32(t_hi - k * (2 << j)),
                                     _mm512_mullo_epi32(lane, _mm512_set1_epi32(2 << j)));
  const __m512 h = _mm512_sub_ps(
      _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(hit, d), _mm512_maskz_cvtepi32_ps(hit, t)),
      _mm512_maskz_cvtepi32_ps(hit, _mm512_mullo_epi32(d, t)));
  hit = _mm512_mask_cmp_ps_mask(hit, _mm512_abs_ps(h), _mm512_set1_ps(2147483648.0f), _CMP_LT_OQ);
  return std::popcount(static_cast<unsigned>(hit));
}

// One block of count_class, its lanes `valid`: the number whose d counts.
FL2_AVX512 static inline int32_t class_block_avx512(size_t index, __m512i ch, uint32_t c, int j,
                                                    uint32_t n, int32_t t_hi, int32_t k,
                                                    __mmask16 valid, uint32_t d_low)
{
  const __m512i shifted = class_shifted_avx512(index, ch, c);
  const __mmask16 hit =
      _mm512_mask_cmple_epu32_mask(valid, shifted, _mm512_set1_epi32(static_cast<int>(n << j)));
  return hit == 0 ? 0 : class_hits_avx512(shifted, hit, j, t_hi, k, d_low);
}

FL2_AVX512 static int32_t count_class_avx512(uint32_t n, uint32_t c, int j, int32_t t_hi,
                                             int32_t t_count, uint32_t d_low)
{
  const uint32_t u0 = (n - static_cast<uint32_t>(t_hi)) >> j;
  int32_t count = 0;
  // Blocks start at table indices that are multiples of 16. The lanes before
  // k = 0 and from k = t_count >= 16 on are masked off. u is a residue
  // modulo 2^32 throughout, so it may wrap past 0 (and n - t < 0 is fine).
  int32_t k = -static_cast<int32_t>((u0 >> 1) & 15);
  if (k < 0) {
    const uint32_t u = u0 + 2 * static_cast<uint32_t>(k);
    count += class_block_avx512((u >> 1) & 32767,
                                _mm512_set1_epi32(static_cast<int>(c * (u >> 16) << 16)), c, j, n,
                                t_hi, k, static_cast<__mmask16>(0xffffu << -k), d_low);
    k += 16;
  }
  const int32_t t_step = 2 << j;
  while (k + 16 <= t_count) {
    // A run of whole blocks that share H, up to the one ending at index
    // 32767, in pairs: one test finds whether either block has a rare lane.
    const uint32_t u = u0 + 2 * static_cast<uint32_t>(k);
    const __m512i ch = _mm512_set1_epi32(static_cast<int>(c * (u >> 16) << 16));
    size_t index = (u >> 1) & 32767;
    const int32_t end = std::min(t_count - 15, k + static_cast<int32_t>(32768 - index));
    while (k + 16 < end) {
      // The next 8 pairs (256 lanes) share one bound on d0.
      const uint32_t reach =
          reach_of(n, t_hi - k * t_step, t_hi - std::min(k + 255, t_count - 1) * t_step);
      const __m512i top = _mm512_set1_epi32(static_cast<int>(reach << j));
      for (const int32_t group_end = std::min(end, k + 256); k + 16 < group_end;
           k += 32, index += 32) {
        const __m512i a = class_shifted_avx512(index, ch, c);
        const __m512i b = class_shifted_avx512(index + 16, ch, c);
        const __mmask16 hit_a = _mm512_cmple_epu32_mask(a, top);
        const __mmask16 hit_b = _mm512_cmple_epu32_mask(b, top);
        if (_kortestz_mask16_u8(hit_a, hit_b) == 0) [[unlikely]]
          count += class_hits_avx512(a, hit_a, j, t_hi, k, d_low) +
                   class_hits_avx512(b, hit_b, j, t_hi, k + 16, d_low);
      }
    }
    if (k < end) {
      count += class_block_avx512(index, ch, c, j, n, t_hi, k, 0xffff, d_low);
      k += 16;
    }
  }
  if (k < t_count) {
    const uint32_t u = u0 + 2 * static_cast<uint32_t>(k);
    count += class_block_avx512((u >> 1) & 32767,
                                _mm512_set1_epi32(static_cast<int>(c * (u >> 16) << 16)), c, j, n,
                                t_hi, k, static_cast<__mmask16>((1u << (t_count - k)) - 1), d_low);
  }
  return count;
}
#endif

// The copies in use, chosen once by choose_copies() at start-up (below, with
// the line reader).
static int32_t (*count_direct)(uint32_t, uint32_t, uint32_t, int, int) = count_direct_portable;
static int32_t (*count_class)(uint32_t, uint32_t, int, int32_t, int32_t,
                              uint32_t) = count_class_portable;

// The number of d in (D, n] with d*t = wrap(n^2 + n*d) for the t with
// 2^8 | n - t and |t| <= T, for D < n < 2^24, c = -n^2 mod 2^32 and cz the
// largest j <= 31 with 2^j | c. T/256 steps, each with a division.
static int32_t count_deep_classes(uint32_t n, uint32_t c, int cz)
{
  constexpr int32_t t_max = quotient_limit;
  int32_t count = 0;
  // n - t a multiple of 256: a residue class of d, counted in O(1).
  constexpr auto lo = static_cast<int64_t>(direct_limit);
  const int32_t t0 = -t_max + static_cast<int32_t>((n + static_cast<uint32_t>(t_max)) & 255u);
  for (int32_t t = t0; t <= t_max; t += 256) {
    int64_t hi = n;
    if (t > 0)
      hi = std::min<int64_t>(hi, INT32_MAX / t);
    else if (t < 0)
      hi = std::min<int64_t>(hi, (int64_t{1} << 31) / -int64_t{t});
    if (hi <= lo)
      continue;
    const uint32_t m = n - static_cast<uint32_t>(t); // > 0, as n > T >= t
    const int j = std::countr_zero(m);
    if (j > cz)
      continue;
    const int bits = 32 - j;
    const auto d0 = static_cast<int64_t>(((uint64_t{c} >> j) * table_inverse(m >> j)) &
                                         ((uint64_t{1} << bits) - 1));
    count += static_cast<int32_t>(((hi - d0) >> bits) - ((lo - d0) >> bits));
  }
  return count;
}

// count_class over the whole class j: every t with n - t = 2^j * odd and
// |t| <= T' = floor(2^31 / (d_low + 1)), for the d in (d_low, n]. The
// largest such t is T' - r, r = (T' - n + 2^j) mod 2^(j+1).
static int32_t count_whole_class(uint32_t n, uint32_t c, int j, uint32_t d_low)
{
  const auto t_max = static_cast<int32_t>((1u << 31) / (d_low + 1));
  const uint32_t step = 2u << j;
  const auto t_hi =
      t_max - static_cast<int32_t>((static_cast<uint32_t>(t_max) - n + (1u << j)) & (step - 1));
  const auto t_count = static_cast<int32_t>(static_cast<uint32_t>(t_hi + t_max) / step) + 1;
  return count_class(n, c, j, t_hi, t_count, d_low);
}

// Number of d in (D, n] that divide wrap(n^2 + n*d), for D < n < 2^24.
// O(T / W) vector steps of W lanes, twice that for even n.
static int32_t count_large_d(uint32_t n)
{
  const uint32_t c = 0u - n * n;
  // Largest j <= 31 with 2^j | c; every j compared with it is at most 31.
  const int cz = c == 0 ? 31 : std::countr_zero(c);
  int32_t count = 0;
  // n - t = 2^j * odd with j <= 7: one candidate each.
  for (int j = 0; j <= 7 && j <= cz; ++j)
    count += count_whole_class(n, c, j, direct_limit);
  if (cz >= 8)
    count += count_deep_classes(n, c, cz);
  return count;
}

// func(n) for D < n < 2^24 with 2^a || n, a <= 8: steps 2 and 3 with the
// split between them chosen for each power of two (4 of the header), except
// for the classes j >= 8, which keep D = 2^16. About min(2a + 1, 8) *
// 2^(16 - a) / W vector steps of W lanes, and for a >= 4 up to 2^16 / W
// more and 2^8 scalar ones.
static int32_t count_split(uint32_t n, int a)
{
  const int cz = 2 * a;                     // 2^cz || c
  const int s_deep = std::max(0, cz - 7);   // the passes s < s_deep pair with j >= 8
  const uint32_t o_cap = direct_limit >> a; // O
  const uint32_t c = 0u - n * n;
  int32_t count = count_direct(n, n, o_cap, s_deep, cz + 1);
  if (s_deep > 0)
    count += count_direct(n, direct_limit, direct_limit, 0, s_deep) + count_deep_classes(n, c, cz);
  for (int s = s_deep; s <= cz; ++s) {
    const uint32_t d_low = o_cap << s; // D_s
    if (d_low < n)
      count += count_whole_class(n, c, cz - s, d_low);
  }
  return count;
}

// func(n) for n > 32767: the vector steps up to 2^24, the candidate loop
// beyond (never read from a line).
[[gnu::noinline]] static int32_t count_wrapped(uint32_t n)
{
  if (n <= direct_limit)
    return count_direct(n, n, direct_limit, 0, 33);
  if (n < fast_limit) {
    const int a = std::countr_zero(n);
    if (a <= 8)
      return count_split(n, a);
    return count_direct(n, direct_limit, direct_limit, 0, 33) + count_large_d(n);
  }

  uint32_t p = (n + 1) * n;
  int32_t count = 1;
  for (uint32_t d = 2; d <= n; ++d) {
    p += n;
    if (static_cast<int32_t>(p) % static_cast<int32_t>(d) == 0)
      ++count;
  }
  return count;
}

// Returns the number of d in [1, n] for which d divides wrap(n*n + n*d), the
// remainder being the truncating one; 0 for n <= 0. That is the number of x in
// (n, 2n] with n*x divisible by x - n in wrapped signed 32-bit arithmetic.
// O(sqrt n) for a new n <= 32767 and O(1) for one seen before; O(n / 2W) for
// odd n up to 2^16; about (2^16 + 2^16) / 2W vector steps of W lanes for odd
// n up to 2^24, up to twice that for even n; O(n) beyond.
[[gnu::always_inline]] inline int32_t func(int32_t n)
{
  const auto un = static_cast<uint32_t>(n);
  if (un - 1 < 32767) [[likely]] { // 1 <= n <= 32767
    uint16_t& known = small_counts[un];
    if (known == 0) [[unlikely]]
      known = static_cast<uint16_t>(divisors_of_square_up_to(un));
    return known;
  }
  return n <= 0 ? 0 : count_wrapped(un);
}

// ---------------------------------------------------------------------------
// The answer table
//
// A line's number field has at most seven characters, so the only n with a
// non-zero answer are 1..9999999. A build with the table (FL2_ANSWER_TABLE)
// has them all as constant data, computed by the build with this program
// built without it: byte n is func(n) when that is below 255 and 255 when it
// is not. The 770 n with the byte 255 (the largest answer being 32769) follow
// in a list, in increasing order, each as n and func(n), four bytes each with
// the least significant first. Both are part of the program's read-only
// image, shared between every process that runs it, and are paged in from
// the page cache as they are touched; nothing is opened or read at run time.

#ifndef FL2_ANSWER_TABLE
#define FL2_ANSWER_TABLE 0
#endif
#if FL2_ANSWER_TABLE
static constexpr uint32_t table_n = 10000000; // entries, n = 0..9999999
static constexpr unsigned table_escape = 255; // "look in the list"
extern "C" [[gnu::visibility("hidden")]] const unsigned char fl2_answers[table_n];
extern "C" [[gnu::visibility("hidden")]] const unsigned char fl2_escapes[];
extern "C" [[gnu::visibility("hidden")]] const uint64_t fl2_escape_count;
// The table page-aligned, so that it spans as few pages as it can; .incbin
// takes exactly table_n bytes and fails the build on a shorter file. The
// list is the rest of the file; the assembler counts its entries.
asm(".pushsection .rodata.fl2_answers, \"a\"\n"
    ".balign 4096\n"
    ".globl fl2_answers\n"
    ".hidden fl2_answers\n"
    ".type fl2_answers, %object\n"
    ".size fl2_answers, 10000000\n"
    "fl2_answers:\n"
    ".incbin \"" FL2_ANSWER_TABLE_FILE "\", 0, 10000000\n"
    ".globl fl2_escapes\n"
    ".hidden fl2_escapes\n"
    ".type fl2_escapes, %object\n"
    "fl2_escapes:\n"
    ".incbin \"" FL2_ANSWER_TABLE_FILE "\", 10000000\n"
    ".Lfl2_escapes_end:\n"
    ".size fl2_escapes, .Lfl2_escapes_end - fl2_escapes\n"
    ".balign 8\n"
    ".globl fl2_escape_count\n"
    ".hidden fl2_escape_count\n"
    ".type fl2_escape_count, %object\n"
    ".size fl2_escape_count, 8\n"
    "fl2_escape_count:\n"
    ".quad (.Lfl2_escapes_end - fl2_escapes) / 8\n"
    ".popsection\n");

// The four bytes at p, the least significant first.
static inline uint32_t load_le32(const unsigned char* p)
{
  uint32_t v;
  memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big)
    v = __builtin_bswap32(v);
  return v;
}

// func(n) for an n whose table entry is the escape, from the list: a binary
// search, O(log 770). An n missing from the list (never, for a table that
// the build made) is computed, and sets `big`.
static int32_t listed_count(uint32_t n, bool& big)
{
  size_t lo = 0;
  size_t hi = fl2_escape_count;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (load_le32(fl2_escapes + 8 * mid) < n)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < fl2_escape_count && load_le32(fl2_escapes + 8 * lo) == n)
    return static_cast<int32_t>(load_le32(fl2_escapes + 8 * lo + 4));
  big = true;
  return func(static_cast<int32_t>(n));
}

// The answers for the escaped n looked up so far, for inputs that repeat
// them: a lookup here is a load, the search above a chain of ten. Slots are
// picked by a multiplicative hash (most escaped n are multiples of large
// powers of two, which n mod 2^k would crowd into a few slots); the 770 fill
// 700 of the 4096, at most three to a slot.
static uint32_t escaped_n[4096];
static int32_t escaped_counts[4096];

// func(n) for an n whose table entry is the escape.
[[gnu::noinline]] static int32_t escaped_count(uint32_t n, bool& big)
{
  const uint32_t slot = (n * 2654435761u) >> 20;
  if (escaped_n[slot] != n) {
    escaped_counts[slot] = listed_count(n, big);
    escaped_n[slot] = n;
  }
  return escaped_counts[slot];
}
#endif

// ---------------------------------------------------------------------------
// Input and output
//
// Answers are gathered in a buffer and written in large pieces, but never held
// back from a caller who waits for them: everything written so far goes out
// before each read(2) of standard input, the only call that can wait for the
// caller. A caller that writes a line (or a line and the start of the next)
// and waits therefore always gets its answer, and a person at a terminal sees
// each answer at once. On input already at hand, answers also go out when the
// buffer fills and once about a millisecond of work has passed, so that a
// consumer of a large file sees steady output.
//
// Standard input and output are used as the process receives them. No signal
// is handled: a write to a pipe whose reader has gone raises SIGPIPE, and one
// past a file-size limit raises SIGXFSZ.

// Large reads: copying a file's data in costs less per byte in 256 KiB
// pieces than in 64 KiB ones.
static constexpr size_t in_size = 1 << 18;
// Sixteen bytes of slack past the data let the line scan read two words at
// any position without a bounds check; what it sees past the data is ignored.
static char in_buf[in_size + 16];
static size_t in_pos, in_end;
static bool in_done; // end of input, or a read error, which counts as one

// The answers not yet written; where they end is kept by main, in a
// register, and how many there are is handed to flush_out.
static char out_buf[1 << 16];
static bool out_failed; // once a write fails, nothing more is written

static timespec last_flush;

// Waits until fd is ready for `events`; for descriptors handed over in
// non-blocking mode, which would otherwise fail with EAGAIN.
static void await_fd(int fd, short events)
{
  pollfd p{fd, events, 0};
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

// Writes out the first len bytes of out_buf. A failed write leaves standard
// output failed for the rest of the run; what was buffered is dropped.
static void flush_out(size_t len)
{
  size_t done = 0;
  while (done < len && !out_failed) {
    const ssize_t w = write(1, out_buf + done, len - done);
    if (w > 0)
      done += static_cast<size_t>(w);
    else if (w < 0 && errno == EAGAIN)
      await_fd(1, POLLOUT);
    else if (!(w < 0 && errno == EINTR))
      out_failed = true;
  }
  clock_gettime(CLOCK_MONOTONIC, &last_flush);
}

// Refills the input buffer; false at the end of the input or on a read error.
// The read may wait, so the caller has flushed every answer first.
static bool fill_in()
{
  if (in_done)
    return false;
  for (;;) {
    const ssize_t r = read(0, in_buf, in_size);
    if (r > 0) {
      in_pos = 0;
      in_end = static_cast<size_t>(r);
      return true;
    }
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0 && errno == EAGAIN) {
      await_fd(0, POLLIN);
      continue;
    }
    in_done = true;
    return false;
  }
}

// Eight bytes from p, the first in the low byte whatever the byte order.
static inline uint64_t load_le64(const char* p)
{
  uint64_t v;
  memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big)
    v = __builtin_bswap64(v);
  return v;
}

// Position of the first newline in p[0..15], or 16. In v = word ^ newlines
// a newline is a zero byte, and (v - 0x0101..01) & ~v & 0x8080..80 has its
// lowest set bit in the lowest zero byte of v: a borrow only runs upward,
// past that byte.
static inline size_t find_newline(const char* p)
{
  constexpr uint64_t ones = 0x0101010101010101u;
  for (size_t at = 0; at < 16; at += 8) {
    const uint64_t v = load_le64(p + at) ^ (ones * '\n');
    const uint64_t zero = (v - ones) & ~v & (ones * 0x80);
    if (zero != 0)
      return at + static_cast<size_t>(std::countr_zero(zero)) / 8;
  }
  return 16;
}

// Bit i set when p[i] is a newline, for i < 64. On x86-64, whose every CPU
// has SSE2, four 16-byte compares; elsewhere (and in the portable build, so
// that the tests reach it) eight words: in v = word ^ newlines a newline is a
// zero byte; ((v & 0x7f..7f) + 0x7f..7f) | v has the high bit of each byte
// set exactly when that byte is not zero (the sum stays within its byte), and
// a multiplication gathers the eight high bits of a word into its top byte,
// in order.
static inline uint64_t newlines_in_64(const char* p)
{
#if defined(__SSE2__) && FL2_KERNEL != 1
  const __m128i newline = _mm_set1_epi8('\n');
  uint64_t bits = 0;
  for (size_t i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, newline)))}
            << (16 * i);
  }
  return bits;
#else
  constexpr uint64_t ones = 0x0101010101010101u;
  constexpr uint64_t low7 = ones * 0x7f;
  uint64_t bits = 0;
  for (size_t w = 0; w < 8; ++w) {
    const uint64_t v = load_le64(p + 8 * w) ^ (ones * '\n');
    const uint64_t zero = (~((((v & low7) + low7) | v)) & (ones * 0x80)) >> 7;
    bits |= ((zero * 0x0102040810204080u) >> 56) << (8 * w);
  }
  return bits;
#endif
}

// Reads a line that is not whole in the buffer into line[0..9], byte by byte
// across refills, by the rules of std::istream::getline(line, 10): the
// newline is consumed and not stored; a line of exactly nine characters is
// accepted; a tenth character fails the read; the end of the input after at
// least one character ends a last line; the end of the input before any
// character fails the read. Returns the line's length, or -1 when the read
// fails; line[length] is a NUL.
static int read_line_slow(char (&line)[10])
{
  int len = 0;
  for (;;) {
    if (in_pos == in_end && !fill_in())
      break;
    const char ch = in_buf[in_pos];
    if (ch == '\n') {
      ++in_pos;
      line[len] = '\0';
      return len;
    }
    if (len == 9)
      return -1;
    line[len++] = ch;
    ++in_pos;
  }
  line[len] = '\0';
  return len > 0 ? len : -1;
}

// n from a line of len characters at s, where s[len] is a newline or a NUL
// and s[0..9] are readable: the number field starts at the third character
// and is read as strtol reads it in base 10. A field that starts with a digit,
// the usual case, is read here; any other (white space, a sign, no digits)
// goes to strtol itself, so that its rules hold to the letter. A line shorter
// than the prefix gives 0.
//
// The digits are read eight bytes at a time, s[2..9]. With x = bytes ^ '0',
// a byte is a digit iff its x is at most 9, that is iff x and x + 6 both have
// a clear high nibble; a carry out of a byte only disturbs the bytes above
// it, past the first non-digit. The field holds at most seven digits and
// s[len] ends them, so a non-digit is always found. The digits, moved to the
// top bytes behind zeros, are combined in pairs, fours and eights with three
// multiplications.
[[gnu::always_inline]] static inline int32_t parse_field(const char* s, size_t len)
{
  if (len < 2) [[unlikely]]
    return 0;
  constexpr uint64_t ones = 0x0101010101010101u;
  const uint64_t x = load_le64(s + 2) ^ (ones * '0');
  const uint64_t other = ((x + ones * 6) | x) & (ones * 0xf0);
  const int digit_bits = std::countr_zero(other) & 56; // 8 * digits, 0 to 56
  if (digit_bits != 0) [[likely]] {
    uint64_t v = x << (-digit_bits & 63); // 64 - digit_bits
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000ff000000ffu) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000ff000000ffu) * (1 + (10000ull << 32))) >>
        32;
    return static_cast<int32_t>(v);
  }
  char field[10];
  memcpy(field, s, len);
  field[len] = '\0';
  return static_cast<int32_t>(std::strtol(field + 2, nullptr, 10));
}

// The answers below 1000 as text, one load each: the low 32 bits of an entry,
// stored in the machine's byte order, are the digits, a newline and padding;
// the high 32 bits are the length.
static constexpr auto short_answers = [] {
  std::array<uint64_t, 1000> a{};
  for (uint64_t v = 0; v < 1000; ++v) {
    char text[4] = {};
    size_t len = 0;
    if (v >= 100)
      text[len++] = static_cast<char>('0' + v / 100);
    if (v >= 10)
      text[len++] = static_cast<char>('0' + v / 10 % 10);
    text[len++] = static_cast<char>('0' + v % 10);
    text[len++] = '\n';
    uint64_t word = 0;
    for (size_t i = 0; i < 4; ++i) {
      const size_t at = std::endian::native == std::endian::little ? i : 3 - i;
      word |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * at);
    }
    a[v] = word | uint64_t{len} << 32;
  }
  return a;
}();

// Writes the answer v < 1000 at out, which has room for four bytes; returns
// its length.
[[gnu::always_inline]] static inline size_t put_short(size_t v, char* out)
{
  const uint64_t entry = short_answers[v];
  const auto text = static_cast<uint32_t>(entry);
  memcpy(out, &text, 4);
  return static_cast<size_t>(entry >> 32);
}

// Writes the decimal digits of v >= 0 and a newline at out, which has room
// for them and four bytes more; returns how many bytes that is.
[[gnu::always_inline]] static inline size_t put_count(int32_t v, char* out)
{
  auto u = static_cast<uint32_t>(v);
  if (u < 1000) [[likely]]
    return put_short(u, out);
  char digits[12];
  char* p = digits + sizeof digits;
  *--p = '\n';
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  const auto len = static_cast<size_t>(digits + sizeof digits - p);
  memcpy(out, p, len);
  return len;
}

// True once about a millisecond has passed since the last flush.
static bool flush_due()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long ns =
      (now.tv_sec - last_flush.tv_sec) * 1000000000L + (now.tv_nsec - last_flush.tv_nsec);
  return ns >= 1000000;
}

// Lines taken at once by the line loop: those ending in up to 32 chunks of
// 64 bytes, at most 64 lines per chunk. The more lines a batch holds, the
// longer each table entry has been on its way when its line is answered;
// 2 KiB of input is about 200 large lines.
static constexpr size_t batch_chunks = 32;
static constexpr size_t batch_lines = batch_chunks * 64;

// Bytes kept free in the output buffer before each batch: an answer takes at
// most 8 bytes, as func(n) <= n <= 9999999 (the number field has at most
// seven characters), and put_short writes 4 bytes whatever the answer.
static constexpr size_t out_reserve = batch_lines * 8;

// Writes the answer for n at out, in the output buffer; returns the end of
// what it wrote. Sets `big` when the answer took real work.
[[gnu::always_inline]] static inline char* answer(int32_t n, char* out, bool& big)
{
#if FL2_ANSWER_TABLE
  const auto u = static_cast<uint32_t>(n);
  if (u < table_n) [[likely]] {
    const unsigned v = fl2_answers[u];
    if (v != table_escape) [[likely]]
      return out + put_short(v, out);
    return out + put_count(escaped_count(u, big), out);
  }
#else
  if (static_cast<uint32_t>(n) - 1 < 32767) [[likely]] {
    const auto v = static_cast<size_t>(func(n)); // at most 473, for n = 27720
    return out + put_short(v, out);
  }
  big |= n > 32767;
#endif
  return out + put_count(func(n), out);
}

// Starts fetching what answer(n) will read, so that the fetches of many lines
// overlap instead of each line waiting for its own.
[[gnu::always_inline]] static inline void fetch_ahead(int32_t n)
{
#if FL2_ANSWER_TABLE
  // In integers, as n may lie outside the table (pointer arithmetic there
  // would be undefined); a prefetch never faults, and nothing else is done
  // with the address. Into the second-level cache only: a batch's entries
  // would crowd each other out of the first before they are read.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(fl2_answers) +
                                                   static_cast<uint32_t>(n)),
                     0, 2);
#else
  (void)n;
#endif
}

// Reads the lines that end in the 64-byte chunks from `start` up to
// chunks_end, a batch: puts each line's n in ns, starts the fetch of what
// answer(n) will read, and moves `start` past the last line taken. All
// newlines of a chunk are found at once, so that finding a line does not wait
// for the line before it. A line of ten characters or more ends the batch and
// sets `overlong`; the batch also ends at a chunk that starts ten or more
// characters into a line, which the caller then finds too long. Returns the
// number of lines, at most batch_lines.
static size_t read_batch_portable(const char*& start, const char* chunks_end, int32_t* ns,
                                  bool& overlong)
{
  const char* line = start;
  size_t count = 0;
  for (const char* chunk = line; chunk < chunks_end && chunk - line < 10; chunk += 64) {
    for (uint64_t bits = newlines_in_64(chunk); bits != 0; bits &= bits - 1) {
      const char* const end = chunk + static_cast<unsigned>(std::countr_zero(bits));
      const auto len = static_cast<size_t>(end - line);
      int32_t n = 0;
      // One test for the usual length, 2 to 9 characters.
      if (len - 2 <= 7) [[likely]] {
        n = parse_field(line, len);
      } else if (len > 9) {
        overlong = true;
        start = line;
        return count;
      }
      fetch_ahead(n);
      ns[count++] = n;
      line = end + 1;
    }
  }
  start = line;
  return count;
}

#if FL2_HAVE_VECTOR
// read_batch_portable without a branch per line, for every CPU without
// AVX-512, in one source for AVX2 and for the default target (SSE2 on
// x86-64, NEON on arm64). First the newlines of each chunk are found at once
// (the one step in its own form per target) and where each next line starts
// is packed into a list, eight bits of the mask at a time from a table of
// in-byte positions: all eight stored whatever the popcount, and the list's
// end moved by it. Then the lines are read from the list by counted loops:
// with AVX2 four fields at once, one to a 64-bit lane, with SSE2 four, two
// to a vector (the multiplications each has); elsewhere, and for the
// batch's last lines, one at a time by parse_field's SWAR parse. The unusual
// fields (a sign, white space, any other byte, a short line) still go to
// parse_field. The fetches of what answer(n) will read are started only for
// groups with an n past the table's first 64 KiB, which small n keep in the
// cache.

typedef uint16_t reader_u16x8 __attribute__((vector_size(16)));

// Entry b: one past each set bit of b, the lowest first, so where the next
// line starts for a newline there (the lanes past the popcount are never
// read).
alignas(64) static constexpr auto bit_positions = [] {
  std::array<std::array<uint16_t, 8>, 256> a{};
  for (size_t b = 0; b < 256; ++b) {
    size_t k = 0;
    for (uint16_t i = 0; i < 8; ++i)
      if ((b >> i & 1) != 0)
        a[b][k++] = i + 1;
  }
  return a;
}();
// popcount(b), from a table: x86-64's baseline has no popcount instruction.
alignas(64) static constexpr auto bit_counts = [] {
  std::array<uint8_t, 256> a{};
  for (size_t b = 0; b < 256; ++b)
    a[b] = static_cast<uint8_t>(std::popcount(b));
  return a;
}();

// Where each line of a batch starts, from the batch's first line (in
// batch_starts[0], at 0): one past each newline. With room for the eight
// stored past the last.
static uint16_t batch_starts[1 + batch_lines + 8];

// Bit i set when p[i] is a newline, for i < 64, in vectors of W bytes.
template <int W> static inline uint64_t newline_mask(const char* p);

template <> [[gnu::always_inline]] inline uint64_t newline_mask<16>(const char* p)
{
#if defined(__aarch64__) && defined(__ARM_NEON)
  // No movemask: each byte's compare keeps its own bit of 1, 2, ..., 128,
  // and three rounds of pairwise adds sum each eight bytes into one.
  const uint8x16_t newline = vdupq_n_u8('\n');
  const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const auto* const u = reinterpret_cast<const uint8_t*>(p);
  const uint8x16_t q0 = vandq_u8(vceqq_u8(vld1q_u8(u), newline), bit);
  const uint8x16_t q1 = vandq_u8(vceqq_u8(vld1q_u8(u + 16), newline), bit);
  const uint8x16_t q2 = vandq_u8(vceqq_u8(vld1q_u8(u + 32), newline), bit);
  const uint8x16_t q3 = vandq_u8(vceqq_u8(vld1q_u8(u + 48), newline), bit);
  uint8x16_t s = vpaddq_u8(vpaddq_u8(q0, q1), vpaddq_u8(q2, q3));
  s = vpaddq_u8(s, s);
  return vgetq_lane_u64(vreinterpretq_u64_u8(s), 0);
#else
  return newlines_in_64(p); // SSE2's movemask on x86-64
#endif
}

#if FL2_HAVE_AVX2
// Not always_inline: the template that calls it has no target of its own,
// and it is inlined where that template is, into read_batch_avx2.
template <> FL2_AVX2 inline uint64_t newline_mask<32>(const char* p)
{
  const __m256i newline = _mm256_set1_epi8('\n');
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline)))} |
         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline)))}
             << 32;
}
#endif

// n for the line of len <= 9 characters at s, as parse_field gives it.
[[gnu::always_inline]] static inline int32_t read_field(const char* s, size_t len)
{
  constexpr uint64_t ones = 0x0101010101010101u;
  if (len < 2) [[unlikely]]
    return 0;
  const uint64_t x = load_le64(s + 2) ^ (ones * '0');
  const size_t field_bits = 8 * (len - 2);
  const uint64_t field = (uint64_t{1} << field_bits) - 1;
  if ((((x + ones * 6) | x) & (ones * 0xf0) & field) != 0) [[unlikely]]
    return parse_field(s, len);
  uint64_t v = x << (56 - field_bits) << 8;
  v = v * 10 + (v >> 8);
  v = ((v & 0x000000ff000000ffu) * (100 + (1000000ull << 32)) +
       ((v >> 16) & 0x000000ff000000ffu) * (1 + (10000ull << 32))) >>
      32;
  return static_cast<int32_t>(v);
}

#if FL2_HAVE_AVX2
// Reads lines i, i + 1, ... of the batch at base, whose starts are
// starts[i - 1 ..], four at a time while four are left, into ns; stops
// before a group with a line of ten characters or more and returns the index
// of its first line. Each field in a 64-bit lane, read with the AVX-512
// reader's shifts and multiply-adds; the fetches of a group are started here,
// when one of its n is past the table's first 64 KiB.
FL2_AVX2 static size_t read_fours_avx2(const char* base, const uint16_t* starts, size_t i,
                                       size_t count, int32_t* ns)
{
  const __m256i zeros = _mm256_set1_epi8('0');
  const __m256i six = _mm256_set1_epi8(6);
  const __m256i high = _mm256_set1_epi8(static_cast<char>(0xf0));
  const __m256i ones = _mm256_set1_epi64x(-1);
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i two = _mm256_set1_epi64x(2);
  const __m256i nine = _mm256_set1_epi64x(9);
  const __m256i sixty_four = _mm256_set1_epi64x(64);
  const __m256i ten_one = _mm256_set1_epi16(10 + (1 << 8));
  const __m256i hundred_one = _mm256_set1_epi32(100 + (1 << 16));
  const __m256i ten_thousand = _mm256_set1_epi64x(10000);
  const __m256i low_halves = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  for (; i + 4 <= count; i += 4) {
    const __m128i at = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(starts + i - 1));
    const __m128i next = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(starts + i));
    const __m256i len = _mm256_sub_epi64(_mm256_cvtepu16_epi64(_mm_sub_epi16(next, at)), one);
    const auto field = [&](size_t k) {
      return static_cast<long long>(load_le64(base + starts[i + k - 1] + 2));
    };
    const __m256i x =
        _mm256_xor_si256(_mm256_set_epi64x(field(3), field(2), field(1), field(0)), zeros);
    // 2 <= len <= 9; the other lanes read as if of 2, and again below.
    const __m256i usual =
        _mm256_andnot_si256(_mm256_cmpgt_epi64(len, nine), _mm256_cmpgt_epi64(len, one));
    const __m256i field_bits =
        _mm256_slli_epi64(_mm256_and_si256(_mm256_sub_epi64(len, two), usual), 3);
    const __m256i in_field = _mm256_andnot_si256(_mm256_sllv_epi64(ones, field_bits), ones);
    const __m256i digit_test = _mm256_and_si256(_mm256_or_si256(_mm256_add_epi8(x, six), x), high);
    const __m256i other =
        _mm256_or_si256(_mm256_and_si256(digit_test, in_field), _mm256_andnot_si256(usual, ones));
    __m256i v = _mm256_sllv_epi64(x, _mm256_sub_epi64(sixty_four, field_bits));
    v = _mm256_madd_epi16(_mm256_maddubs_epi16(v, ten_one), hundred_one);
    v = _mm256_add_epi64(_mm256_mul_epu32(v, ten_thousand), _mm256_srli_epi64(v, 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ns + i),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, low_halves)));
    if (!_mm256_testz_si256(other, other)) [[unlikely]] {
      // A byte of eight set in `usual_lanes` for each lane read here.
      const auto usual_lanes = static_cast<uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi64(other, _mm256_setzero_si256())));
      for (size_t k = i; k < i + 4; ++k) {
        const size_t l = starts[k] - starts[k - 1] - 1u;
        if (l > 9)
          return i;
        if ((usual_lanes >> (8 * (k - i)) & 0xff) == 0)
          ns[k] = parse_field(base + starts[k - 1], l);
      }
    }
#if FL2_ANSWER_TABLE
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi64(v, _mm256_set1_epi64x(65535))) != 0)
      for (size_t k = i; k < i + 4; ++k)
        fetch_ahead(ns[k]);
#endif
  }
  return i;
}
#endif

#if defined(__SSE2__)
// For a line of len = 2 to 9 characters: its field's bytes, and
// ceil(2^31 / 10^(10 - len)), by which the field's digits read as eight, so
// times 10^(10 - len), are divided exactly: the error, below
// 10^8 / 2^31 < 1, never reaches the next integer.
static constexpr auto field_masks = [] {
  std::array<uint64_t, 10> a{};
  for (size_t len = 2; len < 10; ++len)
    a[len] = (uint64_t{1} << (8 * (len - 2))) - 1;
  return a;
}();
static constexpr auto field_scales = [] {
  std::array<uint32_t, 10> a{};
  for (size_t len = 2; len < 10; ++len) {
    uint64_t p = 1;
    for (size_t e = len; e < 10; ++e)
      p *= 10;
    a[len] = static_cast<uint32_t>(((uint64_t{1} << 31) + p - 1) / p);
  }
  return a;
}();

// read_fours in SSE2, two lines to a vector: no shift by a count per lane,
// so a field's digits are read in place, as if of eight digits, and divided
// by the power of ten that says how many were missing. ORs into `seen` the n
// it reads.
static size_t read_pairs_sse2(const char* base, const uint16_t* starts, size_t i, size_t count,
                              int32_t* ns, uint32_t& seen)
{
  const __m128i zeros = _mm_set1_epi8('0');
  const __m128i six = _mm_set1_epi8(6);
  const __m128i high = _mm_set1_epi8(static_cast<char>(0xf0));
  const __m128i low_bytes = _mm_set1_epi16(0xff);
  const __m128i ten = _mm_set1_epi16(10);
  const __m128i hundred_one = _mm_set1_epi32(100 + (1 << 16));
  const __m128i ten_thousand = _mm_set1_epi64x(10000);
  // The fields of two lines of 2 to 9 characters at a and b, and their masks.
  const auto fields = [&](size_t a, size_t b) {
    return _mm_xor_si128(_mm_set_epi64x(static_cast<long long>(load_le64(base + b + 2)),
                                        static_cast<long long>(load_le64(base + a + 2))),
                         zeros);
  };
  const auto masks = [&](size_t len_a, size_t len_b) {
    return _mm_set_epi64x(static_cast<long long>(field_masks[len_b]),
                          static_cast<long long>(field_masks[len_a]));
  };
  const auto others = [&](__m128i x, __m128i field) {
    return _mm_and_si128(_mm_and_si128(_mm_or_si128(_mm_add_epi8(x, six), x), high), field);
  };
  // n for two fields of digits alone, in the low halves of the 64-bit lanes.
  const auto numbers = [&](__m128i x, __m128i field, size_t len_a, size_t len_b) {
    const __m128i v = _mm_and_si128(x, field);
    const __m128i pairs =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(v, low_bytes), ten), _mm_srli_epi16(v, 8));
    const __m128i fours = _mm_madd_epi16(pairs, hundred_one);
    const __m128i eights =
        _mm_add_epi64(_mm_mul_epu32(fours, ten_thousand), _mm_srli_epi64(fours, 32));
    return _mm_srli_epi64(
        _mm_mul_epu32(eights, _mm_set_epi64x(field_scales[len_b], field_scales[len_a])), 31);
  };
  __m128i all = _mm_setzero_si128();
  for (; i + 4 <= count; i += 4) {
    size_t at[5];
    size_t len[4];
    for (size_t k = 0; k < 5; ++k)
      at[k] = starts[i + k - 1];
    for (size_t k = 0; k < 4; ++k)
      len[k] = at[k + 1] - at[k] - 1;
    if ((len[0] - 2 > 7) | (len[1] - 2 > 7) | (len[2] - 2 > 7) | (len[3] - 2 > 7)) [[unlikely]] {
      for (size_t k = 0; k < 4; ++k)
        if (len[k] > 9)
          return i;
      for (size_t k = 0; k < 4; ++k) {
        ns[i + k] = read_field(base + at[k], len[k]);
        seen |= static_cast<uint32_t>(ns[i + k]);
      }
      continue;
    }
    const __m128i x01 = fields(at[0], at[1]);
    const __m128i x23 = fields(at[2], at[3]);
    const __m128i f01 = masks(len[0], len[1]);
    const __m128i f23 = masks(len[2], len[3]);
    const __m128i other = _mm_or_si128(others(x01, f01), others(x23, f23));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(other, _mm_setzero_si128())) != 0xffff) [[unlikely]] {
      for (size_t k = 0; k < 4; ++k) {
        ns[i + k] = parse_field(base + at[k], len[k]);
        seen |= static_cast<uint32_t>(ns[i + k]);
      }
      continue;
    }
    const __m128i n = _mm_castps_si128(_mm_shuffle_ps(
        _mm_castsi128_ps(numbers(x01, f01, len[0], len[1])),
        _mm_castsi128_ps(numbers(x23, f23, len[2], len[3])), _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ns + i), n);
    all = _mm_or_si128(all, n);
  }
  all = _mm_or_si128(all, _mm_srli_si128(all, 8));
  seen |= static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_or_si128(all, _mm_srli_si128(all, 4))));
  return i;
}
#endif

// read_batch_portable, with vectors of W bytes where they help.
template <int W>
[[gnu::always_inline]] static inline size_t
read_batch_lanes(const char*& start, const char* chunks_end, int32_t* ns, bool& overlong)
{
  const char* const base = start;
  uint16_t* const starts = batch_starts + 1;
  starts[-1] = 0;
  size_t count = 0;
  const char* line = start;
  for (const char* chunk = line; chunk < chunks_end && chunk - line < 10; chunk += 64) {
    const uint64_t bits = newline_mask<W>(chunk);
    reader_u16x8 at = reader_u16x8{} + static_cast<uint16_t>(chunk - base);
    for (int k = 0; k < 64; k += 8) {
      const auto byte = static_cast<uint8_t>(bits >> k);
      reader_u16x8 in_byte;
      memcpy(&in_byte, bit_positions[byte].data(), sizeof in_byte);
      const reader_u16x8 next = in_byte + at;
      memcpy(starts + count, &next, sizeof next);
      count += bit_counts[byte];
      at += 8;
    }
    if (bits != 0)
      line = chunk + 64 - std::countl_zero(bits);
  }
  start = line;
  size_t i = 0;
  uint32_t seen = 0; // the n read here OR'ed, but those of AVX2's groups
#if FL2_HAVE_AVX2
  if constexpr (W == 32)
    i = read_fours_avx2(base, starts, 0, count, ns);
#endif
#if defined(__SSE2__)
  if constexpr (W == 16)
    i = read_pairs_sse2(base, starts, 0, count, ns, seen);
#endif
  [[maybe_unused]] const size_t one_by_one = i;
  for (; i < count; ++i) {
    const size_t len = starts[i] - starts[i - 1] - 1;
    if (len > 9) [[unlikely]] {
      overlong = true;
      start = base + starts[i - 1];
      count = i;
      break;
    }
    ns[i] = read_field(base + starts[i - 1], len);
    seen |= static_cast<uint32_t>(ns[i]);
  }
#if FL2_ANSWER_TABLE
  // Groups of eight (the AVX2 groups fetched their own): the n of a group
  // OR'ed are past 65535 exactly when one of them is. A last, shorter group
  // is fetched whatever its n. None of it for a batch of small n alone.
  for (size_t g = W == 32 ? one_by_one : 0; seen >= 65536 && g < count; g += 8) {
    const size_t group_end = std::min(g + 8, count);
    uint32_t any = 65536;
    if (group_end == g + 8) {
      any = 0;
      for (size_t k = 0; k < 8; ++k)
        any |= static_cast<uint32_t>(ns[g + k]);
    }
    if (any >= 65536)
      for (size_t k = g; k < group_end; ++k)
        fetch_ahead(ns[k]);
  }
#endif
  return count;
}

static size_t read_batch_vector(const char*& start, const char* chunks_end, int32_t* ns,
                                bool& overlong)
{
  return read_batch_lanes<16>(start, chunks_end, ns, overlong);
}

#if FL2_HAVE_AVX2
FL2_AVX2 static size_t read_batch_avx2(const char*& start, const char* chunks_end, int32_t* ns,
                                       bool& overlong)
{
  return read_batch_lanes<32>(start, chunks_end, ns, overlong);
}
#endif
#endif

#if FL2_HAVE_AVX512
// Where each line of a batch starts in in_buf, its length, and the position
// of its newline; with room for the whole vectors written past the last.
static uint32_t batch_at[batch_lines + 16];
static uint32_t batch_len[batch_lines + 16];
static uint32_t batch_end[1 + batch_lines + 16];

// read_batch_portable with vectors. First the newlines of each chunk are
// found by one compare and their positions packed into a list, and each
// line's start and length computed from that list sixteen at a time; then
// eight lines' bytes 2..9 are loaded into the 64-bit lanes of a vector. A
// lane whose line has two characters or more, all of its number field being
// digits, is read here: its field is shifted to the top of the lane behind
// zeros, and combined in pairs (*10 + next), fours (*100 + next) and eights
// (*10000 + next) by two multiply-add instructions and one multiplication.
// Any other lane (a short line, or a field with a sign, a space or any other
// character) is read by parse_field, which gives the same n for the lanes
// taken here.
FL2_AVX512 static size_t read_batch_avx512(const char*& start, const char* chunks_end, int32_t* ns,
                                           bool& overlong)
{
  // Where each newline of the batch lies in in_buf, after the one before the
  // batch's first line (in ends[-1]): the positions of a chunk's newlines are
  // packed by four compress instructions, without a branch per line.
  uint32_t* const ends = batch_end + 1;
  ends[-1] = static_cast<uint32_t>(start - in_buf) - 1;
  const __m512i newline = _mm512_set1_epi8('\n');
  const __m512i sixteen = _mm512_set1_epi32(16);
  size_t count = 0;
  const char* line = start;
  for (const char* chunk = line; chunk < chunks_end && chunk - line < 10; chunk += 64) {
    const uint64_t bits = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(chunk), newline);
    __m512i at =
        _mm512_add_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                         _mm512_set1_epi32(static_cast<int>(chunk - in_buf)));
    for (int q = 0; q < 64; q += 16) {
      const auto m = static_cast<__mmask16>(bits >> q);
      _mm512_storeu_si512(ends + count, _mm512_maskz_compress_epi32(m, at));
      count += static_cast<unsigned>(std::popcount(static_cast<unsigned>(m)));
      at = _mm512_add_epi32(at, sixteen);
    }
    if (bits != 0)
      line = chunk + (63 - std::countl_zero(bits)) + 1;
  }
  // Each line's start and length, sixteen at a time; the batch ends before a
  // line of ten characters or more.
  for (size_t i = 0; i < count; i += 16) {
    const __m512i end = _mm512_loadu_si512(ends + i);
    const __m512i first = _mm512_add_epi32(_mm512_loadu_si512(ends + i - 1), _mm512_set1_epi32(1));
    const __m512i len = _mm512_sub_epi32(end, first);
    _mm512_storeu_si512(batch_at + i, first);
    _mm512_storeu_si512(batch_len + i, len);
    const unsigned long_lines = _mm512_cmpgt_epu32_mask(len, _mm512_set1_epi32(9)) &
                                ((1u << std::min<size_t>(count - i, 16)) - 1);
    if (long_lines != 0) [[unlikely]] {
      count = i + static_cast<unsigned>(std::countr_zero(long_lines));
      overlong = true;
      break;
    }
  }
  start = overlong ? in_buf + batch_at[count] : line;
  // The last group filled up with empty fields, whose n is 0.
  for (size_t i = count; i % 8 != 0; ++i) {
    batch_at[i] = 0;
    batch_len[i] = 2;
  }
  const __m512i ones = _mm512_set1_epi64(-1);
  const __m512i two = _mm512_set1_epi64(2);
  const __m512i sixty_four = _mm512_set1_epi64(64);
  const __m512i zeros = _mm512_set1_epi8('0');
  const __m512i nine = _mm512_set1_epi8(9);
  const __m512i ten_one = _mm512_set1_epi16(10 + (1 << 8));
  const __m512i hundred_one = _mm512_set1_epi32(100 + (1 << 16));
  const __m512i ten_thousand = _mm512_set1_epi64(10000);
  for (size_t i = 0; i < count; i += 8) {
    const __m512i len =
        _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(batch_len + i)));
    // Eight loads: cheaper here than a gather.
    const auto field = [&](size_t k) {
      return static_cast<long long>(load_le64(in_buf + 2 + batch_at[i + k]));
    };
    const __m512i x = _mm512_xor_si512(_mm512_set_epi64(field(7), field(6), field(5), field(4),
                                                        field(3), field(2), field(1), field(0)),
                                       zeros);
    const __m512i digits = _mm512_movm_epi8(_mm512_cmple_epu8_mask(x, nine));
    const __m512i field_bits = _mm512_slli_epi64(_mm512_sub_epi64(len, two), 3);
    const __m512i in_field = _mm512_andnot_si512(_mm512_sllv_epi64(ones, field_bits), ones);
    const unsigned others = _mm512_test_epi64_mask(in_field, _mm512_andnot_si512(digits, ones)) |
                            _mm512_cmplt_epu64_mask(len, two);
    __m512i v = _mm512_sllv_epi64(x, _mm512_sub_epi64(sixty_four, field_bits));
    v = _mm512_madd_epi16(_mm512_maddubs_epi16(v, ten_one), hundred_one);
    v = _mm512_add_epi64(_mm512_mul_epu32(v, ten_thousand), _mm512_srli_epi64(v, 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(ns + i), _mm512_cvtepi64_epi32(v));
    for (unsigned m = others; m != 0; m &= m - 1) {
      const size_t k = i + static_cast<unsigned>(std::countr_zero(m));
      ns[k] = parse_field(in_buf + batch_at[k], batch_len[k]);
    }
#if FL2_ANSWER_TABLE
    // Only for a group with an n past the table's first 64 KiB, which lines
    // of small n keep in the cache: there a fetch costs as much as the rest
    // of reading the line. (Past the batch's end, the fetches are of n = 0.)
    if (_mm512_cmpge_epu64_mask(v, _mm512_set1_epi64(65536)) != 0)
      for (size_t k = i; k < i + 8; ++k)
        fetch_ahead(ns[k]);
#endif
  }
  return count;
}
#endif

// The line reader in use, chosen once by choose_copies() at start-up.
static size_t (*read_batch)(const char*&, const char*, int32_t*, bool&) = read_batch_portable;

// Picks the copies of the hot loops and of the line reader for this CPU.
static void choose_copies()
{
  if (FL2_KERNEL == 1)
    return;
#if FL2_HAVE_VECTOR
  count_direct = count_direct_vector;
  count_class = count_class_vector;
  read_batch = read_batch_vector;
#endif
  if (FL2_KERNEL == 4)
    return;
#if FL2_HAVE_AVX512 || FL2_HAVE_AVX2
  __builtin_cpu_init();
#endif
#if FL2_HAVE_AVX512
  if (FL2_KERNEL == 3 || (FL2_KERNEL == 0 && __builtin_cpu_supports("avx512f") &&
                          __builtin_cpu_supports("avx512bw"))) {
    count_direct = count_direct_avx512;
    count_class = count_class_avx512;
    read_batch = read_batch_avx512;
    return;
  }
#endif
#if FL2_HAVE_AVX2 && FL2_HAVE_VECTOR
  if (FL2_KERNEL == 2 || (FL2_KERNEL == 0 && __builtin_cpu_supports("avx2"))) {
    count_direct = count_direct_avx2;
    count_class = count_class_avx2;
    read_batch = read_batch_avx2;
  }
#endif
}

int main()
{
  choose_copies();
  clock_gettime(CLOCK_MONOTONIC, &last_flush);
  // A line that is not whole in the input buffer is gathered here: room for
  // nine characters and the terminator. Zeroed, as the number reader looks at
  // all ten bytes.
  char line[10] = {};
  char* out = out_buf; // the end of the answers not yet written
  const auto flush = [&] {
    flush_out(static_cast<size_t>(out - out_buf));
    out = out_buf;
  };
  // The clock is looked at after every line of real work (microseconds
  // each, up to a hundred without vectors), else after every eighth batch
  // or line: reading it costs as much as a few small lines, and eight
  // batches of them take a few microseconds.
  bool big = false;
  unsigned since_clock = 0;
  const auto after_work = [&] {
    bool due = false;
    if (big || ++since_clock == 8) {
      big = false;
      since_clock = 0;
      due = flush_due();
    }
    if (due || out > out_buf + (sizeof out_buf - out_reserve))
      flush();
  };

  int32_t ns[batch_lines];
  for (;;) {
    // Lines in whole 64-byte chunks of the buffer, a batch at a time: every
    // line of the batch is read, and its answer's fetch started, before the
    // first is answered. A line longer than nine characters ends the run.
    const char* start = in_buf + in_pos;
    const char* const chunks_end =
        in_buf + (in_end - in_pos >= 64 ? in_pos + std::min(in_end - in_pos - 63, batch_chunks * 64)
                                        : in_pos);
    bool overlong = false;
    const size_t count = read_batch(start, chunks_end, ns, overlong);
    for (size_t i = 0; i < count; ++i) {
      out = answer(ns[i], out, big);
      // A batch of lines of real work takes up to tens of milliseconds
      // without the table: the clock is looked at after each such line.
      // (The table's lines never take real work.)
      if (!FL2_ANSWER_TABLE && big) [[unlikely]] {
        big = false;
        if (flush_due())
          flush();
      }
    }
    if (overlong)
      break;
    in_pos = static_cast<size_t>(start - in_buf);
    if (count != 0) {
      after_work();
      continue;
    }

    // One line at a time near the end of the buffer: whole, or gathered
    // across refills.
    const char* s = in_buf + in_pos;
    const size_t avail = in_end - in_pos;
    size_t len = find_newline(s);
    if (len < avail && len <= 9) {
      in_pos += len + 1;
    } else if (avail >= 10) {
      break; // ten characters and no newline
    } else {
      flush(); // a read may follow, and may wait
      const int l = read_line_slow(line);
      if (l < 0)
        break;
      s = line;
      len = static_cast<size_t>(l);
    }
    out = answer(parse_field(s, len), out, big);
    after_work();
  }
  flush();
  return 0;
}
