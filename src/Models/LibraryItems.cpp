#include "Models/HashCombine.h"
#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/RenderedPrompt.h"
#include "Models/SkillItem.h"

size_t qHash(const PromptItem& p, size_t seed) {
    return qHashOptional(p.createdAt, qHashMulti(seed, p.id, p.title, p.text, p.categoryID, p.order));
}

size_t qHash(const SkillItem& s, size_t seed) {
    return qHashOptional(s.createdAt, qHashOptional(s.sourceFilename, qHashMulti(seed, s.id, s.title, s.text)) ^
                                          qHash(s.order, seed));
}

size_t qHash(const PromptCategory& c, size_t seed) {
    return qHashOptional(c.createdAt, qHashOptional(c.colorHex, qHashMulti(seed, c.id, c.name)) ^ qHash(c.order, seed));
}

size_t qHash(const RenderedPrompt& r, size_t seed) {
    // QMap iterates in key order, so the hash does not depend on insertion order.
    size_t h = qHashMulti(seed, r.prompt, r.text);
    for (auto it = r.variables.cbegin(); it != r.variables.cend(); ++it) h = qHashMulti(h, it.key(), it.value());
    return h;
}
