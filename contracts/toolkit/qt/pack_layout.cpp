#include "toolkit/qt/pack_layout.h"

#include <QWidget>
#include <algorithm>

namespace lenvra::toolkit::qt {

namespace {

bool vertical(Side s) { return s == Side::Top || s == Side::Bottom; }

}  // namespace

PackLayout::PackLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

PackLayout::~PackLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void PackLayout::add(QWidget* widget, const Placement& at) {
    addChildWidget(widget);
    slots_.append({new QWidgetItem(widget), at});
    invalidate();
}

QList<QWidget*> PackLayout::widgets_in_reading_order() const {
    QList<QWidget*> first, last;
    for (const Slot& s : slots_) {
        QWidget* w = s.item->widget();
        if (!w) continue;
        if (s.at.side == Side::Top || s.at.side == Side::Left)
            first.append(w);
        else
            last.prepend(w);
    }
    return first + last;
}

void PackLayout::addItem(QLayoutItem* item) { slots_.append({item, Placement{}}); }

int PackLayout::count() const { return static_cast<int>(slots_.size()); }

QLayoutItem* PackLayout::itemAt(int index) const {
    return index >= 0 && index < slots_.size() ? slots_[index].item : nullptr;
}

QLayoutItem* PackLayout::takeAt(int index) {
    if (index < 0 || index >= slots_.size()) return nullptr;
    return slots_.takeAt(index).item;
}

Qt::Orientations PackLayout::expandingDirections() const { return {}; }

// The room the widgets ask for: parcels at the top or bottom add their
// heights and must fit beside what the left and right parcels before them
// took, and the other way round.
QSize PackLayout::sizeHint() const {
    int width = 0, height = 0, max_width = 0, max_height = 0;
    for (const Slot& s : slots_) {
        if (s.item->isEmpty()) continue;
        const QSize req = s.item->sizeHint();
        const int w = req.width() + 2 * s.at.padx;
        const int h = req.height() + 2 * s.at.pady;
        if (vertical(s.at.side)) {
            max_width = std::max(max_width, w + width);
            height += h;
        } else {
            max_height = std::max(max_height, h + height);
            width += w;
        }
    }
    return {std::max(max_width, width), std::max(max_height, height)};
}

// Frames shrink below what they ask for rather than hold their window open:
// the program sizes its window itself.
QSize PackLayout::minimumSize() const { return {0, 0}; }

void PackLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    int cx = rect.x(), cy = rect.y(), cw = rect.width(), ch = rect.height();

    // The extra room an expanding parcel gets: the free room left after
    // every later parcel has what it asks for, shared among the expanding
    // ones on the same axis, but never more than a later parcel across the
    // axis leaves.
    auto expansion = [&](int from, bool along_y) {
        int cavity = along_y ? ch : cw;
        int min_expand = cavity, n_expand = 0;
        for (int i = from; i < slots_.size(); ++i) {
            const Slot& s = slots_[i];
            if (s.item->isEmpty()) continue;
            const QSize req = s.item->sizeHint();
            const int size = along_y ? req.height() + 2 * s.at.pady : req.width() + 2 * s.at.padx;
            if (vertical(s.at.side) != along_y) {
                if (n_expand > 0) min_expand = std::min(min_expand, (cavity - size) / n_expand);
            } else {
                cavity -= size;
                if (s.at.expand) ++n_expand;
            }
        }
        if (n_expand > 0) min_expand = std::min(min_expand, cavity / n_expand);
        return std::max(min_expand, 0);
    };

    for (int i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.item->isEmpty()) continue;
        const QSize req = s.item->sizeHint();
        int fx, fy, fw, fh;  // the parcel
        if (vertical(s.at.side)) {
            fw = cw;
            fh = req.height() + 2 * s.at.pady;
            if (s.at.expand) fh += expansion(i, true);
            ch -= fh;
            if (ch < 0) {
                fh += ch;
                ch = 0;
            }
            fx = cx;
            if (s.at.side == Side::Top) {
                fy = cy;
                cy += fh;
            } else {
                fy = cy + ch;
            }
        } else {
            fh = ch;
            fw = req.width() + 2 * s.at.padx;
            if (s.at.expand) fw += expansion(i, false);
            cw -= fw;
            if (cw < 0) {
                fw += cw;
                cw = 0;
            }
            fy = cy;
            if (s.at.side == Side::Left) {
                fx = cx;
                cx += fw;
            } else {
                fx = cx + cw;
            }
        }
        // The widget within its parcel.
        const bool fill_x = s.at.fill == Fill::X || s.at.fill == Fill::Both;
        const bool fill_y = s.at.fill == Fill::Y || s.at.fill == Fill::Both;
        int w = req.width(), h = req.height();
        if (fill_x || w > fw - 2 * s.at.padx) w = std::max(fw - 2 * s.at.padx, 0);
        if (fill_y || h > fh - 2 * s.at.pady) h = std::max(fh - 2 * s.at.pady, 0);
        const int x = s.at.anchor == Anchor::West ? fx + s.at.padx : fx + (fw - w) / 2;
        const int y = fy + (fh - h) / 2;
        s.item->setGeometry(QRect(x, y, w, h));
    }
}

}  // namespace lenvra::toolkit::qt
