// What a desktop program's job form is shown with: the form's dialog
// settings (title, icon, first folder, label width) and its fields and
// radio groups.
#pragma once

#include "getjob/getjob.h"

namespace lenvra::desktop {

struct FormSettings {
    JobPars job_pars;
    FormDescription form;  // the fields and the radio groups
};

}  // namespace lenvra::desktop
