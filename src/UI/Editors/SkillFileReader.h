#pragma once

#include <QString>

#include <optional>

// Reads a skill file for import: only a regular file (a FIFO or a device is refused before it
// is opened, so it cannot hang the window) of at most 1 MiB, of strict UTF-8 (a leading BOM is
// dropped). Otherwise says why.
namespace SkillFileReader {

inline constexpr qint64 maximumSize = 1024 * 1024;

struct Result {
    std::optional<QString> text; // the contents, when readable
    QString problem;             // else why not, a sentence
};

Result read(const QString& path);

} // namespace SkillFileReader
