// The description of a job form (fields, radio groups) and its values.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lenvra {

namespace toolkit {
class WindowToolkit;
}

// What a field's action is given when its button is pressed.
struct FieldActionCall {
    toolkit::WindowToolkit& tk;
    const void* parent;  // the form's window, for the action's dialogs and boxes
    std::string text;    // the field's text as it stands
    // Shows a line of progress in the form and draws it at once; the form
    // clears it when the action returns.
    std::function<void(const std::string&)> progress;
};

// A button beside a field's entry, in the form only (job files know nothing
// of it). Pressed, it runs `run`, which gives the field's new text, or
// nothing to leave the field as it is.
struct FieldAction {
    std::string caption;
    std::function<std::optional<std::string>(const FieldActionCall&)> run;
};

// A value of the form: a whole number (a default such as 5), a double (every
// parsed number) or a text. Two numbers compare by value; a number never
// equals a text.
using JobValue = std::variant<std::int64_t, double, std::string>;

// Numbers by value, exactly (5 equals 5.0; a NaN equals nothing); texts
// exactly; a number and a text never.
bool job_value_equal(const JobValue& a, const JobValue& b);
// Number text for numbers ("5", "700.0"), the text itself otherwise.
std::string job_value_text(const JobValue& v);

struct Field {
    std::string key;
    std::string label;
    JobValue def;
    // "text", "folder" or a numeric kind ("float", "whole"). A folder field
    // has no row in the form: a folder dialog titled with its label chooses
    // its value after Submit. In a job file a relative folder is relative to
    // the job file's folder. A "whole" field is a numeric field whose whole
    // values are kept as whole numbers (shown and saved as "5", not "5.0").
    std::string kind;
    double minimum = 0;
    double maximum = 0;
    std::optional<FieldAction> action = {};  // a button beside the entry
    bool is_folder() const { return kind == "folder"; }
    bool is_text() const { return kind == "text" || is_folder(); }  // the value is text
    bool is_whole() const { return kind == "whole"; }
};

// A number of a field: for a "whole" field a whole value within 64 bits as
// a whole number, else the double.
JobValue field_number(const Field& field, double value);

struct ButtonGroup {
    std::string name;                                    // key, name in job files
    std::vector<std::pair<std::string, std::string>> buttons;  // (label, value) in order
    std::string def;
    std::string caption = {};  // shown above the buttons; empty: the name
    const std::string& shown_caption() const { return caption.empty() ? name : caption; }
};

struct FormDescription {
    std::vector<Field> fields;        // in table order
    std::vector<ButtonGroup> groups;  // in group order
    // The keys a written job file lists first, in their order; the record's
    // other keys follow in the record's order. Empty: the record's order.
    std::vector<std::string> file_order = {};
};

// An ordered record of values: fields in table order, then groups.
using JobRecord = std::vector<std::pair<std::string, JobValue>>;

// The value under `key`, nullptr when the record has none.
const JobValue* find_value(const JobRecord& record, const std::string& key);
// A number as a double; throws std::runtime_error if absent or a text.
double number_value(const JobRecord& record, const std::string& key);
// A text; throws std::runtime_error if absent or a number.
std::string text_value(const JobRecord& record, const std::string& key);

}  // namespace lenvra
