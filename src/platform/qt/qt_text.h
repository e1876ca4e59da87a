#pragma once
#include <QString>

#include <string>

namespace sparkwell {

inline QString toQt(const std::string& text) { return QString::fromStdString(text); }

// Line breaks as the toolkit draws them: CR LF, and a lone CR, become LF.
inline QString forDisplay(const std::string& text) {
    QString shown = toQt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    return shown;
}

}  // namespace sparkwell
