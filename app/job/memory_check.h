// Whether a job fits the machine: the memory it can give and byte counts as
// a person reads them. Every job works out its peak before its first
// full-size allocation and is refused when the peak passes what is available.
#pragma once

#include "platform/memory.h"

namespace lenvra {

// The memory the machine can give (std::nullopt when unknown), and byte
// counts as text ("1.42 GB"): the platform's answers.
using platform::available_memory;
using platform::memory_text;

}  // namespace lenvra
