// UTF-8 texts of the program to and from Qt's strings.
#pragma once

#include <QString>
#include <string>

namespace lenvra::toolkit::qt {

inline QString to_qstring(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string to_string(const QString& s) {
    const QByteArray bytes = s.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace lenvra::toolkit::qt
