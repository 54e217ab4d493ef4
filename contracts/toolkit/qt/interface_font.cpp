// The font of the windows, chosen from the fonts the font database has.
#include "toolkit/qt/interface_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace lenvra::toolkit::qt {

namespace {

bool proportional(const QFont& font) { return !QFontInfo(font).fixedPitch(); }

// `family` at the size and style of `like`, when the font database has that
// family and its face is proportional.
bool proportional_family(const QFont& like, const QString& family, QFont& out) {
    QFont candidate = like;
    candidate.setFamilies({family});
    const QFontInfo info(candidate);
    if (info.family().compare(family, Qt::CaseInsensitive) != 0 || info.fixedPitch()) return false;
    out = candidate;
    return true;
}

}  // namespace

QFont interface_font(const QFont& platform_default) {
    if (proportional(platform_default)) return platform_default;

    QFont generic = platform_default;
    generic.setFamilies({QStringLiteral("sans-serif")});
    generic.setStyleHint(QFont::SansSerif);
    if (proportional(generic)) return generic;

    // Sans families of the common desktops and of Debian's font packages.
    static const char* const kSans[] = {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Cantarell", "Ubuntu",
                                        "Arimo",       "FreeSans",        "Nimbus Sans", "Arial", "Helvetica"};
    QFont chosen;
    for (const char* family : kSans)
        if (proportional_family(platform_default, QString::fromLatin1(family), chosen)) return chosen;
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isFixedPitch(family) && proportional_family(platform_default, family, chosen))
            return chosen;
    return platform_default;
}

}  // namespace lenvra::toolkit::qt
