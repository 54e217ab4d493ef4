#include "getjob/getjob.h"

#include <exception>
#include <memory>
#include <optional>

#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "getjob/job_checks.h"
#include "getjob/job_file.h"
#include "numbers/number_parse.h"

namespace lenvra {

using namespace toolkit;

DialogAnswer tkdlg(Toolkit& tk, const DialogRecord& dlg, const void* root) {
    switch (dlg.name) {
        case DialogRecord::Name::ChooseFolder:
            return tk.choose_folder({root, dlg.initialdir, dlg.title, {}, {}});
        case DialogRecord::Name::SaveFile:
            return tk.save_file({root, dlg.initialdir, dlg.title, dlg.filetypes, dlg.defaultextension});
        case DialogRecord::Name::OpenFile:
            return tk.open_file({root, dlg.initialdir, dlg.title, dlg.filetypes, {}});
        case DialogRecord::Name::Question:
            return tk.ask_yes_no(dlg.title, dlg.message, Icon::Question, root);
    }
    return std::string();
}

namespace {

constexpr int kPad = 5;

struct LoadedJob {
    JobRecord values;    // every field and group: the file's value or the default
    std::string path;    // "" when no file was opened
};

LoadedJob openjob(Toolkit& tk, const FormDescription& form, const DialogRecord& dlg,
                  const JobPars& job_pars, const void* root) {
    const std::string path = std::get<std::string>(tkdlg(tk, dlg, root));
    if (path.empty()) return {default_values(form), ""};
    if (job_pars.warn)
        for (const JobFileWarning& w : job_file_warnings(utf8_path(path), form))
            job_pars.warn("job file " + quote_path(utf8_path(path)) + ": " + w.text);
    return {read_job_file(utf8_path(path), form), path};
}

// The loaded values as the submitted ones hold them: each folder field's
// value as a folder (a relative one in the job file's folder).
JobRecord as_submitted(const FormDescription& form, const LoadedJob& loaded) {
    JobRecord values = loaded.values;
    for (const Field& f : form.fields) {
        if (!f.is_folder()) continue;
        for (auto& [key, value] : values)
            if (key == f.key) value = job_folder_value(job_value_text(value), loaded.path);
    }
    return values;
}

// Entry by entry by key: numbers by value, texts exactly, never a number
// and a text.
bool same_values(const JobRecord& submitted, const JobRecord& loaded) {
    for (const auto& [key, value] : submitted) {
        const JobValue* before = find_value(loaded, key);
        if (!before || !job_value_equal(value, *before)) return false;
    }
    return true;
}

}  // namespace

std::string offer_to_save(Toolkit& tk, const SaveOffer& offer, const JobRecord& user_pars, const void* root) {
    DialogRecord question = offer.dialog;
    question.name = DialogRecord::Name::Question;
    question.title = "Job modified";
    question.message = "Save job?";
    question.icon = "question";
    if (!std::get<bool>(tkdlg(tk, question, root))) return offer.opened;

    DialogRecord save = offer.dialog;
    save.name = DialogRecord::Name::SaveFile;
    save.title = "Save job file";
    // A name the file cannot be written under (a folder that does not
    // exist, a folder's name, no permission, a name too long) is explained
    // and asked for again, so the values typed are not lost.
    for (;;) {
        const std::string path = std::get<std::string>(tkdlg(tk, save, root));
        if (path.empty()) return "";
        try {
            write_job_file(utf8_path(path), user_pars, offer.form);
            return path;
        } catch (const std::exception& e) {
            tk.show_error("Error", std::string("The job file was not saved: ") + e.what(), root);
        }
    }
}

namespace {

struct FormState {
    bool submitted = false;
    bool quitted = false;
};

struct FormVars {
    std::vector<std::pair<std::string, std::shared_ptr<TextVar>>> entries;  // by field key
    std::vector<std::pair<std::string, std::shared_ptr<TextVar>>> groups;   // by group name
};

std::string loaded_text(const JobRecord& loaded, const std::string& key) {
    const JobValue* v = find_value(loaded, key);
    return v ? job_value_text(*v) : std::string();
}

// The click of a field's action button: the action runs with the field's
// text and the progress line, which is cleared after it, and a text it
// gives replaces the field's.
std::function<void()> action_handler(WindowToolkit& tk, const FieldAction& action, std::shared_ptr<TextVar> field,
                                     std::shared_ptr<TextVar> progress, Container& root,
                                     std::weak_ptr<Container> form_frame) {
    return [&tk, action, field, progress, parent = root.handle(), form_frame] {
        const auto show = [progress, form_frame](const std::string& text) {
            progress->set(text);
            // The action's dialogs have just closed: what they covered is
            // drawn again before the action computes.
            if (auto f = form_frame.lock()) {
                f->update();
                f->redraw_now();
            }
        };
        std::optional<std::string> text;
        try {
            text = action.run({tk, parent, field->get(), show});
        } catch (...) {
            progress->set("");
            throw;
        }
        progress->set("");
        if (text) field->set(*text);
    };
}

// Builds the form in `jobframe`: the control row at the bottom, the field
// rows from the top, then the radio groups stacking upward from the control
// row, each as its caption above its buttons. Rows and groups are in a
// scroll frame above the control row, so that on a screen too small for the
// form they scroll and the buttons stay in view. The first field has the
// focus, and Return in any field submits, as the Submit button does.
FormVars build_form(WindowToolkit& tk, const FormDescription& form, const JobPars& job_pars,
                    const JobRecord& loaded, Container& root,
                    const std::shared_ptr<Container>& jobframe,
                    const std::shared_ptr<FormState>& state) {
    const Placement row{Side::Bottom, Fill::X, false, kPad, kPad};
    const Placement button_at_left{Side::Left, Fill::None, false, kPad, kPad};
    const Placement button_at_right{Side::Right, Fill::None, false, kPad, kPad};

    auto control_frame = tk.make_frame(*jobframe, row);
    const std::weak_ptr<Container> frame = jobframe;
    auto close_with = [frame, state](bool submitted, bool quitted) {
        return [frame, state, submitted, quitted] {
            state->submitted = state->submitted || submitted;
            state->quitted = state->quitted || quitted;
            if (auto f = frame.lock()) f->destroy();
        };
    };
    const auto submit = close_with(true, false);
    tk.make_button(*control_frame, "Submit", submit, button_at_right);
    tk.make_button(*control_frame, "Cancel", close_with(false, false), button_at_left);
    tk.make_button(*control_frame, "Quit", close_with(false, true), button_at_left);

    // A field's action tells its progress between the buttons; a form
    // without actions has no such line.
    std::shared_ptr<TextVar> progress;
    for (const Field& field : form.fields)
        if (field.action && !progress) {
            progress = tk.make_text_var("");
            LabelOptions line;
            line.var = progress;
            tk.make_label(*control_frame, line, {Side::Left, Fill::X, true});
        }

    auto rows = tk.make_scroll_frame(*jobframe, {Side::Top, Fill::Both, true});
    FormVars vars;
    std::shared_ptr<Widget> first_entry;
    for (const Field& field : form.fields) {
        if (field.is_folder()) continue;  // chosen in its dialog after Submit
        auto field_row = tk.make_frame(*rows, {Side::Top, Fill::X, false, kPad, kPad});
        LabelOptions label;
        label.text = field.label;
        label.width_chars = job_pars.label_width;
        label.anchor = Anchor::West;
        tk.make_label(*field_row, label, {Side::Left});
        auto var = tk.make_text_var(loaded_text(loaded, field.key));
        if (field.action)
            tk.make_button(*field_row, field.action->caption, action_handler(tk, *field.action, var, progress, root, frame),
                           {Side::Right, Fill::None, false, kPad, 0});
        auto entry = tk.make_entry(*field_row, var, {Side::Left, Fill::X, true}, submit);
        if (!first_entry) first_entry = entry;
        vars.entries.emplace_back(field.key, std::move(var));
    }

    root.update();

    for (const ButtonGroup& group : form.groups) {
        auto buttons_row = tk.make_frame(*rows, row);
        auto var = tk.make_text_var(loaded_text(loaded, group.name));
        for (const auto& [label, value] : group.buttons)
            tk.make_radio_button(*buttons_row, label, value, var,
                                 {Side::Top, Fill::None, false, 0, 0, Anchor::West});
        auto caption_row = tk.make_frame(*rows, row);
        LabelOptions caption;
        caption.text = group.shown_caption();
        tk.make_label(*caption_row, caption, {Side::Left});
        vars.groups.emplace_back(group.name, std::move(var));
    }
    if (first_entry) first_entry->take_focus();
    return vars;
}

std::vector<std::pair<std::string, std::string>> texts_of(
    const std::vector<std::pair<std::string, std::shared_ptr<TextVar>>>& vars) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, var] : vars) out.emplace_back(key, var->get());
    return out;
}

std::string text_of(const std::vector<std::pair<std::string, std::string>>& texts, const std::string& key) {
    for (const auto& [k, text] : texts)
        if (k == key) return text;
    return {};
}

// The values as the form held them when it went back without a submit: an
// entry that reads as a number is that number (as a job file would give it),
// any other its text; each folder as loaded; each group's value.
JobRecord as_held(const FormDescription& form, const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::vector<std::pair<std::string, std::string>>& groups, const JobRecord& before) {
    JobRecord held;
    for (const Field& f : form.fields) {
        const std::string text = text_of(entries, f.key);
        const std::optional<double> number = f.is_text() ? std::nullopt : parse_number(text);
        if (f.is_folder())
            held.emplace_back(f.key, text_value(before, f.key));
        else if (number)
            held.emplace_back(f.key, field_number(f, *number));
        else
            held.emplace_back(f.key, text);
    }
    for (const ButtonGroup& g : form.groups) held.emplace_back(g.name, text_of(groups, g.name));
    return held;
}

}  // namespace

JobResult getjob(WindowToolkit& tk, const FormDescription& form, const JobPars& job_pars,
                 Container& root) {
    DialogRecord dlg;
    dlg.name = DialogRecord::Name::OpenFile;
    dlg.title = job_pars.title;
    dlg.icon = job_pars.icon;
    dlg.initialdir = job_pars.initialdir;
    dlg.filetypes = {{"text files", ".txt"}};
    dlg.defaultextension = ".txt";

    const LoadedJob loaded = openjob(tk, form, dlg, job_pars, root.handle());

    auto state = std::make_shared<FormState>();
    auto jobframe = tk.make_frame(root, {Side::Bottom, Fill::X, false, kPad, kPad});
    const FormVars vars = build_form(tk, form, job_pars, loaded.values, root, jobframe, state);

    tk.wait_destroyed(*jobframe);

    if (!state->submitted) return {{}, "", false, state->quitted};

    // A folder field, having no entry, stands as loaded until its dialog.
    const JobRecord before = as_submitted(form, loaded);
    auto entries = texts_of(vars.entries);
    for (const Field& f : form.fields)
        if (f.is_folder()) entries.emplace_back(f.key, text_value(before, f.key));

    const auto groups = texts_of(vars.groups);
    CheckResult checked = check_entries(form, entries, groups);
    if (!checked.ok()) {
        tk.show_error(checked.failure->title, checked.failure->text, nullptr);
        return {std::move(checked.values), "", false, false, as_held(form, entries, groups, before)};
    }

    for (const Field& f : form.fields) {
        if (!f.is_folder()) continue;
        JobValue* value = nullptr;
        for (auto& [key, v] : checked.values)
            if (key == f.key) value = &v;
        const std::string start_folder = std::get<std::string>(*value);
        DialogRecord folder_dialog = dlg;
        folder_dialog.name = DialogRecord::Name::ChooseFolder;
        folder_dialog.title = f.label;
        folder_dialog.initialdir = start_folder;
        const std::string chosen = std::get<std::string>(tkdlg(tk, folder_dialog, root.handle()));
        // Cancelled: the values go back unsubmitted, the folders as loaded,
        // so that a caller can show them again.
        if (chosen.empty())
            return {std::move(checked.values), "", false, false, as_held(form, entries, groups, before)};
        *value = job_folder_value(chosen, "");
    }

    if (same_values(checked.values, before))
        return {std::move(checked.values), loaded.path.empty() ? job_pars.initialdir : loaded.path, true, false};
    SaveOffer offer{dlg, form, loaded.path};
    if (job_pars.save_offer_later) return {std::move(checked.values), loaded.path, true, false, {}, std::move(offer)};
    std::string jobfile = offer_to_save(tk, offer, checked.values, root.handle());
    return {std::move(checked.values), std::move(jobfile), true, false};
}

FormDescription starting_with(FormDescription form, const JobRecord& values) {
    for (Field& f : form.fields)
        if (const JobValue* v = find_value(values, f.key)) f.def = *v;
    for (ButtonGroup& g : form.groups)
        if (const JobValue* v = find_value(values, g.name)) g.def = job_value_text(*v);
    return form;
}

}  // namespace lenvra
