// The interlacing program's job form on real Qt widgets (offscreen): every
// row and radio group is shown, and what the user types and chooses comes
// back as the job's values.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "desktop_qt/qt_driver.h"
#include "getjob/getjob.h"
#include "interlace/interlace_form.h"
#include "paths/temp_folder.h"
#include "toolkit/qt/qt_toolkit.h"

namespace lenvra::toolkit::qt {
namespace {

using testing::UserDriver;

// Gives null both when no modal window is open and when the open one is of another type, so a step
// can simply try again later.
template <class T>
T* active_modal() {
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

TEST(InterlaceFormQt, EveryValueIsShownTypedChosenAndSubmitted) {
    QtToolkit tk;
    std::shared_ptr<Window> root = tk.create_main_window();
    root->show();
    root->set_geometry("480x1000+0+0");
    UserDriver user;
    testing::TempFolder dir;
    const FormDescription form = interlace_form();
    const JobPars pars{"Open interlacing job file", "", dir.text(), 30};
    auto settings_frame = tk.make_frame(*root, {Side::Bottom});

    user.then([] {  // no job file
        auto* d = active_modal<QFileDialog>();
        if (!d || !d->isVisible()) return false;
        d->reject();
        return true;
    });
    std::vector<std::string> missing;
    user.then([&] {
        QLineEdit* lpic = testing::entry_of("Lens pitch (lenses/inch)");
        if (!lpic || !testing::visible_with_text<QRadioButton>("PNG")) return false;
        for (const Field& f : form.fields)
            if (!testing::entry_of(QString::fromStdString(f.label))) missing.push_back(f.label);
        for (const ButtonGroup& g : form.groups) {
            // Captioned in words, not with the job file's key.
            if (!testing::visible_with_text<QLabel>(QString::fromStdString(g.caption))) missing.push_back(g.caption);
            EXPECT_EQ(testing::visible_with_text<QLabel>(QString::fromStdString(g.name)), nullptr) << g.name;
            for (const auto& [label, value] : g.buttons)
                if (!testing::visible_with_text<QRadioButton>(QString::fromStdString(label))) missing.push_back(label);
        }
        EXPECT_TRUE(testing::visible_with_text<QRadioButton>("PNG")->isChecked());
        EXPECT_TRUE(testing::visible_with_text<QRadioButton>("Left to right")->isChecked());
        EXPECT_TRUE(testing::visible_with_text<QRadioButton>("Targets inside the frame")->isChecked());
        EXPECT_EQ(testing::entry_of("Vertical margin (mm)")->text(), "0");
        EXPECT_EQ(testing::entry_of("Hairline width (columns)")->text(), "1");

        QTest::keyClicks(lpic, "60.12");
        QTest::keyClicks(testing::entry_of("Printing density (pixels/inch)"), "1440");
        QTest::keyClicks(testing::entry_of("Frame width (mm)"), "200");
        QTest::keyClicks(testing::entry_of("Frame height (mm)"), "150");
        testing::entry_of("Target steps (0: no targets)")->clear();
        QTest::keyClicks(testing::entry_of("Target steps (0: no targets)"), "7");
        QTest::mouseClick(testing::visible_with_text<QRadioButton>("JPEG (.jpg)"), Qt::LeftButton);
        QTest::mouseClick(testing::visible_with_text<QRadioButton>("Right to left"), Qt::LeftButton);
        QTest::mouseClick(testing::visible_with_text<QRadioButton>("A target beside each side"), Qt::LeftButton);
        QTest::mouseClick(testing::visible_with_text<QRadioButton>("Horizontal (tilt up and down)"), Qt::LeftButton);
        QTest::mouseClick(testing::visible_with_text<QRadioButton>("Deflate (smaller, lossless)"), Qt::LeftButton);
        QTest::mouseClick(testing::visible_with_text<QPushButton>("Submit"), Qt::LeftButton);
        return true;
    });
    user.then([] {  // "Save job?" No
        auto* box = active_modal<QMessageBox>();
        if (!box || !box->isVisible()) return false;
        box->button(QMessageBox::No)->click();
        return true;
    });

    const JobResult r = getjob(tk, form, pars, *settings_frame);
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(missing.empty()) << missing.front();
    ASSERT_TRUE(r.job_submitted);
    const JobRecord expected{{"lpic", 60.12},
                             {"ppi", 1440.0},
                             {"vppi", std::string()},
                             {"fw", 200.0},
                             {"fh", 150.0},
                             {"marginv", 0.0},
                             {"nsteps", std::int64_t{7}},  // a whole number
                             {"a", 1.0},
                             {"d", 1.0},
                             {"comment", std::string()},
                             {"phase", 0.0},
                             {"format", std::string("jpg")},
                             {"dir", std::string("RL")},
                             {"tpos", std::string("ext")},
                             {"sampling", std::string("bicubic")},
                             {"lens", std::string("horizontal")},
                             {"compress", std::string("deflate")}};
    EXPECT_EQ(r.user_pars, expected);
    root->destroy();
}

// A field's action button (the pitch read from a photo) stands right of its
// entry, in its row, comes next after it with Tab, and its text fills the
// field once its screen is accepted with OK.
TEST(InterlaceFormQt, TheActionButtonIsBesideItsFieldAndReachedWithTab) {
    QtToolkit tk;
    std::shared_ptr<Window> root = tk.create_main_window();
    root->show();
    root->set_geometry("480x780+0+0");  // Lenvra Interlace's window
    UserDriver user;
    testing::TempFolder dir;
    FormDescription form = interlace_form();
    std::string given;
    const Image picture(40, 30, Mode::RGB, kWhite);
    for (Field& f : form.fields)
        if (f.key == "lpic")
            f.action = FieldAction{"From photo\u2026", [&](const FieldActionCall& call) -> std::optional<std::string> {
                                       given = call.text;
                                       PreviewScreen screen;
                                       screen.title = "Lens pitch from the photo";
                                       screen.print = &picture;
                                       screen.size_text = "59.876 lpi \u00b1 0.002";
                                       screen.accept_label = "OK";
                                       screen.render = [&](const PreviewRequest&) { return picture; };
                                       if (call.tk.show_preview(call.parent, screen) != PreviewAnswer::Save)
                                           return std::nullopt;
                                       return "59.876";
                                   }};
    const JobPars pars{"Open interlacing job file", "", dir.text(), 30};
    auto settings_frame = tk.make_frame(*root, {Side::Bottom});

    user.then([] {  // no job file
        auto* d = active_modal<QFileDialog>();
        if (!d || !d->isVisible()) return false;
        d->reject();
        return true;
    });
    QPushButton* button = nullptr;
    user.then([&] {
        QLineEdit* lpic = testing::entry_of("Lens pitch (lenses/inch)");
        button = testing::visible_with_text<QPushButton>(QString::fromUtf8("From photo\u2026"));
        if (!lpic || !button) return false;
        // Measured once the window has been laid out: the scroll frame
        // gives its rows their width a few events later.
        QTest::qWait(200);
        // In the field's row, right of the entry, level with it.
        EXPECT_EQ(button->parentWidget(), lpic->parentWidget());
        EXPECT_GE(button->x(), lpic->x() + lpic->width());
        EXPECT_LE(button->x() + button->width(), lpic->parentWidget()->width());
        EXPECT_NEAR(button->geometry().center().y(), lpic->geometry().center().y(), 3);
        EXPECT_GE(button->width(), button->sizeHint().width()) << "row " << lpic->parentWidget()->width() << " window " << lpic->window()->width() << " label " << lpic->parentWidget()->findChild<QLabel*>()->width();  // its caption whole
        EXPECT_GE(lpic->width(), lpic->fontMetrics().horizontalAdvance("000.000") + 8);  // room for a pitch
        lpic->setFocus();
        QTest::keyClicks(lpic, "61");
        QTest::keyClick(lpic, Qt::Key_Tab);
        EXPECT_EQ(lpic->window()->focusWidget(), button);
        // Pressed after this step: its screen waits in a nested loop, which
        // the next step answers.
        QTimer::singleShot(0, button, [button] { QTest::keyClick(button, Qt::Key_Space); });
        return true;
    });
    user.then([] {
        auto* screen = active_modal<QDialog>();
        QPushButton* ok = testing::visible_with_text<QPushButton>("OK");
        if (!screen || !ok) return false;
        EXPECT_EQ(testing::visible_with_text<QPushButton>("Save"), nullptr);
        ok->click();
        return true;
    });
    user.then([&] {
        if (QApplication::activeModalWidget()) return false;
        EXPECT_EQ(testing::entry_of("Lens pitch (lenses/inch)")->text(), "59.876");
        // Tab goes on from the button to the next field.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Tab);
        EXPECT_EQ(button->window()->focusWidget(), testing::entry_of("Printing density (pixels/inch)"));
        QTest::mouseClick(testing::visible_with_text<QPushButton>("Quit"), Qt::LeftButton);
        return true;
    });

    const JobResult r = getjob(tk, form, pars, *settings_frame);
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(r.job_quitted);
    EXPECT_EQ(given, "61");
    root->destroy();
}

}  // namespace
}  // namespace lenvra::toolkit::qt
