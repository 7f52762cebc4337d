#include "Utilities/SearchRanking.h"

namespace SearchRanking {

QString needle(const QString& query) {
    // trimmed() removes exactly the Unicode white space and line breaks; toLower() is the
    // locale-independent default mapping (full mappings included, so İ becomes i and a dot).
    return query.trimmed().toLower();
}

QHash<QString, qsizetype> recentPositions(const QStringList& recentIDs) {
    QHash<QString, qsizetype> positions;
    positions.reserve(recentIDs.size());
    for (qsizetype i = 0; i < recentIDs.size(); ++i)
        if (!positions.contains(recentIDs[i])) positions.insert(recentIDs[i], i);
    return positions;
}

} // namespace SearchRanking
