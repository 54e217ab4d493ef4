// Large images on Linux: the pages of an image of a billion bytes are
// faulted in one 4 KiB page at a time unless the allocator asks for
// transparent huge pages, which most distributions grant only on request
// ("madvise" mode). glibc asks when its tunable glibc.malloc.hugetlb is 1,
// and tunables are read only at start-up, so the program restarts itself
// once with the tunable set. The pixels do not change; a job of a few
// hundred million pixels spends about 40% less processor time.
#pragma once

namespace lenvra {

// On Linux with glibc, when GLIBC_TUNABLES does not set
// glibc.malloc.hugetlb yet: adds it and replaces the process by a new run
// of the same program with the same arguments (no return). Elsewhere, or
// when the restart fails, returns and the program runs as it is.
void restart_with_huge_pages(char** argv);

}  // namespace lenvra
