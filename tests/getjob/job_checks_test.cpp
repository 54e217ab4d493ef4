#include "getjob/job_checks.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "getjob/application_form.h"
#include "getjob/job_file.h"
#include "numbers/number_text.h"

namespace lenvra {
namespace {

using testing::application_form;
using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr double inf = std::numeric_limits<double>::infinity();

// Every text passes, with "fh" exactly on its lower bound of 10. Tests below reach "lpic" and
// "scale" by index 4 and 5 and cut off the first or last entry, so the order matters.
const Entries valid_entries = {{"ppi", "700"}, {"fw", "400"},  {"fh", "10"},     {"marginh", "5"},
                               {"lpic", "25"}, {"scale", "0.1"}, {"comment", ""}};
const Entries group_values = {{"Mode", "center"}, {"Theme", "bright"}};

// Works on a copy and keeps the position of the entry. A key that is not in the list changes
// nothing.
Entries with_entry(const std::string& key, const std::string& text) {
    Entries e = valid_entries;
    for (auto& [k, t] : e)
        if (k == key) t = text;
    return e;
}

// The key stays empty here and in out_of_range; the table test compares the reported key with the
// row's own.
const CheckFailure no_number{"Job error", "Enter numeric values in numeric fields", ""};
CheckFailure out_of_range(const std::string& label) {
    return {"Input error", "Value of " + label + " is out of range", ""};
}

TEST(CheckEntries, OneEntryTable) {
    const struct {
        const char* key;
        const char* text;
        std::optional<JobValue> accepted;  // the value stored, or nullopt when refused
        // Each row fills either this or the accepted value. The loop chooses its branch by the
        // accepted value, so a row with neither would dereference an empty optional.
        std::optional<CheckFailure> failure;
    } cases[] = {
        {"ppi", " 700 ", 700.0, {}},
        {"ppi", "1e3", 1000.0, {}},
        {"ppi", "100", 100.0, {}},  // bounds are inclusive
        {"ppi", "inf", inf, {}},
        {"ppi", "Infinity", inf, {}},
        {"ppi", "99.99", {}, out_of_range("Printing density (pixels/inch)")},
        {"ppi", "nan", {}, out_of_range("Printing density (pixels/inch)")},
        {"ppi", "-inf", {}, out_of_range("Printing density (pixels/inch)")},
        {"ppi", "abc", {}, no_number},
        {"ppi", "", {}, no_number},
        {"ppi", "   ", {}, no_number},
        {"ppi", "700 dpi", {}, no_number},
        {"ppi", "0x2bc", {}, no_number},
        {"fw", "9.999", {}, out_of_range("Pattern width (mm)")},
        {"marginh", "0", 0.0, {}},
        {"marginh", "5", 5.0, {}},  // a double, not the whole-number default
        {"marginh", "-1", {}, out_of_range("Margin height (mm)")},
        {"scale", "1", 1.0, {}},
        {"scale", "0.0001", 0.0001, {}},
        {"scale", "0.00009", {}, out_of_range("lpi scale (1/inch/division)")},
        {"scale", "1.0000001", {}, out_of_range("lpi scale (1/inch/division)")},
        {"scale", "inf", {}, out_of_range("lpi scale (1/inch/division)")},
        {"scale", "nan", {}, out_of_range("lpi scale (1/inch/division)")},
        {"comment", "  a:b  ", std::string("  a:b  "), {}},  // text entries stay as typed
        {"comment", "abc", std::string("abc"), {}},
    };
    const FormDescription form = application_form();
    for (const auto& c : cases) {
        // All other entries are valid, so a refusal can only come from the row's own text. "nan"
        // and "-inf" do parse as numbers and are therefore refused for their range, not as missing
        // numbers.
        const CheckResult r = check_entries(form, with_entry(c.key, c.text), group_values);
        const std::string where = std::string(c.key) + " \"" + c.text + "\"";
        if (c.accepted) {
            ASSERT_TRUE(r.ok()) << where << ": " << r.failure->text;
            const JobValue* v = find_value(r.values, c.key);
            ASSERT_NE(v, nullptr) << where;
            // JobValue compares the stored type as well as the value, so a whole number 5 would
            // not equal the expected 5.0.
            EXPECT_EQ(*v, *c.accepted) << where;
        } else {
            ASSERT_FALSE(r.ok()) << where;
            EXPECT_EQ(r.failure->title, c.failure->title) << where;
            EXPECT_EQ(r.failure->text, c.failure->text) << where;
            EXPECT_EQ(r.failure->key, c.key) << where;  // the command line names it
        }
    }
}

TEST(CheckEntries, AllValidGivesFieldsInTableOrderThenGroups) {
    // The groups are given in reverse order and "diagonal" is not an option of "Mode". The result
    // still follows the form's order and takes the value as given.
    const CheckResult r = check_entries(application_form(), valid_entries,
                                        {{"Theme", "bright"}, {"Mode", "diagonal"}});
    ASSERT_TRUE(r.ok());
    const JobRecord want = {
        {"ppi", 700.0},   {"fw", 400.0},  {"fh", 10.0},
        {"marginh", 5.0}, {"lpic", 25.0}, {"scale", 0.1},
        {"comment", std::string()}, {"Mode", std::string("diagonal")}, {"Theme", std::string("bright")},
    };
    EXPECT_EQ(r.values, want);
}

TEST(CheckEntries, OnlyTheFirstFailingFieldIsReportedWithTheValuesBeforeIt) {
    const FormDescription form = application_form();

    Entries e = with_entry("fw", "5");  // out of range
    // Index 4 is "lpic". Its error must stay unreported because "fw", the second field, fails
    // first and leaves only "ppi" in the values.
    e[4].second = "abc";                // lpic: no number, later in the table
    CheckResult r = check_entries(form, e, group_values);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->title, "Input error");
    EXPECT_EQ(r.failure->text, "Value of Pattern width (mm) is out of range");
    EXPECT_EQ(r.values, (JobRecord{{"ppi", 700.0}}));

    e = with_entry("lpic", "abc");
    // 7 is above the upper bound of 1 for "scale", but "lpic" comes first. The failure is thus the
    // missing number, and the four fields before "lpic" are kept.
    e[5].second = "7";  // scale out of range, after lpic
    r = check_entries(form, e, group_values);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->title, "Job error");
    EXPECT_EQ(r.values,
              (JobRecord{{"ppi", 700.0}, {"fw", 400.0}, {"fh", 10.0}, {"marginh", 5.0}}));

    // The very first field fails, so there is nothing before it to keep.
    r = check_entries(form, with_entry("ppi", "nan"), group_values);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.values.empty());
}

TEST(CheckEntries, MissingEntriesCountAsEmptyText) {
    const FormDescription form = application_form();
    Entries no_comment = valid_entries;
    // Drops "comment", the last entry. Passing no group values as well shows that a group without
    // one gets empty text, not its default "edge".
    no_comment.pop_back();
    const CheckResult r = check_entries(form, no_comment, {});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*find_value(r.values, "comment"), JobValue(std::string()));
    EXPECT_EQ(*find_value(r.values, "Mode"), JobValue(std::string()));

    // Drops "ppi", the first entry. Empty text is fine for a text field but is no number, so the
    // same rule leads to a refusal here.
    Entries no_ppi(valid_entries.begin() + 1, valid_entries.end());
    const CheckResult refused = check_entries(form, no_ppi, group_values);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure->title, "Job error");
}

// A value out of range comes with the field's range in words, for a message
// that has no form beside it; a missing number has none to give.
TEST(CheckEntries, AValueOutOfRangeComesWithItsRangeInWords) {
    const struct {
        double minimum, maximum;
        const char* words;
    } ranges[] = {
        {100, 20000, "100 to 20000"}, {0.0001, 1, "0.0001 to 1"}, {100, inf, "at least 100"},
        {0.5, inf, "at least 0.5"},   {-inf, 5, "at most 5"},     {-inf, inf, "any number"},
        {1e17, inf, "at least 1e+17"}, {-2.5, 0, "-2.5 to 0"},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.words);
        EXPECT_EQ(range_text({"x", "X", std::string(), "float", r.minimum, r.maximum}), r.words);
    }
    const FormDescription form = application_form();
    EXPECT_EQ(check_entries(form, with_entry("ppi", "50"), group_values).failure->range, "at least 100");
    EXPECT_EQ(check_entries(form, with_entry("scale", "2"), group_values).failure->range, "0.0001 to 1");
    EXPECT_EQ(check_entries(form, with_entry("ppi", "abc"), group_values).failure->range, "");
}

// ---- loaded values, checked as the form checks its entries -------------

JobRecord loaded_record() {
    return {{"ppi", 700.0},    {"fw", 400.0},  {"fh", 10.0},
            {"marginh", 5.0},  {"lpic", 25.0}, {"scale", 0.1},
            {"comment", std::string("a")}, {"Mode", std::string("center")}, {"Theme", std::string("dark")}};
}

JobRecord with_value(const std::string& key, JobValue v) {
    JobRecord r = loaded_record();
    for (auto& [k, old] : r)
        if (k == key) old = std::move(v);
    return r;
}

// At each finite end of every numeric field's range and just beyond it, and
// for the special numbers: a value loaded from a job file is kept or refused,
// with the same box, as its number text typed in the form's entry.
TEST(CheckValues, AgreeWithTheEntryChecksAtEveryEndOfEveryRange) {
    const FormDescription form = application_form();
    int ends = 0;
    for (const Field& f : form.fields) {
        if (f.is_text()) continue;
        std::vector<double> values = {inf, -inf, std::nan(""), 0.0};
        for (double end : {f.minimum, f.maximum}) {
            if (!std::isfinite(end)) continue;
            ++ends;
            values.insert(values.end(), {end, std::nextafter(end, -inf), std::nextafter(end, inf)});
        }
        for (double v : values) {
            SCOPED_TRACE(f.key + " " + number_text(v));
            const CheckResult entry = check_entries(form, with_entry(f.key, number_text(v)), group_values);
            const CheckResult loaded = check_values(form, with_value(f.key, v));
            ASSERT_EQ(loaded.ok(), entry.ok());
            // Kept exactly when it lies within the field's inclusive bounds.
            EXPECT_EQ(loaded.ok(), f.minimum <= v && v <= f.maximum);
            if (loaded.ok()) {
                EXPECT_EQ(*find_value(loaded.values, f.key), *find_value(entry.values, f.key));
            } else {
                EXPECT_EQ(loaded.failure->title, entry.failure->title);
                EXPECT_EQ(loaded.failure->text, entry.failure->text);
                EXPECT_EQ(loaded.failure->key, f.key);
                EXPECT_EQ(loaded.values, entry.values);
            }
        }
    }
    EXPECT_EQ(ends, 7);  // ppi, fw, fh, marginh, lpic: a minimum; scale: both
}

TEST(CheckValues, DefaultsAreCheckedAsTheFormShowsThem) {
    const FormDescription form = application_form();

    // The defaults alone: "ppi" has none to show, and the form would ask for a number.
    CheckResult r = check_values(form, default_values(form));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->title, "Job error");
    EXPECT_EQ(r.failure->text, "Enter numeric values in numeric fields");
    EXPECT_EQ(r.failure->key, "ppi");
    EXPECT_TRUE(r.values.empty());

    // The whole-number default 5 and the text default "0.1" become numbers;
    // the groups keep their values, a missing one its default.
    JobRecord loaded = with_value("marginh", std::int64_t{5});
    for (auto& [k, v] : loaded)
        if (k == "scale") v = std::string("0.1");
    loaded.pop_back();  // no "Theme"
    r = check_values(form, loaded);
    ASSERT_TRUE(r.ok()) << r.failure->text;
    const JobRecord want = {
        {"ppi", 700.0},   {"fw", 400.0},  {"fh", 10.0},
        {"marginh", 5.0}, {"lpic", 25.0}, {"scale", 0.1},
        {"comment", std::string("a")}, {"Mode", std::string("center")}, {"Theme", std::string("bright")},
    };
    EXPECT_EQ(r.values, want);
    EXPECT_TRUE(std::holds_alternative<double>(*find_value(r.values, "marginh")));

    // An empty value the file gave, after a refused one: only the first counts.
    loaded = with_value("lpic", std::string());
    for (auto& [k, v] : loaded)
        if (k == "fh") v = 9.5;
    r = check_values(form, loaded);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->text, "Value of Pattern height (mm) is out of range");
    EXPECT_EQ(r.values, (JobRecord{{"ppi", 700.0}, {"fw", 400.0}}));
    r = check_values(form, with_value("lpic", std::string()));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->title, "Job error");
    EXPECT_EQ(r.failure->key, "lpic");
}

}  // namespace
}  // namespace lenvra
