/*
 * Turns the name typed for an output into the TIFF path a job will write, or refuses it with a
 * message quoting the name. The checks look first at the name as typed, then at the name with its
 * extension added. The first one that fails throws, so a returned string has passed them all.
 */
#include "cli_common/output_path.h"

#include <filesystem>
#include <system_error>

#include "files/atomic_file.h"
#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "image/codecs.h"
#include "toolkit/toolkit_rules.h"

namespace lenvra::cli {

namespace {

bool ends_with_separator(const std::string& name) {
#ifdef _WIN32
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
#else
    return !name.empty() && name.back() == '/';
#endif
}

// The error_code overload makes a missing or unreadable path count as no folder instead of
// throwing.
bool is_folder(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_directory(utf8_path(name), ec);
}

}  // namespace

std::string checked_tiff_path(const std::string& typed, const std::string& what) {
    // Checked before the extension is added: "-o DIR" must not become DIR.tif
    // beside the folder, nor "-o DIR/" the hidden file DIR/.tif.
    if (is_folder(typed)) throw OutputRefused(quote_text(typed, kQuotedPathChars) + " is a folder");
    if (ends_with_separator(typed))
        throw OutputRefused(quote_text(typed, kQuotedPathChars) + " names a folder, not a file");
    const std::string output = toolkit::add_default_extension(typed, ".tif");
    // Completing the name can hit a folder the first check missed: "out" typed beside a folder
    // called out.tif.
    if (is_folder(output)) throw OutputRefused(quote_text(output, kQuotedPathChars) + " is a folder");
    if (!can_save_as(utf8_path(output)))
        throw OutputRefused("the " + what + " can only be saved as a TIFF file (\".tif\"), not as " +
                            quote_text(output, kQuotedPathChars));
    try {
        check_can_write(utf8_path(output));
    } catch (const std::runtime_error& e) {
        // Rethrown as OutputRefused, so a caller handles every refusal through one type.
        throw OutputRefused(e.what());
    }
    return output;
}

}  // namespace lenvra::cli
