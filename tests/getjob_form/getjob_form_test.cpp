// The job form driven through the scripted toolkit: what it shows, in which
// order things happen, what every way of ending it returns, and the job file
// it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "getjob/application_form.h"
#include "getjob/getjob.h"
#include "getjob/job_file.h"
#include "paths/native_text.h"
#include "paths/temp_folder.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

using toolkit::Icon;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;
using WidgetKind = ScriptedToolkit::WidgetKind;

// A job file that passes each check as it stands. Its Mode is "center" where the form's default is
// "edge", so a test can tell values read from the file from defaults.
const char* const kCompleteJob =
    "ppi:700.0\nfw:400.0\nfh:10.0\nmarginh:5.0\nlpic:25.0\nscale:0.1\ncomment:\nMode:center\n"
    "Theme:bright\n";

// Holds one scripted toolkit, a main window, a temporary folder and the application's form. A test
// first queues the user's actions and the dialogs' answers, then calls run(), then inspects the
// result and the recorded events. Tests that loop over cases make a toolkit for each case, so that
// events and leftover answers of one do not reach the next.
class JobForm : public ::testing::Test {
protected:
    // Declared before root, which is created from it.
    ScriptedToolkit tk;
    std::shared_ptr<toolkit::Window> root = tk.create_main_window();
    testing::TempFolder dir;
    FormDescription form = testing::application_form();
    // The folder "/start" need not exist: the dialogs are scripted, and the tests only check that
    // it is passed on to them.
    JobPars pars{"Open settings file", "", "/start", 25};

    // Returns the path as text, ready to be queued as the open dialog's answer. Calling it again
    // with the same name rewrites the file.
    std::string job_file(const std::string& content, const std::string& name = "job.txt") {
        testing::write_bytes(dir / name, content);
        return dir.text(name);
    }
    // Everything the user does must be queued before this call, since getjob returns only once the
    // form has ended. Changes a test makes to form or pars must come before it too.
    JobResult run() { return getjob(tk, form, pars, *root); }
    // The four fields that have no default.
    void type_required() {
        // Together with the defaults of the remaining fields these values make a form that Submit
        // accepts and that yields typed_defaults().
        tk.type("Printing density (pixels/inch)", "700");
        tk.type("Pattern width (mm)", "400");
        tk.type("Pattern height (mm)", "10");
        tk.type("Center lpi value (1/inch)", "25");
    }
    std::size_t count(Kind kind) const { return tk.of_kind(kind).size(); }
};

// The record a submitted form gives after type_required(), fields first and groups after them. The
// margin is the double 5.0 although its default is the whole number 5, because the field is read
// back from its entry as a "float". Tests change entries 6 (comment) and 7 (Mode) by index, so the
// order matters.
JobRecord typed_defaults() {
    return {{"ppi", 700.0},     {"fw", 400.0},   {"fh", 10.0},
            {"marginh", 5.0},   {"lpic", 25.0},  {"scale", 0.1},
            {"comment", std::string()},  {"Mode", std::string("edge")},
            {"Theme", std::string("bright")}};
}

// Compares the whole widget tree as text. The groups stand in the reverse of the form's order,
// Theme before Mode, in frames packed to the bottom. The margin's entry reads "5", not "5.0",
// since its default is a whole number.
TEST_F(JobForm, CancelledOpenDialogShowsTheDefaultsInTheFormsLayout) {
    tk.paths = {""};
    std::string shown;
    // The description has to be taken while the form waits, before the click that ends it;
    // afterwards the window has no children left to describe.
    tk.then([&] { shown = tk.describe_window(); });
    tk.click("Cancel");
    run();
    // The rows and groups scroll above the control row when the window is
    // too small for them.
    EXPECT_EQ(shown,
              "window\n"
              "  frame bottom fill=x pad=5,5\n"
              "    frame top fill=both expand scrolls\n"
              "      frame top fill=x pad=5,5\n"
              "        label \"Printing density (pixels/inch)\" left width=25 text=w\n"
              "        entry \"\" left fill=x expand\n"
              "      frame top fill=x pad=5,5\n"
              "        label \"Pattern width (mm)\" left width=25 text=w\n"
              "        entry \"\" left fill=x expand\n"
              "      frame top fill=x pad=5,5\n"
              "        label \"Pattern height (mm)\" left width=25 text=w\n"
              "        entry \"\" left fill=x expand\n"
              "      frame top fill=x pad=5,5\n"
              "        label \"Margin height (mm)\" left width=25 text=w\n"
              "        entry \"5\" left fill=x expand\n"
              "      frame top fill=x pad=5,5\n"
              "        label \"Center lpi value (1/inch)\" left width=25 text=w\n"
              "        entry \"\" left fill=x expand\n"
              "      frame top fill=x pad=5,5\n"
              "        label \"lpi scale (1/inch/division)\" left width=25 text=w\n"
              "        entry \"0.1\" left fill=x expand\n"
              "      frame top fill=x pad=5,5\n"
              "        label \"Comment\" left width=25 text=w\n"
              "        entry \"\" left fill=x expand\n"
              "      frame bottom fill=x pad=5,5\n"
              "        label \"Theme\" left\n"
              "      frame bottom fill=x pad=5,5\n"
              "        radio \"Bright\"=bright top anchor=w selected\n"
              "        radio \"Dark\"=dark top anchor=w\n"
              "      frame bottom fill=x pad=5,5\n"
              "        label \"Mode\" left\n"
              "      frame bottom fill=x pad=5,5\n"
              "        radio \"Edge\"=edge top anchor=w selected\n"
              "        radio \"Center\"=center top anchor=w\n"
              "    frame bottom fill=x pad=5,5\n"
              "      button \"Cancel\" left pad=5,5\n"
              "      button \"Quit\" left pad=5,5\n"
              "      button \"Submit\" right pad=5,5\n");
    // The form is gone once it has returned.
    EXPECT_TRUE(tk.main_window()->children.empty());
}

TEST_F(JobForm, LabelWidthComesFromTheSettings) {
    pars.label_width = 20;
    tk.paths = {""};
    tk.click("Cancel");
    std::vector<int> widths;
    // Goes to the front of the queue because the Cancel click is already in it, and that click
    // ends the form.
    tk.actions.push_front([&] {
        for (auto* l : tk.find_all(WidgetKind::Label))
            if (l->width_chars) widths.push_back(l->width_chars);
    });
    run();
    // Seven labels for the seven fields. The captions of the two groups have no width set and are
    // skipped by the collecting loop.
    EXPECT_EQ(widths, std::vector<int>(7, 20));
}

TEST_F(JobForm, OpenDialogComesBeforeTheFormAndEventsAreProcessedBeforeTheGroups) {
    tk.paths = {""};
    tk.click("Cancel");
    // The main window already exists, so the counts below are taken relative to this number.
    const std::size_t before = tk.widgets_made;
    run();
    const auto open = tk.of_kind(Kind::OpenFile);
    ASSERT_EQ(open.size(), 1u);
    // The same count as before the call: no widget of the form exists yet while the open dialog is
    // shown.
    EXPECT_EQ(open[0].widgets_made, before);
    EXPECT_EQ(open[0].parent, root->handle());
    EXPECT_EQ(open[0].dialog.title, "Open settings file");
    EXPECT_EQ(open[0].dialog.initialdir, "/start");
    ASSERT_EQ(open[0].dialog.filetypes.size(), 1u);
    EXPECT_EQ(open[0].dialog.filetypes[0].description, "text files");
    EXPECT_EQ(open[0].dialog.filetypes[0].pattern, ".txt");
    // The open dialog adds no extension to the chosen name, unlike the save dialog, whose default
    // is ".txt".
    EXPECT_EQ(open[0].dialog.defaultextension, "");
    // jobframe, the control row and its three buttons, the scroll frame,
    // seven rows of a label and an entry: the update comes after them and
    // before any radio group.
    const auto updates = tk.of_kind(Kind::Update);
    ASSERT_EQ(updates.size(), 1u);
    // With the numbers put in, 1 + 4 + 1 + 7 * 3 = 27 widgets; each of the seven rows counts its
    // frame, its label and its entry.
    EXPECT_EQ(updates[0].widgets_made, before + 1 + 4 + 1 + 7 * 3);
    const auto waits = tk.of_kind(Kind::Wait);
    ASSERT_EQ(waits.size(), 1u);
    // Each of the two groups adds five widgets: a frame with the caption, and a frame with two
    // radio buttons. The form therefore waits with 37 widgets made.
    EXPECT_EQ(waits[0].widgets_made, before + 1 + 4 + 1 + 7 * 3 + 2 * 5);
}

// From the keyboard: the first field has the focus when the form waits, and
// Return in any field does what Submit does, checks included.
TEST_F(JobForm, FirstFieldHasTheFocusAndReturnInAFieldSubmits) {
    // Here field is the entry in which Return is pressed, which need not be the one typed into.
    struct Case {
        const char* field;
        const char* typed;  // into "Pattern width (mm)"; nullptr: nothing
        bool submitted;
    };
    const Case cases[] = {
        {"Printing density (pixels/inch)", nullptr, true},
        {"Comment", nullptr, true},
        {"Pattern width (mm)", "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ScriptedToolkit t;
        auto window = t.create_main_window();
        // The file fills the whole form, so without typing nothing fails and nothing has changed;
        // that is why no answer to a save question is queued.
        t.paths = {job_file(kCompleteJob)};
        const ScriptedToolkit::Node* focused = nullptr;
        const ScriptedToolkit::Node* first = nullptr;
        // Both pointers are taken while the form is up. After getjob returns its widgets are gone,
        // so the addresses are only compared, not followed.
        t.then([&] {
            focused = t.focused;
            first = &t.entry_of("Printing density (pixels/inch)");
        });
        // Queued before Return, so that the bad width is in its entry when the checks run.
        if (c.typed) t.type("Pattern width (mm)", c.typed);
        t.press_return(c.field);

        const JobResult r = getjob(t, form, pars, *window);
        // Without this, two null pointers would compare equal below and the focus check would pass
        // although the queued action had not run.
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(focused, first);
        EXPECT_EQ(r.job_submitted, c.submitted);
        EXPECT_FALSE(r.job_quitted);
        const auto boxes = t.of_kind(Kind::Error);
        if (c.submitted) {
            EXPECT_EQ(r.jobfile, dir.text("job.txt"));
            EXPECT_EQ(number_value(r.user_pars, "ppi"), 700.0);
            EXPECT_TRUE(boxes.empty());
        } else {
            // The box shows that Return goes through the same number check as the button: "abc" in
            // a numeric field is a "Job error".
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, "Job error");
        }
        // Holds for the refused entry as well: the form does not stay open for a correction but is
        // taken down, and the caller decides whether to show it again.
        EXPECT_TRUE(t.main_window()->children.empty());
    }
}

// One way of ending the form. The function queues its action on the toolkit it is given, so it has
// to be called before getjob.
struct EndCase {
    const char* name;
    std::function<void(ScriptedToolkit&)> act;
    bool quitted;
};

TEST_F(JobForm, QuitCancelAndClosingReturnNothing) {
    const EndCase cases[] = {
        {"Quit", [](ScriptedToolkit& t) { t.click("Quit"); }, true},
        {"Cancel", [](ScriptedToolkit& t) { t.click("Cancel"); }, false},
        {"window closed", [](ScriptedToolkit& t) { t.close_window(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedToolkit t;
        auto window = t.create_main_window();
        t.paths = {job_file(kCompleteJob)};
        t.type("Comment", "changed");  // typed values are dropped all the same
        c.act(t);
        const JobResult r = getjob(t, form, pars, *window);
        // The record is empty even though a complete file was opened: neither its values nor its
        // path come back from a form that was not submitted.
        EXPECT_TRUE(r.user_pars.empty());
        EXPECT_EQ(r.jobfile, "");
        EXPECT_FALSE(r.job_submitted);
        // Quit alone sets this flag; closing the window gives the same result as Cancel.
        EXPECT_EQ(r.job_quitted, c.quitted);
        // The comment was changed, but the save question belongs to Submit.
        EXPECT_TRUE(t.of_kind(Kind::Question).empty());
        EXPECT_TRUE(t.of_kind(Kind::Error).empty());
    }
}

// Stands for the expected jobfile of a result. The real paths lie in the temporary folder and are
// known only when the test runs, so the case tables name them by kind.
enum class Path { Empty, Opened, Initialdir, Saved };

// Describes one submit and its outcome. The field save_answer has three states: a null pointer
// when no save dialog may appear, an empty text when it appears and is cancelled, and any other
// text when a name is chosen.
struct SubmitCase {
    const char* name;
    bool open_complete_file;     // else the open dialog is cancelled
    const char* comment;         // typed into "Comment"; nullptr: nothing typed
    std::vector<bool> answers;   // to "Save job?"
    const char* save_answer;     // nullptr: no save dialog expected
    Path expected;
};

// Covers the combinations of opened or no file, changed or unchanged values, and the answers to
// the save question. The values typed without a file match those in the file, so one expected
// record serves all cases. The submit succeeds in each of them; what varies is the path returned.
TEST_F(JobForm, ValidSubmitGivesEveryRowOfTheResultTable) {
    const SubmitCase cases[] = {
        {"file opened, unchanged", true, nullptr, {}, nullptr, Path::Opened},
        {"file opened, changed, No", true, "x", {false}, nullptr, Path::Opened},
        {"file opened, changed, Yes, saved", true, "x", {true}, "saved", Path::Saved},
        {"no file, No", false, nullptr, {false}, nullptr, Path::Empty},
        {"no file, Yes, save cancelled", false, nullptr, {true}, "", Path::Empty},
        {"no file, Yes, saved", false, nullptr, {true}, "saved", Path::Saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedToolkit t;
        auto window = t.create_main_window();
        const std::string opened = job_file(kCompleteJob, "opened.txt");
        const std::string saved = dir.text("saved");  // the dialog adds ".txt"
        // The cases share one folder, and the file left by an earlier saving case would make the
        // check that nothing was written fail.
        std::filesystem::remove(dir / "saved.txt");
        // The dialogs take their answers from this queue in order: the open dialog first, then the
        // save dialog if one is expected.
        t.paths = {c.open_complete_file ? opened : ""};
        // The test on the first character tells an empty text, which cancels the dialog, from a
        // chosen name.
        if (c.save_answer) t.paths.push_back(*c.save_answer ? saved : "");
        t.answers.assign(c.answers.begin(), c.answers.end());
        if (!c.open_complete_file) {
            t.type("Printing density (pixels/inch)", "700");
            t.type("Pattern width (mm)", "400");
            t.type("Pattern height (mm)", "10");
            t.type("Center lpi value (1/inch)", "25");
            t.choose("Center");
        }
        if (c.comment) t.type("Comment", c.comment);
        t.click("Submit");

        const JobResult r = getjob(t, form, pars, *window);
        EXPECT_TRUE(r.job_submitted);
        EXPECT_FALSE(r.job_quitted);
        JobRecord expected = typed_defaults();
        // Entry 6 is the comment and entry 7 the Mode. Both routes end with "center": the file
        // says so, and the other route chooses the button.
        expected[6].second = std::string(c.comment ? c.comment : "");
        expected[7].second = std::string("center");
        EXPECT_EQ(r.user_pars, expected);
        // A "No" after changes to an opened file keeps that file's path although the values
        // returned differ from it. After "no file" it leaves the path empty.
        const std::string want = c.expected == Path::Opened ? opened
                                 : c.expected == Path::Saved ? saved + ".txt"
                                 : c.expected == Path::Initialdir ? pars.initialdir
                                                                  : "";
        EXPECT_EQ(r.jobfile, want);

        const auto questions = t.of_kind(Kind::Question);
        // Must stop on a different count, since the number of questions is itself part of the case
        // and the first one is read below.
        ASSERT_EQ(questions.size(), c.answers.size());
        if (!questions.empty()) {
            EXPECT_EQ(questions[0].title, "Job modified");
            EXPECT_EQ(questions[0].text, "Save job?");
            EXPECT_EQ(questions[0].icon, Icon::Question);
            // The question is attached to the main window, as is the save dialog further down,
            // whereas the box for a refused entry has no parent.
            EXPECT_EQ(questions[0].parent, window->handle());
        }
        const auto saves = t.of_kind(Kind::SaveFile);
        ASSERT_EQ(saves.size(), c.save_answer ? 1u : 0u);
        if (!saves.empty()) {
            EXPECT_EQ(saves[0].dialog.title, "Save job file");
            EXPECT_EQ(saves[0].dialog.initialdir, "/start");
            ASSERT_EQ(saves[0].dialog.filetypes.size(), 1u);
            EXPECT_EQ(saves[0].dialog.filetypes[0].description, "text files");
            EXPECT_EQ(saves[0].dialog.filetypes[0].pattern, ".txt");
            EXPECT_EQ(saves[0].dialog.defaultextension, ".txt");
            EXPECT_EQ(saves[0].parent, window->handle());
        }
        if (c.expected == Path::Saved) {
            // Numbers are written as doubles, "400.0" for a typed "400", and the lines follow the
            // form's file order.
            EXPECT_EQ(testing::read_bytes(saved + ".txt"),
                      testing::native_lines("ppi:700.0\nfw:400.0\nfh:10.0\nmarginh:5.0\nlpic:25.0\nscale:0.1\n"
                                            "comment:" + std::string(c.comment ? c.comment : "") +
                                            "\nMode:center\nTheme:bright\n"));
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir / "saved.txt"));
        }
        EXPECT_TRUE(t.of_kind(Kind::Error).empty());
    }
}

// With the offer left to the caller the form asks nothing; the result
// carries the offer when the values changed, which the caller makes once its
// own checks have passed, with what getjob would have done.
TEST_F(JobForm, ASaveOfferLeftToTheCallerIsMadeByOfferToSave) {
    // Makes getjob return without the question and put what is needed for it into save_offer
    // instead.
    pars.save_offer_later = true;
    // The member before is the path getjob returns while the offer is still open, and after is
    // what offer_to_save returns once it is answered.
    struct Case {
        const char* name;
        bool open_file;
        const char* comment;  // typed; nullptr: nothing
        bool offer;
        bool answer;          // to "Save job?"
        Path before, after;   // jobfile from getjob, then from offer_to_save
    };
    const Case cases[] = {
        {"file opened, unchanged", true, nullptr, false, false, Path::Opened, Path::Opened},
        {"file opened, changed, No", true, "x", true, false, Path::Opened, Path::Opened},
        {"file opened, changed, Yes", true, "x", true, true, Path::Opened, Path::Saved},
        {"no file, No", false, nullptr, true, false, Path::Empty, Path::Empty},
        {"no file, Yes", false, nullptr, true, true, Path::Empty, Path::Saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedToolkit t;
        auto window = t.create_main_window();
        const std::string opened = job_file(kCompleteJob, "opened.txt");
        const std::string saved = dir.text("later.txt");
        // A file saved by an earlier case would otherwise count as written by this one.
        std::filesystem::remove(saved);
        t.paths = {c.open_file ? opened : ""};
        if (!c.open_file) {
            t.type("Printing density (pixels/inch)", "700");
            t.type("Pattern width (mm)", "400");
            t.type("Pattern height (mm)", "10");
            t.type("Center lpi value (1/inch)", "25");
        }
        if (c.comment) t.type("Comment", c.comment);
        t.click("Submit");
        const JobResult r = getjob(t, form, pars, *window);
        ASSERT_TRUE(r.job_submitted);
        EXPECT_TRUE(t.of_kind(Kind::Question).empty());
        const auto path = [&](Path p) { return p == Path::Opened ? opened : p == Path::Saved ? saved : ""; };
        // Until the offer is made, a changed form reports the opened file, or an empty path if
        // there was none.
        EXPECT_EQ(r.jobfile, path(c.before));
        ASSERT_EQ(r.save_offer.has_value(), c.offer);
        // Without a change the optional is empty, so there is nothing to hand to offer_to_save.
        if (!c.offer) continue;
        // Queued only now, when getjob has returned, so the question and the dialog that use them
        // come from offer_to_save.
        t.answers = {c.answer};
        // The path is queued for a "No" as well; in that case no save dialog takes it, and the
        // check on the file below shows that nothing was written.
        t.paths.push_back(saved);
        // Works on the window after the form has been taken down: it needs only the offer, the
        // submitted values and the parent's handle.
        EXPECT_EQ(offer_to_save(t, *r.save_offer, r.user_pars, window->handle()), path(c.after));
        EXPECT_EQ(t.of_kind(Kind::Question).size(), 1u);
        EXPECT_EQ(t.of_kind(Kind::Question)[0].text, "Save job?");
        EXPECT_EQ(std::filesystem::exists(saved), c.answer);
        if (c.answer) {
            // The offer carries the settings for the dialog, since pars is not passed to
            // offer_to_save.
            EXPECT_EQ(t.of_kind(Kind::SaveFile).at(0).dialog.initialdir, "/start");
            // Reading the file back gives an equal record, in values, types and order.
            EXPECT_EQ(read_job_file(saved, form), r.user_pars);
        }
    }
}

TEST_F(JobForm, UnchangedDefaultsWithoutAFileReturnTheInitialFolder) {
    // Unlike the application's form, each field here has a usable default, so Submit passes
    // without any typing.
    form = {{{"marginh", "Margin height (mm)", std::int64_t{5}, "float", 0, 10},
             {"comment", "Comment", std::string(), "text"}},
            {{"Mode", {{"Edge", "edge"}, {"Center", "center"}}, "edge"}}};
    tk.paths = {""};
    tk.click("Submit");
    const JobResult r = run();
    EXPECT_TRUE(r.job_submitted);
    // With no file opened and nothing changed, jobfile is the initial folder itself and not a
    // file. A caller must therefore not take a path in the result as proof that a job file exists.
    EXPECT_EQ(r.jobfile, "/start");
    // The default is the whole number 5 and the entry gives the double 5.0; the two count as
    // equal, so the form is unchanged.
    EXPECT_TRUE(tk.of_kind(Kind::Question).empty());
    const JobRecord expected{{"marginh", 5.0}, {"comment", std::string()},
                             {"Mode", std::string("edge")}};
    EXPECT_EQ(r.user_pars, expected);
}

// A key missing in the file is shown with the form's default and is also compared with it. The
// whole number 5 equals the submitted 5.0, so Submit finds no change.
TEST_F(JobForm, FileWithoutMarginLineShowsFiveAndBringsNoQuestion) {
    tk.paths = {job_file("ppi:700\nfw:400\nfh:10\nlpic:25\nscale:0.1\ncomment:\nMode:edge\n"
                         "Theme:bright\n")};
    std::string margin_entry;
    tk.then([&] { margin_entry = tk.entry_of("Margin height (mm)").shown_text(); });
    tk.click("Submit");
    const JobResult r = run();
    EXPECT_EQ(margin_entry, "5");
    EXPECT_TRUE(r.job_submitted);
    EXPECT_EQ(r.jobfile, dir.text("job.txt"));
    EXPECT_TRUE(tk.of_kind(Kind::Question).empty());
}

// The counterpart of the margin case above. The default scale is the text "0.1" while Submit gives
// the number 0.1, and a text does not equal a number. The form therefore counts as changed
// although the user touched nothing.
TEST_F(JobForm, FileWithoutScaleLineBringsTheQuestionUnchanged) {
    tk.paths = {job_file("ppi:700\nfw:400\nfh:10\nmarginh:5\nlpic:25\ncomment:\nMode:edge\n"
                         "Theme:bright\n")};
    tk.answers = {false};
    tk.click("Submit");
    const JobResult r = run();
    EXPECT_TRUE(r.job_submitted);
    EXPECT_EQ(count(Kind::Question), 1u);
    // Answering "No" still returns the opened file's path.
    EXPECT_EQ(r.jobfile, dir.text("job.txt"));
}

TEST_F(JobForm, GroupValueOfNoButtonSelectsNoneAndComesBackUnchanged) {
    // The appended line repeats the key Mode, and the later line wins over "center" from the
    // complete job.
    tk.paths = {job_file(std::string(kCompleteJob) + "Mode:diagonal\n")};
    std::vector<std::string> selected;
    // Collects the captions of the selected buttons over all groups, which shows in one list that
    // Mode has none and Theme keeps its own.
    tk.then([&] {
        for (auto* r : tk.find_all(WidgetKind::Radio))
            if (r->selected()) selected.push_back(r->text);
    });
    tk.click("Submit");
    const JobResult r = run();
    EXPECT_EQ(selected, std::vector<std::string>{"Bright"});
    EXPECT_TRUE(r.job_submitted);
    // The value passes through the form as it was read. Falling back to a button here would change
    // the job silently and bring up the save question.
    EXPECT_EQ(std::get<std::string>(*find_value(r.user_pars, "Mode")), "diagonal");
    EXPECT_TRUE(tk.of_kind(Kind::Question).empty());
}

// The file selects Center and Bright. Choosing Dark must replace Bright and leave Center alone,
// which would fail if the groups shared one selection.
TEST_F(JobForm, ChoosingAButtonSetsItsGroupOnly) {
    tk.paths = {job_file(kCompleteJob)};
    // Choosing Dark changes the job, so Submit asks whether to save it.
    tk.answers = {false};
    tk.choose("Dark");
    std::vector<std::string> selected;
    tk.then([&] {
        for (auto* r : tk.find_all(WidgetKind::Radio))
            if (r->selected()) selected.push_back(r->text);
    });
    tk.click("Submit");
    const JobResult r = run();
    EXPECT_EQ(selected, (std::vector<std::string>{"Center", "Dark"}));
    EXPECT_EQ(std::get<std::string>(*find_value(r.user_pars, "Theme")), "dark");
    EXPECT_EQ(std::get<std::string>(*find_value(r.user_pars, "Mode")), "center");
}

// An error in the file reaches the caller as an exception and not as a box. It is thrown after the
// open dialog but before the first widget is made, so no half-built form stays in the window.
TEST_F(JobForm, UnreadableNumberInTheFileFailsBeforeTheForm) {
    tk.paths = {job_file("ppi:abc\n")};
    const std::size_t before = tk.widgets_made;
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_EQ(tk.widgets_made, before);
    EXPECT_TRUE(tk.of_kind(Kind::Wait).empty());
}

TEST_F(JobForm, CommentWithAColonComesBackCut) {
    // The repeated key replaces the empty comment of the complete job. A value ends at its next
    // colon, so "a:b" is read as "a".
    tk.paths = {job_file(std::string(kCompleteJob) + "comment:a:b\n")};
    tk.answers = {false};
    std::string comment;
    tk.then([&] { comment = tk.entry_of("Comment").shown_text(); });
    tk.click("Submit");
    run();
    EXPECT_EQ(comment, "a");
}

struct CheckCase {
    const char* name;
    // Typed over the entries of a complete job, in this order, so only the fields named here can
    // fail.
    std::vector<std::pair<const char*, const char*>> typed;  // label, text
    const char* title;
    const char* text;
    // The number of values that come back, which equals the position of the failing field. For the
    // scale it is 5: the two sizes, the density, the margin and the lpi value come before it.
    std::size_t fields_before;
};

// The fields are checked in the form's order, not in the order of typing. In the last case the
// height 5 is typed first and is below its minimum of 10, but the width "x" comes earlier in the
// form and is the one reported.
TEST_F(JobForm, ChecksReportOnlyTheFirstFailingFieldInABoxWithoutParent) {
    const CheckCase cases[] = {
        {"empty entry", {{"Printing density (pixels/inch)", ""}}, "Job error",
         "Enter numeric values in numeric fields", 0},
        {"no number", {{"Pattern width (mm)", "abc"}}, "Job error",
         "Enter numeric values in numeric fields", 1},
        {"below minimum", {{"Pattern width (mm)", "9.99"}}, "Input error",
         "Value of Pattern width (mm) is out of range", 1},
        {"nan", {{"Pattern height (mm)", "nan"}}, "Input error",
         "Value of Pattern height (mm) is out of range", 2},
        {"scale below minimum", {{"lpi scale (1/inch/division)", "0.00009"}}, "Input error",
         "Value of lpi scale (1/inch/division) is out of range", 5},
        {"two failing fields",
         {{"Pattern height (mm)", "5"}, {"Pattern width (mm)", "x"}}, "Job error",
         "Enter numeric values in numeric fields", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedToolkit t;
        auto window = t.create_main_window();
        t.paths = {job_file(kCompleteJob)};
        for (const auto& [label, text] : c.typed) t.type(label, text);
        t.click("Submit");
        const JobResult r = getjob(t, form, pars, *window);
        EXPECT_FALSE(r.job_submitted);
        EXPECT_FALSE(r.job_quitted);
        EXPECT_EQ(r.jobfile, "");
        // Only the fields in front of the failing one are returned here; the groups are missing as
        // well, since they come after the fields.
        EXPECT_EQ(r.user_pars.size(), c.fields_before);
        const auto errors = t.of_kind(Kind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, c.title);
        EXPECT_EQ(errors[0].text, c.text);
        // This box has no parent window, unlike the one for a file that cannot be written.
        EXPECT_EQ(errors[0].parent, nullptr);
        EXPECT_TRUE(t.of_kind(Kind::Question).empty());
    }
}

// A refused Submit gives back, beside the specified values, everything the
// form held: entries that read as numbers as numbers, any other as typed,
// the groups' values; a form started with them shows them again.
TEST_F(JobForm, ARefusedSubmitGivesBackWhatTheFormHeldToStartTheNextShowing) {
    struct Case {
        const char* name;
        const char* fw;  // typed into "Pattern width (mm)"
        const char* title;
        // The width expected back: the text as typed when it is no number, but a number when it is
        // merely out of range.
        JobValue held_fw;
    };
    const Case cases[] = {
        {"no number", "4oo", "Job error", std::string("4oo")},
        {"out of range", "9.5", "Input error", 9.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedToolkit t;
        auto window = t.create_main_window();
        t.paths = {""};
        // Blanks around a number are ignored, so this comes back as 720.0 and is shown as "720.0"
        // in the next form.
        t.type("Printing density (pixels/inch)", " 720 ");
        t.type("Pattern width (mm)", c.fw);
        t.type("Comment", "first try");
        t.choose("Center");
        t.choose("Dark");
        t.click("Submit");
        const JobResult r = getjob(t, form, pars, *window);
        ASSERT_FALSE(r.job_submitted);
        EXPECT_EQ(t.of_kind(Kind::Error).at(0).title, c.title);
        EXPECT_EQ(r.user_pars, (JobRecord{{"ppi", 720.0}}));  // as specified: the fields before
        // Unlike user_pars, this goes past the failing field to the end of the form. Empty numeric
        // entries are kept as empty texts, and the margin and scale come back as doubles although
        // neither default is one.
        const JobRecord held{{"ppi", 720.0},     {"fw", c.held_fw},       {"fh", std::string()},
                             {"marginh", 5.0},   {"lpic", std::string()}, {"scale", 0.1},
                             {"comment", std::string("first try")},       {"Mode", std::string("center")},
                             {"Theme", std::string("dark")}};
        EXPECT_EQ(r.unsubmitted, held);

        // The next showing, its job-file dialog cancelled, starts with them.
        ScriptedToolkit again;
        auto next_window = again.create_main_window();
        again.paths = {""};
        std::vector<std::string> shown;
        std::vector<std::string> selected;
        again.then([&] {
            for (const char* label : {"Printing density (pixels/inch)", "Pattern width (mm)", "Pattern height (mm)",
                                      "Margin height (mm)", "Comment"})
                shown.push_back(again.entry_of(label).shown_text());
            for (auto* radio : again.find_all(WidgetKind::Radio))
                if (radio->selected()) selected.push_back(radio->text);
        });
        again.click("Cancel");
        // The values held become the starting values of the form passed here, so a caller can let
        // the user correct one entry without typing the rest again.
        getjob(again, starting_with(form, r.unsubmitted), pars, *next_window);
        // The margin now reads "5.0" where the first showing had "5", because the value carried
        // over is a double. The refused width appears as it was held: "4oo" or "9.5".
        EXPECT_EQ(shown, (std::vector<std::string>{"720.0", job_value_text(c.held_fw), "", "5.0", "first try"}));
        EXPECT_EQ(selected, (std::vector<std::string>{"Center", "Dark"}));
    }
}

// Covers the other endings, an accepted Submit among them: its values are in user_pars, so
// unsubmitted stays empty.
TEST_F(JobForm, OnlyARefusedSubmitGivesAnythingBack) {
    const EndCase cases[] = {
        {"Quit", [](ScriptedToolkit& t) { t.click("Quit"); }, true},
        {"Cancel", [](ScriptedToolkit& t) { t.click("Cancel"); }, false},
        {"Submit", [](ScriptedToolkit& t) { t.click("Submit"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedToolkit t;
        auto window = t.create_main_window();
        t.paths = {job_file(kCompleteJob)};
        t.type("Comment", "typed");
        // Used by the Submit case alone, where the changed comment brings the save question.
        t.answers = {false};
        c.act(t);
        EXPECT_TRUE(getjob(t, form, pars, *window).unsubmitted.empty());
    }
}

// The margin of 0 and the scale of 1 lie exactly on their inclusive bounds. Blanks, an exponent
// and "inf" are accepted as numbers; the height has no upper bound, so infinity is in range,
// whereas "nan" is refused in the checks above.
TEST_F(JobForm, BoundaryAndSpecialNumbersPass) {
    tk.paths = {job_file(kCompleteJob)};
    tk.answers = {false};
    tk.type("Printing density (pixels/inch)", " 700 ");
    tk.type("Pattern width (mm)", "1e3");
    tk.type("Pattern height (mm)", "inf");
    tk.type("Margin height (mm)", "0");
    tk.type("lpi scale (1/inch/division)", "1");
    tk.click("Submit");
    const JobResult r = run();
    ASSERT_TRUE(r.job_submitted);
    EXPECT_EQ(number_value(r.user_pars, "ppi"), 700.0);
    EXPECT_EQ(number_value(r.user_pars, "fw"), 1000.0);
    EXPECT_TRUE(std::isinf(number_value(r.user_pars, "fh")));
    EXPECT_EQ(number_value(r.user_pars, "marginh"), 0.0);
    EXPECT_EQ(number_value(r.user_pars, "scale"), 1.0);
}

// Saves under a name with non-ASCII letters, then opens that file in a second form. The folder's
// literal is split after \xBC because the following "f" is a hexadecimal digit and would be read
// as part of the escape.
TEST_F(JobForm, JobFileAtANonAsciiPathIsSavedAndOpenedUnderItsName) {
    // "Prüfung/Ζωή" as the dialogs give it: UTF-8 text.
    const std::string folder = dir.text() + "/Pr\xC3\xBC" "fung";
    // A std::u8string tells the path class that the bytes are UTF-8. A plain std::string would be
    // read in the platform's narrow encoding, which on Windows need not be UTF-8.
    std::filesystem::create_directory(std::u8string(folder.begin(), folder.end()));
    const std::string chosen = folder + "/\xCE\x96\xCF\x89\xCE\xAE";
    // The open dialog is cancelled, and the save dialog gives a name without an extension, to
    // which ".txt" is added.
    tk.paths = {"", chosen};
    tk.answers = {true};
    type_required();
    tk.click("Submit");
    const JobResult saved = run();
    ASSERT_EQ(saved.jobfile, chosen + ".txt");
    const std::string on_disk = chosen + ".txt";
    // Looks the name up independently of getjob, so a file written under a garbled name would be
    // noticed even if getjob could find it again.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::u8string(on_disk.begin(), on_disk.end())));

    ScriptedToolkit again;
    auto window = again.create_main_window();
    again.paths = {saved.jobfile};
    again.click("Submit");
    const JobResult opened = getjob(again, form, pars, *window);
    EXPECT_TRUE(opened.job_submitted);
    EXPECT_EQ(opened.jobfile, saved.jobfile);
    EXPECT_EQ(opened.user_pars, saved.user_pars);
    // The saved file reads back as the values submitted, so opening and submitting it counts as no
    // change.
    EXPECT_TRUE(again.of_kind(Kind::Question).empty());
}

// The values typed are kept when the chosen name cannot be written: a box
// says why and the save dialog comes again, until a name works or the user
// cancels.
TEST_F(JobForm, UnwritableSavePathIsExplainedAndTheSaveDialogShownAgain) {
    // A folder whose name already ends in ".txt": the path exists, but it cannot be opened as a
    // file for writing.
    std::filesystem::create_directories(dir / "folder.txt");
    const std::string missing = dir.text("missing/folder/job.txt");
    const std::string folder = dir.text("folder.txt");
    // With its extension the name has 304 characters, more than the 255 that common file systems
    // allow for one name.
    const std::string too_long = dir.text(std::string(300, 'j') + ".txt");
    struct Case {
        std::vector<std::string> answers;  // save dialog answers after the open dialog
        std::string jobfile;
        // One box for each name that fails. A working name and a cancelled dialog add none.
        std::size_t boxes;
    };
    const Case cases[] = {
        {{missing, dir.text("good.txt")}, dir.text("good.txt"), 1},
        {{folder, too_long, dir.text("good.txt")}, dir.text("good.txt"), 2},
        {{missing, ""}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front());
        ScriptedToolkit t;
        auto window = t.create_main_window();
        std::filesystem::remove(dir / "good.txt");
        t.paths = {""};
        // Follows the empty answer that cancels the open dialog, so the save dialogs take these
        // one after the other.
        t.paths.insert(t.paths.end(), c.answers.begin(), c.answers.end());
        // A single "Yes" is enough for several save dialogs: after a failure the dialog comes
        // again, not the question.
        t.answers = {true};
        t.type("Printing density (pixels/inch)", "700");
        t.type("Pattern width (mm)", "400");
        t.type("Pattern height (mm)", "10");
        t.type("Center lpi value (1/inch)", "25");
        t.click("Submit");

        const JobResult r = getjob(t, form, pars, *window);
        EXPECT_TRUE(r.job_submitted);
        EXPECT_EQ(r.user_pars, typed_defaults());
        // Cancelling after a failure leaves the path empty, but the job still counts as submitted
        // and its values are returned in full.
        EXPECT_EQ(r.jobfile, c.jobfile);
        const auto boxes = t.of_kind(Kind::Error);
        ASSERT_EQ(boxes.size(), c.boxes);
        // The failing names come first in each case, so box i belongs to answer i and must mention
        // that path.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].title, "Error");
            EXPECT_EQ(boxes[i].parent, window->handle());
            EXPECT_EQ(boxes[i].text.rfind("The job file was not saved: ", 0), 0u) << boxes[i].text;
            EXPECT_NE(boxes[i].text.find(c.answers[i]), std::string::npos) << boxes[i].text;
        }
        // Each answer is used by exactly one save dialog: a failed name leads to the next, and a
        // success or a cancel ends the series.
        EXPECT_EQ(t.of_kind(Kind::SaveFile).size(), c.answers.size());
        EXPECT_EQ(std::filesystem::exists(dir / "good.txt"), !c.jobfile.empty());
    }
    // Saving does not create missing parent folders.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    // The folder is neither replaced by a file nor written into.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.txt"));
}

}  // namespace
}  // namespace lenvra
