// The interlacing program's job form on real Qt widgets (offscreen): every
// row and radio group is shown, and what the user types and chooses comes
// back as the job's values.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include "desktop_qt/qt_driver.h"
#include "getjob/getjob.h"
#include "interlace/interlace_form.h"
#include "paths/temp_folder.h"
#include "toolkit/qt/qt_toolkit.h"

namespace lenvra::toolkit::qt {
namespace {

using testing::UserDriver;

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
                             {"lens", std::string("horizontal")}};
    EXPECT_EQ(r.user_pars, expected);
    root->destroy();
}

}  // namespace
}  // namespace lenvra::toolkit::qt
