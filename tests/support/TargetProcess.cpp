/*
 * Runs a separate program with a window and drives it over pipes: one line of compact JSON per
 * command on its input, one line per answer on its output. Answers carry no id that is checked
 * here, so their order alone ties them to commands. post() therefore counts the answers it leaves
 * unread, and command() discards that many before it sends its own. The constructor blocks until
 * the target's first line, which reports whether it is ready and its window.
 */
#include "support/TargetProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSaveFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QThread>

#include <signal.h>

TargetProcess::TargetProcess(Kind kind, const QString& title, const QStringList& environment,
                             const QStringList& arguments)
    : m_process(std::make_unique<QProcess>()), m_title(title) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // The test's own platform choice, such as offscreen, must not pass to the target. The caller's
    // entries are applied afterwards and can set it again.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Only the first "=" divides an entry: "NAME=a=b" sets NAME to "a=b".
    for (const QString& entry : environment) env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    m_process->setProcessEnvironment(env);
    // Only the error channel is passed through; standard output stays readable here for the
    // answers.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    switch (kind) {
    case Kind::qt: m_process->start(qtTargetPath(), QStringList{title} + arguments); break;
    case Kind::gtk:
    case Kind::gtk4:
        // The system interpreter, which has the GTK bindings (a user-installed python may not).
        if (kind == Kind::gtk4) env.insert(QStringLiteral("KESTAVINE_GTK_VERSION"), QStringLiteral("4.0"));
        // The process took a copy of the environment above, so the version added since then needs
        // a second call.
        m_process->setProcessEnvironment(env);
        m_process->start(QStringLiteral("/usr/bin/python3"),
                         QStringList{QStringLiteral(KESTAVINE_SOURCE_DIR "/tests/system/targets/gtk_target.py"), title} + arguments);
        break;
    case Kind::x11:
        m_process->start(QStringLiteral(KESTAVINE_BINARY_DIR "/tests/system/kestavine_paste_client"), QStringList{title} + arguments);
        break;
    }
    // If the program fails to start or stays quiet for 15 s the answer is empty, which leaves
    // m_ready false and m_window 0.
    const QJsonObject ready = readAnswer(15000);
    m_ready = ready.value(QStringLiteral("ready")).toBool();
    m_window = ready.value(QStringLiteral("window")).toString().toUInt();
}

TargetProcess::~TargetProcess() { terminate(); }

void TargetProcess::installDesktopEntries() {
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")) +
                           QStringLiteral("/applications");
    QDir().mkpath(folder);
    const QList<std::pair<QString, QByteArray>> entries = {
        {QStringLiteral("kestavine-test-delivery-target.desktop"),
         "[Desktop Entry]\nType=Application\nName=Delivery Target\nExec=kestavine_delivery_target\n"
         "StartupWMClass=kestavine_delivery_target\n"},
        {QStringLiteral("kestavine-gtk-target.desktop"), "[Desktop Entry]\nType=Application\nName=GTK Target\nExec=true\n"}};
    for (const auto& [name, contents] : entries) {
        // The file appears under its name only on commit(), so a reader of the folder never meets
        // a half-written entry.
        QSaveFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(contents);
            file.commit();
        }
    }
}

QString TargetProcess::qtTargetPath() {
    return QStringLiteral(KESTAVINE_BINARY_DIR "/tests/system/kestavine_delivery_target");
}

qint32 TargetProcess::pid() const { return static_cast<qint32>(m_process->processId()); }

QJsonObject TargetProcess::readAnswer(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The buffer is searched before the pipe is read, because one read can bring several
        // lines; those after the first wait for later calls.
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            const QJsonObject answer = QJsonDocument::fromJson(m_buffer.left(end)).object();
            m_buffer.remove(0, end + 1);
            return answer;
        }
        // The state is taken before the read, so output that arrives while the process is ending
        // is still collected before giving up.
        const bool ended = m_process->state() == QProcess::NotRunning;
        m_process->waitForReadyRead(5);
        m_buffer += m_process->readAllStandardOutput();
        // What a target printed before it quit is still read.
        if (ended && !m_buffer.contains('\n')) return {};
        // This process has to keep serving events while it waits: a target that pastes, for
        // example, may need clipboard data owned by the test.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // A timeout looks the same to the caller as a target that has quit: both give an empty object.
    return {};
}

void TargetProcess::post(QJsonObject command) {
    m_process->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_process->waitForBytesWritten(1000);
    ++m_unanswered;
}

QJsonObject TargetProcess::command(QJsonObject command, int timeoutMs) {
    // After two calls of post(), two answers are read and dropped here, and the third belongs to
    // this command. Each read has the full timeout to itself, so the whole call can take longer
    // than timeoutMs.
    while (m_unanswered > 0) {
        --m_unanswered;
        readAnswer(timeoutMs);
    }
    m_process->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_process->waitForBytesWritten(1000);
    return readAnswer(timeoutMs);
}

void TargetProcess::focus(const QString& widget) {
    command({{"do", "focus"}, {"widget", widget}});
}

void TargetProcess::set(const QString& widget, const QString& text, int start, int length) {
    QJsonObject c{{"do", "set"}, {"widget", widget}, {"text", text}};
    // A start of 0 is sent, a negative one is left out; a length is sent only when above 0.
    if (start >= 0) c.insert(QStringLiteral("start"), start);
    if (length > 0) c.insert(QStringLiteral("length"), length);
    command(c);
}

std::pair<QString, int> TargetProcess::get(const QString& widget) {
    const QJsonObject answer = command({{"do", "get"}, {"widget", widget}});
    // An answer without a caret gives -1, which keeps it apart from a caret at position 0.
    return {answer.value(QStringLiteral("text")).toString(), answer.value(QStringLiteral("caret")).toInt(-1)};
}

// The process stays alive with its window but runs no code, so a command() sent now gets no answer
// until resume().
void TargetProcess::stop() { ::kill(static_cast<pid_t>(m_process->processId()), SIGSTOP); }
void TargetProcess::resume() { ::kill(static_cast<pid_t>(m_process->processId()), SIGCONT); }

void TargetProcess::terminate() {
    // Makes a second call harmless, such as the destructor's after an explicit terminate().
    if (!m_process || m_process->state() == QProcess::NotRunning) return;
    // A stopped process could not notice that its input has closed, so it is woken first. It then
    // has 2 s to leave by itself before it is killed.
    resume();
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(2000)) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}
