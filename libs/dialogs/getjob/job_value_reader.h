// A job's values read from a record (a job file's, or a form's submitted
// ones) by the rules of the job's value table, one value at a time, so that a
// job refuses its values in the order it reads them.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "getjob/job_value_table.h"

namespace lenvra {

// A value that breaks its rule, with one line naming the value and the rule.
class ValueRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each read throws ValueRefused; a key the table lacks, or one of a kind
// that the read is not for, is std::logic_error. A refusal quotes the value
// as quote_text does (control characters and a NUL escaped, a long value
// cut), since it comes from outside and goes to a terminal or a box.
class JobValueReader {
public:
    JobValueReader(ValueTable table, JobRecord values);

    // A Number, Whole or OptionalNumber. The record's value may be a number
    // or a text to parse; an absent one (no entry, or a text of blanks and
    // tabs) is `absent` when given, else the row's default when that is a
    // number, else refused as required. Then it must be finite, in range and,
    // for a Whole, whole and at most kLargestWhole:
    //   lpic "abc"  -> `lpic "abc": not a number`
    //   lpic ""     -> "lpic: the lens pitch (lenses per inch) is required"
    //   ppi inf     -> "ppi inf: must be a finite number"
    //   lpic 0.5    -> "lpic 0.5: the lens pitch must be at least 1 lens per inch"
    double number(const std::string& key, std::optional<double> absent = std::nullopt) const;
    // A Whole, as number() checks it.
    int whole(const std::string& key) const;
    // A Choice: the record's text, the default when absent or empty, and one
    // of the choices' values: `dir "lr": must be LR or RL`.
    std::string choice(const std::string& key) const;
    // A Text: the record's text, the default when absent or empty.
    std::string text(const std::string& key) const;
    // A Folder: the record's text, a relative one taken in `base`; it must be
    // given, hold no NUL and be a folder, whose refusal names the folder
    // looked for as a whole path (a relative `base` taken in the current
    // folder):
    //   "seq: the folder of the numbered images is required"
    //   `seq "frames": no such folder ("/jobs/frames")`
    //   `seq "frames\x00x": a folder's name cannot hold a NUL byte`
    std::filesystem::path folder(const std::string& key, const std::filesystem::path& base) const;

private:
    std::string text_or_default(const ValueRule& rule) const;

    ValueTable table_;
    JobRecord values_;
};

}  // namespace lenvra
