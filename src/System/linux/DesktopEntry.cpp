/*
 * Builds a quoted Exec argument in two passes whose order matters: quoting first, then the escapes
 * of the file format over the result. Traced through both, /opt/a$b becomes "/opt/a\$b" and then
 * "/opt/a\\$b", while 50% ends as "50%%".
 */
#include "System/linux/DesktopEntry.h"

namespace DesktopEntry {
QString execArgument(const QString& program) {
    QString quoted;
    for (const QChar ch : program) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += ch;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');

    QString value;
    // Runs over the added quotes and backslashes too, so a backslash in the path ends as four. An
    // empty program gives a pair of quotes, still one argument.
    for (const QChar ch : quoted) {
        switch (ch.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        case '%': value += QStringLiteral("%%"); break;
        default: value += ch;
        }
    }
    return value;
}
} // namespace DesktopEntry
