// The modal dialogs and message boxes of the Qt toolkit. Qt uses the
// platform's own file dialogs on Windows and macOS, and its own elsewhere.
#include <QFileDialog>
#include <QMessageBox>

#include "toolkit/qt/qt_text.h"
#include "toolkit/qt/qt_toolkit.h"
#include "toolkit/toolkit_rules.h"

namespace lenvra::toolkit::qt {

namespace {

QMessageBox::Icon box_icon(Icon icon) {
    switch (icon) {
        case Icon::Error: return QMessageBox::Critical;
        case Icon::Info: return QMessageBox::Information;
        case Icon::Warning: return QMessageBox::Warning;
        case Icon::Question: return QMessageBox::Question;
        case Icon::None: break;
    }
    // Reached for Icon::None and for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

// Runs the box until it is answered and gives the StandardButton value of the button that ended
// it.
int run_box(Icon icon, const std::string& title, const std::string& text,
            QMessageBox::StandardButtons buttons, QWidget* parent,
            QMessageBox::StandardButton preselected = QMessageBox::Yes) {
    QMessageBox box(box_icon(icon), to_qstring(title), to_qstring(text), buttons, parent);
    // Without this Qt guesses the format, and a message holding something like "<b>" could be
    // shown as rich text.
    box.setTextFormat(Qt::PlainText);
    // A button the box does not have is not preselected: the Ok boxes leave `preselected` at Yes,
    // and Qt then picks the default itself.
    if (buttons & preselected) box.setDefaultButton(preselected);
    return box.exec();
}

// The first chosen path, "" when the dialog was cancelled.
std::string run_file_dialog(QFileDialog& dialog) {
    // An accepted dialog with no selection gives "" as well, so callers have one empty result to
    // test for.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::string() : to_string(files.front());
}

}  // namespace

void QtToolkit::show_error(const std::string& title, const std::string& text, const void* parent) {
    run_box(Icon::Error, title, text, QMessageBox::Ok, parent_widget(parent));
}

void QtToolkit::show_info(const std::string& title, const std::string& text, Icon icon,
                          const void* parent) {
    run_box(icon, title, text, QMessageBox::Ok, parent_widget(parent));
}

// True only for a press of Yes; whatever else ends the box counts as no.
bool QtToolkit::ask_yes_no(const std::string& title, const std::string& text, Icon icon,
                           const void* parent, Answer preselected) {
    return run_box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent_widget(parent),
                   preselected == Answer::No ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
}

std::string QtToolkit::open_file(const FileDialog& o) {
    QFileDialog dialog(parent_widget(o.parent), to_qstring(o.title), to_qstring(o.initialdir),
                       to_qstring(file_filter_text(o.filetypes)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Limits the choice to one file that exists, so taking the first path loses nothing.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run_file_dialog(dialog);
}

std::string QtToolkit::save_file(const FileDialog& o) {
    QFileDialog dialog(parent_widget(o.parent), to_qstring(o.title), to_qstring(o.initialdir),
                       to_qstring(file_filter_text(o.filetypes)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user type the name of a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    std::string suffix = o.defaultextension;
    // Qt gets the suffix without its dot, ".txt" as "txt", while add_default_extension below gets
    // the extension as the caller wrote it. An empty extension, or a lone ".", sets no default
    // suffix.
    if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
    if (!suffix.empty()) dialog.setDefaultSuffix(to_qstring(suffix));
    // Native dialogs do not all honour the default suffix.
    return add_default_extension(run_file_dialog(dialog), o.defaultextension);
}

// Uses only the parent, title and starting folder of the options; file types and default extension
// have no part in choosing a folder.
std::string QtToolkit::choose_folder(const FileDialog& o) {
    QFileDialog dialog(parent_widget(o.parent), to_qstring(o.title), to_qstring(o.initialdir));
    dialog.setFileMode(QFileDialog::Directory);
    // Qt honours this option only in Directory mode, which is set just before.
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return run_file_dialog(dialog);
}

}  // namespace lenvra::toolkit::qt
