// The Qt toolkit's window and widgets: variables bound both ways, radio
// groups with none selected, forced repaints, destruction and nested waits.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <stdexcept>

#include "desktop_qt/qt_driver.h"
#include "toolkit/qt/qt_toolkit.h"

namespace lenvra::toolkit::qt {
namespace {

using testing::UserDriver;

// Compares the toolkit's public calls with the real Qt widgets behind them, which widget_of hands
// out. Each test gets a fresh toolkit and a shown 300x500 main window. Tests that click, type or
// count paints directly first wait in exposed(). Tests that block in wait_destroyed queue a
// UserDriver step beforehand, because only the wait's own event handling lets the driver's timer
// fire.
class QtWidgets : public ::testing::Test {
protected:
    // Must stay declared before `root`: members are initialized in declaration order, and the
    // initializer of `root` already calls `tk`.
    QtToolkit tk;
    std::shared_ptr<Window> root = tk.create_main_window();
    QWidget* window() const { return QtToolkit::widget_of(*root); }

    QtWidgets() {
        root->show();
        root->set_geometry("300x500+10+10");
    }
    // Also runs after a test that closed the window, so destroying a root that is already gone has
    // to be harmless.
    ~QtWidgets() override { root->destroy(); }
    // Handles events until the window is on screen and gives false on timeout, so callers assert
    // it before sending input or counting paints.
    bool exposed() { return QTest::qWaitForWindowExposed(window()); }
};

TEST_F(QtWidgets, WindowTakesItsTitleIconOpacityAndGeometry) {
    root->set_title("Lenvra");
    Image icon(100, 100, Mode::RGBA, Color::rgb(10, 20, 30, 255));
    root->set_icon(icon);
    root->set_opacity(0);
    EXPECT_EQ(window()->windowTitle(), "Lenvra");
    EXPECT_FALSE(window()->windowIcon().isNull());
    EXPECT_EQ(window()->windowOpacity(), 0.0);
    root->set_opacity(1.0);
    EXPECT_EQ(window()->windowOpacity(), 1.0);
    // Read as width x height + left + top: 320 by 450 with the corner at (40, 30).
    root->set_geometry("320x450+40+30");
    EXPECT_EQ(window()->size(), QSize(320, 450));
    EXPECT_EQ(window()->pos(), QPoint(40, 30));
    // A size without a position is refused rather than filled in.
    EXPECT_THROW(root->set_geometry("320x450"), std::invalid_argument);
    const ScreenSize screen = root->screen_size();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
}

TEST_F(QtWidgets, TextVariableShowsInLabelsAndEntriesAndTypingSetsIt) {
    auto frame = tk.make_frame(*root, {Side::Top, Fill::X});
    auto var = tk.make_text_var("5");
    LabelOptions bound;
    bound.var = var;
    auto label = tk.make_label(*frame, bound, {Side::Top});
    auto entry = tk.make_entry(*frame, var, {Side::Top});
    auto* l = qobject_cast<QLabel*>(QtToolkit::widget_of(*label));
    auto* e = qobject_cast<QLineEdit*>(QtToolkit::widget_of(*entry));
    ASSERT_TRUE(l && e);
    EXPECT_EQ(l->text(), "5");
    EXPECT_EQ(e->text(), "5");
    // A change from the program must reach both widgets at once; no events are handled between the
    // set and the checks.
    var->set("0.1");
    EXPECT_EQ(l->text(), "0.1");
    EXPECT_EQ(e->text(), "0.1");
    ASSERT_TRUE(exposed());
    e->setFocus();
    // The key goes in at the cursor, at the end of the text, and plain setFocus() selects nothing,
    // so "0.1" becomes "0.15" instead of being replaced by "5".
    QTest::keyClicks(e, "5");
    EXPECT_EQ(var->get(), "0.15");
    EXPECT_EQ(l->text(), "0.15");
}

TEST_F(QtWidgets, LabelTakesFontWidthAndWestAnchor) {
    LabelOptions o;
    o.text = "Comment";
    o.font = {"Arial", 16};
    o.width_chars = 25;
    o.anchor = Anchor::West;
    auto label = tk.make_label(*root, o, {Side::Top});
    auto* l = qobject_cast<QLabel*>(QtToolkit::widget_of(*label));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->font().pointSize(), 16);
    EXPECT_EQ(l->font().family(), "Arial");
    // The width is counted in characters of the label's own font: 25 times the advance of "0", so
    // it has to be measured after the font is applied.
    EXPECT_EQ(l->width(), QFontMetrics(l->font()).horizontalAdvance(QLatin1Char('0')) * 25);
    EXPECT_TRUE(l->alignment() & Qt::AlignLeft);
    // Texts are shown as they are, never as markup.
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
}

TEST_F(QtWidgets, RadioGroupFollowsItsVariableWithNoneSelectedForAnUnknownValue) {
    // Matches neither button's value, so both must start unchecked; Qt's exclusive groups would
    // otherwise tend to keep one chosen.
    auto var = tk.make_text_var("diagonal");
    auto edge = tk.make_radio_button(*root, "Edge", "edge", var, {Side::Top});
    auto center = tk.make_radio_button(*root, "Center", "center", var, {Side::Top});
    auto* e = qobject_cast<QRadioButton*>(QtToolkit::widget_of(*edge));
    auto* c = qobject_cast<QRadioButton*>(QtToolkit::widget_of(*center));
    ASSERT_TRUE(e && c);
    EXPECT_FALSE(e->isChecked());
    EXPECT_FALSE(c->isChecked());
    ASSERT_TRUE(exposed());
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_EQ(var->get(), "center");
    EXPECT_TRUE(c->isChecked());
    EXPECT_FALSE(e->isChecked());
    // Clicking the chosen button again keeps it chosen.
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_TRUE(c->isChecked());
    // The other direction: setting the variable moves the selection without a click, and the old
    // button has to let go.
    var->set("edge");
    EXPECT_TRUE(e->isChecked());
    EXPECT_FALSE(c->isChecked());
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false passes the event on, so the label still paints itself and the filter only
    // watches.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(QtWidgets, RedrawNowPaintsTheNewStatusWithoutHandlingEvents) {
    auto info_frame = tk.make_frame(*root, {Side::Top});
    auto info = tk.make_text_var("Settings");
    LabelOptions o;
    o.var = info;
    o.font = {"Arial", 16};
    auto label = tk.make_label(*info_frame, o, {Side::Top, Fill::None, false, 0, 5});
    ASSERT_TRUE(exposed());
    // Lets the paints due from first showing the window finish, so that they are not counted
    // below.
    QTest::qWait(20);
    auto* l = qobject_cast<QLabel*>(QtToolkit::widget_of(*label));
    PaintCounter counter;
    l->installEventFilter(&counter);
    info->set("Adding alignment aids...");
    // Setting the variable changes the text but paints nothing yet; the paint counted next must
    // therefore come from redraw_now().
    EXPECT_EQ(counter.paints, 0);
    info_frame->redraw_now();
    EXPECT_GE(counter.paints, 1);
    // Laid out for the new text before painting.
    EXPECT_GE(l->width(), l->sizeHint().width());
    EXPECT_EQ(l->text(), "Adding alignment aids...");
}

// A status text wider than the window (the path of a saved pattern) shows
// its beginning and its end with the middle elided, exactly as a label
// holding that shortened text would, not a middle cut off at both edges.
TEST_F(QtWidgets, StatusTextWiderThanTheWindowShowsBothEnds) {
    auto info_frame = tk.make_frame(*root, {Side::Top});
    auto info = tk.make_text_var("Settings");
    LabelOptions o;
    o.var = info;
    o.font = {"Arial", 16};
    auto label = tk.make_label(*info_frame, o, {Side::Top, Fill::None, false, 0, 5});
    ASSERT_TRUE(exposed());
    auto* l = qobject_cast<QLabel*>(QtToolkit::widget_of(*label));
    const QString saved = "Pattern saved to /home/someone/prints/2024/lenticular/pattern.tif";
    info->set(saved.toStdString());
    info_frame->redraw_now();
    // Only the drawing is shortened; the label's text stays the full path.
    EXPECT_EQ(l->text(), saved);
    const QFontMetrics metrics(l->font());
    // Guards the test's premise: if the path fitted, nothing would be elided and the comparison
    // below would prove nothing.
    ASSERT_GT(metrics.horizontalAdvance(saved), l->contentsRect().width());

    const QString shortened = metrics.elidedText(saved, Qt::ElideMiddle, l->contentsRect().width());
    EXPECT_TRUE(shortened.startsWith("Pattern saved")) << shortened.toStdString();
    EXPECT_TRUE(shortened.endsWith("pattern.tif")) << shortened.toStdString();
    // A plain label beside it, of the same size and font, showing `text`.
    std::vector<std::shared_ptr<Widget>> plain_labels;
    // Takes the picture to compare with. The size is forced to that of `l`, since the layout would
    // fit the new label to its own text and the images would differ in size. The labels are kept
    // in `plain_labels` so that their handles outlive the call.
    auto plain = [&](const QString& text) {
        LabelOptions p;
        p.text = text.toStdString();
        p.font = o.font;
        plain_labels.push_back(tk.make_label(*info_frame, p, {Side::Top}));
        auto* q = qobject_cast<QLabel*>(QtToolkit::widget_of(*plain_labels.back()));
        q->resize(l->size());
        return q->grab().toImage();
    };
    // Compares pixels, so font, alignment and elided text must all agree.
    EXPECT_EQ(l->grab().toImage(), plain(shortened));

    // A text that fits is drawn whole.
    info->set("Job completed.");
    info_frame->redraw_now();
    EXPECT_EQ(l->grab().toImage(), plain("Job completed."));

    // Lines of their own are elided each on its own: the long path, not the
    // short line under it.
    const QString two_lines = saved + "\n63 lenses";
    info->set(two_lines.toStdString());
    info_frame->redraw_now();
    // Runs events still pending, layout requests among them, before the pictures are taken.
    QApplication::processEvents();
    // Reuses `shortened` from above, which holds only while the label's contents are as wide as
    // they were then.
    EXPECT_EQ(l->grab().toImage(), plain(shortened + "\n63 lenses"));
}

TEST_F(QtWidgets, DestroyingAFrameDestroysItsContentsOnce) {
    auto frame = tk.make_frame(*root, {Side::Top});
    auto button = tk.make_button(*frame, "Quit", [] {}, {Side::Left});
    // A QPointer turns null when its widget is deleted, where a raw pointer would dangle.
    QPointer<QWidget> f = QtToolkit::widget_of(*frame);
    QPointer<QWidget> b = QtToolkit::widget_of(*button);
    ASSERT_TRUE(f && b);
    EXPECT_NE(frame->handle(), nullptr);
    frame->destroy();
    EXPECT_FALSE(frame->exists());
    EXPECT_FALSE(button->exists());
    EXPECT_EQ(frame->handle(), nullptr);
    // No events run after destroy(), so the widgets must be deleted within the call; a deletion
    // left to the event loop would fail here.
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(b.isNull());
    // Destroying again is harmless, for the frame and for a button that went with it.
    frame->destroy();
    button->destroy();
    // A destroyed frame cannot take new widgets: a logic_error, not a widget without a parent.
    EXPECT_THROW(tk.make_label(*frame, {}, {Side::Top}), std::logic_error);
}

TEST_F(QtWidgets, WaitEndsWhenAHandlerDestroysTheFrame) {
    auto frame = tk.make_frame(*root, {Side::Bottom, Fill::X, false, 5, 5});
    bool clicked = false;
    // The handler holds the frame weakly: a shared pointer kept by a button inside the frame could
    // keep its own ancestor alive.
    const std::weak_ptr<Container> weak = frame;
    tk.make_button(*frame, "Submit", [&clicked, weak] {
        clicked = true;
        // Destroys the button whose click is still being handled, so the toolkit has to survive
        // losing the sender in mid-call.
        if (auto f = weak.lock()) f->destroy();
    }, {Side::Right});
    UserDriver user;
    // Queued before the wait, which blocks this function until the frame is gone. Giving false
    // makes the driver try again at its next tick, 10 ms later.
    user.then([] {
        auto* b = testing::visible_with_text<QPushButton>("Submit");
        if (!b) return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    });
    tk.wait_destroyed(*frame);
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(frame->exists());
    EXPECT_TRUE(root->exists());
    // Waiting for a widget that is gone returns at once.
    tk.wait_destroyed(*frame);
}

TEST_F(QtWidgets, ClosingTheWindowEndsTheWait) {
    auto frame = tk.make_frame(*root, {Side::Bottom});
    UserDriver user;
    user.then([this] {
        if (!window()->isVisible()) return false;
        // Closing the main window takes the frame with it, which is what ends the wait on the
        // frame.
        window()->close();
        return true;
    });
    tk.wait_destroyed(*frame);
    EXPECT_FALSE(frame->exists());
    EXPECT_FALSE(root->exists());
}

TEST_F(QtWidgets, FailingHandlerEndsTheWaitWithItsFailure) {
    auto frame = tk.make_frame(*root, {Side::Bottom});
    tk.make_button(*frame, "Go", [] { throw std::runtime_error("handler failed"); }, {Side::Left});
    UserDriver user;
    user.then([] {
        auto* b = testing::visible_with_text<QPushButton>("Go");
        if (!b) return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    });
    // Qt does not support exceptions thrown through its signal delivery, so the failure has to be
    // carried to the wait and thrown from there with its type intact.
    EXPECT_THROW(tk.wait_destroyed(*frame), std::runtime_error);
    // The failure ends only the wait; the frame stays until its owner destroys it.
    EXPECT_TRUE(frame->exists());
}

TEST_F(QtWidgets, ForeignTextVariablesAreRefused) {
    // Fulfils the interface but does not come from make_text_var, so the toolkit cannot bind it to
    // a widget and must say so.
    struct Plain : TextVar {
        std::string get() const override { return ""; }
        void set(const std::string&) override {}
    };
    EXPECT_THROW(tk.make_entry(*root, std::make_shared<Plain>(), {Side::Top}), std::logic_error);
}

}  // namespace
}  // namespace lenvra::toolkit::qt
