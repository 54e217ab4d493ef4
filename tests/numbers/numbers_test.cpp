/*
 * Holds number reading, number writing and rounding to exact results, mostly through tables of
 * inputs and expected values. Doubles are compared for equality, not closeness, because the last
 * digit and the treatment of ties are what matters here. A fixture then switches the numeric
 * locale, which is shared by the whole process, to one with a decimal comma, and a few of the same
 * calls are repeated under it. It puts the former locale back afterwards, and the test is skipped
 * where no such locale can be had.
 */
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "numbers/number_parse.h"
#include "numbers/number_text.h"
#include "numbers/rounding.h"

namespace lenvra {
namespace {

// The text is the shortest that reads back as the same double, so 0.06 * 15 shows its true
// 0.8999999999999999. Whole values keep ".0", and the sign of -0.0 stays. Exponents start at 1e16
// and below 0.0001, with at least two digits: 9999999999999998.0 is still plain, 1e-05 is not.
TEST(NumberText, WritesShortestRoundTripWithPythonStyleForms) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {700.0, "700.0"},
        {0.1, "0.1"},
        {24.9, "24.9"},
        {0.8999999999999999, "0.8999999999999999"},
        {0.06 * 15, "0.8999999999999999"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e16, "1e+16"},
        {9999999999999998.0, "9999999999999998.0"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {1.5e-7, "1.5e-07"},
        {1e100, "1e+100"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {-2.5, "-2.5"},
        {25.299661451184917, "25.299661451184917"},
        {0.9881422924901186, "0.9881422924901186"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.text;
}

// An integer argument gets no ".0", so the argument's type decides the form: 700.0 is written
// "700.0", while 161 is "161".
TEST(NumberText, WritesIntegersPlainly) {
    EXPECT_EQ(number_text(std::int64_t{161}), "161");
    EXPECT_EQ(number_text(-3), "-3");
    EXPECT_EQ(number_text(0), "0");
}

// Only exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 3.75 is no tie
// and gives the nearer 4. The rule is symmetric for negative values.
TEST(Rounding, WholeNumbersRoundHalfToEven) {
    const struct {
        double in;
        std::int64_t out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {-1.5, -2},
                 {-2.5, -2}, {1.25, 1}, {27.999, 28}, {7.5, 8}, {3.75, 4}};
    for (const auto& c : cases) EXPECT_EQ(round_to_int(c.in), c.out) << c.in;
}

// The decision rests on the exact binary value, not on its decimal spelling. Multiplying by a
// power of ten first would not do: it can turn a near tie into an exact one, and for 400 decimals
// the factor itself is past the range of a double, yet 5e-324 has to come back unchanged.
TEST(Rounding, DecimalsRoundTheExactDoubleTiesToEven) {
    const struct {
        double in;
        int n;
        double out;
    } cases[] = {
        {0.125, 2, 0.12},   // exact tie -> even
        {0.375, 2, 0.38},   // exact tie -> even
        {2.675, 2, 2.67},   // the double lies below 2.675
        {0.1, 2, 0.1},     {0.14, 3, 0.14},   {0.0015, 4, 0.0015},
        {24.85, 2, 24.85}, {24.9999, 3, 25.0}, {-1.005, 2, -1.0},
        {2.5, 0, 2.0},      {3.5, 0, 4.0},      {-0.125, 2, -0.12}, // exact ties -> even
        {1.005, 2, 1.0},    {0.135, 2, 0.14},   {2.675, 3, 2.675},  // the doubles lie below, above, near
        {1e300, 2, 1e300},  {5e-324, 400, 5e-324}, {0.0625, 3, 0.062},
    };
    for (const auto& c : cases) EXPECT_EQ(round_to_decimals(c.in, c.n), c.out) << c.in << " to " << c.n;
    EXPECT_THROW(round_to_decimals(1234.5, -2), std::invalid_argument);
}

TEST(Rounding, TruncationAndFloorDivision) {
    EXPECT_EQ(trunc_to_int(-0.5), 0);
    EXPECT_EQ(trunc_to_int(2.9), 2);
    EXPECT_EQ(trunc_to_int(-2.9), -2);
    // Division rounds down and the remainder takes the sign of the divisor, unlike C++'s own
    // operators: -9 by 2 is -5 with remainder 1, where C++ gives -4 and -1. In each row q * b + r
    // = a, for example -1 * 28 + 16 = -12.
    const struct {
        std::int64_t a, b, q, r;
    } cases[] = {{-9, 2, -5, 1}, {9, 2, 4, 1}, {-15, 2, -8, 1}, {7, -2, -4, -1},
                 {-7, -2, 3, -1}, {-12, 28, -1, 16}, {8, 28, 0, 8}, {-28, 28, -1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(floor_div(c.a, c.b), c.q) << c.a << " // " << c.b;
        EXPECT_EQ(floor_mod(c.a, c.b), c.r) << c.a << " % " << c.b;
    }
    EXPECT_THROW(floor_div(5, 0), std::domain_error);
    EXPECT_THROW(floor_mod(5, 0), std::domain_error);
    // The lowest value divided by -1 is one more than the largest int64, so the quotient is an
    // error. The remainder is 0 and fits, but C++ leaves the plain % undefined for this pair too.
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    EXPECT_THROW(floor_div(lowest, -1), std::overflow_error);
    EXPECT_EQ(floor_mod(lowest, -1), 0);
    EXPECT_EQ(floor_div(lowest, 2), lowest / 2);
}

// Converting a double that does not fit to an integer is undefined in C++, so the range is checked
// first. NaN fits no integer and raises the same error as infinity.
TEST(Rounding, OverflowIsAnErrorNotUndefinedBehaviour) {
    EXPECT_THROW(round_to_int(std::numeric_limits<double>::infinity()), std::overflow_error);
    EXPECT_THROW(round_to_int(std::nan("")), std::overflow_error);
    EXPECT_THROW(trunc_to_int(1e300), std::overflow_error);
}

// Millimetres / 25.4 x density, then rounded: 400 mm at 700 is 11023.6, so 11024.
TEST(Mm2pix, RoundsHalfToEven) {
    EXPECT_EQ(mm2pix(400, 700), 11024);
    EXPECT_EQ(mm2pix(10, 700), 276);
    EXPECT_EQ(mm2pix(400, 25), 394);
    EXPECT_EQ(mm2pix(100, 720), 2835);
    EXPECT_EQ(mm2pix(15, 700), 413);
    EXPECT_EQ(mm2pix(5, 700), 138);
    EXPECT_EQ(mm2pix(2.5, 700), 69);
    EXPECT_EQ(mm2pix(20, 360), 283);
    EXPECT_EQ(mm2pix(25.4 * 2.5, 1), 2);  // 2.5 -> 2
}

// Surrounding white space is allowed, but the rest has to be one complete number, so "12abc" and
// "1 2" are refused instead of being read up to the first bad character. Hexadecimal and digit
// separators are refused, and infinity is accepted in any case. The value column means nothing
// where ok is false.
TEST(ParseNumber, AcceptsTheNumberSyntaxAndNothingElse) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {" 700 ", true, 700.0}, {"1e3", true, 1000.0},  {"+.5", true, 0.5},
        {"5.", true, 5.0},      {"-2.5E-1", true, -0.25}, {"\t0.1\n", true, 0.1},
        {"infinity", true, inf}, {"inf", true, inf},    {"-Inf", true, -inf},
        {"INFINITY", true, inf}, {".", false, 0},       {"0x10", false, 0},
        {"1e", false, 0},       {"", false, 0},         {"   ", false, 0},
        {"abc", false, 0},      {"1.2.3", false, 0},    {"12abc", false, 0},
        {"1 2", false, 0},      {"e5", false, 0},       {"1e+", false, 0},
        {"--1", false, 0},      {"1_000", false, 0},    {"infinit", false, 0},
        {"nan(1)", false, 0},   {"+", false, 0},
    };
    for (const auto& c : cases) {
        const auto v = parse_number(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
        if (c.ok && v) {
            EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
        }
    }
    // NaN is unequal even to itself, so it cannot be checked by value in the table above.
    for (const char* t : {"nan", "NaN", "-NAN"}) {
        const auto v = parse_number(t);
        ASSERT_TRUE(v.has_value()) << t;
        EXPECT_TRUE(std::isnan(*v)) << t;
    }
}

TEST(ParseNumber, OutOfRangeMagnitudesGiveInfinityOrZero) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(parse_number("1e999"), inf);
    EXPECT_EQ(parse_number("-1e999"), -inf);
    // This exponent does not fit a 64-bit integer, so it must not wrap round. The next case,
    // 0.0001e313, is 1e309: digits and exponent together decide whether the value is too large.
    EXPECT_EQ(parse_number("123456e99999999999999999999"), inf);
    EXPECT_EQ(parse_number("0.0001e313"), inf);
    const auto tiny = parse_number("1e-999");
    ASSERT_TRUE(tiny.has_value());
    EXPECT_EQ(*tiny, 0.0);
    // -0.0 equals 0.0, so the sign of a vanished value has to be checked apart from the value.
    EXPECT_FALSE(std::signbit(*tiny));
    const auto negative_tiny = parse_number("-000.00012e-99999999999999999999");
    ASSERT_TRUE(negative_tiny.has_value());
    EXPECT_EQ(*negative_tiny, 0.0);
    EXPECT_TRUE(std::signbit(*negative_tiny));
    // The smallest and the largest finite doubles are still in range and must not be turned into 0
    // or infinity.
    EXPECT_EQ(parse_number("4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(parse_number("1.7976931348623157e308"), std::numeric_limits<double>::max());
}

// Sets LC_NUMERIC to a locale that writes a decimal comma, as a desktop
// toolkit does on start-up with the user's settings, and restores it after.
// On Linux without such a locale installed, one is compiled into a temporary
// folder when the locale sources are there.
class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // A null name only asks for the current locale. The result is copied at once, because a
        // later setlocale call may overwrite the text it points to.
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        if (use_comma_locale()) return;
#if defined(__linux__)
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("lenvra-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const std::string command = "localedef -i de_DE -f UTF-8 \"" + (folder_ / "de_DE.UTF-8").string() +
                                    "\" >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // The former LOCPATH is saved before it is replaced. glibc looks for locales in that
            // folder, so the search is tried again once it is set.
            if (const char* given = std::getenv("LOCPATH")) previous_locpath_ = given;
            ::setenv("LOCPATH", folder_.c_str(), 1);
            if (use_comma_locale()) return;
        }
#endif
        // Skipping here leaves out the test body, but TearDown still runs and undoes whatever was
        // changed.
        GTEST_SKIP() << "no locale with a decimal comma is available";
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, previous_.c_str());
#if defined(__linux__)
        // folder_ is set only when a locale had to be compiled, so otherwise the environment is
        // left alone.
        if (!folder_.empty()) {
            if (previous_locpath_) {
                ::setenv("LOCPATH", previous_locpath_->c_str(), 1);
            } else {
                ::unsetenv("LOCPATH");
            }
            std::error_code ignored;
            // The overload with an error code does not throw, so a folder that cannot be removed
            // does not fail the test.
            std::filesystem::remove_all(folder_, ignored);
        }
#endif
    }

private:
    // A successful setlocale is not enough: the decimal point in force is checked as well. A name
    // that fails this check may still have changed the locale, which TearDown puts right.
    static bool use_comma_locale() {
        // POSIX names, then the names Windows knows the same locales by.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de-DE",
                                 "German_Germany.1252"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr &&
                std::strcmp(std::localeconv()->decimal_point, ",") == 0)
                return true;
        }
        return false;
    }
    std::string previous_;
    std::filesystem::path folder_;
    // Empty means that LOCPATH was not set at all, which is restored by unsetting it, not by
    // setting it to an empty string.
    std::optional<std::string> previous_locpath_;
};

// The C library's strtod and printf follow LC_NUMERIC and would read "0.1" as 0 and write "24,9"
// here. A comma stays refused under this locale as well.
TEST_F(DecimalCommaLocale, NumbersAreReadAndWrittenWithAPoint) {
    EXPECT_EQ(parse_number("0.1"), 0.1);
    EXPECT_EQ(parse_number(" 700.5 "), 700.5);
    EXPECT_EQ(parse_number("-2.5E-1"), -0.25);
    EXPECT_EQ(parse_number("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(parse_number("0,1").has_value());
    EXPECT_EQ(number_text(24.9), "24.9");
    EXPECT_EQ(round_to_decimals(24.85, 1), 24.9);
    EXPECT_EQ(round_to_decimals(0.125, 2), 0.12);
}

}  // namespace
}  // namespace lenvra
