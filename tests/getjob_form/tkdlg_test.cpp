// tkdlg: a dialog record becomes exactly one toolkit call with exactly the
// options that dialog takes, the parent always the form's container.
#include <gtest/gtest.h>

#include "getjob/getjob.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

using toolkit::FileType;
using toolkit::Icon;
using toolkit::ScriptedToolkit;
using Kind = ScriptedToolkit::Kind;
using Name = DialogRecord::Name;

// A record with every entry filled, so that an option passed where it does
// not belong shows.
DialogRecord full_record(Name name) {
    DialogRecord d;
    d.name = name;
    d.title = "T";
    d.initialdir = "/jobs";
    d.filetypes = {{"text files", ".txt"}};
    d.defaultextension = ".txt";
    d.message = "M";
    d.icon = "warning";
    return d;
}

// One row per file dialog. The flags cover only the options that differ between the three; title,
// initialdir and parent are expected for each of them, so they have no flag.
struct FileDialogCase {
    Name name;
    Kind kind;
    bool with_filetypes;
    bool with_extension;
};

TEST(Tkdlg, FileDialogsGetOnlyTheirOptions) {
    const FileDialogCase cases[] = {
        {Name::OpenFile, Kind::OpenFile, true, false},
        {Name::SaveFile, Kind::SaveFile, true, true},
        {Name::ChooseFolder, Kind::ChooseFolder, false, false},
    };
    // Only the address of root matters: it stands for the container and is compared as a pointer,
    // never read.
    int root = 0;
    for (const auto& c : cases) {
        ScriptedToolkit tk;
        tk.paths = {"/jobs/a.txt"};
        const DialogAnswer answer = tkdlg(tk, full_record(c.name), &root);
        // An assertion that stops the test, because events[0] below would be out of range if no
        // call had been recorded.
        ASSERT_EQ(tk.events.size(), 1u);
        const auto& e = tk.events[0];
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.parent, &root);
        EXPECT_EQ(e.dialog.title, "T");
        EXPECT_EQ(e.dialog.initialdir, "/jobs");
        EXPECT_EQ(e.dialog.filetypes.size(), c.with_filetypes ? 1u : 0u);
        if (c.with_filetypes) {
            EXPECT_EQ(e.dialog.filetypes[0].description, "text files");
            EXPECT_EQ(e.dialog.filetypes[0].pattern, ".txt");
        }
        // The record holds ".txt" in each case, so for OpenFile and ChooseFolder an empty value
        // here shows that tkdlg held the entry back.
        EXPECT_EQ(e.dialog.defaultextension, c.with_extension ? ".txt" : "");
        EXPECT_EQ(std::get<std::string>(answer), "/jobs/a.txt");
    }
}

TEST(Tkdlg, QuestionAlwaysShowsTheQuestionIcon) {
    // Both answers are scripted in turn, so a tkdlg that returned a fixed value would fail one of
    // the rounds.
    for (const bool yes : {true, false}) {
        ScriptedToolkit tk;
        tk.answers = {yes};
        int root = 0;
        const DialogAnswer answer = tkdlg(tk, full_record(Name::Question), &root);
        ASSERT_EQ(tk.events.size(), 1u);
        EXPECT_EQ(tk.events[0].kind, Kind::Question);
        EXPECT_EQ(tk.events[0].title, "T");
        EXPECT_EQ(tk.events[0].text, "M");
        // The record asks for "warning", so this fails if its icon entry is passed on.
        EXPECT_EQ(tk.events[0].icon, Icon::Question);
        EXPECT_EQ(tk.events[0].parent, &root);
        EXPECT_EQ(std::get<bool>(answer), yes);
    }
}

TEST(Tkdlg, CancelledDialogGivesEmptyText) {
    ScriptedToolkit tk;
    tk.paths = {""};
    // A cancelled dialog still answers with the text alternative, not the bool one. The parent is
    // null here and only the answer is checked.
    EXPECT_EQ(std::get<std::string>(tkdlg(tk, full_record(Name::SaveFile), nullptr)), "");
}

}  // namespace
}  // namespace lenvra
