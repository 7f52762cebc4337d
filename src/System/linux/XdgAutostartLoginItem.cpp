/*
 * Registers the program to start at login through a single desktop entry file. That file is the
 * only record of the state, so a query reads it again instead of remembering an answer.
 * Registering composes the entry's text and replaces the file whole; unregistering deletes it.
 * Both report failure by throwing MessageError, while a query that can't read the file just
 * answers false.
 */
#include "System/linux/XdgAutostartLoginItem.h"

#include "Utilities/MessageError.h"
#include "Utilities/UserDirectories.h"

#include "System/linux/DesktopEntry.h"

#include "Utilities/KestavineError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

XdgAutostartLoginItem::XdgAutostartLoginItem(QString entryPath, QString executable)
    : m_entryPath(std::move(entryPath)), m_executable(std::move(executable)) {}

QString XdgAutostartLoginItem::defaultEntryPath() {
    return UserDirectories::configHome() + QStringLiteral("/autostart/") + QLatin1String(DesktopEntry::applicationID) +
           QStringLiteral(".desktop");
}

QString XdgAutostartLoginItem::execValue(const QString& program) { return DesktopEntry::execArgument(program); }

QByteArray XdgAutostartLoginItem::entryText(const QString& executable) {
    // Both values go in through one arg() call, which substitutes them in a single pass: a "%2"
    // inside the executable's path is left as it is.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Kestavine\n"
                                  "Comment=Deliver your prompts into any text field\n"
                                  "Exec=%1\n"
                                  "Icon=%2\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(execValue(executable), QLatin1String(DesktopEntry::applicationID));
    return text.toUtf8();
}

bool XdgAutostartLoginItem::isRegistered() const {
    QFile file(m_entryPath);
    if (!QFileInfo(m_entryPath).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            // Only keys of the main group count, so a Hidden=true under another group header is
            // ignored.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        // The split is at the first "=". A commented-out line keeps its "#" in the key and so
        // matches neither test below.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "Hidden" && value == "true") return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
    }
    // Neither switch was found: even an empty file counts as registered.
    return true;
}

void XdgAutostartLoginItem::registerItem() {
    const QString executable = m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
    if (executable.isEmpty()) throw MessageError(QStringLiteral("The path of the running program is unknown."));
    const QFileInfo info(m_entryPath);
    if (!QDir().mkpath(info.absolutePath()))
        throw MessageError(QStringLiteral("Couldn't create the folder %1.").arg(info.absolutePath()));
    // QSaveFile writes to a temporary file and puts it in place at commit(). If a step fails, the
    // ones after it are skipped and an earlier entry stays untouched.
    QSaveFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(executable)) < 0 || !file.commit())
        throw MessageError(file.errorString());
}

void XdgAutostartLoginItem::unregisterItem() {
    QFile file(m_entryPath);
    // With no entry there is nothing to undo, so this isn't an error.
    if (!file.exists()) return;
    if (!file.remove()) throw MessageError(file.errorString());
}
