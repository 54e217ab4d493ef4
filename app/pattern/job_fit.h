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
#include "job/memory_check.h"

namespace lenvra {

// Where the final image goes: held whole until it is saved (the desktop
// program's save dialog comes after the job), or written to its file band by
// band as it is drawn (the command-line program).
enum class PatternOutput { InMemory, Streamed };

// What the drawn job holds at once: the parts of its plan (the rulers and
// label columns beside the pattern, the margin target, the header rows, a few
// rows of the canvas and of the margins per thread) and its output: the final
// image, or one band of it and that band's compressed strips; plus a fixed
// allowance for fonts, tables and buffers.
std::uint64_t peak_memory(const StageSizes& sizes, PatternOutput output = PatternOutput::InMemory);

// A refusal text, or std::nullopt when the job fits: an image side too large
// for an image ("The pattern would be W x H pixels: ..."), or a peak above
// `available` (which, when unknown, is not checked).
std::optional<std::string> fit_refusal(const StageSizes& sizes, std::optional<std::uint64_t> available,
                                       PatternOutput output = PatternOutput::InMemory);

}  // namespace lenvra
