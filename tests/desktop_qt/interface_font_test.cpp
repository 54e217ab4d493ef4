// The interface font on real Qt widgets (offscreen), under the tests' font
// configuration, where the generic sans-serif is Liberation Mono as on a
// minimal system: the toolkit takes a proportional font whatever the
// desktop's default, and both programs' job forms show every label whole in
// the proportional fonts the package and the set-up install.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "desktop_common/job_loop.h"
#include "desktop_qt/qt_driver.h"
#include "getjob/getjob.h"
#include "interlace_desktop/interlace_program.h"
#include "pattern/run_pattern_job.h"
#include "pattern_desktop/pattern_program.h"
#include "toolkit/qt/qt_toolkit.h"

namespace lenvra::toolkit::qt {
namespace {

// The desktop's default font while a test runs; the one before it after.
class DesktopFont {
public:
    explicit DesktopFont(const QString& family) : before_(QApplication::font()) {
        QFont font = before_;
        font.setFamilies({family});
        font.setPointSize(9);
        QApplication::setFont(font);
    }
    ~DesktopFont() { QApplication::setFont(before_); }

private:
    QFont before_;
};

TEST(QtInterfaceFont, IsProportionalWhateverTheDesktopsDefault) {
    struct Case {
        const char* desktop_default;
        const char* shown;
    };
    const Case cases[] = {
        {"sans-serif", "DejaVu Sans"},  // the generic family, a monospace face here
        {"Liberation Mono", "DejaVu Sans"},
        {"Liberation Sans", "Liberation Sans"},  // the desktop's own choice is kept
        {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        DesktopFont desktop(QString::fromLatin1(c.desktop_default));
        const bool monospace_default = QFontInfo(QApplication::font()).fixedPitch();
        QtToolkit tk;
        const QFontInfo shown(QApplication::font());
        EXPECT_FALSE(shown.fixedPitch()) << c.desktop_default << ": " << shown.family().toStdString();
        EXPECT_EQ(shown.family().toStdString(), c.shown) << c.desktop_default;
        EXPECT_EQ(QApplication::font().pointSize(), 9) << c.desktop_default;
        if (std::string(c.desktop_default) == "sans-serif") {
            EXPECT_TRUE(monospace_default) << "the tests' font configuration gives a proportional sans-serif";
        }
    }
}

// The texts of the form's labels that are cut at their right edge, and of
// the buttons narrower than their text; shows the form of `program` in a
// window of its size, as the job loop does, with the open-file dialog
// cancelled, then quits it.
std::vector<std::string> cut_texts(const desktop::DesktopProgram& program) {
    QtToolkit tk;
    std::shared_ptr<Window> root = tk.create_main_window();
    root->show();
    root->set_geometry(std::to_string(program.width) + "x" + std::to_string(program.height) + "+0+0");
    desktop::makeui(tk, *root);
    const desktop::FormSettings settings = program.form(program.paths, "Linux", {});
    auto settings_frame = tk.make_frame(*root, {Side::Bottom});

    std::vector<std::string> cut;
    bool looked = false;
    testing::UserDriver user;
    user.then([] {  // no job file
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return false;
        d->reject();
        return true;
    });
    user.then([&] {
        // The form is complete once its last radio group's caption shows.
        QPushButton* quit = testing::visible_with_text<QPushButton>("Quit");
        const QString last = QString::fromStdString(settings.form.groups.back().shown_caption());
        if (!quit || !testing::visible_with_text<QLabel>(last)) return false;
        QWidget* window = QtToolkit::widget_of(*root);
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty()) continue;
            const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
            if (needed > label->contentsRect().width()) cut.push_back(label->text().toStdString());
        }
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->width() < button->sizeHint().width())
                cut.push_back(button->text().toStdString());
        looked = true;
        QTest::mouseClick(quit, Qt::LeftButton);
        return true;
    });
    const JobResult r = getjob(tk, settings.form, settings.job_pars, *settings_frame);
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(looked);
    EXPECT_TRUE(r.job_quitted);
    root->destroy();
    return cut;
}

TEST(QtInterfaceFont, BothFormsShowEveryLabelWhole) {
    const desktop::DesktopProgram programs[] = {desktop::pattern_program(run_pattern_job),
                                                interlace_desktop::interlace_program()};
    // The monospace default that the toolkit replaces, and the proportional
    // fonts a desktop may have chosen.
    for (const char* desktop_default : {"sans-serif", "DejaVu Sans", "Liberation Sans"}) {
        DesktopFont desktop(QString::fromLatin1(desktop_default));
        for (const desktop::DesktopProgram& program : programs) {
            const std::vector<std::string> cut = cut_texts(program);
            EXPECT_TRUE(cut.empty()) << program.name << ", " << desktop_default << ": \"" << cut.front() << "\" is cut";
        }
    }
}

}  // namespace
}  // namespace lenvra::toolkit::qt
