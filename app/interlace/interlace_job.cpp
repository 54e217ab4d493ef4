#include "interlace/interlace_job.h"

#include <cmath>
#include <system_error>

#include "files/utf8_path.h"
#include "getjob/job_file.h"
#include "interlace/interlace_form.h"
#include "numbers/number_parse.h"
#include "numbers/number_text.h"
#include "job/job_refused.h"

namespace lenvra {

namespace {

[[noreturn]] void refuse(const std::string& text) { throw JobRefused(text); }

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

// A number of the record: defaults are whole numbers, parsed values doubles;
// an empty text is a missing value, any other text (a text field such as
// "vppi") is parsed.
std::optional<double> number_of(const JobRecord& values, const std::string& key) {
    const JobValue* v = find_value(values, key);
    if (!v) return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(v)) return *d;
    const std::string& text = std::get<std::string>(*v);
    if (text.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    if (const auto parsed = parse_number(text)) return *parsed;
    refuse(key + " " + in_quotes(text) + ": not a number");
}

std::string text_of(const JobRecord& values, const std::string& key, const std::string& def) {
    const JobValue* v = find_value(values, key);
    if (!v) return def;
    if (const auto* s = std::get_if<std::string>(v)) return s->empty() ? def : *s;
    return job_value_text(*v);
}

double required(const JobRecord& values, const std::string& key, const std::string& what) {
    const auto v = number_of(values, key);
    if (!v) refuse(key + ": " + what + " is required");
    return *v;
}

double optional_number(const JobRecord& values, const std::string& key, double def) {
    return number_of(values, key).value_or(def);
}

// Refuses a value that is no finite number or breaks its rule.
void require(const std::string& key, double v, bool ok, const std::string& rule) {
    if (!std::isfinite(v)) refuse(key + " " + number_text(v) + ": must be a finite number");
    if (!ok) refuse(key + " " + number_text(v) + ": " + rule);
}

}  // namespace

InterlaceJob interlace_job_from(const JobRecord& values, const std::filesystem::path& job_folder) {
    InterlaceJob job;

    const std::string seq = text_of(values, "seq", "");
    if (seq.empty()) refuse("seq: the folder of the numbered images is required");
    job.seq = utf8_path(seq);
    if (job.seq.is_relative()) job.seq = job_folder / job.seq;
    std::error_code ec;
    if (!std::filesystem::is_directory(job.seq, ec))
        refuse("seq " + in_quotes(seq) + ": no such folder (" + in_quotes(path_text(job.seq)) + ")");

    job.format = text_of(values, "format", "png");
    if (job.format != "png" && job.format != "jpg" && job.format != "jpeg" && job.format != "tif" &&
        job.format != "tiff")
        refuse("format " + in_quotes(job.format) + ": must be png, jpg, jpeg, tif or tiff");

    job.dir = text_of(values, "dir", "LR");
    if (job.dir != "LR" && job.dir != "RL") refuse("dir " + in_quotes(job.dir) + ": must be LR or RL");

    job.lpic = required(values, "lpic", "the lens pitch (lenses per inch)");
    require("lpic", job.lpic, job.lpic >= 1, "the lens pitch must be at least 1 lens per inch");
    job.ppi = required(values, "ppi", "the printing density (pixels per inch)");
    require("ppi", job.ppi, job.ppi >= 100, "the printing density must be at least 100 pixels per inch");
    job.vppi = optional_number(values, "vppi", job.ppi);
    require("vppi", job.vppi, job.vppi >= 100,
            "the vertical printing density must be at least 100 pixels per inch");
    job.fw = required(values, "fw", "the frame width (mm)");
    require("fw", job.fw, job.fw > 0, "the frame width must be more than 0 mm");
    job.fh = required(values, "fh", "the frame height (mm)");
    require("fh", job.fh, job.fh > 0, "the frame height must be more than 0 mm");
    job.marginv = optional_number(values, "marginv", 0);
    require("marginv", job.marginv, job.marginv >= 0, "the vertical margin cannot be negative");

    job.tpos = text_of(values, "tpos", "int");
    if (job.tpos != "int" && job.tpos != "ec" && job.tpos != "ext")
        refuse("tpos " + in_quotes(job.tpos) + ": must be int, ec or ext");

    const double nsteps = optional_number(values, "nsteps", 0);
    require("nsteps", nsteps, nsteps >= 0 && nsteps == std::floor(nsteps) && nsteps <= 1e6,
            "the number of target steps must be a whole number from 0 to 1000000");
    job.nsteps = static_cast<int>(nsteps);
    if (job.nsteps == 0 && job.tpos != "int")
        refuse("nsteps 0: targets beside the frame (tpos " + job.tpos + ") need at least 1 step");
    job.a = optional_number(values, "a", 1);
    require("a", job.a, job.a > 0, "the hairline width must be more than 0 columns");
    job.d = optional_number(values, "d", 1);
    require("d", job.d, job.d >= 0, "the hairline step cannot be negative");

    job.comment = text_of(values, "comment", "");
    return job;
}

InterlaceJob read_interlace_job_file(const std::filesystem::path& jobfile) {
    return interlace_job_from(read_job_file(jobfile, interlace_job_file_form()), jobfile.parent_path());
}

}  // namespace lenvra
