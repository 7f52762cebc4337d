/*
 * Makes another process own a selection with known contents and checks what the X server's current
 * owner serves. The formats travel to the target process as a JSON command, come back through
 * X11SelectionReader and are compared byte by byte. LoopWatch stands apart and measures how long
 * the event loop was held up.
 */
#include "support/DesktopClipboard.h"

#include "System/linux/X11SelectionReader.h"

#include <QBuffer>
#include <QCoroTask>
#include <QImage>
#include <QJsonArray>

namespace DesktopClipboard {
namespace {
QByteArray pngBytes() {
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

Formats richFormats() {
    QByteArray blob;
    // Keeps the low byte of i * 7: i = 37 gives 259, stored as 3. As 7 is odd, the first 256 steps
    // reach every byte value once, zero and invalid UTF-8 included.
    for (int i = 0; i < 300; ++i) blob.append(char(i * 7));
    return {{QStringLiteral("text/plain"), QString::fromUtf8("user copy \xF0\x9F\x98\x80").toUtf8()},
            {QStringLiteral("text/html"), "<p>user <b>copy</b></p>"},
            {QStringLiteral("image/png"), pngBytes()},
            {QStringLiteral("application/x-kestavine-blob"), blob}};
}

Formats primaryFormats() { return {{QStringLiteral("text/plain"), "some selected words"}}; }

QJsonObject offerCommand(const Formats& formats, const QString& selection) {
    // QJsonObject sorts its keys, so the offered order needs an array of its own; otherwise
    // "application/..." would come before "text/plain".
    QJsonObject data;
    QJsonArray order;
    for (const auto& [format, bytes] : formats) {
        // JSON strings cannot hold arbitrary bytes, hence the base64.
        data.insert(format, QString::fromLatin1(bytes.toBase64()));
        order.append(format);
    }
    return {{"do", "offer"}, {"formats", data}, {"order", order}, {"selection", selection}};
}

void offer(TargetProcess& owner, const Formats& formats, const QString& selection) {
    owner.command(offerCommand(formats, selection));
}

QHash<QByteArray, QByteArray> served(const char* selection) {
    X11SelectionReader reader;
    const auto targets =
        QCoro::waitFor(reader.read(selection, std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)));
    QHash<QByteArray, QByteArray> result;
    for (const auto& [name, bytes] : targets) result.insert(name, bytes);
    return result;
}

QString differences(const char* selection, const Formats& expected) {
    // One read serves the whole comparison. Targets beyond the expected ones are not reported.
    const auto now = served(selection);
    QStringList problems;
    for (const auto& [format, bytes] : expected) {
        // X11 clients ask for UTF-8 text under the target UTF8_STRING. A mismatch is shown as hex
        // of the first 60 bytes, which keeps images and blobs readable in a test log.
        const QByteArray name = format == QLatin1String("text/plain") ? "UTF8_STRING" : format.toLatin1();
        if (!now.contains(name))
            problems.append(QStringLiteral("%1 is missing").arg(QString::fromLatin1(name)));
        else if (now.value(name) != bytes)
            problems.append(QStringLiteral("%1 holds %2").arg(QString::fromLatin1(name), QString::fromLatin1(now.value(name).left(60).toHex())));
    }
    return problems.join(QStringLiteral("; "));
}
} // namespace DesktopClipboard

LoopWatch::LoopWatch() {
    m_last.start();
    // restart() returns the time since the previous tick, so a loop blocked for 300 ms shows up as
    // one gap of about that length.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_last.restart()); });
    m_timer.start(10);
}

// The gap still open is counted too, as a stall may be asked about before the loop has turned
// again.
qint64 LoopWatch::longestStallMs() { return std::max(m_longest, m_last.elapsed()); }
