/*
 * Gives tests throwaway directories, finds the emulators the harness has started, and drops the
 * rights that let a privileged thread ignore file modes. Emulators are known by files in the state
 * directory: NAME.ready lets emulatorHost() return an address, while emulatorMissing() takes its
 * reason from NAME.missing and adds a line to a shared file. PermissionsEnforced saves the
 * effective capabilities, clears the overriding ones, tests the effect on a file in a
 * freshDirectory(), and puts the saved set back when destroyed.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {
QString freshDirectory() {
    // The static list owns the directories, so each one outlives this call and is removed when
    // static objects are destroyed at exit.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

QString emulatorHost(const QString& name) {
    // For example, "auth" reads KESTAVINE_AUTH_EMULATOR_HOST.
    const QByteArray var = "KESTAVINE_" + name.toUpper().toLatin1() + "_EMULATOR_HOST";
    const QString state = qEnvironmentVariable("KESTAVINE_EMULATOR_STATE");
    // The harness names the hosts; the fixture marks the emulators that actually came up.
    if (state.isEmpty() || !QFileInfo::exists(state + QLatin1Char('/') + name + QStringLiteral(".ready"))) return {};
    return qEnvironmentVariable(var.constData());
}

bool emulatorsRequired() { return qEnvironmentVariableIntValue("KESTAVINE_REQUIRE_EMULATORS") == 1; }

QString emulatorMissing(const QString& name) {
    const QString state = qEnvironmentVariable("KESTAVINE_EMULATOR_STATE");
    if (state.isEmpty())
        return QStringLiteral("the %1 emulator is not running: run the tests through tests/harness/run-tests.sh").arg(name);
    QFile reason(state + QLatin1Char('/') + name + QStringLiteral(".missing"));
    // An unreadable or blank reason file leaves this empty, and the general sentence below takes
    // over.
    QString why = reason.open(QIODevice::ReadOnly) ? QString::fromUtf8(reason.readAll()).trimmed() : QString();
    if (why.isEmpty()) why = QStringLiteral("the %1 emulator did not run").arg(name);
    // One line per test and emulator, appended whole (tests run side by side).
    QFile skipped(state + QStringLiteral("/skipped"));
    if (skipped.open(QIODevice::WriteOnly | QIODevice::Append))
        skipped.write((QCoreApplication::applicationName() + QLatin1Char(' ') + name + QLatin1Char('\n')).toUtf8());
    return why;
}

namespace {
// The capabilities that bypass mode bits, dropped from the effective set only (the permitted
// set keeps them, so they can be raised again).
constexpr unsigned overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool setEffective(unsigned low, unsigned high) {
    // Version 3 splits each set into two 32-bit words, hence the two data entries; pid 0 means the
    // calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // capset writes the permitted and inheritable sets too, so they are read first and passed back
    // unchanged.
    if (syscall(SYS_capget, &header, data) != 0) return false;
    data[0].effective = low;
    data[1].effective = high;
    return syscall(SYS_capset, &header, data) == 0;
}

bool modeBitsApply() {
    const QString dir = freshDirectory();
    const QString path = dir + QStringLiteral("/locked");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) ::close(fd);
    return fd < 0;
}
} // namespace

PermissionsEnforced::PermissionsEnforced() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) == 0) {
        m_saved[0] = data[0].effective;
        m_saved[1] = data[1].effective;
        // The three bits are 1, 2 and 3, so the mask is 0xe and a low word of 0x1f becomes 0x11. A
        // thread that holds none of them leaves m_dropped false, and the destructor then changes
        // nothing.
        m_dropped = (m_saved[0] & overrides) != 0 && setEffective(m_saved[0] & ~overrides, m_saved[1]);
    }
    // Probed in either case: an ordinary user has nothing to drop and is still active.
    m_active = modeBitsApply();
}

PermissionsEnforced::~PermissionsEnforced() {
    if (m_dropped) setEffective(m_saved[0], m_saved[1]);
}
} // namespace TestSupport
