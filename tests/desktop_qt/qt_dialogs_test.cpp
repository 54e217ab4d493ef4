// The Qt toolkit's modal boxes and file dialogs, and the job form on real
// widgets, answered the way a user answers them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <fstream>

#include "desktop_qt/qt_driver.h"
#include "getjob/application_form.h"
#include "getjob/getjob.h"
#include "paths/temp_folder.h"
#include "toolkit/qt/qt_toolkit.h"

namespace lenvra::toolkit::qt {
namespace {

using testing::UserDriver;

template <class T>
T* active_modal() {
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

class QtDialogs : public ::testing::Test {
protected:
    QtToolkit tk;
    std::shared_ptr<Window> root = tk.create_main_window();
    UserDriver user;
    testing::TempFolder dir;

    ~QtDialogs() override { root->destroy(); }

    // Answers the next file dialog with `name` typed in its folder.
    void answer_file_dialog(const QString& name, QString* title = nullptr,
                            QStringList* filters = nullptr, QString* folder = nullptr) {
        user.then([=] {
            auto* d = active_modal<QFileDialog>();
            if (!d || !d->isVisible()) return false;
            if (title) *title = d->windowTitle();
            if (filters) *filters = d->nameFilters();
            if (folder) *folder = d->directory().absolutePath();
            if (name.isEmpty()) {
                d->reject();
            } else {
                auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
                edit->setText(name);
                static_cast<QDialog*>(d)->accept();  // QFileDialog::accept, as Return would
            }
            return true;
        });
    }
};

TEST_F(QtDialogs, ErrorBoxWithoutParentWhileTheWindowIsInvisible) {
    root->set_opacity(0);
    root->show();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = root ? reinterpret_cast<QWidget*>(1) : nullptr;
    user.then([&] {
        auto* box = active_modal<QMessageBox>();
        if (!box || !box->isVisible()) return false;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    tk.show_error("Error", "Could not identify operating system.", nullptr);
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text, "Could not identify operating system.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(parent, nullptr);
}

TEST_F(QtDialogs, QuestionGivesTrueForYesAndFalseForNo) {
    root->show();
    auto frame = tk.make_frame(*root, {Side::Bottom});
    for (const bool yes : {true, false}) {
        QWidget* parent = nullptr;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        user.then([&, yes] {
            auto* box = active_modal<QMessageBox>();
            if (!box || !box->isVisible()) return false;
            parent = box->parentWidget();
            icon = box->icon();
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            return true;
        });
        EXPECT_EQ(tk.ask_yes_no("Job modified", "Save job?", Icon::Question, frame->handle()), yes);
        EXPECT_EQ(parent, QtToolkit::widget_of(*frame));
        EXPECT_EQ(icon, QMessageBox::Question);
    }
}

// Return answers what the question preselects: Yes unless told No.
TEST_F(QtDialogs, ReturnGivesThePreselectedAnswer) {
    root->show();
    for (const Answer preselected : {Answer::Yes, Answer::No}) {
        user.then([] {
            auto* box = active_modal<QMessageBox>();
            if (!box || !box->isVisible()) return false;
            QTest::keyClick(box, Qt::Key_Return);
            return true;
        });
        EXPECT_EQ(tk.ask_yes_no("Preview", "Drop the image without saving it?", Icon::Question, root->handle(),
                                preselected),
                  preselected == Answer::Yes);
    }
}

TEST_F(QtDialogs, SaveDialogAddsTheDefaultExtension) {
    QString title, folder;
    QStringList filters;
    answer_file_dialog("pattern", &title, &filters, &folder);
    const std::string path = tk.save_file({root->handle(), dir.text(), "Save calibration pattern",
                                           {{"tif files", ".tif"}}, ".tif"});
    EXPECT_EQ(path, dir.text("pattern.tif"));
    EXPECT_EQ(title, "Save calibration pattern");
    EXPECT_EQ(filters, QStringList{"tif files (*.tif)"});
    EXPECT_EQ(folder, QString::fromStdString(dir.text()));

    answer_file_dialog("kept.tiff");
    EXPECT_EQ(tk.save_file({nullptr, dir.text(), "Save", {{"tif files", ".tif"}}, ".tif"}),
              dir.text("kept.tiff"));
    answer_file_dialog("");
    EXPECT_EQ(tk.save_file({nullptr, dir.text(), "Save", {{"tif files", ".tif"}}, ".tif"}), "");
}

TEST_F(QtDialogs, OpenDialogGivesAnExistingFileOrNothing) {
    testing::write_bytes(dir / "job.txt", "ppi:700\n");
    answer_file_dialog("job.txt");
    EXPECT_EQ(tk.open_file({nullptr, dir.text(), "Open settings file", {{"text files", ".txt"}}, {}}),
              dir.text("job.txt"));
    answer_file_dialog("");
    EXPECT_EQ(tk.open_file({nullptr, dir.text(), "Open settings file", {{"text files", ".txt"}}, {}}),
              "");
}

TEST_F(QtDialogs, ChooseFolderGivesAFolder) {
    std::filesystem::create_directories(dir / "views");
    answer_file_dialog("views");
    EXPECT_EQ(tk.choose_folder({nullptr, dir.text(), "Image folder", {}, {}}), dir.text("views"));
}

// The job form on real widgets: the open dialog cancelled, four entries
// typed, "Dark" chosen, Submit, and No to the save question.
TEST_F(QtDialogs, JobFormTypedChosenAndSubmitted) {
    root->show();
    root->set_geometry("420x640+0+0");
    const FormDescription form{
        {{"ppi", "Printing density (pixels/inch)", std::string(), "float", 100, 1e9},
         {"fw", "Pattern width (mm)", std::string(), "float", 10, 1e9},
         {"marginh", "Margin height (mm)", std::int64_t{5}, "float", 0, 1e9},
         {"comment", "Comment", std::string(), "text"}},
        {{"Mode", {{"Edge", "edge"}, {"Center", "center"}}, "edge"},
         {"Theme", {{"Bright", "bright"}, {"Dark", "dark"}}, "bright"}}};
    const JobPars pars{"Open settings file", "", dir.text(), 25};
    auto settings_frame = tk.make_frame(*root, {Side::Bottom});

    QString open_title;
    answer_file_dialog("", &open_title);
    std::map<QString, QRect> at;  // where the widgets are, in the window
    user.then([&] {
        // The whole form: its groups come after the events of the field rows.
        QLineEdit* ppi = testing::entry_of("Printing density (pixels/inch)");
        if (!ppi || !testing::visible_with_text<QRadioButton>("Center")) return false;
        QWidget* window = ppi->window();
        // The form fits the 420 x 640 window: wait until the layout has given
        // it its room (on a busy machine the rows are shown before that, still
        // scrolled in a small frame).
        auto* rows = window->findChild<QScrollArea*>();
        if (!rows || rows->verticalScrollBar()->isVisible()) return false;
        auto place = [&](QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
        for (const char* text : {"Printing density (pixels/inch)", "Pattern width (mm)",
                                 "Margin height (mm)", "Comment", "Mode", "Theme"})
            at[text] = place(testing::visible_with_text<QLabel>(text));
        for (const char* text : {"Edge", "Center", "Bright", "Dark"})
            at[text] = place(testing::visible_with_text<QRadioButton>(text));
        for (const char* text : {"Cancel", "Quit", "Submit"})
            at[text] = place(testing::visible_with_text<QPushButton>(text));
        at["margin entry"] = place(testing::entry_of("Margin height (mm)"));
        at["settings frame"] = place(QtToolkit::widget_of(*settings_frame));
        EXPECT_EQ(testing::entry_of("Margin height (mm)")->text(), "5");

        QTest::keyClicks(ppi, "700");
        QTest::keyClicks(testing::entry_of("Pattern width (mm)"), "400");
        QTest::keyClicks(testing::entry_of("Comment"), "first try");
        QTest::mouseClick(testing::visible_with_text<QRadioButton>("Dark"), Qt::LeftButton);
        QTest::mouseClick(testing::visible_with_text<QPushButton>("Submit"), Qt::LeftButton);
        return true;
    });
    QString question;
    user.then([&] {
        auto* box = active_modal<QMessageBox>();
        if (!box || !box->isVisible()) return false;
        question = box->windowTitle() + ": " + box->text();
        box->button(QMessageBox::No)->click();
        return true;
    });

    const JobResult r = getjob(tk, form, pars, *settings_frame);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(open_title, "Open settings file");
    EXPECT_EQ(question, "Job modified: Save job?");
    EXPECT_TRUE(r.job_submitted);
    EXPECT_EQ(r.jobfile, "");
    const JobRecord expected{{"ppi", 700.0},
                             {"fw", 400.0},
                             {"marginh", 5.0},
                             {"comment", std::string("first try")},
                             {"Mode", std::string("edge")},
                             {"Theme", std::string("dark")}};
    EXPECT_EQ(r.user_pars, expected);
    // The form is gone from the window.
    EXPECT_EQ(testing::visible_with_text<QPushButton>("Submit"), nullptr);

    // Rows top to bottom: the fields in order, then "Theme" above its
    // buttons, then "Mode" above its buttons, then the control row with
    // Cancel, Quit and, at the far right, Submit.
    const char* column[] = {"Printing density (pixels/inch)", "Pattern width (mm)",
                            "Margin height (mm)", "Comment", "Theme", "Bright", "Dark",
                            "Mode", "Edge", "Center", "Submit"};
    for (std::size_t i = 1; i < std::size(column); ++i)
        EXPECT_LT(at[column[i - 1]].bottom(), at[column[i]].top())
            << column[i - 1] << " above " << column[i];
    EXPECT_LT(at["Cancel"].right(), at["Quit"].left());
    EXPECT_LT(at["Quit"].right(), at["Submit"].left());
    // Submit at the far right: inside the form's padding, its row's and its own.
    EXPECT_EQ(at["settings frame"].right() - at["Submit"].right(), 15);
    // Labels are at the left of their rows, the entries fill the rest.
    EXPECT_LT(at["Margin height (mm)"].right(), at["margin entry"].left());
    EXPECT_EQ(at["settings frame"].right() - at["margin entry"].right(), 10);
    EXPECT_EQ(at["Margin height (mm)"].left() - at["settings frame"].left(), 10);
    EXPECT_EQ(at["Edge"].left(), at["Center"].left());
}

// What has the keyboard focus, as the user would name it: a field by its
// label, a radio button or button by its text.
QString focus_name() {
    QWidget* w = QApplication::focusWidget();
    if (!w) return "(none)";
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (qobject_cast<QLineEdit*>(w) && w->parentWidget())
        if (auto* l = w->parentWidget()->findChild<QLabel*>()) return l->text();
    return w->metaObject()->className();
}

// Whether `w` is shown whole inside its window: not cut by the window's
// edge nor by a scrolling frame around it.
bool wholly_in_view(QWidget* w) {
    QRect r(QPoint(0, 0), w->size());
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        r.translate(p->pos());
        if (!QRect(QPoint(0, 0), p->parentWidget()->size()).contains(r)) return false;
    }
    return true;
}

// The job form as the program shows it on a 1024 x 600 screen (a 300 x 450
// window under the status text), driven from the keyboard: the first field
// has the focus; Tab goes through the fields, the radio buttons and then
// the buttons, as the form reads, bringing each into view while the buttons
// stay in view; no caption is squeezed; Return in a field submits.
TEST_F(QtDialogs, JobFormFromTheKeyboardInASmallWindow) {
    root->show();
    root->set_geometry("300x450+362+0");
    auto info_frame = tk.make_frame(*root, {Side::Top});
    LabelOptions status;
    status.text = "Settings";
    status.font = {"Arial", 16};
    tk.make_label(*info_frame, status, {Side::Top, Fill::None, false, 0, 5});
    auto settings_frame = tk.make_frame(*root, {Side::Bottom});
    const JobPars pars{"Open settings file", "", dir.text(), 25};

    answer_file_dialog("");
    QString first_focus;
    QStringList tab_order, cut, squeezed;
    bool buttons_in_view = true;
    user.then([&] {
        QLineEdit* ppi = testing::entry_of("Printing density (pixels/inch)");
        if (!ppi || !testing::visible_with_text<QRadioButton>("Center")) return false;
        QWidget* window = ppi->window();
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            return false;
        }
        first_focus = focus_name();
        for (const char* caption : {"Theme", "Mode"}) {
            QLabel* l = testing::visible_with_text<QLabel>(caption);
            if (l->height() < l->sizeHint().height()) squeezed << caption;
        }
        for (int i = 0; i < 15; ++i) {
            QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            QTest::keyClick(from, Qt::Key_Tab);
            tab_order << focus_name();
            if (QWidget* now = QApplication::focusWidget(); now && !wholly_in_view(now)) cut << focus_name();
            for (const char* button : {"Cancel", "Quit", "Submit"})
                buttons_in_view = buttons_in_view && wholly_in_view(testing::visible_with_text<QPushButton>(button));
        }
        QTest::keyClicks(ppi, "700");
        QTest::keyClicks(testing::entry_of("Pattern width (mm)"), "400");
        QTest::keyClicks(testing::entry_of("Pattern height (mm)"), "10");
        QTest::keyClicks(testing::entry_of("Center lpi value (1/inch)"), "25");
        QTest::keyClick(testing::entry_of("Comment"), Qt::Key_Return);
        return true;
    });
    bool submitted_by_return = false;
    user.then([&] {
        if (auto* box = active_modal<QMessageBox>(); box && box->isVisible()) {
            submitted_by_return = true;
            box->button(QMessageBox::No)->click();
        } else if (auto* cancel = testing::visible_with_text<QPushButton>("Cancel")) {
            cancel->click();  // Return did nothing: end the form another way
        }
        return true;
    });

    const JobResult r = getjob(tk, testing::application_form(), pars, *settings_frame);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(first_focus, "Printing density (pixels/inch)");
    EXPECT_EQ(tab_order, (QStringList{"Pattern width (mm)", "Pattern height (mm)", "Margin height (mm)",
                                      "Center lpi value (1/inch)", "lpi scale (1/inch/division)", "Comment",
                                      "Bright", "Dark", "Edge", "Center", "Cancel", "Quit", "Submit",
                                      "Printing density (pixels/inch)", "Pattern width (mm)"}));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
    EXPECT_TRUE(squeezed.isEmpty()) << squeezed.join(", ").toStdString();
    EXPECT_TRUE(buttons_in_view);
    EXPECT_TRUE(submitted_by_return);
    EXPECT_TRUE(r.job_submitted);
    EXPECT_EQ(number_value(r.user_pars, "lpic"), 25.0);
}

}  // namespace
}  // namespace lenvra::toolkit::qt
