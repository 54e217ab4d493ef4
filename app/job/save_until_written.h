// The save dialog of an image the job has computed, shown until the image is
// written or the user cancels.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/toolkit.h"

namespace lenvra {

// The save dialog of a TIFF: its title, the folder it opens in, one file
// type ("tif files", ".tif") and ".tif" added to a name without extension.
toolkit::FileDialog tiff_save_dialog(const void* parent, std::string title, std::string initialdir);

// Why the image cannot be written under a name, told before writing (a
// folder without room for it); std::nullopt when nothing stands in the way.
using SaveRefusal = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// Shows `dialog` and has `write` write the image under the chosen name. A
// name that is no TIFF name, one `refusal` gives a reason for, or one the
// write fails on (a folder that does not exist, a folder's name, no
// permission, a name too long), is explained in an error box and the dialog
// is shown again: the image has been computed and must not be lost over a
// typo or a wrong folder. Whether a name can be written is learnt by
// writing, not guessed. `what` names the image in the boxes ("pattern": "The
// pattern was not saved: ..."). Gives the name written, "" when the dialog
// was cancelled.
std::string save_until_written(toolkit::Toolkit& tk, const toolkit::FileDialog& dialog, const std::string& what,
                               const std::function<void(const std::filesystem::path&)>& write,
                               const SaveRefusal& refusal = {});

// A saved file's name as the user reads it: the whole path.
std::string shown_path(const std::string& name);

}  // namespace lenvra
