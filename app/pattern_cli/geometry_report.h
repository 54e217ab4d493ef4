// The --geometry report: a job's derived values and image sizes as one JSON
// object, written without making any image.
#pragma once

#include <cstdint>
#include <string>

#include "pattern/pattern_job.h"
#include "pattern/stage_sizes.h"

namespace lenvra::cli {

// Every value of `job` known before the images, each under its own name (npw
// as the geometry sets it, n_cells * cell_size; nph the canvas height, as the
// job sets it before its checks), the second-colour view,
// then the sizes: canvas, warped, annotated, with margins and final, and the
// estimated peak memory. Doubles are written as number text (they are all
// finite), texts as JSON strings.
std::string geometry_json(const PatternJob& job, const StageSizes& sizes, std::uint64_t peak_memory_bytes);

// A JSON string literal: quotes, backslashes and control characters escaped.
std::string json_string(const std::string& text);

}  // namespace lenvra::cli
