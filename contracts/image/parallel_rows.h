// Drawing a band of rows in parallel while one of the drawing threads first
// does other work (the writing of the band before), for images made a band
// at a time.
#pragma once

#include <exception>
#include <functional>

namespace lenvra {

// Calls draw(y, scratch) for every y in [y0, y1), rows in parallel, each
// thread with its own scratch from make_scratch(). `alongside` (when not
// empty) runs first on one of the threads, which then joins the drawing: the
// rows are handed out a few at a time, so it takes those left. What
// `alongside` throws is rethrown once the rows are drawn; `draw` must not
// throw.
template <class MakeScratch, class DrawRow>
void draw_rows_alongside(int y0, int y1, const std::function<void()>& alongside, MakeScratch make_scratch,
                         DrawRow draw) {
    std::exception_ptr alongside_error;
#pragma omp parallel if (y1 - y0 > 1)
    {
        if (alongside) {
#pragma omp single nowait
            {
                try {
                    alongside();
                } catch (...) {
                    alongside_error = std::current_exception();
                }
            }
        }
        auto scratch = make_scratch();
#pragma omp for schedule(dynamic, 4)
        for (int y = y0; y < y1; ++y) draw(y, scratch);
    }
    if (alongside_error) std::rethrow_exception(alongside_error);
}

}  // namespace lenvra
