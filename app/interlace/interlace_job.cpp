/*
 * Turns a record of values into a checked InterlaceJob, whether the record comes from a job file
 * or from the form. The values are read one by one in table order, so the first bad one decides
 * the refusal.
 */
#include "interlace/interlace_job.h"

#include "getjob/job_file.h"
#include "getjob/job_value_reader.h"
#include "interlace/interlace_form.h"
#include "job/job_refused.h"
#include "numbers/number_text.h"

namespace lenvra {

ViewDensities view_densities(const InterlaceJob& job) {
    // With lpic 60, ppi 1200 and vppi 600, horizontal lenses give 1200 x 60 and vertical ones 60 x
    // 600.
    if (job.horizontal()) return {job.ppi, job.lpic};
    return {job.lpic, job.vppi};
}

InterlaceJob interlace_job_from(const JobRecord& values, const std::filesystem::path& job_folder) {
    const JobValueReader read(interlace_values(), values);
    InterlaceJob job;
    try {
        job.seq = read.folder("seq", job_folder);
        job.format = read.choice("format");
        job.dir = read.choice("dir");
        job.lpic = read.number("lpic");
        job.ppi = read.number("ppi");
        // ppi must be read before this line, as it stands in for an empty vppi.
        job.vppi = read.number("vppi", job.ppi);
        job.fw = read.number("fw");
        job.fh = read.number("fh");
        job.marginv = read.number("marginv");
        job.tpos = read.choice("tpos");
        job.nsteps = read.whole("nsteps");
        // Needs tpos and nsteps both read, so it cannot move up.
        if (job.nsteps == 0 && job.tpos != "int")
            throw JobRefused("nsteps 0: targets beside the frame (tpos " + job.tpos + ") need at least 1 step");
        job.a = read.number("a");
        job.d = read.number("d");
        job.comment = read.text("comment");
        job.sampling = read.choice("sampling");
        job.phase = read.number("phase");
        if (job.phase != 0 && job.sampling != "nearest")
            throw JobRefused("phase " + number_text(job.phase) + ": a phase needs sampling nearest");
        job.lens = read.choice("lens");
    } catch (const ValueRefused& refusal) {
        // Callers then meet one type of refusal, with the reader's text unchanged.
        throw JobRefused(refusal.what());
    }
    return job;
}

InterlaceJob read_interlace_job_file(const std::filesystem::path& jobfile) {
    return interlace_job_from(read_job_file(jobfile, interlace_job_file_form()), jobfile.parent_path());
}

}  // namespace lenvra
