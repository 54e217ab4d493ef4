/*
 * Checks the values a job record holds, each a whole number, a double or a text. The tests follow
 * a value from the number read for a field (field_number), through comparison (job_value_equal)
 * and display (job_value_text), to its lookup by key in a record. The stored type matters
 * throughout: 5 and 5.0 compare equal but print differently, and a text never equals a number.
 */
#include "getjob/job_values.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace lenvra {
namespace {

// A whole field's whole values are whole numbers, shown and saved as "5";
// anything else, and every value of another field, stays a double.
TEST(FieldNumber, KeepsWholeValuesOfWholeFieldsAsWholeNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    const Field whole{"n", "Steps", std::int64_t{0}, "whole", 0, inf};
    // Its default is a whole number, yet 5.0 stays a double: the field's kind decides, not the
    // type of its default.
    const Field real{"a", "Width", std::int64_t{1}, "float", 0, inf};
    // The double 9223372036854775808.0 is 2^63, one more than the largest std::int64_t, so it
    // cannot be converted and stays a double. Negative zero does become the whole number 0 and
    // loses its sign.
    const struct {
        const Field& field;
        double value;
        JobValue kept;
        const char* text;
    } cases[] = {
        {whole, 5.0, std::int64_t{5}, "5"},
        {whole, -0.0, std::int64_t{0}, "0"},
        {whole, 2.5, 2.5, "2.5"},
        {whole, 9223372036854775808.0, 9223372036854775808.0, "9.223372036854776e+18"},
        {whole, inf, inf, "inf"},
        {real, 5.0, 5.0, "5.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const JobValue v = field_number(c.field, c.value);
        // Needed beside the comparison below, which takes 5 and 5.0 as equal and so would not
        // notice the wrong type.
        EXPECT_EQ(v.index(), c.kept.index());
        EXPECT_TRUE(job_value_equal(v, c.kept));
        EXPECT_EQ(job_value_text(v), c.text);
    }
}

TEST(JobValueEqual, ComparesNumbersByValueAndTextsExactly) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // From 2^53 on, doubles no longer hold every whole number: 2^53 + 1 converted to double rounds
    // to 2^53. The pair below would then compare equal if the whole number were converted first.
    const std::int64_t two_53 = std::int64_t{1} << 53;
    const struct {
        JobValue a;
        JobValue b;
        bool equal;
    } cases[] = {
        {std::int64_t{5}, 5.0, true},
        {5.0, std::int64_t{5}, true},
        {std::int64_t{5}, std::int64_t{5}, true},
        {std::int64_t{5}, std::int64_t{6}, false},
        {std::int64_t{5}, 5.5, false},
        {std::int64_t{5}, 5.000000000000001, false},
        {std::int64_t{0}, -0.0, true},
        {two_53 + 1, static_cast<double>(two_53), false},  // no rounding through double
        {two_53, static_cast<double>(two_53), true},
        {std::int64_t{5}, inf, false},
        {std::int64_t{0}, nan, false},
        {0.1, 0.1, true},
        {700.0, 700.0000000001, false},
        {inf, inf, true},
        {nan, nan, false},
        {std::int64_t{5}, std::string("5"), false},
        {std::string("5.0"), 5.0, false},
        {std::string("0.1"), 0.1, false},
        {0.1, std::string("0.1"), false},
        {std::string(), std::string(), true},
        {std::string("edge"), std::string("edge"), true},
        {std::string("edge"), std::string("Edge"), false},
        {std::string("a"), std::string("a "), false},
        {std::string(), 0.0, false},
    };
    for (const auto& c : cases) {
        // The indexes in the message tell values apart that print alike, such as the number 0.1
        // and the text "0.1".
        EXPECT_EQ(job_value_equal(c.a, c.b), c.equal)
            << job_value_text(c.a) << " (" << c.a.index() << ") vs " << job_value_text(c.b) << " ("
            << c.b.index() << ")";
    }
}

TEST(JobValueText, WholeNumbersPlainDoublesAsNumberTextTextsAsTheyStand) {
    const struct {
        JobValue v;
        const char* text;
    } cases[] = {
        {std::int64_t{5}, "5"},   {5.0, "5.0"},       {700.0, "700.0"},     {0.1, "0.1"},
        {1e-05, "1e-05"},         {std::string("0.1"), "0.1"}, {std::string(" a "), " a "},
        {std::string(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(job_value_text(c.v), c.text);
}

TEST(RecordLookups, GiveTheValueOrFailClearly) {
    const JobRecord r = {{"marginh", std::int64_t{5}}, {"ppi", 700.0}, {"comment", std::string("c")}};
    // The pointer leads to the value inside the record itself, not to a copy.
    EXPECT_EQ(find_value(r, "ppi"), &r[1].second);
    EXPECT_EQ(find_value(r, "fw"), nullptr);
    // A whole number is read as a double here, so callers need not know which of the two a record
    // holds.
    EXPECT_EQ(number_value(r, "marginh"), 5.0);
    EXPECT_EQ(number_value(r, "ppi"), 700.0);
    EXPECT_EQ(text_value(r, "comment"), "c");
    // A value of the wrong type and a missing key both throw; find_value is the lookup that
    // reports a missing key without throwing.
    EXPECT_THROW(number_value(r, "comment"), std::runtime_error);
    EXPECT_THROW(number_value(r, "fw"), std::runtime_error);
    EXPECT_THROW(text_value(r, "ppi"), std::runtime_error);
    EXPECT_THROW(text_value(r, "fw"), std::runtime_error);
}

}  // namespace
}  // namespace lenvra
