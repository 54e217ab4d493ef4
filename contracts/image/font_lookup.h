// Finding a font file by name: what Font::load reads, and what a program
// reports as the font file it used.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace lenvra {

// The file for a font name (UTF-8), as an absolute path: the name as a path
// when it is a file; else a file of the same name (letter case ignored) in
// the platform's font folders, searched with their subfolders, the smallest
// path winning when several match; else, on Linux, the file fontconfig gives
// for the name's stem as a family ("Arial.ttf" -> "Arial", served by
// Liberation Sans where fonts-liberation is installed), accepted only when
// fontconfig matched that family or one of its declared equivalents, not a
// generic fallback. Nothing when no file is found.
//
// The same name gives the same file while the fonts and the font
// configuration stay as they are, so a program that loaded a font by name
// can look the name up again to say which file it drew with.
std::optional<std::filesystem::path> find_font_file(std::string_view name);

}  // namespace lenvra
