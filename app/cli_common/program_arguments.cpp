/*
 * Hands a program its arguments and sets up its console so that text is UTF-8 on both sides.
 * Windows has its own versions of the two functions; elsewhere the bytes of argv are copied as
 * they are.
 */
#include "cli_common/program_arguments.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace lenvra::cli {

#if defined(_WIN32)
namespace {

std::string utf8_of(const wchar_t* wide) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // The length -1 makes the count include the terminating zero: 3 for a two-byte letter, 1 for
    // an empty argument, 0 for a failed conversion.
    if (bytes <= 1) return {};
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
    text.pop_back();  // the terminating zero
    return text;
}

}  // namespace

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(utf8_of(wide[i]));
    // The pointer array and its strings are one block, so a single call frees both, after the
    // copies are made.
    LocalFree(wide);
    return args;
}

void use_utf8_console() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

#else

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

void use_utf8_console() {}

#endif

}  // namespace lenvra::cli
