// number_to_text against printf's "%.16g", value by value: random bit
// patterns and the kinds of numbers where a shortcut would go wrong
// (integers, halves, powers of ten and their neighbours, subnormals, the
// extremes, values halfway between two 16-digit decimals).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "number_text.h"

namespace {

double from_bits(uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

uint64_t to_bits(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Compares one value; counts it and keeps the first few mismatches.
class Checker {
public:
    void Check(double v)
    {
        char expected[64], actual[NUMBER_TEXT_SIZE + 8], from_bytes[NUMBER_TEXT_SIZE + 8];
        std::memset(actual, 'X', sizeof actual);
        std::memset(from_bytes, 'X', sizeof from_bytes);
        const int n = std::snprintf(expected, sizeof expected, "%.16g", v);
        const int length = number_to_text(actual, v);
        const int bytes_length = number_bits_to_text(from_bytes, to_bits(v));
        m_checked++;
        // The text, the same from the number's bytes, and nothing written
        // past the buffer's NUMBER_TEXT_SIZE bytes.
        const bool inside = std::memcmp(actual + NUMBER_TEXT_SIZE, "XXXXXXXX", 8) == 0 &&
                            std::memcmp(from_bytes + NUMBER_TEXT_SIZE, "XXXXXXXX", 8) == 0;
        if (length != n || std::strcmp(expected, actual) != 0 || length >= NUMBER_TEXT_SIZE || !inside ||
            bytes_length != n || std::strcmp(expected, from_bytes) != 0) {
            if (m_failures++ < 10) {
                char hex[32];
                std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(to_bits(v)));
                ADD_FAILURE() << "bits " << hex << ": printf gives " << expected << ", number_to_text " << actual
                              << " (length " << length << ")";
            }
        }
    }
    // A value and its neighbours, a few steps each way.
    void CheckAround(double v, int steps)
    {
        Check(v);
        double up = v, down = v;
        for (int k = 0; k < steps; k++) {
            up = std::nextafter(up, INFINITY);
            down = std::nextafter(down, -INFINITY);
            Check(up);
            Check(down);
        }
    }
    long Checked() const { return m_checked; }
    ~Checker()
    {
        EXPECT_EQ(m_failures, 0) << "of " << m_checked << " values";
        std::printf("  %ld values compared with printf\n", m_checked);
    }

private:
    long m_checked = 0;
    long m_failures = 0;
};

TEST(NumberText, RandomBitPatterns)
{
    std::mt19937_64 random(20261222);
    Checker checker;
    for (int k = 0; k < 2000000; k++) checker.Check(from_bits(random()));
}

TEST(NumberText, IntegersAndHalves)
{
    std::mt19937_64 random(7);
    Checker checker;
    for (int k = -100000; k <= 100000; k++) {
        checker.Check(k);
        checker.Check(k + 0.5);
        checker.Check(k / 4.0);
    }
    for (int k = 0; k < 300000; k++) {
        const int digits = 1 + static_cast<int>(random() % 17);  // up to 10^17, past 2^53
        const double limit = std::pow(10.0, digits);
        const double v = std::floor(std::ldexp(static_cast<double>(random() >> 11), -53) * limit);
        checker.Check(v);
        checker.Check(-v);
        checker.Check(v + 0.5);
    }
    for (int k = 0; k < 64; k++) checker.CheckAround(std::ldexp(1.0, k), 3);
}

// Binary fractions (odd / 2^j), as grid steps and halved sizes make them:
// exact decimals of up to 16 digits and more, from 0.5 to the point where
// the text takes an exponent.
TEST(NumberText, BinaryFractions)
{
    std::mt19937_64 random(5);
    Checker checker;
    for (int j = 1; j <= 40; j++) {
        for (int k = 0; k < 20000; k++) {
            const int width = 1 + static_cast<int>(random() % 40);
            const double odd = static_cast<double>((random() >> (64 - width)) | 1);
            checker.Check(std::ldexp(odd, -j));
            checker.Check(-std::ldexp(odd, -j));
        }
    }
}

TEST(NumberText, PowersOfTenAndTheirNeighbours)
{
    Checker checker;
    for (int k = -330; k <= 310; k++) {
        char text[32];
        std::snprintf(text, sizeof text, "1e%d", k);
        const double v = std::strtod(text, nullptr);
        checker.CheckAround(v, 4);
        checker.CheckAround(-v, 1);
        checker.CheckAround(v * 9.999999999999999, 2);
    }
}

// Short decimals, as scripts and examples write them: their doubles lie
// close to a 16-digit decimal but not always on the printed one (9.2 is
// 9.199999999999999 at 16 digits).
TEST(NumberText, ShortDecimals)
{
    std::mt19937_64 random(11);
    Checker checker;
    for (int k = 0; k < 500000; k++) {
        const int digits = 1 + static_cast<int>(random() % 16);
        const long long mantissa = static_cast<long long>(random() % 10000000000000000ull) %
                                   static_cast<long long>(std::pow(10.0, digits));
        const int exponent = static_cast<int>(random() % 40) - 20;
        char text[64];
        std::snprintf(text, sizeof text, "%llde%d", mantissa, exponent);
        checker.Check(std::strtod(text, nullptr));
    }
    for (double v : {9.2, 0.1, 0.2, 0.3, 1 / 3.0, 2 / 3.0, 3.1415927, 1e-3, 0.30000000000000004})
        checker.CheckAround(v, 8);
}

// Whole multiples of 2^-9 below 2^23 (whole numbers and grid steps of up
// to nine binary places) have short exact texts; their neighbours just
// outside that set, and the set's edges, do not.
TEST(NumberText, ShortMultiplesAndTheirEdges)
{
    std::mt19937_64 random(13);
    Checker checker;
    for (int k = 1; k <= 1 << 18; k++) {
        checker.Check(k / 512.0);
        checker.Check(-k / 512.0);
    }
    for (int k = 0; k < 300000; k++) {
        const double v = static_cast<double>(random() >> 32) / 512.0;  // below 2^23
        checker.CheckAround(v, 1);
    }
    for (double v : {1 / 512.0, 1 / 1024.0, 3 / 1024.0, 8388608.0 - 1 / 512.0, 8388608.0, 8388608.5,
                     8388607.5, 9999999.998046875, 10000000.001953125, 0.001953125, 0.998046875})
        checker.CheckAround(v, 4);
}

// Where the 16 digits carry into the next power of ten, or into their first
// half, and where the digits after the 16th lie close to one half (the
// fast product cannot tell, the exact one must): each pattern at every
// decimal exponent, with its neighbours.
TEST(NumberText, CarriesAndNearHalves)
{
    const char *patterns[] = {
        "9.9999999999999995",   "9.99999999999999949",  "9.99999999999999951",  "1.2345678999999999500",
        "1.23456789999999994",  "9.9999999499999999",   "1.0000000000000000499", "1.0000000000000000501",
        "4.5035996273704965",   "9.0071992547409925",   "1.00000000000000005",  "7.77777777777777750",
    };
    Checker checker;
    for (const char *pattern : patterns) {
        for (int k = -320; k <= 308; k++) {
            char text[64];
            std::snprintf(text, sizeof text, "%se%d", pattern, k);
            checker.CheckAround(std::strtod(text, nullptr), 2);
            checker.Check(-std::strtod(text, nullptr));
        }
    }
    for (double v : {9.9999999999999995e-5, 9.9999999999999995e-6, 999999999999999.95, 9999999999999999.0,
                     99999999.999999995, 9999999.9999999995, 0.00099999999999999995, 1e15, 1e16, 1e17,
                     9007199254740992.0, 9007199254740993.0, 9007199254740994.0, 4503599627370495.5})
        checker.CheckAround(v, 6);
}

// Values exactly halfway between two 16-digit decimals: printf rounds them
// to the even digit.
TEST(NumberText, HalfwayValues)
{
    Checker checker;
    for (long long k = 1125899906842624LL; k < 1125899906842624LL + 20000; k++) checker.Check(k + 0.5);
    for (long long k = 4503599627370000LL; k < 4503599627370496LL; k++) checker.Check(k + 0.5);
    for (int k = 1; k < 1000; k++) checker.Check(std::ldexp(1.0, -k));
}

TEST(NumberText, SubnormalsZerosAndExtremes)
{
    std::mt19937_64 random(3);
    Checker checker;
    for (int k = 0; k < 300000; k++) checker.Check(from_bits(random() & ((1ull << 52) - 1)));
    for (uint64_t k = 0; k < 2000; k++) {
        checker.Check(from_bits(k));
        checker.Check(from_bits((1ull << 52) - k));
        checker.Check(from_bits(0x8000000000000000ull | k));
    }
    checker.CheckAround(DBL_MAX, 5);
    checker.CheckAround(-DBL_MAX, 5);
    checker.CheckAround(DBL_MIN, 5);
    checker.CheckAround(std::numeric_limits<double>::denorm_min(), 0);
    checker.Check(0.0);
    checker.Check(-0.0);
}

// Infinities and NaN keep the texts the plug-in has always written.
TEST(NumberText, InfinitiesAndNaN)
{
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::signaling_NaN(), "nan"},
        {from_bits(0x7FF0000000000001ull), "nan"},
        {from_bits(0xFFFFFFFFFFFFFFFFull), "nan"},
    };
    for (const Case &c : cases) {
        char text[NUMBER_TEXT_SIZE];
        EXPECT_EQ(number_to_text(text, c.value), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(text, c.text);
    }
    Checker checker;
    for (const Case &c : cases) checker.Check(c.value);
}

TEST(NumberText, Examples)
{
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {1, "1"},           {0.5, "0.5"},          {1 / 3.0, "0.3333333333333333"}, {100, "100"},
        {0.1, "0.1"},       {-3, "-3"},            {1e-3, "0.001"},                {1e-5, "1e-05"},
        {1e16, "1e+16"},    {1e15, "1000000000000000"}, {123456789012345678.0, "1.234567890123457e+17"},
        {9.2, "9.199999999999999"}, {-0.0, "-0"}, {5e-324, "4.940656458412465e-324"},
        {1.7976931348623157e308, "1.797693134862316e+308"}, {0.0001, "0.0001"},
    };
    for (const Case &c : cases) {
        char text[NUMBER_TEXT_SIZE];
        number_to_text(text, c.value);
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
