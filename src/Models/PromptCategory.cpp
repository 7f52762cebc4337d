/*
 * Hashes a category over the same fields its equality compares, chaining each result onward.
 */
#include "Models/PromptCategory.h"

#include "Models/HashCombine.h"

size_t qHash(const PromptCategory& c, size_t seed) {
    size_t h = qHashMulti(seed, c.id, c.name);
    h = qHashOptional(c.colorHex, h);
    h = qHashMulti(h, c.order);
    return qHashOptional(c.createdAt, h);
}
