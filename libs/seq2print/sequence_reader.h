// Reading the views of an interlaced picture from a folder of numbered files.
#pragma once

#include <string>

#include "seq2print/interlace.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// Numbering width code: 0 "1.", 1 "01.", 2 "001.".
std::string lex(int i, int nod);

// The views numbered 1..n in `seqpath`, each resized bicubically to the frame
// (one column per lens, one row per printed row); "RL" reads 1..n, "LR" n..1.
// No files: the fatal information box through `tk`, then ProgramExit{0}.
// Another direction: std::invalid_argument.
Sequence readim(double fw, double fh, double lpic, double vppi, const std::string& imformat,
                const std::string& dir, const std::string& seqpath, toolkit::Toolkit& tk);

// Reconciles the direction with the folder's "LR.txt"/"RL.txt" indicators,
// asking before each switch.
std::string chkdir(const std::string& seqpath, std::string dir, toolkit::Toolkit& tk);

}  // namespace lenvra
