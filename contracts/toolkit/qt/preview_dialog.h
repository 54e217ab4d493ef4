// The Qt form of the preview screen (toolkit/preview_screen.h): a modal
// dialog sized to the screen it opens on, so that it fits a 1024 x 600 one,
// whose picture area shows what the screen's `render` gives, pixel for pixel
// (a device pixel each), and the print 1:1 around a clicked point.
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <exception>

#include "toolkit/preview_screen.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace lenvra::toolkit::qt {

// The image as a QImage of the same pixels (grey, RGB or RGBA).
QImage to_qimage(const Image& image);

class PreviewDialog;

// The picture area: the rendered picture centred, or a text in its place;
// 1:1, the print's pixels around a point. A click, or Z, switches.
class PreviewPicture : public QWidget {
public:
    explicit PreviewPicture(PreviewDialog& dialog);
    // The room for a picture, in device pixels.
    QSize room() const;
    void show_picture(const QImage& picture);
    void show_text(const QString& text);
    // The print 1:1 around (x, y) of the print, or the fitted picture again.
    void show_one_to_one(double x, double y);
    void show_fitted();
    bool one_to_one() const { return one_to_one_; }
    // Where the picture (fitted or 1:1) lies in the widget, logical pixels.
    QRectF picture_rect() const;
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    // The point of the print under a position in the widget.
    QPointF print_point(const QPointF& at) const;
    void toggle_at(const QPointF& at);

    PreviewDialog& dialog_;
    QImage fitted_;   // the last picture rendered
    QImage picture_;  // what is shown: fitted_, or the 1:1 crop
    QString text_;
    bool one_to_one_ = false;
    QPointF centre_;  // of the 1:1 view, in print pixels
};

class PreviewDialog : public QDialog {
public:
    PreviewDialog(QWidget* parent, const PreviewScreen& screen);
    const PreviewScreen& description() const { return screen_; }
    // Renders the picture for the controls' state and the room.
    void render();
    // Moves the view slider by `steps`, showing the sheet.
    void step_view(int steps);
    // A failure of `render` other than a pitch it cannot show: the dialog
    // closes, and the caller rethrows it.
    std::exception_ptr failure() const { return failure_; }

    PreviewPicture* picture() const { return picture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update_caption();

    PreviewScreen screen_;
    PreviewPicture* picture_ = nullptr;
    QRadioButton* show_print_ = nullptr;
    QRadioButton* show_sheet_ = nullptr;
    QLineEdit* pitch_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* caption_ = nullptr;
    std::exception_ptr failure_;
};

}  // namespace lenvra::toolkit::qt
