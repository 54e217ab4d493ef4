// The packer layout: parcels taken from the free space side by side, in the
// order the widgets were placed.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "toolkit/qt/pack_layout.h"

namespace lenvra::toolkit::qt {
namespace {

// A widget that asks for a given size and can be stretched.
class Sized : public QWidget {
public:
    Sized(QWidget* parent, QSize hint) : QWidget(parent), hint_(hint) {}
    // A plain QWidget without a layout has no valid size hint, so the layout would have nothing to
    // compute from.
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

// The parent owns the new widget and deletes it with the box, so the tests keep plain pointers.
QWidget* sized(QWidget* parent, int w, int h) { return new Sized(parent, {w, h}); }

TEST(PackLayout, BottomWidgetsStackUpwardAndTopOnesDownward) {
    QWidget box;
    auto* layout = new PackLayout(&box);
    QWidget* a = sized(&box, 50, 20);
    QWidget* b = sized(&box, 50, 30);
    QWidget* c = sized(&box, 50, 40);
    QWidget* d = sized(&box, 50, 10);
    layout->add(a, {Side::Top});
    layout->add(b, {Side::Bottom});
    layout->add(c, {Side::Bottom});
    layout->add(d, {Side::Top, Fill::X, false, 0, 5});
    // Stacked heights add up, with d's padding counted on both sides: 20 + 30 + 40 + (10 + 2 * 5)
    // = 110. The width is the widest request, not a sum.
    EXPECT_EQ(layout->sizeHint(), QSize(50, 110));
    layout->setGeometry(QRect(0, 0, 200, 300));
    EXPECT_EQ(a->geometry(), QRect(75, 0, 50, 20));
    EXPECT_EQ(b->geometry(), QRect(75, 270, 50, 30));
    EXPECT_EQ(c->geometry(), QRect(75, 230, 50, 40));
    // d comes last but still goes directly below a: 20 + 5 of padding gives y = 25. Fill::X widens
    // it to the full 200, while the others keep 50 and are centred at (200 - 50) / 2 = 75.
    EXPECT_EQ(d->geometry(), QRect(0, 25, 200, 10));
}

TEST(PackLayout, RowWithAnExpandingEntryBetweenLeftAndRightWidgets) {
    QWidget box;
    auto* layout = new PackLayout(&box);
    QWidget* label = sized(&box, 50, 20);
    QWidget* entry = sized(&box, 30, 20);
    QWidget* button = sized(&box, 40, 20);
    layout->add(label, {Side::Left});
    layout->add(entry, {Side::Left, Fill::X, true});
    layout->add(button, {Side::Right, Fill::None, false, 5, 0});
    EXPECT_EQ(layout->sizeHint(), QSize(50 + 30 + 50, 20));
    layout->setGeometry(QRect(0, 0, 300, 20));
    EXPECT_EQ(label->geometry(), QRect(0, 0, 50, 20));
    // The entry grows by what all three leave over, 300 - 130 = 170, so 30 becomes 200. The
    // button's parcel of 40 + 2 * 5, placed later, keeps its room.
    EXPECT_EQ(entry->geometry(), QRect(50, 0, 200, 20));
    EXPECT_EQ(button->geometry(), QRect(255, 0, 40, 20));
}

TEST(PackLayout, WestAnchorAndPaddingPlaceWithinTheParcel) {
    QWidget box;
    auto* layout = new PackLayout(&box);
    QWidget* first = sized(&box, 40, 10);
    QWidget* second = sized(&box, 60, 10);
    layout->add(first, {Side::Top, Fill::None, false, 0, 0, Anchor::West});
    layout->add(second, {Side::Top, Fill::None, false, 7, 3, Anchor::West});
    EXPECT_EQ(layout->sizeHint(), QSize(74, 26));
    layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 40, 10));
    // West keeps the left edge but not past the padding: x = 7, and y = 10 + 3 below the first
    // parcel.
    EXPECT_EQ(second->geometry(), QRect(7, 13, 60, 10));
}

TEST(PackLayout, HiddenWidgetsTakeNoRoomAndTooLittleRoomShrinksTheLast) {
    QWidget box;
    auto* layout = new PackLayout(&box);
    QWidget* gone = sized(&box, 50, 50);
    QWidget* a = sized(&box, 50, 60);
    QWidget* b = sized(&box, 50, 60);
    layout->add(gone, {Side::Top});
    layout->add(a, {Side::Top});
    layout->add(b, {Side::Top});
    // The box is never shown, so none of its children is visible; the explicit hide() is what sets
    // this one apart.
    gone->hide();
    layout->setGeometry(QRect(0, 0, 50, 100));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 50, 60));
    EXPECT_EQ(b->geometry().top(), 60);
    EXPECT_EQ(b->geometry().height(), 40);
}

TEST(PackLayout, DeletedWidgetsLeaveTheLayout) {
    QWidget box;
    auto* layout = new PackLayout(&box);
    QWidget* a = sized(&box, 50, 20);
    QWidget* b = sized(&box, 50, 20);
    layout->add(a, {Side::Top});
    layout->add(b, {Side::Top});
    delete a;
    // Deleting the widget is enough, with no call to the layout; b then starts at 0 instead of 20.
    EXPECT_EQ(layout->count(), 1);
    layout->setGeometry(QRect(0, 0, 50, 100));
    EXPECT_EQ(b->geometry().top(), 0);
}

}  // namespace
}  // namespace lenvra::toolkit::qt
