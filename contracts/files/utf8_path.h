// File-system paths from and to the program's texts, which are UTF-8
// everywhere: what the dialogs give, job files, the paths file, messages.
//
// A std::filesystem::path made from a std::string, and path::string(), use
// the native narrow encoding; on Windows that is the ANSI code page, so a
// name outside it ("Prüfung" under a Greek code page, any Chinese name under
// a Western one) is garbled or refused. These two go through UTF-8 on every
// platform; elsewhere the bytes pass unchanged.
#pragma once

#include <filesystem>
#include <string>

namespace lenvra {

// The path that a UTF-8 text names.
std::filesystem::path utf8_path(const std::string& text);

// The path as UTF-8 text, for messages, dialogs and files the program writes.
std::string path_text(const std::filesystem::path& path);

}  // namespace lenvra
