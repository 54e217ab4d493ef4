// The preview screen on the Qt toolkit, offscreen: the picture shows the
// rendered pixels as they are, 1:1 around a point on Z or a click, the
// keyboard moves the views and reaches every control, and Save and Cancel
// answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include "desktop_common/preview_step.h"
#include "desktop_qt/qt_driver.h"
#include "image/ops.h"
#include "toolkit/qt/preview_dialog.h"
#include "toolkit/qt/qt_toolkit.h"

namespace lenvra::toolkit::qt {
namespace {

using testing::UserDriver;

// A print whose every pixel differs from its neighbours.
Image test_print(int width, int height) {
    Image print(width, height, Mode::RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A pixel takes three bytes in its row, so x steps by 3.
            std::uint8_t* p = print.row(y) + 3 * x;
            // Values wrap at 256. Red changes by 7 from column to column and green by 5 from row
            // to row, so a picture shifted by one pixel cannot pass as equal: (1, 0) is 7, 0, 3
            // and (0, 1) is 1, 5, 3.
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 3);
        }
    return print;
}

PreviewDialog* open_preview() {
    // Gives null until the dialog is modal, visible and holds a rendered picture; a user step then
    // returns false to wait for a later try, instead of reading a half-built screen.
    auto* d = dynamic_cast<PreviewDialog*>(QApplication::activeModalWidget());
    return d && d->isVisible() && !d->picture()->picture().isNull() ? d : nullptr;
}

// The picture area's pixels where the picture lies.
QImage shown_pixels(PreviewPicture* picture) {
    // Expected images are brought to the same format, since QImage compares images of different
    // formats as unequal even when their colours agree.
    const QImage grabbed = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The picture's place has fractional coordinates; rounding it to whole pixels cuts off the
    // empty margin around it.
    return grabbed.copy(picture->picture_rect().toRect());
}

class QtPreview : public ::testing::Test {
protected:
    QtToolkit tk;
    std::shared_ptr<Window> root = tk.create_main_window();
    UserDriver user;
    Image print = test_print(1800, 1200);
    std::vector<PreviewRequest> requests;
    PreviewScreen screen;

    QtPreview() {
        root->show();
        screen.title = "Preview";
        // The screen holds a pointer to the fixture's print, so the print must live as long as the
        // preview is open.
        screen.print = &print;
        // 1800 x 1200 pixels at 300 to the inch are 6 x 4 inches, which is this size in
        // millimetres.
        screen.size_text = "152.40 \u00d7 101.60 mm printed";
        screen.views = 4;
        screen.pitch_label = "Sheet pitch (lpi)";
        screen.pitch_text = "40.0";
        screen.render = [this](const PreviewRequest& r) {
            // Recorded before the pitch is checked, so that a refused request is in the list too.
            // The picture returned is the same with or without the sheet, so the tests tell the
            // two apart by these records.
            requests.push_back(r);
            if (r.through_sheet) desktop::typed_pitch(r.pitch);  // as a program's render refuses
            return desktop::fitted_print(print, 300, 300, r.width, r.height);
        };
    }
    // Runs before the members are destroyed, so the window is closed while its toolkit still
    // exists.
    ~QtPreview() override { root->destroy(); }
};

TEST_F(QtPreview, ThePictureIsTheRenderedPrintPixelForPixelAndZShowsItOneToOne) {
    QImage fitted_shown, fitted_expected, one_to_one_shown;
    QRect available, frame;
    bool escaped_back = false;
    // Queued before show_preview, which returns only once the dialog is answered. What the step
    // sees is kept in the locals above and checked afterwards.
    user.then([&] {
        PreviewDialog* d = open_preview();
        if (!d) return false;
        PreviewPicture* picture = d->picture();
        const QSize room = picture->room();
        // The print is fitted to the picture area's own size by the same call the render function
        // makes, so the two images must agree exactly.
        fitted_expected = to_qimage(desktop::fitted_print(print, 300, 300, room.width(), room.height()))
                              .convertToFormat(QImage::Format_RGB32);
        fitted_shown = shown_pixels(picture);
        available = d->screen()->availableGeometry();
        frame = d->frameGeometry();
        // Z with the pointer off the picture: 1:1 around its centre.
        QCursor::setPos(picture->mapToGlobal(QPoint(-50, -50)));
        QTest::keyClick(picture, Qt::Key_Z);
        one_to_one_shown = shown_pixels(picture);
        QTest::keyClick(picture, Qt::Key_Escape);  // back to the fitted picture, the screen stays
        escaped_back = d->isVisible() && !picture->one_to_one();
        QTest::mouseClick(testing::visible_with_text<QPushButton>("Save"), Qt::LeftButton);
        return true;
    });
    EXPECT_EQ(tk.show_preview(root->handle(), screen), PreviewAnswer::Save);
    EXPECT_TRUE(user.done());
    // Two null images compare equal; without this the next check could pass with nothing shown.
    ASSERT_FALSE(fitted_expected.isNull());
    EXPECT_EQ(fitted_shown, fitted_expected);
    // 1:1: the print's own pixels, as many as the room holds, around the centre.
    const QSize room = one_to_one_shown.size();
    ASSERT_LT(room.width(), print.width());
    // A room 1000 wide starts at (1800 - 1000) / 2 = 400 and ends before 1400. The width check
    // above keeps the left edge from going negative.
    const std::int64_t left = (print.width() - room.width()) / 2, top = (print.height() - room.height()) / 2;
    const QImage expected_crop =
        to_qimage(crop(print, {left, top, left + room.width(), top + room.height()})).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(one_to_one_shown, expected_crop);
    EXPECT_TRUE(escaped_back);
    EXPECT_TRUE(available.contains(frame)) << frame.width() << "x" << frame.height();
}

TEST_F(QtPreview, ArrowsMoveTheViewsReturnTriesAPitchAndTabReachesEveryControl) {
    std::vector<QString> focus_order;
    QString caption;
    bool open_after_return = false;
    QString refusal_shown;
    user.then([&] {
        PreviewDialog* d = open_preview();
        if (!d) return false;
        PreviewPicture* picture = d->picture();
        picture->setFocus();
        // From view 0 the keys lead to 1, 2, 1 and 2; the caption counts from one, hence "View 3
        // of 4". The step back shows that Left works as well.
        QTest::keyClick(picture, Qt::Key_Right);
        QTest::keyClick(picture, Qt::Key_Right);
        QTest::keyClick(picture, Qt::Key_Left);
        QTest::keyClick(picture, Qt::Key_Right);
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text().startsWith("View ")) caption = l->text();
        for (int i = 0; i < 6; ++i) {
            // The key goes to whatever has the focus now, so the walk starts at the picture,
            // focused above, and follows the real tab order.
            QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
            QWidget* w = d->focusWidget();
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                focus_order.push_back(b->text());
            else if (qobject_cast<QLineEdit*>(w))
                focus_order.push_back("pitch");
            else if (qobject_cast<QSlider*>(w))
                focus_order.push_back("slider");
            else
                focus_order.push_back("other");
        }
        auto* pitch = d->findChild<QLineEdit*>();
        // Selecting the old text makes the typed pitch replace it rather than add to it.
        pitch->selectAll();
        QTest::keyClicks(pitch, "41.5");
        QTest::keyClick(pitch, Qt::Key_Return);
        // Return in a dialog can press its default button; here it must try the pitch and leave
        // the screen open.
        open_after_return = d->isVisible();
        pitch->selectAll();
        QTest::keyClicks(pitch, "0");
        QTest::keyClick(pitch, Qt::Key_Return);
        refusal_shown = picture->picture().isNull() ? "text" : "picture";
        QTest::keyClick(picture, Qt::Key_Escape);  // fitted already: Cancel
        return true;
    });
    EXPECT_EQ(tk.show_preview(root->handle(), screen), PreviewAnswer::Cancel);
    EXPECT_TRUE(user.done());
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(caption, "View 3 of 4");
    // The first Right shows the sheet, at the view it moves to.
    const auto first_sheet = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.through_sheet; });
    ASSERT_NE(first_sheet, requests.end());
    EXPECT_EQ(first_sheet->view, 1);
    EXPECT_EQ(first_sheet->pitch, "40.0");
    EXPECT_EQ(focus_order,
              (std::vector<QString>{"The print", "Through a sheet", "pitch", "slider", "Cancel", "Save"}));
    EXPECT_TRUE(open_after_return);
    const auto tried = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.pitch == "41.5"; });
    ASSERT_NE(tried, requests.end());
    EXPECT_TRUE(tried->through_sheet);
    // Trying another pitch keeps the view the arrows had reached.
    EXPECT_EQ(tried->view, 2);
    EXPECT_EQ(refusal_shown, "text");
}

TEST_F(QtPreview, AClickShowsOneToOneAroundThePointAndTheCancelButtonCancels) {
    QImage shown;
    QSize room;
    QPointF point;
    user.then([&] {
        PreviewDialog* d = open_preview();
        if (!d) return false;
        PreviewPicture* picture = d->picture();
        const QRectF rect = picture->picture_rect();
        // A quarter in from the picture's top left.
        const QPoint at = (rect.topLeft() + QPointF(rect.width() / 4, rect.height() / 4)).toPoint();
        // Worked out from the rounded click position, not the exact quarter, so it names the print
        // pixel really clicked. With the picture 600 wide from x = 10, a click at 160 gives 150 /
        // 600 * 1800 = 450.
        point = QPointF((at.x() - rect.left()) / rect.width() * print.width(),
                        (at.y() - rect.top()) / rect.height() * print.height());
        QTest::mouseClick(picture, Qt::LeftButton, {}, at);
        shown = shown_pixels(picture);
        room = picture->room();
        // Pressed while the picture is 1:1: the button answers at once, where Escape would first
        // go back to the fitted picture.
        QTest::mouseClick(testing::visible_with_text<QPushButton>("Cancel"), Qt::LeftButton);
        return true;
    });
    EXPECT_EQ(tk.show_preview(root->handle(), screen), PreviewAnswer::Cancel);
    ASSERT_FALSE(shown.isNull());
    // A room larger than the print shows no more than the print. This also keeps whole - size from
    // being negative below, as clamp needs its lower bound not above its upper.
    const int w = std::min(room.width(), print.width()), h = std::min(room.height(), print.height());
    const auto start = [](double centre, int size, int whole) {
        // Centres the cut on the point, then keeps it inside the print: for 1000 of 1800 pixels,
        // centre 900 starts at 400, while centre 450 would start at -50 and is moved to 0.
        // Dividing by 2.0 keeps the half of an odd size until floor rounds it down.
        return static_cast<std::int64_t>(std::clamp<double>(std::floor(centre - size / 2.0), 0, whole - size));
    };
    const std::int64_t left = start(point.x(), w, print.width()), top = start(point.y(), h, print.height());
    EXPECT_EQ(shown, to_qimage(crop(print, {left, top, left + w, top + h})).convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace lenvra::toolkit::qt
