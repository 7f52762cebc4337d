/*
 * Hashes a skill over the same fields its equality compares, chaining each result onward.
 */
#include "Models/SkillItem.h"

#include "Models/HashCombine.h"

size_t qHash(const SkillItem& s, size_t seed) {
    size_t h = qHashMulti(seed, s.id, s.title, s.text);
    h = qHashOptional(s.sourceFilename, h);
    h = qHashMulti(h, s.order);
    return qHashOptional(s.createdAt, h);
}
