// A scripted stand-in of the toolkit for tests: dialogs and questions are
// answered from queues the test fills, and every box, question, dialog and
// status change is recorded in the order it happened.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace lenvra::toolkit {

class ScriptedToolkit : public Toolkit {
public:
    enum class Kind { Error, Info, Question, OpenFile, SaveFile, ChooseFolder };
    struct Event {
        Kind kind;
        std::string title;
        std::string text;  // message text, or the initial folder of a file dialog
        Icon icon = Icon::None;
        const void* parent = nullptr;
        FileDialog dialog;  // file dialogs only
    };

    std::vector<Event> events;
    std::deque<bool> answers;      // yes/no questions, in order
    std::deque<std::string> paths;  // file dialogs, in order ("" = cancel)

    void show_error(const std::string& title, const std::string& text, const void* parent) override {
        events.push_back({Kind::Error, title, text, Icon::Error, parent, {}});
    }
    void show_info(const std::string& title, const std::string& text, Icon icon,
                   const void* parent) override {
        events.push_back({Kind::Info, title, text, icon, parent, {}});
    }
    bool ask_yes_no(const std::string& title, const std::string& text, Icon icon,
                    const void* parent) override {
        events.push_back({Kind::Question, title, text, icon, parent, {}});
        if (answers.empty()) throw std::logic_error("script has no answer for question: " + text);
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::string open_file(const FileDialog& o) override { return dialog(Kind::OpenFile, o); }
    std::string save_file(const FileDialog& o) override { return dialog(Kind::SaveFile, o); }
    std::string choose_folder(const FileDialog& o) override { return dialog(Kind::ChooseFolder, o); }

    std::vector<Event> of_kind(Kind kind) const {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }

private:
    std::string dialog(Kind kind, const FileDialog& o) {
        events.push_back({kind, o.title, o.initialdir, Icon::None, o.parent, o});
        if (paths.empty()) throw std::logic_error("script has no answer for dialog: " + o.title);
        std::string p = paths.front();
        paths.pop_front();
        return p;
    }
};

// A text variable that keeps every value it was set to.
class RecordingTextVar : public TextVar {
public:
    std::vector<std::string> history;
    std::string get() const override { return value_; }
    void set(const std::string& text) override {
        value_ = text;
        history.push_back(text);
    }

private:
    std::string value_;
};

// A frame that counts its forced redraws and notes the status text at each.
class RecordingFrame : public Frame {
public:
    explicit RecordingFrame(const TextVar* status = nullptr) : status_(status) {}
    std::vector<std::string> redraws;  // status text at each forced redraw
    void redraw_now() override { redraws.push_back(status_ ? status_->get() : std::string()); }

private:
    const TextVar* status_;
};

}  // namespace lenvra::toolkit
