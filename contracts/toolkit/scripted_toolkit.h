// A scripted stand-in of the toolkit for tests: dialogs, questions and
// preview screens are answered from queues the test fills, every box,
// question, dialog, preview, wait and forced redraw is recorded in the order it happened, and the widgets are
// kept as a tree that tests can read (kinds, texts, placement, order).
//
// The user is scripted too: the test queues actions (type into the entry of a
// labelled row, choose a radio button, click a button, close the window);
// when the code under test waits for a widget to be destroyed, the actions
// run one by one until that widget is gone. A wait that runs out of actions
// throws instead of hanging.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"
#include "toolkit/toolkit_rules.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::toolkit {

// A text variable that keeps every value it was set to.
class RecordingTextVar : public TextVar {
public:
    RecordingTextVar() = default;
    explicit RecordingTextVar(std::string value) : value_(std::move(value)) {}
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

class ScriptedToolkit : public WindowToolkit {
public:
    // ---- what happened -------------------------------------------------
    enum class Kind { Error, Info, Question, OpenFile, SaveFile, ChooseFolder, Wait, Redraw, Update, Preview };
    struct Event {
        Kind kind;
        std::string title;
        std::string text;  // message text, the initial folder of a file dialog,
                           // the label texts of a redrawn frame, or a preview's size text
        Icon icon = Icon::None;
        const void* parent = nullptr;
        FileDialog dialog;             // file dialogs only
        std::size_t widgets_made = 0;  // widgets created before this event
        Answer preselected = Answer::Yes;  // questions only: what Return answers
    };

    std::vector<Event> events;
    std::deque<bool> answers;       // yes/no questions, in order
    std::deque<std::string> paths;  // file dialogs, in order ("" = cancel)
    // Preview screens, in order: each is answered by the next of these,
    // which may render pictures from the screen first. A screen with none
    // left is saved: it only shows what is about to be saved, so a script
    // that does not look at it goes on as the user who presses Save.
    std::deque<std::function<PreviewAnswer(const PreviewScreen&)>> previews;

    std::vector<Event> of_kind(Kind kind) const {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    // ---- the widget tree -----------------------------------------------
    enum class WidgetKind { Window, Frame, Label, Entry, Radio, Button };
    struct Node {
        WidgetKind kind;
        std::string text;   // label text, button or radio label
        std::string value;  // radio value
        std::shared_ptr<TextVar> var;
        Placement at;
        Font font;
        int width_chars = 0;
        Anchor text_anchor = Anchor::Center;
        std::function<void()> on_click;
        std::function<void()> on_return;  // entry: Return pressed in it
        bool scrolls = false;             // frame: a scroll frame
        Node* parent = nullptr;
        std::vector<std::shared_ptr<Node>> children;  // live ones, in creation order
        bool destroyed = false;

        // The main window's state.
        double opacity = 1.0;
        std::string title;
        int icon_width = 0, icon_height = 0;
        Mode icon_mode = Mode::L;
        bool shown = false;
        int raises = 0;
        std::vector<std::string> geometries;  // every geometry set, in order
        std::vector<double> opacities;        // every opacity set, in order

        // What the widget shows: a radio button or button its label, a label
        // or entry its bound variable's text, else its own text.
        std::string shown_text() const {
            if (kind == WidgetKind::Radio || kind == WidgetKind::Button) return text;
            return var ? var->get() : text;
        }
        bool selected() const { return kind == WidgetKind::Radio && var && var->get() == value; }
    };

    ScreenSize screen{1920, 1080};
    std::size_t widgets_made = 0;
    const Node* focused = nullptr;  // the widget that last took the focus

    // The main window, nullptr before create_main_window().
    Node* main_window() const { return window_.get(); }

    // Live widgets of a kind under `from` (the main window by default), in
    // creation order, depth first.
    std::vector<Node*> find_all(WidgetKind kind, const Node* from = nullptr) const {
        std::vector<Node*> out;
        if (!from) from = window_.get();
        if (from) collect(*from, kind, out);
        return out;
    }
    // The one live widget of a kind showing `text`; throws when there is none.
    Node& find(WidgetKind kind, const std::string& text) const {
        for (Node* n : find_all(kind))
            if (n->shown_text() == text || n->text == text) return *n;
        throw std::logic_error("no widget shows \"" + text + "\"");
    }

    // The children of a container in the order they appear: top to bottom
    // or left to right (top and left ones in the order placed, then right
    // and bottom ones in the reverse order, since those stack inward).
    static std::vector<const Node*> in_visual_order(const Node& container) {
        std::vector<const Node*> first, last;
        for (const auto& c : container.children) {
            if (c->at.side == Side::Top || c->at.side == Side::Left)
                first.push_back(c.get());
            else
                last.push_back(c.get());
        }
        first.insert(first.end(), last.rbegin(), last.rend());
        return first;
    }

    // The tree as the user sees it, one widget a line, children indented
    // under their container in visual order:
    //   frame bottom fill=x pad=5,5
    //     label "Comment" left width=25 anchor=w
    //     entry "" left fill=x expand
    //     radio "Edge"=edge top anchor=w selected
    static std::string describe(const Node& node, int depth = 0) {
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        static const char* kinds[] = {"window", "frame", "label", "entry", "radio", "button"};
        line += kinds[static_cast<int>(node.kind)];
        if (node.kind != WidgetKind::Frame && node.kind != WidgetKind::Window)
            line += " \"" + node.shown_text() + "\"";
        if (node.kind == WidgetKind::Radio) line += "=" + node.value;
        if (node.kind != WidgetKind::Window) {
            static const char* sides[] = {"top", "bottom", "left", "right"};
            static const char* fills[] = {"", " fill=x", " fill=y", " fill=both"};
            line += std::string(" ") + sides[static_cast<int>(node.at.side)] +
                    fills[static_cast<int>(node.at.fill)];
            if (node.at.expand) line += " expand";
        if (node.scrolls) line += " scrolls";
            if (node.at.padx || node.at.pady)
                line += " pad=" + std::to_string(node.at.padx) + "," + std::to_string(node.at.pady);
            if (node.at.anchor == Anchor::West) line += " anchor=w";
        }
        if (node.width_chars) line += " width=" + std::to_string(node.width_chars);
        if (node.text_anchor == Anchor::West) line += " text=w";
        if (!node.font.family.empty())
            line += " font=" + node.font.family + "," + std::to_string(node.font.points);
        if (node.selected()) line += " selected";
        line += "\n";
        for (const Node* c : in_visual_order(node)) line += describe(*c, depth + 1);
        return line;
    }
    std::string describe_window() const { return window_ ? describe(*window_) : std::string(); }

    // ---- the scripted user ---------------------------------------------
    std::deque<std::function<void()>> actions;

    // Types `text` into the entry of the row whose label shows `label`.
    void type(const std::string& label, const std::string& text) {
        actions.push_back([this, label, text] { entry_of(label).var->set(text); });
    }
    // Chooses the radio button labelled `label`.
    void choose(const std::string& label) {
        actions.push_back([this, label] {
            Node& r = find(WidgetKind::Radio, label);
            r.var->set(r.value);
        });
    }
    // Presses Return in the entry of the row whose label shows `label`.
    void press_return(const std::string& label) {
        actions.push_back([this, label] {
            Node& e = entry_of(label);
            if (e.on_return) e.on_return();
        });
    }
    // Clicks the button labelled `label`.
    void click(const std::string& label) {
        actions.push_back([this, label] {
            Node& b = find(WidgetKind::Button, label);
            if (b.on_click) b.on_click();
        });
    }
    // Closes the main window through the window manager.
    void close_window() {
        actions.push_back([this] {
            if (window_) mark_destroyed(*window_);
        });
    }
    // Any other step, run at its turn.
    void then(std::function<void()> step) { actions.push_back(std::move(step)); }

    Node& entry_of(const std::string& label) const {
        for (Node* l : find_all(WidgetKind::Label)) {
            if (l->shown_text() != label || !l->parent) continue;
            for (const auto& c : l->parent->children)
                if (c->kind == WidgetKind::Entry) return *c;
        }
        throw std::logic_error("no entry in the row \"" + label + "\"");
    }

    // ---- Toolkit -------------------------------------------------------
    void show_error(const std::string& title, const std::string& text, const void* parent) override {
        record({Kind::Error, title, text, Icon::Error, parent, {}});
    }
    void show_info(const std::string& title, const std::string& text, Icon icon,
                   const void* parent) override {
        record({Kind::Info, title, text, icon, parent, {}});
    }
    bool ask_yes_no(const std::string& title, const std::string& text, Icon icon, const void* parent,
                    Answer preselected = Answer::Yes) override {
        record({Kind::Question, title, text, icon, parent, {}});
        events.back().preselected = preselected;
        if (answers.empty()) throw std::logic_error("script has no answer for question: " + text);
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::string open_file(const FileDialog& o) override { return dialog(Kind::OpenFile, o); }
    std::string save_file(const FileDialog& o) override {
        return add_default_extension(dialog(Kind::SaveFile, o), o.defaultextension);
    }
    std::string choose_folder(const FileDialog& o) override { return dialog(Kind::ChooseFolder, o); }

    // ---- WindowToolkit -------------------------------------------------
    std::shared_ptr<Window> create_main_window() override {
        if (window_) throw std::logic_error("the main window exists already");
        window_ = std::make_shared<Node>();
        window_->kind = WidgetKind::Window;
        window_->shown = false;
        ++widgets_made;
        return std::make_shared<ScriptedWindow>(*this, window_);
    }
    std::shared_ptr<TextVar> make_text_var(const std::string& value) override {
        return std::make_shared<RecordingTextVar>(value);
    }
    std::shared_ptr<Container> make_frame(Container& parent, const Placement& at) override {
        auto n = add(parent, WidgetKind::Frame, at);
        return std::make_shared<ScriptedContainer>(*this, n);
    }
    std::shared_ptr<Widget> make_label(Container& parent, const LabelOptions& o,
                                       const Placement& at) override {
        auto n = add(parent, WidgetKind::Label, at);
        n->text = o.text;
        n->var = o.var;
        n->font = o.font;
        n->width_chars = o.width_chars;
        n->text_anchor = o.anchor;
        return std::make_shared<ScriptedWidget>(*this, n);
    }
    std::shared_ptr<Container> make_scroll_frame(Container& parent, const Placement& at) override {
        auto n = add(parent, WidgetKind::Frame, at);
        n->scrolls = true;
        return std::make_shared<ScriptedContainer>(*this, n);
    }
    std::shared_ptr<Widget> make_entry(Container& parent, std::shared_ptr<TextVar> var,
                                       const Placement& at, std::function<void()> on_return = {}) override {
        auto n = add(parent, WidgetKind::Entry, at);
        n->var = std::move(var);
        n->on_return = std::move(on_return);
        return std::make_shared<ScriptedWidget>(*this, n);
    }
    std::shared_ptr<Widget> make_radio_button(Container& parent, const std::string& label,
                                              const std::string& value, std::shared_ptr<TextVar> var,
                                              const Placement& at) override {
        auto n = add(parent, WidgetKind::Radio, at);
        n->text = label;
        n->value = value;
        n->var = std::move(var);
        return std::make_shared<ScriptedWidget>(*this, n);
    }
    std::shared_ptr<Widget> make_button(Container& parent, const std::string& label,
                                        std::function<void()> on_click, const Placement& at) override {
        auto n = add(parent, WidgetKind::Button, at);
        n->text = label;
        n->on_click = std::move(on_click);
        return std::make_shared<ScriptedWidget>(*this, n);
    }
    void wait_destroyed(const Widget& widget) override {
        record({Kind::Wait, "", "", Icon::None, widget.handle(), {}});
        while (widget.exists()) {
            if (actions.empty()) throw std::logic_error("script has no user action for a wait");
            auto step = std::move(actions.front());
            actions.pop_front();
            step();
        }
    }

    PreviewAnswer show_preview(const void* parent, const PreviewScreen& screen) override {
        record({Kind::Preview, screen.title, screen.size_text, Icon::None, parent, {}});
        if (previews.empty()) return PreviewAnswer::Save;
        auto answer = std::move(previews.front());
        previews.pop_front();
        return answer(screen);
    }

private:
    // Every scripted widget handle: the node it stands for.
    struct NodeHandle {
        ScriptedToolkit* tk = nullptr;
        std::shared_ptr<Node> node;
    };

    template <class Base>
    class Handle : public Base, public NodeHandle {
    public:
        Handle(ScriptedToolkit& tk, std::shared_ptr<Node> n) : NodeHandle{&tk, std::move(n)} {}
        void destroy() override {
            if (!this->node->destroyed) this->tk->mark_destroyed(*this->node);
        }
        bool exists() const override { return !this->node->destroyed; }
        const void* handle() const override {
            return this->node->destroyed ? nullptr : this->node.get();
        }
        void take_focus() override {
            if (!this->node->destroyed) this->tk->focused = this->node.get();
        }
    };

    template <class Base>
    class ContainerHandle : public Handle<Base> {
    public:
        using Handle<Base>::Handle;
        // Notes the texts of the container's labels as they are drawn.
        void redraw_now() override {
            std::string shown;
            for (Node* l : this->tk->find_all(WidgetKind::Label, this->node.get())) {
                if (!shown.empty()) shown += "\n";
                shown += l->shown_text();
            }
            this->tk->record({Kind::Redraw, "", shown, Icon::None, this->handle(), {}});
        }
        void update() override {
            this->tk->record({Kind::Update, "", "", Icon::None, this->handle(), {}});
        }
    };

    using ScriptedWidget = Handle<Widget>;
    using ScriptedContainer = ContainerHandle<Container>;

    class ScriptedWindow : public ContainerHandle<Window> {
    public:
        using ContainerHandle<Window>::ContainerHandle;
        void set_opacity(double opacity) override {
            node->opacity = opacity;
            node->opacities.push_back(opacity);
        }
        void raise() override { ++node->raises; }
        void set_title(const std::string& title) override { node->title = title; }
        void set_icon(const Image& rgba) override {
            node->icon_width = rgba.width();
            node->icon_height = rgba.height();
            node->icon_mode = rgba.mode();
        }
        ScreenSize screen_size() const override { return tk->screen; }
        void show() override { node->shown = true; }
        void set_geometry(const std::string& geometry) override {
            if (!parse_geometry(geometry))
                throw std::invalid_argument("bad window geometry \"" + geometry + "\"");
            node->geometries.push_back(geometry);
        }
    };

    static Node& node_of(Container& c) {
        auto* h = dynamic_cast<NodeHandle*>(&c);
        if (!h) throw std::logic_error("not a container of the scripted toolkit");
        return *h->node;
    }

    std::shared_ptr<Node> add(Container& parent, WidgetKind kind, const Placement& at) {
        if (!parent.exists()) throw std::logic_error("placing a widget in a destroyed container");
        Node& p = node_of(parent);
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->at = at;
        n->parent = &p;
        p.children.push_back(n);
        ++widgets_made;
        return n;
    }

    void mark_destroyed(Node& n) {
        mark_tree(n);
        if (focused && focused->destroyed) focused = nullptr;
        if (n.parent) {
            auto& siblings = n.parent->children;
            siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                          [&](const auto& s) { return s.get() == &n; }),
                           siblings.end());
        }
    }
    static void mark_tree(Node& n) {
        n.destroyed = true;
        for (auto& c : n.children) mark_tree(*c);
    }

    static void collect(const Node& n, WidgetKind kind, std::vector<Node*>& out) {
        for (const auto& c : n.children) {
            if (c->destroyed) continue;
            if (c->kind == kind) out.push_back(c.get());
            collect(*c, kind, out);
        }
    }

    void record(Event e) {
        e.widgets_made = widgets_made;
        events.push_back(std::move(e));
    }

    std::string dialog(Kind kind, const FileDialog& o) {
        record({kind, o.title, o.initialdir, Icon::None, o.parent, o});
        if (paths.empty()) throw std::logic_error("script has no answer for dialog: " + o.title);
        std::string p = paths.front();
        paths.pop_front();
        return p;
    }

    std::shared_ptr<Node> window_;
};

}  // namespace lenvra::toolkit
