/*
 * Hashes the library's value types by chaining: each step's result seeds the next, and optional
 * fields go through qHashOptional. The fields hashed are those equality compares, so equal values
 * hash alike; a new field belongs in both.
 */
#include "Models/HashCombine.h"
#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/RenderedPrompt.h"
#include "Models/SkillItem.h"

size_t qHash(const PromptItem& p, size_t seed) {
    size_t h = qHashMulti(seed, p.id, p.title, p.text, p.categoryID, p.order);
    return qHashOptional(p.createdAt, h);
}

size_t qHash(const SkillItem& s, size_t seed) {
    size_t h = qHashMulti(seed, s.id, s.title, s.text);
    h = qHashOptional(s.sourceFilename, h);
    h = qHashMulti(h, s.order);
    return qHashOptional(s.createdAt, h);
}

size_t qHash(const PromptCategory& c, size_t seed) {
    size_t h = qHashMulti(seed, c.id, c.name);
    h = qHashOptional(c.colorHex, h);
    h = qHashMulti(h, c.order);
    return qHashOptional(c.createdAt, h);
}

size_t qHash(const RenderedPrompt& r, size_t seed) {
    // QMap iterates in key order, so the hash does not depend on the order entries were added in.
    size_t h = qHashMulti(seed, r.prompt, r.text);
    // Key and value are both mixed in, so swapping two variables' values changes the input. An
    // empty map adds nothing.
    for (auto it = r.variables.cbegin(); it != r.variables.cend(); ++it) h = qHashMulti(h, it.key(), it.value());
    return h;
}
