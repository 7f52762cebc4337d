#pragma once

#include "support/TargetProcess.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimer>

#include <utility>

// The user's clipboard as another process owns it in the desktop tests, and what the X server's
// owner of a selection serves, read as any other client would.
namespace DesktopClipboard {
using Formats = QList<std::pair<QString, QByteArray>>;

// Text with an emoji, HTML, a PNG image and a binary format.
Formats richFormats();
// A primary selection of its own (some words the user selected).
Formats primaryFormats();
// The command that makes a target process own the selection ("clipboard" or "primary").
QJsonObject offerCommand(const Formats& formats, const QString& selection = QStringLiteral("clipboard"));
void offer(TargetProcess& owner, const Formats& formats, const QString& selection = QStringLiteral("clipboard"));
// Every data target the current owner serves ("CLIPBOARD" or "PRIMARY"), by X11 target name.
QHash<QByteArray, QByteArray> served(const char* selection);
// Empty when the selection serves every format byte for byte ("text/plain" as UTF8_STRING);
// otherwise what differs.
QString differences(const char* selection, const Formats& expected);
} // namespace DesktopClipboard

// The longest time the event loop went without running a 10 ms timer.
class LoopWatch {
public:
    LoopWatch();
    qint64 longestStallMs();

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    qint64 m_longest = 0;
};
