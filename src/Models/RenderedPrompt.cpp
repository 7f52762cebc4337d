#include "Models/RenderedPrompt.h"

#include "Models/HashCombine.h"

size_t qHash(const RenderedPrompt& r, size_t seed) {
    // QMap iterates in key order, so the hash does not depend on the order entries were added in.
    size_t h = qHashMulti(seed, r.prompt, r.text);
    for (auto it = r.variables.cbegin(); it != r.variables.cend(); ++it) h = qHashMulti(h, it.key(), it.value());
    return h;
}
