/*
 * Hashes a prompt over the same fields its equality compares.
 */
#include "Models/PromptItem.h"

#include "Models/HashCombine.h"

size_t qHash(const PromptItem& p, size_t seed) {
    size_t h = qHashMulti(seed, p.id, p.title, p.text, p.categoryID, p.order);
    return qHashOptional(p.createdAt, h);
}
