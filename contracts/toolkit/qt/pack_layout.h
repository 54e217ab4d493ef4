// A packer layout for Qt widgets: each widget takes a parcel at one side of
// the space still free, in the order added (see toolkit/window_toolkit.h).
// The parent asks for just the room its widgets ask for, so a frame shrinks
// around its contents the way the form expects.
#pragma once

#include <QLayout>
#include <QList>

#include "toolkit/window_toolkit.h"

namespace lenvra::toolkit::qt {

class PackLayout : public QLayout {
public:
    explicit PackLayout(QWidget* parent = nullptr);
    ~PackLayout() override;

    void add(QWidget* widget, const Placement& at);

    // The widgets in the order they appear: those at the top and left in the
    // order added, then those at the bottom and right in the reverse order,
    // since those stack inward.
    QList<QWidget*> widgets_in_reading_order() const;

    void addItem(QLayoutItem* item) override;  // placed at the top
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Slot {
        QLayoutItem* item;
        Placement at;
    };
    QList<Slot> slots_;
};

}  // namespace lenvra::toolkit::qt
