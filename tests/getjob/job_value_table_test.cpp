/*
 * Checks how form_of turns a table of ValueRule rows into a FormDescription, and how in_range,
 * choice_list and rule_of answer questions about single rows. Rows of kind Choice become button
 * groups and the other rows become entry fields, each list keeping the table's order, while
 * file_order keeps the keys of both together. The first test compares a whole form with the one
 * the application describes; the second uses a made-up table that mixes the kinds. The remaining
 * tests need no form and work on rules built on the spot.
 */
#include "getjob/job_value_table.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "getjob/application_form.h"

namespace lenvra {
namespace {

// Also the maximum expected for a numeric row that names no upper bound, such as "n" in the second
// test.
constexpr double inf = std::numeric_limits<double>::infinity();

// The application's form written as a table: the form built from it is the
// form the application describes, field by field.
TEST(FormOfTable, GivesTheApplicationsFormFromItsTable) {
    using enum ValueKind;
    const ValueTable table = {
        {.key = "ppi", .label = "Printing density (pixels/inch)", .lower = {100}},
        {.key = "fw", .label = "Pattern width (mm)", .lower = {10}},
        {.key = "fh", .label = "Pattern height (mm)", .lower = {10}},
        {.key = "marginh", .label = "Margin height (mm)", .def = std::int64_t{5}, .lower = {0}},
        {.key = "lpic", .label = "Center lpi value (1/inch)", .lower = {1}},
        {.key = "scale", .label = "lpi scale (1/inch/division)", .def = std::string("0.1"), .lower = {0.0001},
         .upper = {1}},
        {.key = "comment", .label = "Comment", .kind = Text},
        {.key = "Mode", .kind = Choice, .def = std::string("edge"), .choices = {{"Edge", "edge"}, {"Center", "center"}}},
        {.key = "Theme", .kind = Choice, .def = std::string("bright"),
         .choices = {{"Bright", "bright"}, {"Dark", "dark"}}},
    };
    const FormDescription got = form_of(table);
    const FormDescription want = testing::application_form();
    // Stops the test on a different count, because the loop indexes both lists by the same i.
    ASSERT_EQ(got.fields.size(), want.fields.size());
    for (std::size_t i = 0; i < want.fields.size(); ++i) {
        const Field& g = got.fields[i];
        const Field& w = want.fields[i];
        SCOPED_TRACE(w.key);
        EXPECT_EQ(g.key, w.key);
        EXPECT_EQ(g.label, w.label);
        EXPECT_EQ(g.def, w.def);
        EXPECT_EQ(g.def.index(), w.def.index());  // 5 stays a whole number, "0.1" a text
        EXPECT_EQ(g.kind, w.kind);
        EXPECT_EQ(g.minimum, w.minimum);
        EXPECT_EQ(g.maximum, w.maximum);
    }
    ASSERT_EQ(got.groups.size(), want.groups.size());
    for (std::size_t i = 0; i < want.groups.size(); ++i) {
        EXPECT_EQ(got.groups[i].name, want.groups[i].name);
        EXPECT_EQ(got.groups[i].buttons, want.groups[i].buttons);
        EXPECT_EQ(got.groups[i].def, want.groups[i].def);
    }
    // The two Choice rows are in this list although they are not among the fields: a job file
    // writes fields and groups as one sequence.
    EXPECT_EQ(got.file_order, (std::vector<std::string>{"ppi", "fw", "fh", "marginh", "lpic", "scale", "comment",
                                                        "Mode", "Theme"}));
}

TEST(FormOfTable, EachKindItsFieldAndChoicesAmongFieldsTheirGroupsWhileTheFileKeepsTheTableOrder) {
    using enum ValueKind;
    // The Choice rows "dir" and "mode" stand between the others on purpose. With the groups
    // gathered at the end of the table, a file order made of fields followed by groups would pass
    // unnoticed.
    const ValueTable table = {
        {.key = "seq", .label = "Folder", .kind = Folder},
        {.key = "dir", .label = "Direction", .kind = Choice, .def = std::string("LR"),
         .choices = {{"Left", "LR"}, {"Right", "RL"}}},
        {.key = "w", .label = "Width", .lower = {0, false}, .upper = {5, false}},
        {.key = "v", .label = "Other density", .kind = OptionalNumber, .lower = {100}},
        {.key = "n", .label = "Steps", .kind = Whole, .def = std::int64_t{0}, .lower = {0}},
        {.key = "mode", .kind = Choice, .def = std::string("a"), .choices = {{"A", "a"}}},
        {.key = "note", .label = "Note", .kind = Text},
    };
    const FormDescription form = form_of(table);
    // Five fields remain of the seven rows once the two choices are taken out. Bounds reach the
    // form for numeric kinds only: "v" has a lower bound of 100 in its row, yet its text field
    // carries 0 and 0.
    const struct {
        const char* key;
        const char* kind;
        double minimum, maximum;
    } want[] = {
        {"seq", "folder", 0, 0},
        {"w", "float", 0, 5},  // an open end is the form's bound all the same
        {"v", "text", 0, 0},   // a text entry, so that it may be left empty
        {"n", "whole", 0, inf},  // a numeric field whose whole values stay whole
        {"note", "text", 0, 0},
    };
    ASSERT_EQ(form.fields.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].key);
        EXPECT_EQ(form.fields[i].key, want[i].key);
        EXPECT_EQ(form.fields[i].kind, want[i].kind);
        EXPECT_EQ(form.fields[i].minimum, want[i].minimum);
        EXPECT_EQ(form.fields[i].maximum, want[i].maximum);
    }
    EXPECT_EQ(form.fields[0].label, "Folder");
    // Index 3 is "n", the fifth row, since "dir" does not count among the fields. Its default
    // stays a whole number.
    EXPECT_EQ(form.fields[3].def, JobValue(std::int64_t{0}));
    ASSERT_EQ(form.groups.size(), 2u);
    EXPECT_EQ(form.groups[0].name, "dir");
    // Row 1 is "dir"; its caption and value pairs pass to the group unchanged and in order.
    EXPECT_EQ(form.groups[0].buttons, table[1].choices);
    EXPECT_EQ(form.groups[0].def, "LR");
    EXPECT_EQ(form.groups[0].shown_caption(), "Direction");  // the row's label
    EXPECT_EQ(form.groups[1].name, "mode");
    EXPECT_EQ(form.groups[1].shown_caption(), "mode");  // no label: the key
    EXPECT_EQ(form.file_order, (std::vector<std::string>{"seq", "dir", "w", "v", "n", "mode", "note"}));
}

TEST(InRange, EachEndInclusiveOrNotOnBothSides) {
    // The nearest doubles on either side of each bound, so that a comparison with even the
    // smallest tolerance would fail a case.
    const double below_1 = std::nextafter(1.0, 0.0), above_1 = std::nextafter(1.0, 2.0);
    const double below_5 = std::nextafter(5.0, 0.0), above_5 = std::nextafter(5.0, 9.0);
    // An infinite value lies in the range only if the infinite bound is inclusive. NaN is outside
    // even between two inclusive infinities, so a check written as "not below and not above" would
    // wrongly let it in.
    const struct {
        Bound lower, upper;
        double v;
        bool in;
    } cases[] = {
        {{1}, {5}, 1, true},          {{1}, {5}, below_1, false},       {{1}, {5}, 5, true},
        {{1}, {5}, above_5, false},   {{1, false}, {5}, 1, false},      {{1, false}, {5}, above_1, true},
        {{1}, {5, false}, 5, false},  {{1}, {5, false}, below_5, true}, {{1}, {inf}, inf, true},
        {{1}, {inf, false}, inf, false}, {{-inf}, {5}, -inf, true},     {{1}, {5}, std::nan(""), false},
        {{-inf}, {inf}, std::nan(""), false},
    };
    for (const auto& c : cases) {
        ValueRule rule{.key = "x", .lower = c.lower, .upper = c.upper};
        // The message spells out the failing case as an interval, for example "1 < 1 <= 5", with
        // the comparison signs taken from each bound's inclusive flag.
        EXPECT_EQ(in_range(rule, c.v), c.in) << c.lower.value << (c.lower.inclusive ? " <= " : " < ") << c.v
                                             << (c.upper.inclusive ? " <= " : " < ") << c.upper.value;
    }
}

TEST(ChoiceList, NamesTheValuesWithOrBeforeTheLast) {
    ValueRule rule{.key = "x", .kind = ValueKind::Choice};
    // Each choice pairs a caption with a value; the list is made of the values, so "Left to right"
    // does not appear in it.
    rule.choices = {{"Left to right", "LR"}};
    EXPECT_EQ(choice_list(rule), "LR");
    rule.choices.emplace_back("Right to left", "RL");
    EXPECT_EQ(choice_list(rule), "LR or RL");
    // With three values the comma separates all but the last pair, and none stands before "or".
    rule.choices = {{"I", "int"}, {"E", "ec"}, {"X", "ext"}};
    EXPECT_EQ(choice_list(rule), "int, ec or ext");
}

TEST(RuleOf, FindsTheKeysRowAndRefusesAnUnknownKey) {
    // The key looked up is in the second row, so that returning the first row whatever the key
    // would fail.
    const ValueTable table = {{.key = "a", .label = "A"}, {.key = "b", .label = "B"}};
    EXPECT_EQ(rule_of(table, "b").label, "B");
    // An unknown key throws std::logic_error, not the std::runtime_error that the record lookups
    // throw for a missing value.
    EXPECT_THROW(rule_of(table, "c"), std::logic_error);
}

}  // namespace
}  // namespace lenvra
