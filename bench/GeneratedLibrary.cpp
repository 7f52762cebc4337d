/*
 * Builds a repeatable random library of prompts, skills, categories and recent ids. make() owns
 * one random engine and passes it by reference through words() and body(), so each draw depends on
 * all the draws before it; adding, removing or reordering one changes everything generated after
 * it. The word list behind them is built once, from a seed of its own, and does not vary with the
 * seed given to make().
 */
#include "GeneratedLibrary.h"

#include <QDateTime>

#include <random>

namespace {

const char* const kWords[] = {
    "the", "and", "for", "with", "report", "email", "mail", "summary", "draft", "review", "meeting", "notes",
    "customer", "reply", "polite", "formal", "brief", "translate", "english", "german", "french", "code",
    "function", "refactor", "explain", "bug", "test", "release", "plan", "weekly", "status", "update",
    "project", "budget", "invoice", "thanks", "please", "schedule", "call", "follow", "up", "agenda",
    "outline", "blog", "post", "tweet", "thread", "title", "headline", "abstract", "paper", "research",
    "data", "table", "chart", "analysis", "risk", "legal", "contract", "clause", "privacy", "policy",
    "support", "ticket", "answer", "question", "interview", "hiring", "candidate", "offer", "team", "goal",
    "quarter", "review", "feedback", "product", "feature", "roadmap", "launch", "market", "sales", "lead",
    "prompt", "style", "tone", "concise", "detailed", "bullet", "list", "steps", "example", "context",
    "audience", "reader", "writer", "editor", "grammar", "spelling", "rewrite", "shorten", "expand",
    "message", "letter", "apology", "request", "approval", "deadline", "priority", "task", "issue",
    "commit", "branch", "merge", "deploy", "server", "client", "database", "query", "index", "cache",
    "design", "layout", "color", "font", "image", "caption", "video", "script", "scene", "story",
    "character", "dialogue", "poem", "song", "lyrics", "recipe", "travel", "itinerary", "hotel", "flight",
    "Straße", "café", "naïve", "résumé", "Ångström", "日本語", "über", "mañana"};
// The count has to stay at or below the 150 slots that vocabulary() offers, or the last words are
// left out; the list now holds 148.
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

// A vocabulary of the words above and 3,000 made-up ones.
const QStringList& vocabulary() {
    static const QStringList list = [] {
        const char* const syllables[] = {"ka", "ro", "mi", "ten", "sul", "bra", "vo", "lin", "qua", "per", "dos",
                                         "fe", "gur", "ni", "sto", "hal", "ze", "wy", "tor", "ban", "cu", "lep"};
        // A fixed seed keeps the vocabulary the same whatever seed make() gets.
        std::mt19937 rng(99);
        QStringList made;
        while (made.size() < 3000) {
            QString w;
            // Two to four syllables a word. Nothing filters repeats, so a made-up word can occur
            // twice.
            const int count = 2 + int(rng() % 3);
            for (int k = 0; k < count; ++k) w += QString::fromLatin1(syllables[rng() % std::size(syllables)]);
            made.append(w);
        }
        QStringList all;
        for (int i = 0, r = 0; i < made.size(); ++i) {
            // A real word goes in before every twentieth made-up one, at list positions 0, 21, 42
            // and so on. Position decides frequency in words(), so this spreads the real words
            // over common and rare ranks.
            if (i % 20 == 0 && r < kWordCount) all.append(QString::fromUtf8(kWords[r++]));
            all.append(made[i]);
        }
        return all;
    }();
    return list;
}

QString words(std::mt19937& rng, int minChars) {
    const QStringList& vocab = vocabulary();
    std::vector<double> weights(size_t(vocab.size()));
    // The weight is one over the rank: the first entry weighs 1, the tenth 0.1, the hundredth
    // 0.01.
    for (size_t r = 0; r < weights.size(); ++r) weights[r] = 1.0 / double(r + 1);
    static std::discrete_distribution<int> pick(weights.begin(), weights.end());
    QString s;
    // Whole words are added until the length is reached, so the text can overshoot but is not cut.
    // With minChars 10, "the" goes on and "the report", exactly 10 long, stops.
    while (s.size() < minChars) {
        if (!s.isEmpty()) s += QLatin1Char(' ');
        QString w = vocab[pick(rng)];
        if (rng() % 7 == 0) w[0] = w[0].toUpper();
        s += w;
    }
    return s;
}

QString body(std::mt19937& rng, int chars) {
    QString s = words(rng, chars);
    for (int k = 0; k < 3; ++k) {
        // Looks for the first space from a random position. After the last space indexOf() gives
        // -1 and this round adds nothing, so a text gets three placeholders at most. The modulo
        // needs a non-empty text, hence a positive chars.
        const qsizetype at = s.indexOf(QLatin1Char(' '), qsizetype(rng() % quint32(s.size())));
        if (at > 0) s.insert(at, QStringLiteral(" {{%1}}").arg(vocabulary()[rng() % 200]));
    }
    return s;
}

} // namespace

namespace GeneratedLibrary {

Library make(unsigned seed) {
    std::mt19937 rng(seed);
    Library lib;
    for (int c = 0; c < 50; ++c) {
        const QString id = QStringLiteral("cat-%1").arg(c);
        // The order value repeats every seven categories, so cat-0 and cat-7 tie.
        lib.categories.insert(id, PromptCategory{id, words(rng, 10), QStringLiteral("#336699"), c % 7, std::nullopt});
        lib.categoryList.append(lib.categories.value(id));
    }
    for (int i = 0; i < 10000; ++i)
        lib.prompts.append(PromptItem{QStringLiteral("prompt-%1").arg(i), words(rng, 36), body(rng, 990),
                                      QStringLiteral("cat-%1").arg(rng() % 50), qint64(rng() % 20),
                                      QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC)});
    // Recent ids are drawn independently and can repeat. The modulo must match the number of
    // prompts made above, or ids would point at nothing.
    for (int r = 0; r < 20; ++r) lib.recentPromptIDs.append(QStringLiteral("prompt-%1").arg(rng() % 10000));
    for (int i = 0; i < 2000; ++i) {
        std::optional<QString> file;
        // Skills with an even number get a file name, the odd ones none, so both cases are
        // present.
        if (i % 2 == 0) file = words(rng, 8).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".md");
        lib.skills.append(SkillItem{QStringLiteral("skill-%1").arg(i), words(rng, 36), words(rng, 1500), file,
                                    qint64(rng() % 20), std::nullopt});
    }
    for (int r = 0; r < 20; ++r) lib.recentSkillIDs.append(QStringLiteral("skill-%1").arg(rng() % 2000));
    return lib;
}

} // namespace GeneratedLibrary
