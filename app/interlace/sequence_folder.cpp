#include "interlace/sequence_folder.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string_view>
#include <system_error>

#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "image/input_file.h"
#include "job/job_refused.h"
#include "seq2print/sequence_reader.h"

namespace lenvra {

namespace {

namespace fs = std::filesystem;

std::string name_of(const fs::path& path) { return path_text(path.filename()); }

std::string seq_named(const fs::path& seq) { return "seq " + quote_path(seq); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Extensions are matched in any letter case: a file system that ignores it
// gives "1.PNG" to the reader asking for "1.png".
bool same_extension(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// The digits of a name "<digits>.<format>", else empty.
std::string digits_of(const std::string& name, const std::string& format) {
    const std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string::npos) return {};
    if (!std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot), is_digit)) return {};
    if (!same_extension(std::string_view(name).substr(dot + 1), format)) return {};
    return name.substr(0, dot);
}

// Numbers of any length in order: their digits without leading zeros,
// shorter first, then by text.
std::string_view significant(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

bool number_less(std::string_view a, std::string_view b) {
    const std::string_view sa = significant(a), sb = significant(b);
    return sa.size() != sb.size() ? sa.size() < sb.size() : sa < sb;
}

// "6.png, 7.png, 8.png, …, 12.png (7 files)": all of them up to four.
std::string names_text(const std::vector<const NumberedEntry*>& entries) {
    auto name = [&](std::size_t k) { return name_of(entries[k]->path); };
    if (entries.size() > 4)
        return name(0) + ", " + name(1) + ", " + name(2) + ", …, " + name(entries.size() - 1) + " (" +
               std::to_string(entries.size()) + " files)";
    std::string text;
    for (std::size_t k = 0; k < entries.size(); ++k) text += (k == 0 ? "" : ", ") + name(k);
    return text;
}

}  // namespace

std::vector<NumberedEntry> numbered_entries(const fs::path& seq, const std::string& format) {
    std::vector<NumberedEntry> found;
    std::error_code ec;
    for (fs::directory_iterator it(seq, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string digits = digits_of(name_of(it->path()), format);
        if (!digits.empty()) found.push_back({it->path(), std::move(digits)});
    }
    if (ec) throw JobRefused(seq_named(seq) + ": cannot read the folder: " + ec.message());
    std::sort(found.begin(), found.end(), [](const NumberedEntry& a, const NumberedEntry& b) {
        if (number_less(a.digits, b.digits)) return true;
        if (number_less(b.digits, a.digits)) return false;
        return name_of(a.path) < name_of(b.path);
    });
    // Told by their status: a named pipe is never opened.
    for (const NumberedEntry& e : found) {
        const InputEntry entry = input_entry(e.path);
        if (entry.kind == InputEntry::Kind::NotAFile || entry.kind == InputEntry::Kind::Unresolved)
            throw cannot_open_image(e.path, entry.reason);
    }
    return found;
}

void refuse_left_out(const fs::path& seq, const std::string& format, const std::vector<NumberedEntry>& listed,
                     const std::vector<fs::path>& read) {
    // An entry is read when it is a file read: the same name, or the same
    // file under another letter case.
    std::map<std::string, const fs::path*> read_by_digits;
    for (const fs::path& p : read) read_by_digits[digits_of(name_of(p), format)] = &p;
    auto is_read = [&](const NumberedEntry& e) {
        const auto hit = read_by_digits.find(e.digits);
        if (hit == read_by_digits.end()) return false;
        std::error_code ec;
        return name_of(e.path) == name_of(*hit->second) || fs::equivalent(e.path, *hit->second, ec);
    };
    const std::string count = std::to_string(read.size());
    std::vector<const NumberedEntry*> left_out;
    bool past_the_end = false;
    for (const NumberedEntry& e : listed) {
        if (is_read(e)) continue;
        left_out.push_back(&e);
        past_the_end = past_the_end || number_less(count, e.digits);
    }
    if (left_out.empty()) return;

    const std::string ext = "." + format;
    std::string text = seq_named(seq) + ": ";
    if (read.empty()) {
        text += "no views (no 1" + ext + ", 01" + ext + " or 001" + ext + ")";
    } else {
        const std::string first = name_of(read.front()), last = name_of(read.back());
        text += "the views would be " + (read.size() == 1 ? "only " + first : first + " to " + last);
        // The numbering width of the files read: "1", "01" or "001" for 1.
        const int nod = static_cast<int>(digits_of(first, format).size()) - 1;
        if (past_the_end) text += " (" + lex(static_cast<int>(read.size()) + 1, nod) + ext + " is missing)";
    }
    throw JobRefused(text + ", leaving out " + names_text(left_out));
}

}  // namespace lenvra
