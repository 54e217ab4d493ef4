// Whether a pattern job's images can be made on this machine: every image
// side must fit the image type, and the job's estimated peak memory must fit
// in the memory the machine has available. Checked before the first
// full-size image is made, so that a job too large for the machine is refused
// with a clear message instead of failing halfway or being killed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pattern/stage_sizes.h"
#include "platform/memory.h"

namespace lenvra {

// What the job holds at once, at its busiest: each stage holds its input and
// its output (the view sequence and the canvas while interlacing, the canvas
// and the warped picture, ...), plus the annotation's rulers and label
// columns, the margin target and a fixed allowance for fonts, tables and
// buffers.
std::uint64_t peak_memory(const StageSizes& sizes);

// The memory the machine can give, and byte counts as text ("1.42 GB"): the
// platform's answers.
using platform::available_memory;
using platform::memory_text;

// A refusal text, or std::nullopt when the job fits: an image side too large
// for an image ("The pattern would be W x H pixels: ..."), or a peak above
// `available` (which, when unknown, is not checked).
std::optional<std::string> fit_refusal(const StageSizes& sizes, std::optional<std::uint64_t> available);

}  // namespace lenvra
