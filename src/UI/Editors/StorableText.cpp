/*
 * Checks each text for unpaired surrogates, stopping at the first bad one; an empty list passes.
 */
#include "UI/Editors/StorableText.h"

namespace StorableText {

bool isStorable(const QStringList& texts) {
    for (const QString& text : texts)
        if (!QStringView(text).isValidUtf16()) return false;
    return true;
}

} // namespace StorableText
