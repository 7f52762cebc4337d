#pragma once

#include <QString>

namespace TestSupport {
// A fresh directory under the test's temporary location, removed with the process.
QString freshDirectory();
// "host:port" of a cloud emulator from the harness ("auth", "firestore", "functions"), or empty.
QString emulatorHost(const QString& name);
// Whether the harness requires the emulators (CI), so a missing one fails instead of skipping.
bool emulatorsRequired();
} // namespace TestSupport

// Skips the test when the emulator is not running, or fails under KESTAVINE_REQUIRE_EMULATORS.
#define KESTAVINE_REQUIRE_EMULATOR(name)                                                            \
    do {                                                                                            \
        if (TestSupport::emulatorHost(QStringLiteral(name)).isEmpty()) {                            \
            if (TestSupport::emulatorsRequired())                                                   \
                QFAIL("the " name " emulator is required but the harness did not start it");       \
            QSKIP("the " name " emulator is not running (run the tests through tests/harness/run-tests.sh)"); \
        }                                                                                           \
    } while (false)
