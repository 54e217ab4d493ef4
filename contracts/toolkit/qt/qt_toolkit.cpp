#include "toolkit/qt/qt_toolkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <clocale>
#include <stdexcept>

#include "toolkit/qt/interface_font.h"
#include "toolkit/qt/pack_layout.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/toolkit_rules.h"

namespace lenvra::toolkit::qt {

namespace {

// Set on a widget that was destroyed through the contract: it is hidden at
// once and deleted as soon as no handler of it can be running.
constexpr const char* kDestroyed = "lenvra_destroyed";

bool alive(const QWidget* w) {
    if (!w) return false;
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->property(kDestroyed).toBool()) return false;
    return true;
}

void mark_destroyed(QWidget* w) {
    w->setProperty(kDestroyed, true);
    w->hide();
    w->deleteLater();
}

// The packer that places the children of the main window, a frame or a
// scroll frame's contents; nullptr for any other widget.
PackLayout* pack_layout_of(QWidget* w) {
    if (!w) return nullptr;
    if (auto* area = qobject_cast<QScrollArea*>(w)) w = area->widget();
    return w ? dynamic_cast<PackLayout*>(w->layout()) : nullptr;
}

// The widgets under `container` that Tab stops at, in the order the window
// reads them; frames are entered where they stand.
void collect_tab_stops(QWidget* container, QList<QWidget*>& stops) {
    const PackLayout* layout = pack_layout_of(container);
    if (!layout) return;
    for (QWidget* w : layout->widgets_in_reading_order()) {
        if (!alive(w)) continue;
        if (pack_layout_of(w))
            collect_tab_stops(w, stops);
        else if (w->focusPolicy() & Qt::TabFocus)
            stops.append(w);
    }
}

// Tab goes through the window as it reads, not in the order the widgets
// were made (the job form makes its buttons first).
void order_tabs(QWidget* window) {
    QList<QWidget*> stops;
    collect_tab_stops(window, stops);
    for (qsizetype i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

// What a scroll frame holds. It may be made no shorter than its widgets ask
// for, so that the scroll area scrolls rather than squeezes them, and it
// tells the scroll area when that height changes.
class ScrollContents : public QWidget {
public:
    QSize minimumSizeHint() const override { return {0, layout() ? layout()->sizeHint().height() : 0}; }

protected:
    bool event(QEvent* e) override {
        const bool done = QWidget::event(e);
        if (e->type() == QEvent::LayoutRequest)
            for (QWidget* p = parentWidget(); p; p = p->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(p)) {
                    area->updateGeometry();
                    break;
                }
        return done;
    }
};

// A frame that scrolls up and down. It asks for the whole size of its
// contents (a QScrollArea asks for a few hundred pixels at most), takes no
// focus itself, and brings a widget in it that takes the focus into view.
class ScrollFrame : public QScrollArea {
public:
    ScrollFrame() {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        auto* contents = new ScrollContents;
        new PackLayout(contents);
        setWidget(contents);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && widget() && widget()->isAncestorOf(now)) bring_into_view(now);
        });
    }
    QSize sizeHint() const override {
        const QWidget* contents = widget();
        return contents && contents->layout() ? contents->layout()->sizeHint() : QSize();
    }

private:
    // Scrolls the least that shows all of `w` and a little room around it.
    // (ensureWidgetVisible shows only an entry's text cursor.)
    void bring_into_view(QWidget* w) {
        constexpr int kRoom = 5;
        const int top = w->mapTo(widget(), QPoint(0, 0)).y() - kRoom;
        const int bottom = top + w->height() + 2 * kRoom;
        QScrollBar* bar = verticalScrollBar();
        const int shown = viewport()->height();
        if (top < bar->value())
            bar->setValue(top);
        else if (bottom > bar->value() + shown)
            bar->setValue(bottom - shown);
    }
};

// A label that shows a text variable (the status text). A line wider than
// the label, a long path say, is drawn with its middle elided, so that its
// beginning and its end show, instead of a middle cut off at both edges; the
// whole text is its tooltip. Each line of a text of several lines is elided
// on its own. What it asks for is still the whole text.
class VariableLabel : public QLabel {
protected:
    void paintEvent(QPaintEvent* event) override {
        const QRect room = contentsRect();
        const QFontMetrics metrics(font());
        if (!too_wide(metrics, room.width())) {
            QLabel::paintEvent(event);
            return;
        }
        QStringList lines = text().split(QLatin1Char('\n'));
        for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideMiddle, room.width());
        QPainter painter(this);
        style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()),
                              palette(), isEnabled(), lines.join(QLatin1Char('\n')), foregroundRole());
    }
    bool event(QEvent* e) override {
        if (e->type() != QEvent::ToolTip) return QLabel::event(e);
        if (too_wide(QFontMetrics(font()), contentsRect().width()))
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }

private:
    bool too_wide(const QFontMetrics& metrics, int width) const {
        for (const QString& line : text().split(QLatin1Char('\n')))
            if (metrics.horizontalAdvance(line) > width) return true;
        return false;
    }
};

// The text variable behind labels, entries and radio buttons: setting it
// shows the text in every widget bound to it.
class QtTextVar : public TextVar {
public:
    using Listener = std::function<void(const std::string&)>;
    explicit QtTextVar(std::string value) : value_(std::move(value)) {}
    std::string get() const override { return value_; }
    void set(const std::string& text) override { set_from(0, text); }
    // Sets the value and tells every widget but the one it came from.
    void set_from(int source, const std::string& text) {
        value_ = text;
        const auto listeners = listeners_;  // a listener may unbind
        for (const auto& [id, show] : listeners)
            if (id != source) show(value_);
    }
    int listen(Listener show) {
        listeners_.emplace_back(++last_id_, std::move(show));
        return last_id_;
    }
    void unlisten(int id) {
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                        [id](const auto& l) { return l.first == id; }),
                         listeners_.end());
    }

private:
    std::string value_;
    std::vector<std::pair<int, Listener>> listeners_;
    int last_id_ = 0;
};

std::shared_ptr<QtTextVar> qt_var(const std::shared_ptr<TextVar>& var) {
    auto v = std::dynamic_pointer_cast<QtTextVar>(var);
    if (!v) throw std::logic_error("Qt widgets bind only text variables made by the Qt toolkit");
    return v;
}

// Shows the variable in the widget now and at every change, for the
// widget's life; gives the binding's id.
int bind_var(QWidget* widget, const std::shared_ptr<QtTextVar>& var, QtTextVar::Listener show) {
    show(var->get());
    const int id = var->listen(std::move(show));
    QObject::connect(widget, &QObject::destroyed, [var, id] { var->unlisten(id); });
    return id;
}

struct QtHandleBase {
    QtToolkit* tk = nullptr;
    QPointer<QWidget> w;
};

template <class Base>
class QtHandle : public Base, public QtHandleBase {
public:
    QtHandle(QtToolkit& toolkit, QWidget* widget) : QtHandleBase{&toolkit, widget} {}
    void destroy() override {
        if (!alive(w)) return;
        mark_destroyed(w);
        tk->flush_destroyed();
    }
    bool exists() const override { return alive(w); }
    const void* handle() const override { return alive(w) ? w.data() : nullptr; }
    void take_focus() override {
        if (alive(w)) w->setFocus(Qt::OtherFocusReason);
    }
};

template <class Base>
class QtContainer : public QtHandle<Base> {
public:
    using QtHandle<Base>::QtHandle;
    // Lays out and paints the frame at once, without handling input, so a
    // status text shows while the program computes.
    void redraw_now() override {
        if (!alive(this->w)) return;
        // A longer text may need a wider frame: lay out the whole window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (QLayout* layout = this->w->window()->layout()) {
            layout->invalidate();
            layout->activate();
        }
        this->w->repaint();
    }
    void update() override {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        this->tk->flush_destroyed();
    }
};

// The main window: closing it through the window manager destroys it, which
// ends whatever wait is under way.
class MainWindowWidget : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (!property(kDestroyed).toBool()) mark_destroyed(this);
    }
};

class QtWindow : public QtContainer<Window> {
public:
    using QtContainer<Window>::QtContainer;
    void set_opacity(double opacity) override {
        if (alive(w)) w->setWindowOpacity(opacity);
    }
    void raise() override {
        if (alive(w)) w->raise();
    }
    void set_title(const std::string& title) override {
        if (alive(w)) w->setWindowTitle(to_qstring(title));
    }
    void set_icon(const Image& image) override {
        if (!alive(w) || image.empty()) return;
        const QImage::Format format = image.mode() == Mode::RGBA ? QImage::Format_RGBA8888
                                      : image.mode() == Mode::RGB ? QImage::Format_RGB888
                                                                  : QImage::Format_Grayscale8;
        const QImage view(image.data(), image.width(), image.height(),
                          static_cast<qsizetype>(image.row_bytes()), format);
        w->setWindowIcon(QIcon(QPixmap::fromImage(view.copy())));
    }
    ScreenSize screen_size() const override {
        QScreen* screen = w ? w->screen() : nullptr;
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return {};
        return {screen->size().width(), screen->size().height()};
    }
    void show() override {
        if (alive(w)) w->show();
    }
    void set_geometry(const std::string& geometry) override {
        const auto g = parse_geometry(geometry);
        if (!g) throw std::invalid_argument("bad window geometry \"" + geometry + "\"");
        if (!alive(w)) return;
        w->resize(g->width, g->height);
        w->move(g->x, g->y);
    }
};

}  // namespace

QtToolkit::QtToolkit() {
    // QApplication applies the user's locale to the C library on Linux and
    // macOS; under a decimal comma strtod would read "700.5" as 700. Numbers
    // typed, read from job files and written are always with a point.
    std::setlocale(LC_NUMERIC, "C");
    // The desktop's default font may be a monospace face (a minimal system);
    // the forms' labels have room for a proportional one.
    QApplication::setFont(interface_font(QApplication::font()));
}

QtToolkit::~QtToolkit() = default;

QWidget* QtToolkit::widget_of(const Widget& widget) {
    const auto* h = dynamic_cast<const QtHandleBase*>(&widget);
    return h && alive(h->w) ? h->w.data() : nullptr;
}

void QtToolkit::run_handler(const std::function<void()>& handler) {
    ++handlers_running_;
    try {
        handler();
    } catch (...) {
        if (!handler_failure_) handler_failure_ = std::current_exception();
        if (!waits_.empty()) waits_.back()->quit();
    }
    --handlers_running_;
}

void QtToolkit::flush_destroyed() {
    if (handlers_running_ == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* QtToolkit::parent_widget(const void* handle) const {
    if (!handle) return nullptr;
    const auto it = known_.find(handle);
    return it != known_.end() && alive(it->second) ? it->second.data() : nullptr;
}

void QtToolkit::remember(QWidget* widget) {
    if (known_.size() > 256) {
        for (auto it = known_.begin(); it != known_.end();)
            it = it->second ? std::next(it) : known_.erase(it);
    }
    known_[widget] = widget;
}

QWidget* QtToolkit::place(Container& parent, QWidget* widget, const Placement& at) {
    PackLayout* layout = pack_layout_of(widget_of(parent));
    if (!layout) {
        delete widget;
        throw std::logic_error("placing a widget in a container that is gone or not of Qt");
    }
    layout->add(widget, at);
    widget->show();
    remember(widget);
    order_tabs(widget->window());
    return widget;
}

std::shared_ptr<Window> QtToolkit::create_main_window() {
    auto* w = new MainWindowWidget;
    new PackLayout(w);
    remember(w);
    return std::make_shared<QtWindow>(*this, w);
}

std::shared_ptr<TextVar> QtToolkit::make_text_var(const std::string& value) {
    return std::make_shared<QtTextVar>(value);
}

std::shared_ptr<Container> QtToolkit::make_frame(Container& parent, const Placement& at) {
    auto* frame = new QWidget;
    new PackLayout(frame);
    place(parent, frame, at);
    return std::make_shared<QtContainer<Container>>(*this, frame);
}

std::shared_ptr<Container> QtToolkit::make_scroll_frame(Container& parent, const Placement& at) {
    auto* frame = new ScrollFrame;
    place(parent, frame, at);
    return std::make_shared<QtContainer<Container>>(*this, frame);
}

std::shared_ptr<Widget> QtToolkit::make_label(Container& parent, const LabelOptions& o,
                                              const Placement& at) {
    QLabel* label = o.var ? new VariableLabel : new QLabel;
    label->setTextFormat(Qt::PlainText);
    if (!o.font.family.empty() || o.font.points > 0) {
        QFont font = label->font();
        if (!o.font.family.empty()) font.setFamily(to_qstring(o.font.family));
        if (o.font.points > 0) font.setPointSize(o.font.points);
        label->setFont(font);
    }
    if (o.width_chars > 0) {
        const QFontMetrics metrics(label->font());
        label->setFixedWidth(metrics.horizontalAdvance(QLatin1Char('0')) * o.width_chars +
                             2 * label->margin());
    }
    label->setAlignment((o.anchor == Anchor::West ? Qt::AlignLeft : Qt::AlignHCenter) |
                        Qt::AlignVCenter);
    if (o.var)
        bind_var(label, qt_var(o.var), [label](const std::string& t) { label->setText(to_qstring(t)); });
    else
        label->setText(to_qstring(o.text));
    place(parent, label, at);
    return std::make_shared<QtHandle<Widget>>(*this, label);
}

std::shared_ptr<Widget> QtToolkit::make_entry(Container& parent, std::shared_ptr<TextVar> var,
                                              const Placement& at, std::function<void()> on_return) {
    auto v = qt_var(var);
    auto* entry = new QLineEdit;
    const int id = bind_var(entry, v, [entry](const std::string& t) {
        const QString text = to_qstring(t);
        if (entry->text() != text) entry->setText(text);
    });
    QObject::connect(entry, &QLineEdit::textEdited, entry,
                     [v, id](const QString& text) { v->set_from(id, to_string(text)); });
    if (on_return)
        QObject::connect(entry, &QLineEdit::returnPressed, entry,
                         [this, on_return = std::move(on_return)] { run_handler(on_return); });
    place(parent, entry, at);
    return std::make_shared<QtHandle<Widget>>(*this, entry);
}

std::shared_ptr<Widget> QtToolkit::make_radio_button(Container& parent, const std::string& label,
                                                     const std::string& value,
                                                     std::shared_ptr<TextVar> var,
                                                     const Placement& at) {
    auto v = qt_var(var);
    auto* radio = new QRadioButton(to_qstring(label));
    // The variable alone decides which button of the group is on, so that
    // none is when it holds a value no button has.
    radio->setAutoExclusive(false);
    bind_var(radio, v, [radio, value](const std::string& t) { radio->setChecked(t == value); });
    QObject::connect(radio, &QRadioButton::clicked, radio, [v, value] { v->set(value); });
    place(parent, radio, at);
    return std::make_shared<QtHandle<Widget>>(*this, radio);
}

std::shared_ptr<Widget> QtToolkit::make_button(Container& parent, const std::string& label,
                                               std::function<void()> on_click, const Placement& at) {
    auto* button = new QPushButton(to_qstring(label));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button,
                     [this, on_click = std::move(on_click)] {
                         if (on_click) run_handler(on_click);
                     });
    place(parent, button, at);
    return std::make_shared<QtHandle<Widget>>(*this, button);
}

void QtToolkit::wait_destroyed(const Widget& widget) {
    QPointer<QWidget> guard(widget_of(widget));
    if (guard && !handler_failure_) {
        QEventLoop loop;
        QObject::connect(guard.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        waits_.push_back(&loop);
        loop.exec();
        waits_.pop_back();
    }
    if (handler_failure_) {
        const auto failure = handler_failure_;
        handler_failure_ = nullptr;
        std::rethrow_exception(failure);
    }
}

}  // namespace lenvra::toolkit::qt
