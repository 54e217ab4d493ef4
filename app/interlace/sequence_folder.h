// The numbered files of a sequence folder as a listing shows them, and the
// refusal of a folder that holds files the sequence reader would leave out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lenvra {

// An entry of the sequence folder named like a view: digits, ".", and the
// format's extension in any letter case ("06.png", "12.PNG").
struct NumberedEntry {
    std::filesystem::path path;
    std::string digits;  // "06"
};

// The folder's entries named like views of `format`, in the order of their
// numbers (then of their names). A folder that cannot be listed is refused
// (JobRefused: `seq "<folder>": cannot read the folder: Permission denied`).
// An entry that is not a regular file after following its links (a folder,
// a named pipe, a link that leads nowhere or in a loop) throws the readers'
// std::runtime_error naming it; entries are told without opening them.
std::vector<NumberedEntry> numbered_entries(const std::filesystem::path& seq, const std::string& format);

// Refuses (JobRefused) a folder whose `listed` entries are not all among the
// files `read` (numbered_files: 1..n in order): files past the first missing
// number, files of another numbering width, a file numbered 0. One line
// names the views, the missing number and the files left out, the first
// three and the last with their count when there are more than four:
//   seq "<folder>": the views would be 1.png to 4.png (5.png is missing),
//   leaving out 6.png, 7.png, 8.png, …, 12.png (7 files)
void refuse_left_out(const std::filesystem::path& seq, const std::string& format,
                     const std::vector<NumberedEntry>& listed, const std::vector<std::filesystem::path>& read);

}  // namespace lenvra
