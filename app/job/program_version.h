// The version of every Lenvra program ("7.3"): the project's version, given
// by the build.
#pragma once

#ifndef LENVRA_VERSION
#error "LENVRA_VERSION must give the project's version"
#endif

namespace lenvra {

inline const char* program_version() { return LENVRA_VERSION; }

}  // namespace lenvra
