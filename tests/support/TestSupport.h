#pragma once

#include <QString>

namespace TestSupport {
// A fresh directory under the test's temporary location, removed with the process.
QString freshDirectory();
// "host:port" of a cloud emulator from the harness ("auth", "firestore", "functions"), or empty.
QString emulatorHost(const QString& name);
// Whether the harness requires the emulators (CI), so a missing one fails instead of skipping.
bool emulatorsRequired();
// Why the emulator is not there (the harness's reason when it tried to start it), recorded
// against this test for the harness's summary.
QString emulatorMissing(const QString& name);

// While it lives, this thread has no right to override file permissions (root has it, and so
// has the harness's user in its own user namespace), so mode bits apply as they do for a user.
class PermissionsEnforced {
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;
    // False when a file of mode 000 can still be read (the rights could not be dropped).
    bool active() const { return m_active; }

private:
    unsigned m_saved[2] = {0, 0};
    bool m_dropped = false;
    bool m_active = false;
};
} // namespace TestSupport

// Skips the test where mode bits cannot be made to apply.
#define KESTAVINE_ENFORCE_PERMISSIONS(name)                                                         \
    TestSupport::PermissionsEnforced name;                                                          \
    if (!name.active()) QSKIP("file permissions cannot be enforced for this process")

// Skips the test when the emulator is not running, or fails under KESTAVINE_REQUIRE_EMULATORS.
// A skip is recorded, so the harness names it, and why, at the end of the run.
#define KESTAVINE_REQUIRE_EMULATOR(name)                                                            \
    do {                                                                                            \
        if (TestSupport::emulatorHost(QStringLiteral(name)).isEmpty()) {                            \
            const QByteArray why = TestSupport::emulatorMissing(QStringLiteral(name)).toUtf8();     \
            if (TestSupport::emulatorsRequired()) QFAIL(why.constData());                           \
            QSKIP(why.constData());                                                                 \
        }                                                                                           \
    } while (false)
