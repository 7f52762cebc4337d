/*
 * Tests an id unit by unit, stopping at the first one refused.
 */
#include "Services/Library/CloudProjectID.h"

namespace CloudProjectID {
bool isValid(const QString& projectID) {
    // Without this, an empty id would skip the loop and pass.
    if (projectID.isEmpty()) return false;
    for (const QChar c : projectID) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-')) return false;
    }
    return true;
}
} // namespace CloudProjectID
