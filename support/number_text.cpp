// Numbers as "%.16g" text. printf is exact but costs hundreds of nanoseconds
// a number; a terrain's export writes hundreds of thousands of them. Here the
// 16 significant digits are computed with integer arithmetic only (no
// floating-point operation touches the value): the number's 53-bit mantissa
// times a 128-bit power of ten gives the digits with an error far below the
// last one. When that error could still decide the rounding (a value lying
// almost exactly halfway between two 16-digit decimals), or for infinities
// and NaN, the text comes from printf itself, so every text is printf's.
#include "number_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// 10^s, cut down (never up) to 128 bits: 10^s lies in [c, c + 1) * 2^exponent,
// c having its top bit set. Limbs are 32 bits, least significant first.
struct Power {
    uint32_t c[4];
    int exponent;
};

// The scales one conversion can ask for: 16 digits of the smallest
// subnormal (about 5e-324) need 10^339, of the largest double 10^-293; a
// few more on each side allow the first guess of the exponent to be off.
constexpr int MIN_SCALE = -300;
constexpr int MAX_SCALE = 345;

// Arbitrary-length unsigned numbers, only to build the table once.
using Big = std::vector<uint32_t>;  // least significant limb first, no leading zero limbs

int bit_length(const Big &b)
{
    if (b.empty()) return 0;
    return 32 * static_cast<int>(b.size() - 1) + (32 - __builtin_clz(b.back()));
}

int bit_of(const Big &b, int k)
{
    return k >= 0 && k / 32 < static_cast<int>(b.size()) ? (b[k / 32] >> (k % 32)) & 1 : 0;
}

// The 128 leading bits of b (the rest cut off) and their weight: b lies in
// [c, c + 1) * 2^exponent. scale is subtracted from the weight.
Power leading_bits(const Big &b, int scale)
{
    Power p = {};
    const int n = bit_length(b);
    for (int k = 0; k < 128; k++)
        if (bit_of(b, n - 128 + k)) p.c[k / 32] |= 1u << (k % 32);
    p.exponent = n - 128 - scale;
    return p;
}

void multiply_small(Big &b, uint32_t factor)
{
    uint64_t carry = 0;
    for (uint32_t &limb : b) {
        carry += static_cast<uint64_t>(limb) * factor;
        limb = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    if (carry) b.push_back(static_cast<uint32_t>(carry));
}

void divide_small(Big &b, uint32_t divisor)
{
    uint64_t rest = 0;
    for (size_t k = b.size(); k-- > 0;) {
        rest = (rest << 32) | b[k];
        b[k] = static_cast<uint32_t>(rest / divisor);
        rest %= divisor;
    }
    while (!b.empty() && b.back() == 0) b.pop_back();
}

struct PowerTable {
    Power powers[MAX_SCALE - MIN_SCALE + 1];

    PowerTable()
    {
        Big up = {1};
        for (int s = 0; s <= MAX_SCALE; s++, multiply_small(up, 10)) powers[s - MIN_SCALE] = leading_bits(up, 0);
        // 10^-n as floor(2^ONE / 10^n): dividing the floor by 10 again gives
        // the floor of the next power, so every entry is cut, never rounded.
        constexpr int ONE = 1280;  // keeps 128 bits and more down to 10^-300
        Big down(ONE / 32 + 1, 0);
        down.back() = 1;
        for (int s = -1; s >= MIN_SCALE; s--) {
            divide_small(down, 10);
            powers[s - MIN_SCALE] = leading_bits(down, ONE);
        }
    }
};

const PowerTable g_table;

// The 64 bits of the 192-bit number p starting at bit position (0 <= position < 160).
inline uint64_t bits_at(const uint32_t p[6], int position)
{
    const int limb = position / 32, shift = position % 32;
    const uint64_t low = p[limb] | static_cast<uint64_t>(p[limb + 1]) << 32;
    if (shift == 0) return low;
    const uint32_t high = limb + 2 < 6 ? p[limb + 2] : 0;
    return low >> shift | static_cast<uint64_t>(high) << (64 - shift);
}

// p = m * c: a 64-bit times a 128-bit number.
void multiply(uint64_t m, const uint32_t c[4], uint32_t p[6])
{
    const uint32_t a[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
    std::memset(p, 0, 6 * sizeof p[0]);
    for (int i = 0; i < 2; i++) {
        uint64_t carry = 0;
        for (int j = 0; j < 4; j++) {
            carry += static_cast<uint64_t>(a[i]) * c[j] + p[i + j];
            p[i + j] = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        p[i + 4] = static_cast<uint32_t>(carry);
    }
}

const char g_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The eight decimal digits of v (below 10^8), leading zeros included: two
// halves of four digits, worked out side by side.
inline void eight_digits(char *out, uint32_t v)
{
    const uint32_t high = v / 10000, low = v % 10000;
    std::memcpy(out, g_pairs + 2 * (high / 100), 2);
    std::memcpy(out + 2, g_pairs + 2 * (high % 100), 2);
    std::memcpy(out + 4, g_pairs + 2 * (low / 100), 2);
    std::memcpy(out + 6, g_pairs + 2 * (low % 100), 2);
}

// v / 10^8 and v % 10^8 for v below 10^16: one 64-by-32-bit division, since
// the quotient fits 32 bits (the library's 64-bit division costs more).
inline void split_eight(uint64_t v, uint32_t *high, uint32_t *low)
{
#if defined(__i386__)
    asm("divl %4" : "=a"(*high), "=d"(*low) : "a"(static_cast<uint32_t>(v)), "d"(static_cast<uint32_t>(v >> 32)),
        "rm"(100000000u));
#else
    *high = static_cast<uint32_t>(v / 100000000u);
    *low = static_cast<uint32_t>(v % 100000000u);
#endif
}

// The sixteen digits of v (below 10^16), leading zeros included.
void sixteen_digits(char *out, uint64_t v)
{
    uint32_t high, low;
    split_eight(v, &high, &low);
    eight_digits(out, high);
    eight_digits(out + 8, low);
}

constexpr uint64_t TEN_15 = 1000000000000000ull;
constexpr uint64_t TEN_16 = 10000000000000000ull;

// Powers of five and ten, and how large an odd number may be so that odd
// * 5^j still has at most 16 digits.
constexpr int MAX_FIVE = 22;
struct SmallPowers {
    uint64_t five[MAX_FIVE + 1];
    uint64_t fits[MAX_FIVE + 1];
    uint64_t ten[17];
    constexpr SmallPowers() : five(), fits(), ten()
    {
        uint64_t f = 1, t = 1;
        for (int j = 0; j <= MAX_FIVE; j++, f *= 5) {
            five[j] = f;
            fits[j] = (TEN_16 - 1) / f + 1;  // odd < fits[j] <=> odd * 5^j < 10^16
        }
        for (int k = 0; k <= 16; k++, t *= 10) ten[k] = t;
    }
};
constexpr SmallPowers g_small;
constexpr const uint64_t *g_powers_of_five = g_small.five;
constexpr const uint64_t *g_fits_five = g_small.fits;
constexpr const uint64_t *g_powers_of_ten = g_small.ten;

// The trailing zero bits of v (not 0), without the library call that
// __builtin_ctzll becomes on a 32-bit target.
inline int trailing_zeros(uint64_t v)
{
    const uint32_t low = static_cast<uint32_t>(v);
    return low ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<uint32_t>(v >> 32));
}

// How many decimal digits v (at least 1) has: bits * log10(2), and one
// more when v reaches the next power of ten.
inline int digit_count(uint64_t v)
{
    const int t = ((64 - __builtin_clzll(v | 1)) * 1233) >> 12;
    return t + (v >= g_powers_of_ten[t]);
}

// The digits of v without leading zeros, written backwards to end at end.
inline void write_backwards(char *end, uint32_t v)
{
    while (v >= 100) {
        end -= 2;
        std::memcpy(end, g_pairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) std::memcpy(end - 2, g_pairs + 2 * v, 2);
    else end[-1] = static_cast<char>('0' + v);
}

// The integer v (1 <= v < 10^16) without leading zeros.
char *write_integer(char *out, uint64_t v)
{
    if (v >> 32 == 0) {
        const int n = digit_count(v);
        write_backwards(out + n, static_cast<uint32_t>(v));
        return out + n;
    }
    uint32_t high, low;
    split_eight(v, &high, &low);  // high is not 0: v >= 2^32
    const int n = digit_count(high);
    write_backwards(out + n, high);
    eight_digits(out + n, low);
    return out + n + 8;
}

// "%.16g" of exact / 10^j, a number of digits (at most 10) digits whose
// last is not 0 (exact is odd * 5^j), printed without an exponent
// (digits - 1 - j >= -4): all its digits, the point before the last j.
char *write_fraction(char *out, uint32_t exact, int digits, int j)
{
    char t[32];
    std::memset(t, '0', sizeof t);
    write_backwards(t + 16, exact);  // t[0, 16): zeros, then the digits
    if (j >= digits) {
        // 0.000ddd: at most three zeros after the point.
        std::memcpy(out, "0.", 2);
        std::memcpy(out + 2, t + 16 - j, 16);
        return out + 2 + j;
    }
    const int whole = digits - j;
    std::memcpy(out, t + 16 - digits, 16);
    out[whole] = '.';
    std::memcpy(out + whole + 1, t + 16 - j, 16);
    return out + digits + 1;
}

// "%.16g" of the 16 digits of n (10^15 <= n < 10^16) times 10^(e - 15).
// Digits are moved in blocks of fixed length (a few register moves, no
// library call): the text buffer's NUMBER_TEXT_SIZE bytes leave room for
// the bytes a block writes beyond the text's end.
char *write_digits(char *out, uint64_t n, int e)
{
    char d[32];
    sixteen_digits(d, n);
    std::memset(d + 16, '0', 16);
    // The digits without the trailing zeros, found four at a time: in each
    // little-endian word the last digit is the highest byte. d[0] is not 0.
    int count = 0;
    for (int k = 3; k >= 0; k--) {
        uint32_t word;
        std::memcpy(&word, d + 4 * k, 4);
        const uint32_t x = word ^ 0x30303030u;
        if (x) {
            count = 4 * k + 4 - (__builtin_clz(x) >> 3);
            break;
        }
    }
    if (e < -4 || e >= 16) {
        out[0] = d[0];
        if (count > 1) {
            out[1] = '.';
            std::memcpy(out + 2, d + 1, 15);
            out += count + 1;
        } else {
            out += 1;
        }
        *out++ = 'e';
        *out++ = e < 0 ? '-' : '+';
        const int a = e < 0 ? -e : e;
        if (a >= 100) *out++ = static_cast<char>('0' + a / 100);
        std::memcpy(out, g_pairs + 2 * (a % 100), 2);
        return out + 2;
    }
    if (e >= 0) {
        std::memcpy(out, d, 16);
        if (count <= e + 1) return out + e + 1;
        // At most 15 - e digits after the point: the block ends at out + 31.
        out[e + 1] = '.';
        std::memcpy(out + e + 2, d + e + 1, 15);
        return out + count + 1;
    }
    // 0.000ddd: the digits overwrite the zeros the point does not need.
    std::memcpy(out, "0.000", 5);
    std::memcpy(out + 1 - e, d, 16);
    return out + 1 - e + count;
}

int printf_text(char *text, uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return std::snprintf(text, NUMBER_TEXT_SIZE, "%.16g", value);
}

// The text of m * 2^q (m not 0) from its 16 significant digits, worked out
// with the table's powers of ten; null when the rounding is in doubt (printf
// decides). Kept out of number_to_text, so that its short paths stay short.
__attribute__((noinline)) char *write_general(char *out, uint64_t m, int q)
{
    // value = m * 2^q with m's top bit at 63: log2(value) lies in [q + 63, q + 64).
    const int shift = __builtin_clzll(m);
    m <<= shift;
    q -= shift;
    // floor(log10(value)), or one more: log2(value) < q + 64.
    int e = ((q + 64) * 315653) >> 20;
    for (int attempt = 0; attempt < 3; attempt++) {
        const int scale = 15 - e;
        if (scale < MIN_SCALE || scale > MAX_SCALE) break;
        // y = value * 10^scale, a number of 16 digits when e is right.
        const Power &power = g_table.powers[scale - MIN_SCALE];
        uint32_t p[6];
        multiply(m, power.c, p);
        const int point = -(q + power.exponent);  // bit position of y's units in p
        if (point < 64 || point > 150) break;
        uint64_t whole = bits_at(p, point);
        uint64_t fraction = bits_at(p, point - 64);
        if (whole >= TEN_16) {
            e++;
            continue;
        }
        if (whole < TEN_15) {
            // e was one too large: one more digit from the fraction.
            const uint64_t high = (fraction >> 32) * 10;
            const uint64_t low = (fraction & 0xFFFFFFFFu) * 10;
            const uint64_t sum = high + (low >> 32);
            whole = whole * 10 + (sum >> 32);
            fraction = sum << 32 | (low & 0xFFFFFFFFu);
            e--;
            if (whole < TEN_15) continue;
        }
        // The product is cut below the true y by far less than 2^-32, so only
        // a fraction this close to one half leaves the rounding in doubt.
        const uint32_t half = static_cast<uint32_t>(fraction >> 32);
        if (half == 0x7FFFFFFFu || half == 0x80000000u) break;
        uint64_t n = whole + (half >> 31);
        if (n == TEN_16) {
            n = TEN_15;
            e++;
        }
        return write_digits(out, n, e);
    }
    return nullptr;
}

}  // namespace

int number_to_text(char *text, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return number_bits_to_text(text, bits);
}

int number_bits_to_text(char *text, uint64_t bits)
{
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t m = bits & ((1ull << 52) - 1);
    if (biased == 0x7FF) return printf_text(text, bits);  // infinities and NaN keep printf's texts
    char *out = text;
    if (bits >> 63) *out++ = '-';
    if (biased == 0 && m == 0) {
        *out++ = '0';
        *out = 0;
        return static_cast<int>(out - text);
    }
    int q;  // value = m * 2^q
    if (biased) {
        m |= 1ull << 52;
        q = biased - 1075;
    } else {
        q = -1074;
    }
    // Whole numbers below 10^16 are their own digits.
    if (q <= 0 && q > -53 && (m & ((1ull << -q) - 1)) == 0) {
        out = write_integer(out, m >> -q);
        *out = 0;
        return static_cast<int>(out - text);
    }
    // Binary fractions of few digits (0.5, 2.25, 0.375) are exactly odd * 5^j
    // / 10^j: their own digits, when there are at most 16 of them.
    if (q < 0) {
        const int zeros = trailing_zeros(m);
        const uint64_t odd = m >> zeros;
        const int j = -(q + zeros);
        if (j <= MAX_FIVE && odd < g_fits_five[j]) {
            const uint64_t exact = odd * g_powers_of_five[j];
            const int digits = digit_count(exact);
            const int e = digits - 1 - j;
            if (exact >> 32 == 0 && e >= -4) {
                out = write_fraction(out, static_cast<uint32_t>(exact), digits, j);
            } else {
                out = write_digits(out, exact * g_powers_of_ten[16 - digits], e);
            }
            *out = 0;
            return static_cast<int>(out - text);
        }
    }
    if (char *end = write_general(out, m, q)) {
        *end = 0;
        return static_cast<int>(end - text);
    }
    return printf_text(text, bits);
}
