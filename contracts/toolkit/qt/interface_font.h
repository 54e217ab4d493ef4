// The font of the windows: always a proportional one.
#pragma once

#include <QFont>

namespace lenvra::toolkit::qt {

// The font for labels, entries, buttons and dialogs, given the platform's
// default: that font itself when it is proportional (the desktop's choice,
// and on Windows and macOS always the system's). Otherwise, as where the
// font configuration gives a monospace face for the generic sans-serif (a
// minimal Linux system without a sans-serif font), a proportional sans of
// the same size: the first of what the font database gives for the generic
// sans-serif, then well-known sans families, then any proportional family
// installed. A monospace face would make the job forms' labels wider than
// their room, and cut them. The default when no proportional family exists.
QFont interface_font(const QFont& platform_default);

}  // namespace lenvra::toolkit::qt
