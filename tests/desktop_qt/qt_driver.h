// Drives modal dialogs and nested waits of the Qt toolkit from a timer, the
// way a user would: each step runs when it can (its widget has appeared) and
// the next waits for it to be done.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace lenvra::testing {

class UserDriver {
public:
    // A step gives true once it has acted.
    using Step = std::function<bool()>;

    UserDriver() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (steps_.empty() || busy_) return;
            busy_ = true;
            if (steps_.front()()) steps_.pop_front();
            busy_ = false;
        });
        timer_.start();
    }
    void then(Step step) { steps_.push_back(std::move(step)); }
    bool done() const { return steps_.empty(); }

private:
    QTimer timer_;
    std::deque<Step> steps_;
    bool busy_ = false;
};

// The visible widget of type T whose text is `text`, under every top-level
// window; nullptr when there is none.
template <class T>
T* visible_with_text(const QString& text) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (T* w : top->findChildren<T*>())
            if (w->isVisible() && w->text() == text) return w;
    return nullptr;
}

// The entry in the same row as the label showing `label`.
inline QLineEdit* entry_of(const QString& label) {
    QLabel* l = visible_with_text<QLabel>(label);
    if (!l || !l->parentWidget()) return nullptr;
    return l->parentWidget()->findChild<QLineEdit*>();
}

}  // namespace lenvra::testing
