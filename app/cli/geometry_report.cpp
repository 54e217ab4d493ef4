/*
 * Writes a pattern job's constants, form values, derived geometry and image sizes as one flat JSON
 * object. geometry_json hands each value to a JsonObject, which turns it into text on arrival and
 * joins the pieces at the end, so the order of the add calls is the order of the output. Keys and
 * string values are both escaped by json_string.
 */
#include "geometry_report.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "numbers/number_text.h"
#include "pattern/view_sequence.h"

namespace lenvra::cli {

namespace {

// Holds finished "key": value texts. Keys are not compared, so adding one twice writes it twice.
class JsonObject {
public:
    void add(const std::string& key, double v) {
        // JSON has no notation for NaN or infinity, so such a value stops the report and the
        // message names its key.
        if (!std::isfinite(v)) throw std::invalid_argument("geometry report: " + key + " is not finite");
        raw(key, number_text(v));
    }
    void add(const std::string& key, std::int64_t v) { raw(key, number_text(v)); }
    void add(const std::string& key, int v) { raw(key, number_text(v)); }
    void add(const std::string& key, std::uint64_t v) { raw(key, std::to_string(v)); }
    void add(const std::string& key, const std::string& v) { raw(key, json_string(v)); }
    std::string text() const {
        std::string out = "{\n";
        // Each member but the last is followed by a comma, as JSON allows no trailing one.
        for (std::size_t i = 0; i < members_.size(); ++i)
            out += "  " + members_[i] + (i + 1 < members_.size() ? ",\n" : "\n");
        return out + "}\n";
    }

private:
    void raw(const std::string& key, const std::string& value) { members_.push_back(json_string(key) + ": " + value); }
    std::vector<std::string> members_;
};

}  // namespace

// Returns the text in quotes, escaped byte by byte. Bytes from 0x80 up are copied unchanged, so
// UTF-8 passes through as it is, without a validity check.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and count as a control
        // character below 0x20; as unsigned it is 195.
        const unsigned char u = static_cast<unsigned char>(ch);
        if (ch == '"') out += "\\\"";
        else if (ch == '\\') out += "\\\\";
        else if (ch == '\n') out += "\\n";
        else if (ch == '\r') out += "\\r";
        else if (ch == '\t') out += "\\t";
        else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Copies the job and sizes as they stand, so both must be filled in before the call. A
// floating-point value that is not finite throws std::invalid_argument and no partial text is
// returned.
std::string geometry_json(const PatternJob& job, const StageSizes& s, std::uint64_t peak_memory_bytes) {
    JsonObject o;
    // Constants of every pattern.
    o.add("seg_length", PatternJob::seg_length);
    o.add("lines_gap", PatternJob::lines_gap);
    o.add("tickMargin", PatternJob::tickMargin);
    o.add("l_width", PatternJob::l_width);
    o.add("mode", std::string(mode_name(PatternJob::mode)));
    o.add("headerh", PatternJob::headerh);
    o.add("nb", PatternJob::nb);
    // Form values.
    o.add("printden", job.printden);
    o.add("framew", job.framew);
    o.add("frameh", job.frameh);
    o.add("marginh", job.marginh);
    o.add("lpic", job.lpic);
    o.add("scale", job.scale);
    o.add("comment", job.comment);
    o.add("pattern_mode", job.pattern_mode);
    o.add("theme", job.theme);
    o.add("ver_printden", job.ver_printden);
    // Derived geometry.
    o.add("cpw", job.cpw);
    o.add("nim", job.nim);
    o.add("cell_size", job.cell_size);
    o.add("gamma", job.gamma);
    o.add("framewp", job.framewp);
    o.add("dlpi", job.dlpi);
    o.add("npw_float", job.npw_float);
    o.add("n_cells", job.n_cells);
    o.add("npw", job.npw);
    o.add("shift", job.shift);
    o.add("eta", job.eta);
    o.add("framehp", job.framehp);
    // Worked out here from the job's nim and the constant nb; of the result only istart is
    // reported.
    o.add("second_colour_view", second_colour_views(job.nim, PatternJob::nb).istart);
    o.add("nsteps", job.nsteps);
    o.add("nph", job.nph);
    o.add("marginhp", job.marginhp);
    o.add("cmh", job.cmh);
    o.add("OS", job.OS);
    o.add("date", job.date);
    // Image sizes.
    o.add("canvas_width", s.canvas.width);
    o.add("canvas_height", s.canvas.height);
    o.add("warped_width", s.warped.width);
    o.add("ruler_width", s.layout.ruler_width);
    o.add("lpi_column_width", s.layout.lpi_column_width);
    o.add("headerhp", s.layout.headerhp);
    o.add("annotated_width", s.annotated.width);
    o.add("annotated_height", s.annotated.height);
    o.add("margins_width", s.margins.width);
    o.add("margins_height", s.margins.height);
    o.add("final_width", s.final_image.width);
    o.add("final_height", s.final_image.height);
    o.add("peak_memory_bytes", peak_memory_bytes);
    return o.text();
}

}  // namespace lenvra::cli
