/*
 * Makes this application the user's handler for a URL scheme by writing two files. The scheme and
 * path are checked first; then a desktop entry is built and saved, and last the user's
 * mimeapps.list is read, edited in memory and saved with the entry as the scheme's default. Both
 * saves go through one helper that skips a file whose content is already right, so repeating the
 * call with the same arguments changes nothing on disk.
 */
#include "System/linux/URLSchemeRegistration.h"

#include "System/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace {
bool writeIfChanged(const QString& path, const QByteArray& content) {
    QFile existing(path);
    // A file that can't be opened counts as different and goes on to be written.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // old file whole. An earlier write error also makes commit return false, which is why the
    // result of write needs no check.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(content);
    return file.commit();
}

// Sets `key` in the [Default Applications] group, keeping every other line as it was.
QByteArray withDefaultApplication(const QByteArray& original, const QString& key, const QString& value) {
    const QString group = QStringLiteral("[Default Applications]");
    QStringList lines = QString::fromUtf8(original).split(QLatin1Char('\n'));
    // A final newline gives an empty last element; it is dropped here because the return line adds
    // one newline back. Empty input becomes an empty list in the same way.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype groupStart = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == group) {
            groupStart = i;
            break;
        }
    }
    if (groupStart < 0) {
        lines << group << entry;
    } else {
        qsizetype i = groupStart + 1;
        // A new entry goes after the last non-blank line of the group: with the header at 0, "a=b"
        // at 1, a blank at 2 and "[Other]" at 3, it is inserted at 2.
        qsizetype insertAt = i;
        bool replaced = false;
        for (; i < lines.size() && !lines[i].trimmed().startsWith(QLatin1Char('[')); ++i) {
            if (!lines[i].trimmed().isEmpty()) insertAt = i + 1;
            const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
            // The loop doesn't stop at a match, so a key that appears twice in the group gets the
            // new value in both places.
            if (eq > 0 && lines[i].left(eq).trimmed() == key) {
                lines[i] = entry;
                replaced = true;
            }
        }
        if (!replaced) lines.insert(insertAt, entry);
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}
} // namespace

bool URLSchemeRegistration::isValidScheme(const QString& scheme) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    return pattern.match(scheme).hasMatch();
}

QString URLSchemeRegistration::execLine(const QString& executablePath) {
    return DesktopEntry::execArgument(executablePath) + QStringLiteral(" %u");
}

bool URLSchemeRegistration::registerScheme(const QString& scheme, const QString& executablePath) {
    if (!isValidScheme(scheme) || executablePath.contains(QLatin1Char('\n'))) return false;
    const QString mime = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (applications.isEmpty() || config.isEmpty()) return false;

    const QByteArray entry = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Kestavine sign-in\n"
                                            "Exec=%1\n"
                                            "Icon=%3\n"
                                            "NoDisplay=true\n"
                                            "Terminal=false\n"
                                            "MimeType=%2;\n")
                                 .arg(execLine(executablePath), mime, QLatin1String(DesktopEntry::applicationID))
                                 .toUtf8();
    // The entry is written before the association, so a failure here leaves no default pointing at
    // an entry that was never saved.
    if (!writeIfChanged(applications + QLatin1Char('/') + QLatin1String(desktopFileName), entry)) return false;

    const QString mimeapps = config + QStringLiteral("/mimeapps.list");
    QByteArray current;
    QFile file(mimeapps);
    if (file.open(QIODevice::ReadOnly)) current = file.readAll();
    file.close();
    return writeIfChanged(mimeapps, withDefaultApplication(current, mime, QLatin1String(desktopFileName)));
}
