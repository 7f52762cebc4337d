#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace TestSupport {
QString freshDirectory() {
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

QString emulatorHost(const QString& name) {
    const QByteArray var = "KESTAVINE_" + name.toUpper().toLatin1() + "_EMULATOR_HOST";
    const QString state = qEnvironmentVariable("KESTAVINE_EMULATOR_STATE");
    // The harness names the hosts; the fixture marks the emulators that actually came up.
    if (state.isEmpty() || !QFileInfo::exists(state + QLatin1Char('/') + name + QStringLiteral(".ready"))) return {};
    return qEnvironmentVariable(var.constData());
}

bool emulatorsRequired() { return qEnvironmentVariableIntValue("KESTAVINE_REQUIRE_EMULATORS") == 1; }
} // namespace TestSupport
