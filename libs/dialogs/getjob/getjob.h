// The job form: offers to open a job file, shows the fields and radio groups
// inside a container of the caller, waits for Submit, Cancel or Quit, checks
// the entries, offers to save changed values as a job file, and gives the
// values with a job file path and two flags.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "getjob/job_values.h"
#include "toolkit/window_toolkit.h"

namespace lenvra {

// The form settings that the form reads.
struct JobPars {
    std::string title;       // title of the open-file dialog
    std::string icon;        // copied into the dialog records; no dialog uses it
    std::string initialdir;  // initial folder of the file dialogs
    int label_width = 25;    // width of the field labels, in characters
    // Leaves the save offer of changed values to the caller (offer_to_save),
    // to be made once the job's own checks have passed, so that a job they
    // refuse is not saved: a submitted result then carries the offer.
    bool save_offer_later = false;
    // Told each line of an opened job file that is not read as written
    // (job_file_warnings), as `job file "<path>": <warning>`; may be empty.
    std::function<void(const std::string&)> warn = {};
};

// One dialog, described for tkdlg.
struct DialogRecord {
    enum class Name { OpenFile, SaveFile, ChooseFolder, Question };
    Name name = Name::OpenFile;
    std::string title;
    std::string initialdir;
    std::vector<toolkit::FileType> filetypes;
    std::string defaultextension;
    std::string message;
    std::string icon;
};

// The chosen path ("" when cancelled), or for a question true for Yes.
using DialogAnswer = std::variant<std::string, bool>;

// Runs the dialog a record describes with `root` as its parent, passing
// exactly these options:
//   choose folder   initialdir, title
//   save file       initialdir, title, filetypes, defaultextension
//   open file       initialdir, title, filetypes
//   question        title, message, the question icon (the record's icon is not used)
DialogAnswer tkdlg(toolkit::Toolkit& tk, const DialogRecord& dlg, const void* root);

// The save offer of changed values, made by offer_to_save.
struct SaveOffer {
    DialogRecord dialog;   // the form's dialog record: initial folder, file types
    FormDescription form;  // the lines of a saved job file, in its file order
    std::string opened;    // the opened job file, "" when none
};

struct JobResult {
    JobRecord user_pars;  // fields in table order, then groups; empty unless submitted
    std::string jobfile;  // a job file path, the initial folder, or ""
    bool job_submitted = false;
    bool job_quitted = false;
    // After a Submit that did not submit (an entry refused, a folder dialog
    // cancelled): every value as the form held it, for the next showing to
    // start with (starting_with): each entry a number when it reads as one,
    // else its text as typed; the folders as loaded; the groups' values.
    // Empty otherwise.
    JobRecord unsubmitted = {};
    // Submitted with changed values under JobPars::save_offer_later: the
    // offer still to make; `jobfile` is then the opened job file, or "".
    std::optional<SaveOffer> save_offer = {};
};

// Asks "Save job?" (title "Job modified") and on Yes shows the save dialog
// ("Save job file", in the dialog record's initial folder) until `user_pars`
// are written there (write_job_file with the form) or it is cancelled; a name
// the file cannot be written under is explained in an error box first. Gives
// the job file path that results: the saved file; on No the opened file
// ("" when none); "" when the save dialog was cancelled.
std::string offer_to_save(toolkit::Toolkit& tk, const SaveOffer& offer, const JobRecord& user_pars,
                          const void* root);

// Shows the form in `root` (a frame at the bottom of it, built after the
// open-file dialog has been answered) and returns when it has closed and its
// follow-up dialogs have been answered:
//
//   how the form ended                    user_pars          jobfile
//   Quit                                  empty              ""            quitted
//   Cancel, or its frame destroyed        empty              ""
//   Submit, no number / out of range      fields before it   ""            (box shown), unsubmitted
//   Submit, a folder dialog cancelled     all, folders as loaded  ""      unsubmitted
//   Submit, no change, file opened        all                the opened file  submitted
//   Submit, no change, none opened        all                job_pars.initialdir  submitted
//   Submit, changed, "Save job?" No       all                the opened file or ""  submitted
//   Submit, changed, Yes, save cancelled  all                ""            submitted
//   Submit, changed, Yes, path chosen     all                that path (written)  submitted
//   Submit, changed, save_offer_later     all                the opened file or ""  submitted, save_offer
//
// A field with an action (Field::action) has its button, captioned, at the
// right of its entry; pressed, the action runs with the field's text, its
// progress shown between Cancel or Quit and Submit, and a text it gives
// replaces the field's (nothing is submitted). After the checks, each folder field's dialog (titled with its label) opens
// in the loaded folder, a relative one taken in the opened job file's folder;
// the chosen folder is the field's value. The save offer compares folders as
// folders, and a saved job file lists the values in the form's file order
// (write_job_file with the form). A save path the job file cannot be written
// under is explained in an error box and the save dialog shown again. Throws
// (before any part of the form exists) when the chosen job file cannot be
// read or holds a numeric value that is no number.
JobResult getjob(toolkit::WindowToolkit& tk, const FormDescription& form, const JobPars& job_pars,
                 toolkit::Container& root);

// `form` with `values` in place of its defaults (fields and groups the
// record names; a group's value as text): a form built from it shows them
// when no job file is opened, as if loaded from one.
FormDescription starting_with(FormDescription form, const JobRecord& values);

}  // namespace lenvra
