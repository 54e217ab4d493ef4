// The header's text and the local date it carries.
#include "pattern/header_text.h"

#include "numbers/number_text.h"
#include "platform/platform.h"

namespace lenvra {

std::string header_text(const PatternJob& job, const std::string& date) {
    std::string text = " " + date + ", printing density: " + number_text(job.printden);
    if (!job.comment.empty()) text += "ppi, " + job.comment;
    return text;
}

std::string local_date_text() { return platform::local_time_text("%d/%m/%Y"); }

}  // namespace lenvra
