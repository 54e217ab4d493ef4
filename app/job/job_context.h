// What every job gets from whoever runs it (a desktop program's job loop or
// a command-line program): the toolkit, the status line, the folders, the
// log, the memory it may use, where its image goes and the free space there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "image/image.h"
#include "image/tiff_metadata.h"
#include "image/tiff_strip_writer.h"
#include "job/space_check.h"
#include "paths/paths.h"
#include "platform/memory.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// Built with designated initialisers; a job's own context holds one as its
// `common` part beside the fields only that job has.
struct JobContext {
    toolkit::Toolkit& tk;
    toolkit::TextVar& info;            // the status text
    toolkit::Frame& info_frame;        // redrawn at once after status changes
    const void* root = nullptr;        // parent of the save dialog
    PathsRecord& paths;                // "out" is updated after a save
    std::filesystem::path paths_file;  // empty: the folders are not stored
    std::function<void(const std::string&)> log;  // one info record per call; empty: no log
    // The memory the job may use; empty: what the machine has available.
    std::optional<std::uint64_t> memory_available;
    // Where a command-line program writes the image: set, the job draws it
    // straight into this TIFF band by band, without a save dialog and without
    // holding the whole image; empty, the image is held until the save
    // dialog has given a name.
    std::optional<std::filesystem::path> stream_to;
    TiffCompression compression = TiffCompression::None;  // of the TIFF, streamed or saved
    // The free space of the folder chosen in the save dialog.
    FreeSpaceQuery free_space = platform::free_space;
    // Held for the save dialog, the drawn image is shown first (a desktop
    // program's preview screen) with its resolution; false: the user dropped
    // it and no dialog follows. Empty: the save dialog comes at once.
    std::function<bool(const Image& image, double xres, double yres)> preview;
    // Tags written into the job's TIFF, streamed or saved: what whoever runs
    // the job puts there (its description), and what the job adds before
    // delivering (its frames' colour profile). Empty fields write no tag.
    TiffMetadata tiff_metadata = {};

    // The memory the job may use: memory_available when given, else what the
    // machine has available (empty when unknown).
    std::optional<std::uint64_t> usable_memory() const {
        return memory_available ? memory_available : platform::available_memory();
    }
    // One record in the log, when there is one.
    void log_line(const std::string& message) const {
        if (log) log(message);
    }
    // Shows `text` as the status, redrawn at once unless `redraw` is false
    // (a status replaced before anything slow follows).
    void set_status(const std::string& text, bool redraw = true) const {
        info.set(text);
        if (redraw) info_frame.redraw_now();
    }
};

}  // namespace lenvra
