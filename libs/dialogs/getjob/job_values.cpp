/*
 * Compares, prints and looks up the values of a job record, each of which holds a 64-bit integer,
 * a double or a text. The readers that insist on a number or a text both go through the same
 * linear search, then check which alternative is held and throw when it is the wrong one. Nothing
 * here changes a record.
 */
#include "getjob/job_values.h"

#include <cmath>
#include <stdexcept>

#include "files/quoted_text.h"
#include "numbers/number_text.h"

namespace lenvra {

namespace {

// Exact comparison of a whole number with a double: 2^53 + 1 does not equal
// the double 2^53, to which it would convert.
bool same_number(std::int64_t i, double d) {
    if (!std::isfinite(d) || d != std::trunc(d)) return false;
    // Doubles in [-2^63, 2^63) convert to int64 exactly.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
    return static_cast<std::int64_t>(d) == i;
}

}  // namespace

// For a "whole" field 5.0 becomes the integer 5, while 5.5 stays a double. NaN and the infinities
// fail the comparisons and stay doubles too, so the cast is reached only with a value it can
// represent.
JobValue field_number(const Field& field, double value) {
    // Doubles in [-2^63, 2^63) convert to int64 exactly.
    if (field.is_whole() && value == std::trunc(value) && value >= -9223372036854775808.0 &&
        value < 9223372036854775808.0)
        return static_cast<std::int64_t>(value);
    return value;
}

bool job_value_equal(const JobValue& a, const JobValue& b) {
    const auto* ai = std::get_if<std::int64_t>(&a);
    const auto* ad = std::get_if<double>(&a);
    const auto* bi = std::get_if<std::int64_t>(&b);
    const auto* bd = std::get_if<double>(&b);
    if (ai && bi) return *ai == *bi;
    if (ad && bd) return *ad == *bd;  // a NaN equals nothing, itself included
    if (ai && bd) return same_number(*ai, *bd);
    if (ad && bi) return same_number(*bi, *ad);
    const auto* as = std::get_if<std::string>(&a);
    const auto* bs = std::get_if<std::string>(&b);
    return as && bs && *as == *bs;  // a number never equals a text
}

std::string job_value_text(const JobValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return number_text(*i);
    if (const auto* d = std::get_if<double>(&v)) return number_text(*d);
    return std::get<std::string>(v);
}

const JobValue* find_value(const JobRecord& record, const std::string& key) {
    // The first match wins if a key occurs twice. The result points into the record, so it lasts
    // only until the record is changed or destroyed.
    for (const auto& [k, v] : record)
        if (k == key) return &v;
    return nullptr;
}

double number_value(const JobRecord& record, const std::string& key) {
    const JobValue* v = find_value(record, key);
    if (!v) throw std::runtime_error("the job has no value for \"" + key + "\"");
    // A whole number beyond 2^53 may be rounded to the nearest double here.
    if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(v)) return *d;
    throw std::runtime_error("the value " + quote_text(std::get<std::string>(*v)) + " of \"" + key +
                             "\" is not a number");
}

std::string text_value(const JobRecord& record, const std::string& key) {
    const JobValue* v = find_value(record, key);
    if (!v) throw std::runtime_error("the job has no value for \"" + key + "\"");
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    throw std::runtime_error("the value " + job_value_text(*v) + " of \"" + key + "\" is not a text");
}

}  // namespace lenvra
