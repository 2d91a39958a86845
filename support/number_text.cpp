// Numbers as "%.16g" text. printf is exact but costs hundreds of nanoseconds
// a number; a terrain's export writes hundreds of thousands of them. Here the
// 16 significant digits are computed with integer arithmetic only (no
// floating-point operation touches the value): the number's 53-bit mantissa
// times a 128-bit power of ten gives the digits with an error far below the
// last one. When that error could still decide the rounding (a value lying
// almost exactly halfway between two 16-digit decimals), or for infinities
// and NaN, the text comes from printf itself, so every text is printf's.
//
// The numbers scripts write most (small whole numbers and grid steps such as
// 0.5 or 2.25) take a short path of 32-bit integer work; the rest first try
// a product with 64 bits of the power of ten (one 64-by-64-bit multiply),
// then, when that leaves the rounding in doubt, the 128-bit product, then
// printf.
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

// The same pairs as little-endian 16-bit words: two digits in one load.
struct PairWords {
    uint16_t w[100];
    constexpr PairWords() : w()
    {
        for (int k = 0; k < 100; k++) w[k] = static_cast<uint16_t>(('0' + k / 10) | ('0' + k % 10) << 8);
    }
};
constexpr PairWords g_pair_words;

// The four decimal digits of v (below 10^4) as one little-endian word. The
// digits are put together in a register and stored whole: a 4-byte load of
// bytes that two 2-byte stores have just written waits until both reach the
// cache, while the bytes of one 4-byte store are handed straight to it.
inline uint32_t four_digits(uint32_t v)
{
    return g_pair_words.w[v / 100] | static_cast<uint32_t>(g_pair_words.w[v % 100]) << 16;
}

// The eight decimal digits of v (below 10^8), leading zeros included, as
// two words.
inline void eight_digit_words(uint32_t *words, uint32_t v)
{
    words[0] = four_digits(v / 10000);
    words[1] = four_digits(v % 10000);
}

inline void eight_digits(char *out, uint32_t v)
{
    uint32_t words[2];
    eight_digit_words(words, v);
    std::memcpy(out, words, 8);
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

constexpr uint32_t ZEROS = 0x30303030u;  // "0000" as a word

// Copies bytes (at most 16) of the digits in words, starting at digit from
// (below 16), to out, a word at a time; may write up to 3 bytes more. A word
// that starts inside a stored word is put together from two of them in
// registers (for the store-to-load reason of four_digits).
inline void copy_digits(char *out, const uint32_t words[8], int from, int bytes)
{
    const uint32_t *w = words + from / 4;
    const int shift = from % 4 * 8;
    for (int k = 0; 4 * k < bytes; k++) {
        const uint32_t x = shift ? w[k] >> shift | w[k + 1] << (32 - shift) : w[k];
        std::memcpy(out + 4 * k, &x, 4);
    }
}

// "%.16g" of the 16 digits high * 10^8 + low (10^7 <= high < 10^8, low <
// 10^8) times 10^(e - 15). The digits are moved a word at a time: the text
// buffer's NUMBER_TEXT_SIZE bytes leave room for the bytes a word writes
// beyond the text's end.
char *write_digits(char *out, uint32_t high, uint32_t low, int e)
{
    // The 16 digits, then zeros: a copy may read a word past the digits.
    uint32_t words[8] = {0, 0, ZEROS, ZEROS, ZEROS, ZEROS, ZEROS, ZEROS};
    eight_digit_words(words, high);
    // A short decimal (0.001, 123.25) has no digits in its second half.
    if (low) eight_digit_words(words + 2, low);
    // The digits without the trailing zeros, found four at a time: in each
    // little-endian word the last digit is the highest byte. The first
    // digit is not 0.
    int count = 0;
    for (int k = low ? 3 : 1; k >= 0; k--) {
        const uint32_t x = words[k] ^ ZEROS;
        if (x) {
            count = 4 * k + 4 - (__builtin_clz(x) >> 3);
            break;
        }
    }
    if (e < -4 || e >= 16) {
        out[0] = static_cast<char>(words[0]);
        if (count > 1) {
            out[1] = '.';
            copy_digits(out + 2, words, 1, count - 1);
            out += count + 1;
        } else {
            out += 1;
        }
        *out++ = 'e';
        *out++ = e < 0 ? '-' : '+';
        const int a = e < 0 ? -e : e;
        if (a >= 100) *out++ = static_cast<char>('0' + a / 100);
        std::memcpy(out, &g_pair_words.w[a % 100], 2);
        return out + 2;
    }
    if (e >= 0) {
        // The whole part (with the zeros beyond the digits), then the point
        // and the rest.
        copy_digits(out, words, 0, e + 1);
        if (count <= e + 1) return out + e + 1;
        out[e + 1] = '.';
        copy_digits(out + e + 2, words, e + 1, count - e - 1);
        return out + count + 1;
    }
    // 0.000ddd: the digits overwrite the zeros the point does not need.
    std::memcpy(out, "0.000", 5);
    copy_digits(out + 1 - e, words, 0, count);
    return out + 1 - e + count;
}

// The same for the 16 digits of n (10^15 <= n < 10^16).
char *write_digits(char *out, uint64_t n, int e)
{
    uint32_t high, low;
    split_eight(n, &high, &low);
    return write_digits(out, high, low, e);
}

// The 64-bit product of two 32-bit numbers: one multiply instruction.
inline uint64_t multiply_32(uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) * b; }

// 5^k for the short path's fractions (k <= 9), and 10^k below 2^32.
constexpr uint32_t g_fives[10] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125};
constexpr uint32_t g_tens[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The whole number v (below 2^23) without leading zeros; "0" for 0. One and
// two digits, the usual case, without counting.
inline char *write_small(char *out, uint32_t v)
{
    if (v < 10) {
        *out = static_cast<char>('0' + v);
        return out + 1;
    }
    if (v < 100) {
        std::memcpy(out, g_pairs + 2 * v, 2);
        return out + 2;
    }
    // bits * log10(2), and one more when v reaches the next power of ten.
    const int t = ((32 - __builtin_clz(v)) * 1233) >> 12;
    const int n = t + (v >= g_tens[t]);
    write_backwards(out + n, v);
    return out + n;
}

// SHORT_BITS binary places: numbers that are whole multiples of 2^-9 below
// 2^23 are written by the short path. Their text is exact: a fraction of k
// binary places (k <= 9) has exactly k decimal places (odd / 2^k =
// odd * 5^k / 10^k, its last digit 5), and at most 7 + 9 = 16 significant
// digits, so "%.16g" neither rounds nor takes an exponent (they are at
// least 2^-9, far above 10^-4).
constexpr int SHORT_BITS = 9;

// The text of t / 2^SHORT_BITS (t below 2^32): the whole part, then the
// point and the fraction's exact digits, leading zeros included.
char *write_short(char *out, uint32_t t)
{
    out = write_small(out, t >> SHORT_BITS);
    const uint32_t part = t & ((1u << SHORT_BITS) - 1);
    if (part == 0) return out;
    const int zeros = __builtin_ctz(part);
    const int places = SHORT_BITS - zeros;
    uint32_t digits = (part >> zeros) * g_fives[places];  // below 10^places
    *out = '.';
    char *end = out + 1 + places, *p = end;
    for (; p - out > 2; p -= 2, digits /= 100) std::memcpy(p - 2, g_pairs + 2 * (digits % 100), 2);
    if (p - out == 2) p[-1] = static_cast<char>('0' + digits);
    return end;
}

int printf_text(char *text, uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return std::snprintf(text, NUMBER_TEXT_SIZE, "%.16g", value);
}

// The text of m * 2^q (m not 0) from its 16 significant digits, worked out
// with the table's powers of ten; null when the rounding is in doubt (printf
// decides). The 128-bit product: the exact path behind write_fast.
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

// The same as write_general with only the power's leading 64 bits: one
// 64-by-64-bit multiply instead of the 128-bit product, and no division.
// The product is value * 10^scale with its first 8 digits as the whole part
// (y in [10^7, 10^8)); the next 8 digits are the fraction times 10^8 (a
// 64-by-32-bit multiply), and what is left after them decides the rounding.
// Cutting the power to 64 bits leaves y below the true value by less than
// m * 2^-point (m < 2^64; y's units sit at bit 100 or higher), which after
// the second multiply is less than 2^-9 of the 16th digit; so only a rest
// within 2^-8 below one half, or exactly one half, leaves the rounding in
// doubt: about one number in 200 to 250, which write_general decides. All of it
// in 32-bit words, as the 32-bit target works. Kept out of number_to_text,
// so that its short paths stay short.
__attribute__((noinline)) char *write_fast(char *out, uint64_t m, int q)
{
    const int shift = m >> 52 ? 11 : __builtin_clzll(m);  // 11 unless subnormal
    const uint64_t top = m << shift;  // value = top * 2^bottom, top's bit 63 set
    const int bottom = q - shift;
    const uint32_t t0 = static_cast<uint32_t>(top), t1 = static_cast<uint32_t>(top >> 32);
    // floor(log10(value)), or one more (corrected below).
    int e = ((bottom + 64) * 315653) >> 20;
    for (int attempt = 0; attempt < 3; attempt++) {
        const int scale = 7 - e;
        if (scale < MIN_SCALE || scale > MAX_SCALE) break;
        const Power &power = g_table.powers[scale - MIN_SCALE];
        // y = top * c * 2^-point, c the power's leading 64 bits; y's units
        // sit at bit s of the product's highest word (s is 4 to 8 when e
        // is right, up to 12 when it is one too large).
        const int s = -(bottom + power.exponent + 64) - 96;
        if (s < 1 || s > 12) break;
        const uint32_t c0 = power.c[2], c1 = power.c[3];
        const uint64_t p00 = multiply_32(t0, c0), p01 = multiply_32(t0, c1);
        const uint64_t p10 = multiply_32(t1, c0), p11 = multiply_32(t1, c1);
        const uint64_t middle = (p00 >> 32) + static_cast<uint32_t>(p01) + static_cast<uint32_t>(p10);
        const uint64_t upper = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
        // The product's words from the highest: h1, h0, l1 (the lowest
        // word lies beyond the 64 bits of fraction used here).
        const uint32_t h1 = static_cast<uint32_t>(upper >> 32), h0 = static_cast<uint32_t>(upper);
        const uint32_t l1 = static_cast<uint32_t>(middle);
        const uint32_t whole = h1 >> s;
        if (whole >= 100000000u) {
            e++;
            continue;
        }
        if (whole < 10000000u) {
            e--;
            continue;
        }
        // The 64 bits after y's point (f1, f0), times 10^8: the next 8
        // digits, and 32 bits of what is left.
        const uint32_t f1 = h1 << (32 - s) | h0 >> s, f0 = h0 << (32 - s) | l1 >> s;
        const uint64_t sum = multiply_32(f1, 100000000u) + (multiply_32(f0, 100000000u) >> 32);
        const uint32_t half = static_cast<uint32_t>(sum);
        if (half >> 24 == 0x7F || half == 0x80000000u) break;
        uint32_t first = whole;
        uint32_t second = static_cast<uint32_t>(sum >> 32) + (half >> 31);
        if (second == 100000000u) {
            second = 0;
            if (++first == 100000000u) {
                first = 10000000u;
                e++;
            }
        }
        return write_digits(out, first, second, e);
    }
    return write_general(out, m, q);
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
    // Whole multiples of 2^-9 in [2^-9, 2^23): m's low bits below 2^-9 are
    // zero, and m shifted down to the 2^-9 place is value * 2^9 exactly.
    // In 32-bit words (the target's): the mantissa with its leading 1 is
    // (upper, lower), upper of 21 bits; value * 2^9 is it shifted down by r.
    if (biased >= 1023 - SHORT_BITS && biased < 1023 + 23) {
        const int r = 1075 - SHORT_BITS - biased;  // 21 to 52
        const uint32_t upper = static_cast<uint32_t>(m >> 32) | 1u << 20, lower = static_cast<uint32_t>(m);
        bool exact;
        uint32_t t;
        if (r >= 32) {  // below 2^12: lower is all below 2^-9
            exact = lower == 0 && (upper & ((1u << (r - 32)) - 1)) == 0;
            t = upper >> (r - 32);
        } else {
            exact = (lower & ((1u << r) - 1)) == 0;
            t = upper << (32 - r) | lower >> r;
        }
        if (exact) {
            out = write_short(out, t);
            *out = 0;
            return static_cast<int>(out - text);
        }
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
    if (char *end = write_fast(out, m, q)) {
        *end = 0;
        return static_cast<int>(end - text);
    }
    return printf_text(text, bits);
}
