// A folder field of the job form: no row in the form, its folder dialog after
// Submit (opening in the job file's folder value), its place in the save
// offer's comparison, and how a saved job file names the folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "getjob/getjob.h"
#include "files/utf8_path.h"
#include "getjob/job_file.h"
#include "paths/temp_folder.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;

FormDescription folder_form() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    FormDescription form;
    form.fields = {{"seq", "Choose the image folder", std::string("/remembered"), "folder"},
                   {"n", "Count", std::int64_t{1}, "float", 0, inf},
                   {"note", "Note", std::string(), "text"}};
    form.groups = {{"dir", {{"Left to right", "LR"}, {"Right to left", "RL"}}, "LR"}};
    form.file_order = {"seq", "dir", "n", "note"};
    return form;
}

class FolderField : public ::testing::Test {
protected:
    ScriptedToolkit tk;
    std::shared_ptr<toolkit::Window> root = tk.create_main_window();
    testing::TempFolder dir;
    FormDescription form = folder_form();
    JobPars pars{"Open job file", "", "/start", 25};

    JobResult run() { return getjob(tk, form, pars, *root); }
};

TEST_F(FolderField, HasNoRowAndItsDialogComesAfterSubmitBeforeTheSaveOffer) {
    tk.paths = {"", dir.text("frames")};
    std::string shown;
    tk.then([&] { shown = tk.describe_window(); });
    tk.type("Note", "x");
    tk.click("Submit");
    tk.answers = {false};
    const JobResult r = run();
    EXPECT_EQ(shown.find("image folder"), std::string::npos) << shown;
    ASSERT_TRUE(r.job_submitted);
    EXPECT_EQ(text_value(r.user_pars, "seq"), dir.text("frames"));
    std::vector<Kind> order;
    for (const auto& e : tk.events)
        if (e.kind != Kind::Update) order.push_back(e.kind);
    EXPECT_EQ(order, (std::vector<Kind>{Kind::OpenFile, Kind::Wait, Kind::ChooseFolder, Kind::Question}));
    const auto folder = tk.of_kind(Kind::ChooseFolder)[0];
    EXPECT_EQ(folder.dialog.title, "Choose the image folder");
    EXPECT_EQ(folder.dialog.initialdir, "/remembered");
    EXPECT_EQ(folder.parent, root->handle());
}

// Cancelled, the folder dialog leads back to the form: nothing is submitted,
// and the values typed come back with the folder as loaded, for the caller
// to show again.
TEST_F(FolderField, ACancelledFolderDialogGivesTheValuesBackUnsubmitted) {
    tk.paths = {"", ""};
    tk.type("Count", "3");
    tk.type("Note", "kept");
    tk.choose("Right to left");
    tk.click("Submit");
    const JobResult r = run();
    EXPECT_FALSE(r.job_submitted);
    EXPECT_FALSE(r.job_quitted);
    const JobRecord expected{{"seq", std::string("/remembered")},
                             {"n", 3.0},
                             {"note", std::string("kept")},
                             {"dir", std::string("RL")}};
    EXPECT_EQ(r.user_pars, expected);
    EXPECT_EQ(r.jobfile, "");
    EXPECT_TRUE(tk.of_kind(Kind::Question).empty());
}

// A refused entry gives back the fields before it: a folder field among
// them as loaded, not empty, so that a form built from them starts there.
TEST_F(FolderField, ARefusedEntryGivesTheFolderBackAsLoaded) {
    tk.paths = {""};
    tk.type("Count", "abc");
    tk.click("Submit");
    const JobResult r = run();
    EXPECT_FALSE(r.job_submitted);
    EXPECT_EQ(tk.of_kind(Kind::Error).size(), 1u);
    EXPECT_TRUE(tk.of_kind(Kind::ChooseFolder).empty());
    EXPECT_EQ(r.user_pars, (JobRecord{{"seq", std::string("/remembered")}}));
}

// The dialog opens in the loaded folder (a relative one in the job file's
// folder), and the save offer compares folders, not their spellings.
TEST_F(FolderField, StartsInTheJobFilesFolderAndComparesFolders) {
    fs::create_directories(dir / "jobs");
    struct Case {
        const char* seq_line;  // nullptr: no line
        std::string chosen;
        std::string start;
        bool question;
    };
    const Case cases[] = {
        {"seq:frames", dir.text("jobs/frames"), dir.text("jobs/frames"), false},
        {"seq:frames/", dir.text("jobs/frames") + "/", dir.text("jobs/frames"), false},
        {"seq:../frames", dir.text("frames"), dir.text("frames"), false},
        {"seq:./a/../frames", dir.text("jobs/frames"), dir.text("jobs/frames"), false},
        {"seq:/data/frames", "/data/frames", "/data/frames", false},
        {"seq:frames", dir.text("other"), dir.text("jobs/frames"), true},
        {"seq:", "/remembered", "", true},
        {nullptr, "/remembered", "/remembered", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seq_line ? c.seq_line : "(no seq line)");
        ScriptedToolkit t;
        auto window = t.create_main_window();
        testing::write_bytes(dir / "jobs" / "job.txt",
                             std::string(c.seq_line ? std::string(c.seq_line) + "\n" : "") + "n:1\nnote:\ndir:LR\n");
        t.paths = {dir.text("jobs/job.txt"), c.chosen};
        t.answers = {false};
        t.click("Submit");
        const JobResult r = getjob(t, form, pars, *window);
        ASSERT_TRUE(r.job_submitted);
        EXPECT_EQ(t.of_kind(Kind::ChooseFolder).at(0).dialog.initialdir, c.start);
        EXPECT_EQ(t.of_kind(Kind::Question).size(), c.question ? 1u : 0u);
        EXPECT_EQ(r.jobfile, dir.text("jobs/job.txt"));  // unchanged, or "Save job?" No
    }
}

// A saved job file lists the keys in the form's file order and names the
// folder relative to its own folder, so that it reads back as the same folder
// wherever it is saved.
TEST_F(FolderField, ASavedJobFileNamesTheFolderRelativeToItself) {
    fs::create_directories(dir / "jobs");
    fs::create_directories(dir / "saved");
    testing::write_bytes(dir / "jobs" / "job.txt", "note:old\nseq:frames\nn:2\ndir:RL\n");
    struct Case {
        std::string open;  // "" : no job file
        std::string chosen;
        std::string save_as;
        std::string seq_line;
    };
    const Case cases[] = {
        {dir.text("jobs/job.txt"), dir.text("jobs/frames"), dir.text("saved/a.txt"), "seq:../jobs/frames"},
        {dir.text("jobs/job.txt"), dir.text("jobs/frames"), dir.text("jobs/b.txt"), "seq:frames"},
        {dir.text("jobs/job.txt"), dir.text("jobs"), dir.text("jobs/c.txt"), "seq:."},
        {"", dir.text("saved/frames"), dir.text("saved/d.txt"), "seq:frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save_as);
        ScriptedToolkit t;
        auto window = t.create_main_window();
        t.paths = {c.open, c.chosen, c.save_as};
        t.answers = {true};
        t.type("Note", "new");
        t.type("Count", "2");
        t.choose("Right to left");
        t.click("Submit");
        const JobResult r = getjob(t, form, pars, *window);
        ASSERT_TRUE(r.job_submitted);
        EXPECT_EQ(r.jobfile, c.save_as);
        EXPECT_EQ(testing::read_bytes(utf8_path(c.save_as)), c.seq_line + "\ndir:RL\nn:2.0\nnote:new\n");
        // Read back, the folder is the one chosen.
        const JobRecord back = read_job_file(utf8_path(c.save_as), form);
        EXPECT_EQ(job_folder_value(text_value(back, "seq"), c.save_as), job_folder_value(c.chosen, ""));
    }
}

// A folder whose name holds a ":" would read back cut at it: the job file is
// not written, the reason is shown and the save dialog comes again.
TEST_F(FolderField, AFolderAJobFileCannotNameIsExplainedAndNotSaved) {
    fs::create_directories(dir / "saved");
    tk.paths = {"", dir.text("shots 10:30"), dir.text("saved/a.txt"), ""};
    tk.answers = {true};
    tk.type("Note", "x");
    tk.click("Submit");
    const JobResult r = run();
    EXPECT_TRUE(r.job_submitted);
    EXPECT_EQ(text_value(r.user_pars, "seq"), dir.text("shots 10:30"));
    EXPECT_EQ(r.jobfile, "");
    const auto boxes = tk.of_kind(Kind::Error);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("The job file was not saved: the folder \"../shots 10:30\" of \"seq\"", 0), 0u)
        << boxes[0].text;
    EXPECT_EQ(tk.of_kind(Kind::SaveFile).size(), 2u);
    EXPECT_FALSE(fs::exists(dir / "saved" / "a.txt"));
}

TEST(JobFolderValue, RelativeValuesAreTakenInTheJobFilesFolder) {
    struct Case {
        const char* value;
        const char* jobfile;
        const char* folder;
    };
    const Case cases[] = {
        {"", "/jobs/j.txt", ""},
        {"frames", "/jobs/j.txt", "/jobs/frames"},
        {"../frames/", "/jobs/j.txt", "/frames"},
        {".", "/jobs/j.txt", "/jobs"},
        {"/data//frames/", "/jobs/j.txt", "/data/frames"},
        {"frames", "", "frames"},
        {"frames", "j.txt", "frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " in " + c.jobfile);
        EXPECT_EQ(job_folder_value(c.value, c.jobfile), c.folder);
    }
}

}  // namespace
}  // namespace lenvra
