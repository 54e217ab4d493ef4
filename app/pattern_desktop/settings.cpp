/*
 * Builds the job form's settings from the pattern's form and the remembered job folder, with a
 * narrower label column on macOS.
 */
#include "pattern_desktop/settings.h"

#include "pattern/pattern_form.h"

namespace lenvra::desktop {

FormSettings settings(const PathsRecord& paths, const std::string& OS) {
    FormSettings s;
    s.job_pars.title = "Open settings file";
    s.job_pars.icon = "";
    s.job_pars.initialdir = path_value(paths, "job");
    s.job_pars.label_width = OS == "macOS" ? 20 : 25;
    s.form = pattern_form();
    return s;
}

}  // namespace lenvra::desktop
