// Shared helpers of the pattern tests: job values as the form submits them.
#pragma once

#include <string>

#include "getjob/job_values.h"

namespace lenvra::test {

struct JobInput {
    double ppi = 700;
    double fw = 400;
    double fh = 10;
    double marginh = 5;
    double lpic = 25;
    double scale = 0.1;
    std::string comment;
    std::string mode = "edge";
    std::string theme = "bright";
};

inline JobRecord job_record(const JobInput& in) {
    return {{"ppi", in.ppi},         {"fw", in.fw},     {"fh", in.fh},
            {"marginh", in.marginh}, {"lpic", in.lpic}, {"scale", in.scale},
            {"comment", in.comment}, {"Mode", in.mode}, {"Theme", in.theme}};
}

}  // namespace lenvra::test
