// A target application for the delivery tests: a line edit, a plain-text edit and a password
// field, driven over stdin with one command per line; every command answers one JSON line.
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {
// Records the keys that reach the focused widget, for the "keys" command. It is installed on the
// application, so it sees the events of every object before they are handled.
class KeyRecorder : public QObject {
public:
    QJsonArray keys;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // One stroke can pass through the window, the focused widget and its parents;
            // comparing with the focus widget records it once. Modifiers pressed alone are left
            // out, so Control followed by V gives the single entry "Ctrl+V".
            if (key->key() != Qt::Key_Control && key->key() != Qt::Key_Shift && key->key() != Qt::Key_Alt &&
                key->key() != Qt::Key_Meta && watched == QApplication::focusWidget())
                keys.append(QKeySequence(key->keyCombination()).toString(QKeySequence::PortableText));
            // Pastes as a terminal does, when it plays one.
            if (key->key() == Qt::Key_V && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
                if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) edit->paste();
            }
        }
        // Lets the event go on, so the widget still acts on the key that was recorded.
        return false;
    }
};

// Compact JSON contains no line break, so the newline marks the end of the answer. The flush is
// needed because stdout to a pipe is buffered in blocks, and the driver would otherwise wait for a
// line still held here.
void reply(const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    fwrite(line.constData(), 1, line.size(), stdout);
    fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    // QApplication has removed its own options from this list, so entry 1 is the title given by
    // the driver.
    window.setWindowTitle(app.arguments().value(1, QStringLiteral("Delivery Target")));
    auto* layout = new QVBoxLayout(&window);
    // Becomes null when the "delete" command destroys the edit; commands for "line" then find no
    // target and are answered with an error.
    QPointer<QLineEdit> line = new QLineEdit;
    line->setAccessibleName(QStringLiteral("line"));
    auto* plain = new QPlainTextEdit;
    plain->setAccessibleName(QStringLiteral("plain"));
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(QStringLiteral("password"));
    layout->addWidget(line);
    layout->addWidget(plain);
    layout->addWidget(password);
    window.resize(420, 300);
    window.show();

    KeyRecorder recorder;
    app.installEventFilter(&recorder);

    // An unknown or absent name gives null. The commands that need a widget test for that, and
    // fall through to the error answer.
    auto widget = [&](const QString& name) -> QWidget* {
        if (name == QLatin1String("line")) return line.data();
        if (name == QLatin1String("plain")) return plain;
        if (name == QLatin1String("password")) return password;
        return nullptr;
    };
    // The cast relies on widget() handing out only line edits and the one plain-text edit. With a
    // selection, the caret is its moving end.
    auto text = [&](QWidget* w) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return QJsonObject{{"text", edit->text()}, {"caret", edit->cursorPosition()}};
        auto* p = static_cast<QPlainTextEdit*>(w);
        return QJsonObject{{"text", p->toPlainText()}, {"caret", p->textCursor().position()}};
    };

    // Commands arrive through the event loop, so between them the application goes on handling
    // keys and serving the clipboard.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray buffer;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[65536];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        // Zero means the driver has closed the pipe, so the target does not outlive it; a read
        // error ends it too.
        if (n <= 0) {
            app.quit();
            return;
        }
        buffer.append(chunk, n);
        qsizetype end;
        // One read may bring several commands or only part of one. Each complete line is answered
        // in order, and an unfinished rest stays in the buffer for the next read.
        while ((end = buffer.indexOf('\n')) >= 0) {
            // Text that is not a JSON object gives an empty command, which is answered with an
            // error holding an empty verb.
            const QJsonObject command = QJsonDocument::fromJson(buffer.left(end)).object();
            buffer.remove(0, end + 1);
            const QString verb = command.value("do").toString();
            QWidget* target = widget(command.value("widget").toString());
            if (verb == QLatin1String("window")) {
                reply({{"window", QString::number(window.winId())}});
            } else if (verb == QLatin1String("focus") && target) {
                // A widget gets the keyboard only while its window is active, so activation is
                // requested along with the focus. The answer does not wait for the window manager
                // to grant it.
                window.activateWindow();
                window.raise();
                target->setFocus(Qt::OtherFocusReason);
                reply({{"ok", true}});
            } else if (verb == QLatin1String("set") && target) {
                const QString value = command.value("text").toString();
                // Without a start the caret goes to the end: "abc" puts it at 3.
                const int start = command.value("start").toInt(value.size());
                const int length = command.value("length").toInt(0);
                if (auto* edit = qobject_cast<QLineEdit*>(target)) {
                    edit->setText(value);
                    // Start 1 and length 2 select positions 1 to 3 and leave the caret at 3.
                    if (length > 0) edit->setSelection(start, length);
                    else edit->setCursorPosition(start);
                } else {
                    plain->setPlainText(value);
                    QTextCursor cursor = plain->textCursor();
                    cursor.setPosition(start);
                    // The anchor stays at start while the caret moves on; a length of 0 leaves
                    // both together, with no selection.
                    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
                    plain->setTextCursor(cursor);
                }
                reply({{"ok", true}});
            } else if (verb == QLatin1String("get") && target) {
                reply(text(target));
            } else if (verb == QLatin1String("delete") && target) {
                delete target;
                reply({{"ok", true}});
            } else if (verb == QLatin1String("offer")) {
                auto* data = new QMimeData;
                const QJsonObject formats = command.value("formats").toObject();
                // QJsonObject sorts its keys, so the sequence of the formats comes in a separate
                // list. A format missing from that list is not offered.
                for (const QString& format : command.value("order").toVariant().toStringList())
                    data->setData(format, QByteArray::fromBase64(formats.value(format).toString().toLatin1()));
                const bool primary = command.value("selection").toString() == QLatin1String("primary");
                // The clipboard takes ownership of the data.
                app.clipboard()->setMimeData(data, primary ? QClipboard::Selection : QClipboard::Clipboard);
                reply({{"ok", primary ? app.clipboard()->ownsSelection() : app.clipboard()->ownsClipboard()}});
            } else if (verb == QLatin1String("keys")) {
                reply({{"keys", recorder.keys}});
            } else {
                reply({{"error", verb}});
            }
        }
    });
    // Tells the driver that the window exists. Commands sent before exec() runs wait in the pipe.
    reply({{"ready", true}, {"window", QString::number(window.winId())}});
    return app.exec();
}
