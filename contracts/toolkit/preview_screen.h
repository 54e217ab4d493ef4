// The preview screen of the toolkit contract: a finished image shown before
// it is saved, or any picture shown for the user to accept (a reading of the
// lens pitch drawn on its photo, with OK). The screen is described plainly and draws nothing of its own:
// every picture comes from the caller's `render`, so the pixel rules stay
// with the caller and the adapters only show what they are given.
//
//   +------------------------------------------------------------+
//   |                                                            |
//   |      the picture, centred in the room left for it          |
//   |      (a click, or Z, shows the print 1:1 around the        |
//   |       point; a click or Z again, or Escape, goes back)     |
//   |                                                            |
//   +------------------------------------------------------------+
//   | size_text                                            note  |
//   | (o) The print  ( ) Through a sheet    <pitch_label> [____] |
//   | View  [=====|==================]  view_caption(view)       |
//   | [Cancel]                                    [accept_label] |
//   +------------------------------------------------------------+
//
// The sheet row is there when `pitch_label` is not empty; the view slider
// when `views` >= 2. Left and Right (also on the picture) move the slider and
// show the view through the sheet; Return in the pitch field shows the sheet
// at that pitch. Every control is reached with Tab.
#pragma once

#include <functional>
#include <string>

#include "image/image.h"

namespace lenvra::toolkit {

// What the picture is to show, and the room it has.
struct PreviewRequest {
    bool through_sheet = false;  // false: the print itself
    int view = 0;                // the slider's view, 0 .. views - 1
    std::string pitch;           // the pitch field's text, as typed
    int width = 0, height = 0;   // the room, pixels (> 0)
};

struct PreviewScreen {
    std::string title;      // the screen's window title
    const Image* print = nullptr;  // the image as it will be saved, shown 1:1 (not copied)
    std::string size_text;  // the printed size, in mm and pixels (or the line that tells what is shown)
    std::string note;       // a line beside it; may be empty
    int views = 0;          // >= 2: the view slider
    std::function<std::string(int view)> view_caption;  // beside the slider
    std::string pitch_label;  // the sheet's pitch field; empty: no sheet row
    std::string pitch_text;   // the field's starting text
    // The picture for a request, at most the room's size, in the print's
    // aspect. Called again when the room, the view, the pitch or the choice
    // between the print and the sheet changes. Throws std::invalid_argument
    // with a text for the user when the pitch cannot be shown (the screen
    // shows the text in place of the picture).
    std::function<Image(const PreviewRequest&)> render;
    std::string accept_label = "Save";  // the button that accepts what is shown
};

// Save: the accepting button (whatever its label); Cancel: the other, or the
// window closed.
enum class PreviewAnswer { Save, Cancel };

}  // namespace lenvra::toolkit
