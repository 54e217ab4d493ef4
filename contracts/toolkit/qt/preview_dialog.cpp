/*
 * Runs a modal preview whose picture is asked of the caller anew when the room or the controls
 * change. PreviewDialog::render packs the controls' state and the picture area's room into a
 * request, and hands the resulting picture, or the text of a std::invalid_argument, to
 * PreviewPicture. PreviewPicture keeps that as the fitted view and switches to a crop of the print
 * without calling the caller. The constructor does not render: the first picture comes with the
 * first resize event. Another exception is stored, closes the dialog and is rethrown by
 * show_preview after exec returns.
 */
#include "toolkit/qt/preview_dialog.h"

#include <QBoxLayout>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "image/ops.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/qt/qt_toolkit.h"

namespace lenvra::toolkit::qt {

// CMYK goes through screen_rgb first, as the formats used here are grey, RGB and RGBA; other modes
// are read in place, without a copy.
QImage to_qimage(const Image& shown) {
    const Image rgb = shown.mode() == Mode::CMYK ? screen_rgb(shown) : Image();
    const Image& image = shown.mode() == Mode::CMYK ? rgb : shown;
    const QImage::Format format = image.mode() == Mode::L     ? QImage::Format_Grayscale8
                                  : image.mode() == Mode::RGB ? QImage::Format_RGB888
                                                              : QImage::Format_RGBA8888;
    QImage out(image.width(), image.height(), format);
    for (int y = 0; y < image.height(); ++y) std::memcpy(out.scanLine(y), image.row(y), image.row_bytes());
    return out;
}

// ---- the picture area ---------------------------------------------------

PreviewPicture::PreviewPicture(PreviewDialog& dialog) : dialog_(dialog) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
}

// Rounded down so that a picture of this size never exceeds the widget: 801 logical pixels at a
// ratio of 1.25 are 1001.25, giving 1001.
QSize PreviewPicture::room() const {
    const qreal dpr = devicePixelRatioF();
    return {static_cast<int>(std::floor(width() * dpr)), static_cast<int>(std::floor(height() * dpr))};
}

void PreviewPicture::show_picture(const QImage& picture) {
    fitted_ = picture;
    // With the ratio set, the painter maps one picture pixel to one device pixel instead of
    // scaling the picture up on a dense screen.
    fitted_.setDevicePixelRatio(devicePixelRatioF());
    text_.clear();
    one_to_one_ = false;
    picture_ = fitted_;
    update();
}

void PreviewPicture::show_text(const QString& text) {
    fitted_ = picture_ = QImage();
    text_ = text;
    one_to_one_ = false;
    update();
}

// Leaves fitted_ and text_ alone, so that show_fitted can bring back what was there before.
void PreviewPicture::show_one_to_one(double x, double y) {
    const Image* print = dialog_.description().print;
    if (!print || print->empty()) return;
    const QSize r = room();
    const int w = std::min(r.width(), print->width()), h = std::min(r.height(), print->height());
    // Keeps the crop inside the print. With 400 of 1000 pixels shown, a centre of 100 would start
    // at -100 and is moved to 0; a centre of 950 would start at 750 and is moved to 600. The upper
    // bound is not negative because w and h are at most the print's size.
    const auto start = [](double centre, int size, int whole) {
        return static_cast<std::int64_t>(std::clamp<double>(std::floor(centre - size / 2.0), 0, whole - size));
    };
    const std::int64_t left = start(x, w, print->width()), top = start(y, h, print->height());
    // The centre of the crop after clamping, not the point asked for: in the example above 200 and
    // 800.
    centre_ = QPointF(left + w / 2.0, top + h / 2.0);
    picture_ = to_qimage(crop(*print, {left, top, left + w, top + h}));
    picture_.setDevicePixelRatio(devicePixelRatioF());
    one_to_one_ = true;
    update();
}

// After a rendering that gave a text, fitted_ is null and paintEvent draws text_ again.
void PreviewPicture::show_fitted() {
    one_to_one_ = false;
    picture_ = fitted_;
    update();
}

QRectF PreviewPicture::picture_rect() const {
    const QSizeF size = QSizeF(picture_.size()) / devicePixelRatioF();
    return {QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size};
}

// Needs a print, and outside the 1:1 view a picture that is not null, since it divides by the
// picture's size; toggle_at checks both. For a print 2000 wide shown 500 wide from x = 50, a click
// at 175 gives 125 / 500 * 2000 = 500.
QPointF PreviewPicture::print_point(const QPointF& at) const {
    const Image* print = dialog_.description().print;
    const QRectF rect = picture_rect();
    // At 1:1 a device pixel is a print pixel, so the logical offset from the middle only needs the
    // device pixel ratio.
    if (one_to_one_) return centre_ + (at - rect.center()) * devicePixelRatioF();
    return {(at.x() - rect.left()) / rect.width() * print->width(),
            (at.y() - rect.top()) / rect.height() * print->height()};
}

void PreviewPicture::toggle_at(const QPointF& at) {
    if (one_to_one_) {
        show_fitted();
        return;
    }
    if (picture_.isNull() || !dialog_.description().print) return;
    const QPointF p = print_point(at);
    show_one_to_one(p.x(), p.y());
}

void PreviewPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (!picture_.isNull()) {
        painter.drawImage(picture_rect().topLeft(), picture_);
    } else if (!text_.isEmpty()) {
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, text_);
    }
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void PreviewPicture::resizeEvent(QResizeEvent*) {
    // A new room: a new picture, and the 1:1 view kept around its point.
    const bool was_one_to_one = one_to_one_;
    // Both are read before rendering, because show_picture and show_text end the 1:1 view.
    const QPointF centre = centre_;
    dialog_.render();
    if (was_one_to_one) show_one_to_one(centre.x(), centre.y());
}

void PreviewPicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    toggle_at(event->position());
}

void PreviewPicture::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Z: {
            // Around the point under the pointer when it is on the picture,
            // else around the picture's centre.
            const QPointF pointer = mapFromGlobal(QCursor::pos());
            toggle_at(picture_rect().contains(pointer) ? pointer : picture_rect().center());
            return;
        }
        // Escape leaves the 1:1 view first; in the fitted view it is passed on and reaches
        // QDialog, which rejects.
        case Qt::Key_Escape:
            if (one_to_one_) {
                show_fitted();
                return;
            }
            break;
        case Qt::Key_Left: dialog_.step_view(-1); return;
        case Qt::Key_Right: dialog_.step_view(1); return;
        default: break;
    }
    QWidget::keyPressEvent(event);
}

// ---- the dialog ----------------------------------------------------------

PreviewDialog::PreviewDialog(QWidget* parent, const PreviewScreen& screen) : QDialog(parent), screen_(screen) {
    setWindowTitle(to_qstring(screen.title));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    picture_ = new PreviewPicture(*this);
    layout->addWidget(picture_, 1);

    auto* facts = new QHBoxLayout;
    facts->addWidget(new QLabel(to_qstring(screen.size_text)));
    facts->addStretch(1);
    if (!screen.note.empty()) facts->addWidget(new QLabel(to_qstring(screen.note)));
    layout->addLayout(facts);

    QWidget* last = picture_;
    // Call it only after the row's layout has been added to the dialog's: until then the widgets
    // have no common window, which setTabOrder requires.
    const auto chain = [&last](QWidget* next) {
        QWidget::setTabOrder(last, next);
        last = next;
    };
    if (!screen.pitch_label.empty()) {
        auto* sheet = new QHBoxLayout;
        show_print_ = new QRadioButton(QStringLiteral("The print"));
        show_sheet_ = new QRadioButton(QStringLiteral("Through a sheet"));
        show_print_->setChecked(true);
        sheet->addWidget(show_print_);
        sheet->addWidget(show_sheet_);
        sheet->addStretch(1);
        auto* label = new QLabel(to_qstring(screen.pitch_label));
        pitch_ = new QLineEdit(to_qstring(screen.pitch_text));
        pitch_->setMaximumWidth(120);
        label->setBuddy(pitch_);
        pitch_->installEventFilter(this);
        sheet->addWidget(label);
        sheet->addWidget(pitch_);
        layout->addLayout(sheet);
        // The two buttons exclude each other, so listening to this one alone renders once per
        // switch.
        connect(show_sheet_, &QRadioButton::toggled, this, [this] { render(); });
        chain(show_print_);
        chain(show_sheet_);
        chain(pitch_);
    }
    if (screen.views >= 2) {
        auto* views = new QHBoxLayout;
        views->addWidget(new QLabel(QStringLiteral("View")));
        slider_ = new QSlider(Qt::Horizontal);
        slider_->setRange(0, screen.views - 1);
        slider_->setPageStep(1);
        slider_->setTickPosition(QSlider::TicksBelow);
        views->addWidget(slider_, 1);
        caption_ = new QLabel;
        // Room kept for a long caption, so that the slider does not change its length as the views
        // go by.
        caption_->setMinimumWidth(caption_->fontMetrics().horizontalAdvance(QStringLiteral("View 000 of 000 (frame 000)")));
        views->addWidget(caption_);
        layout->addLayout(views);
        // Renders once either way: checking the sheet button renders through its toggled signal,
        // and when it is already on, or there is no sheet row, render is called directly.
        connect(slider_, &QSlider::valueChanged, this, [this] {
            update_caption();
            if (show_sheet_ && !show_sheet_->isChecked())
                show_sheet_->setChecked(true);  // renders
            else
                render();
        });
        update_caption();
        chain(slider_);
    }

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* save = new QPushButton(to_qstring(screen.accept_label));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(new QLabel(QString::fromUtf8(
        screen.views >= 2 ? "Click the picture or press Z: 1:1 there. \u2190 \u2192: the views."
                          : "Click the picture or press Z: 1:1 there.")));
    buttons->addStretch(1);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    chain(cancel);
    chain(save);

    // As large as the screen it opens on allows, within a frame's margins.
    const QScreen* on = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect avail = on ? on->availableGeometry() : QRect(0, 0, 1024, 600);
    // On a 1024 x 600 screen this gives 1000 x 552; on a large one it stops at 1100 x 800.
    resize(std::min(1100, avail.width() - 24), std::min(800, avail.height() - 48));
    picture_->setFocus(Qt::OtherFocusReason);
}

// `view_caption` gets the view counted from 0; the text used without it counts from 1, so view 0
// of 12 reads "View 1 of 12".
void PreviewDialog::update_caption() {
    if (!caption_) return;
    const int view = slider_->value();
    caption_->setText(to_qstring(screen_.view_caption ? screen_.view_caption(view)
                                                      : "View " + std::to_string(view + 1) + " of " +
                                                            std::to_string(screen_.views)));
}

// The slider holds the value within its range; at either end it does not change, so valueChanged
// is not emitted and nothing is rendered.
void PreviewDialog::step_view(int steps) {
    if (slider_) slider_->setValue(slider_->value() + steps);
}

void PreviewDialog::render() {
    const QSize room = picture_->room();
    // After a failure the caller's `render` is not called again, even if events still arrive while
    // the dialog closes.
    if (room.width() < 1 || room.height() < 1 || !screen_.render || failure_) return;
    PreviewRequest request;
    request.through_sheet = show_sheet_ && show_sheet_->isChecked();
    request.view = slider_ ? slider_->value() : 0;
    request.pitch = pitch_ ? to_string(pitch_->text()) : std::string();
    request.width = room.width();
    request.height = room.height();
    try {
        picture_->show_picture(to_qimage(screen_.render(request)));
    } catch (const std::invalid_argument& cannot) {
        picture_->show_text(QString::fromUtf8(cannot.what()));
    } catch (...) {
        // Exceptions must not cross Qt's event delivery: the dialog ends
        // and show_preview rethrows.
        failure_ = std::current_exception();
        reject();
    }
}

bool PreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // Return in the pitch field shows the sheet at that pitch; it does not
    // press Save.
    if (watched == pitch_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Setting a button that is already checked emits no toggled signal, hence the direct
            // call. Typing alone renders nothing; the field's text is read at the next rendering.
            if (show_sheet_->isChecked())
                render();
            else
                show_sheet_->setChecked(true);  // renders
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

PreviewAnswer QtToolkit::show_preview(const void* parent, const PreviewScreen& screen) {
    PreviewDialog dialog(parent_widget(parent), screen);
    const int result = dialog.exec();
    // Checked before the result, since a failure also ends in reject and would otherwise be taken
    // for Cancel.
    if (dialog.failure()) std::rethrow_exception(dialog.failure());
    return result == QDialog::Accepted ? PreviewAnswer::Save : PreviewAnswer::Cancel;
}

}  // namespace lenvra::toolkit::qt
