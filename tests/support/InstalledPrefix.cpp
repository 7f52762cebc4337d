/*
 * Runs the install in a child process under a fresh directory, then renames the result; the path
 * is set only after both steps succeed.
 */
#include "support/InstalledPrefix.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>

InstalledPrefix::InstalledPrefix(bool strip) : m_root(TestSupport::freshDirectory()) {
    const QString staged = m_root + QStringLiteral("/staged");
    QStringList arguments{QStringLiteral("--install"), QStringLiteral(KESTAVINE_BINARY_DIR), QStringLiteral("--prefix"), staged};
    if (strip) arguments << QStringLiteral("--strip");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(KESTAVINE_CMAKE_COMMAND), arguments);
    // Waits up to two minutes; a command that cannot start also fails here.
    if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
        m_error = QStringLiteral("cmake --install failed: ") + QString::fromUtf8(install.readAll());
        return;
    }
    const QString moved = m_root + QStringLiteral("/moved/kestavine");
    // The parent is made first, because rename() does not create it.
    if (!QDir().mkpath(m_root + QStringLiteral("/moved")) || !QDir().rename(staged, moved)) {
        m_error = QStringLiteral("the installed prefix could not be moved");
        return;
    }
    m_path = moved;
}

// Covers the staged and the moved tree, and also runs after a failed install.
InstalledPrefix::~InstalledPrefix() { QDir(m_root).removeRecursively(); }
