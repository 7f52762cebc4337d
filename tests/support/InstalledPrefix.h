#pragma once

#include <QString>

// The build installed the way `cmake --install` installs it, into a temporary prefix that is
// then moved elsewhere, so nothing in it can lead back to the build or the source tree. Removed
// again when it goes.
class InstalledPrefix {
public:
    // `strip`: as the package installs it.
    explicit InstalledPrefix(bool strip = false);
    ~InstalledPrefix();
    InstalledPrefix(const InstalledPrefix&) = delete;
    InstalledPrefix& operator=(const InstalledPrefix&) = delete;

    // Empty when the install failed; error() then says why.
    QString path() const { return m_path; }
    QString error() const { return m_error; }

private:
    QString m_root;
    QString m_path;
    QString m_error;
};
