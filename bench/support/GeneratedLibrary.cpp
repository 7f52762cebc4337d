/*
 * Builds repeatable sample data for benchmarks and encodes it as Firestore list answers. Text
 * starts in a fixed vocabulary, from which weighted draws make titles, bodies and file names; one
 * seeded random stream feeds a whole library, so adding, removing or reordering a draw changes
 * everything drawn after it. Finished libraries are cached per size behind a mutex and handed out
 * by const reference. Page encoding is separate: a shared template picks the collection and field
 * mapping by record type and cuts any list into JSON pages.
 */
#include "GeneratedLibrary.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <memory>
#include <mutex>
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

// The words above among 3,000 made-up ones, drawn with a Zipf-like frequency, so that a
// four-letter query matches some of the library rather than nearly all of it.
const QStringList& vocabulary() {
    static const QStringList list = [] {
        const char* const syllables[] = {"ka", "ro", "mi", "ten", "sul", "bra", "vo", "lin", "qua", "per", "dos",
                                         "fe", "gur", "ni", "sto", "hal", "ze", "wy", "tor", "ban", "cu", "lep"};
        // The fixed seed keeps the made-up words the same in each library, whatever its size.
        std::mt19937 rng(99);
        QStringList made;
        while (made.size() < 3000) {
            QString w;
            // Two to four syllables a word; repeats may occur and are kept.
            const int count = 2 + int(rng() % 3);
            for (int k = 0; k < count; ++k) w += QString::fromLatin1(syllables[rng() % std::size(syllables)]);
            made.append(w);
        }
        QStringList all;
        for (int i = 0, r = 0; i < made.size(); ++i) {
            // Spreads the real words through the frequency ranks: one goes in before every
            // twentieth made-up word, so "the" gets index 0 and "and" index 21. The bound on r
            // matters because the list runs out before the 150 slots do.
            if (i % 20 == 0 && r < int(std::size(kWords))) all.append(QString::fromUtf8(kWords[r++]));
            all.append(made[i]);
        }
        return all;
    }();
    return list;
}

// Joins random words until the text has at least minChars UTF-16 units. The last word is not cut,
// so the result may run past that length.
QString words(std::mt19937& rng, int minChars) {
    static std::discrete_distribution<int> pick = [] {
        std::vector<double> weights(size_t(vocabulary().size()));
        // Weight falls with the index: the first entry weighs 1, the entry at index 21 only 1/22.
        // The order of the vocabulary is therefore part of the result.
        for (size_t r = 0; r < weights.size(); ++r) weights[r] = 1.0 / double(r + 1);
        return std::discrete_distribution<int>(weights.begin(), weights.end());
    }();
    QString s;
    while (s.size() < minChars) {
        if (!s.isEmpty()) s += QLatin1Char(' ');
        // A copy, so that the capital put in below does not reach the shared vocabulary.
        QString w = vocabulary()[pick(rng)];
        if (rng() % 7 == 0) w[0] = w[0].toUpper();
        s += w;
    }
    return s;
}

// Random prose with up to three {{placeholder}} marks. The marks come on top of chars, which must
// be above zero because the text's length is used as a divisor.
QString body(std::mt19937& rng, int chars) {
    QString s = words(rng, chars);
    for (int k = 0; k < 3; ++k) {
        // Goes on from a random position to the next space, so a mark lands between words and
        // never inside one. A position in the last word finds no space (-1), and that mark is left
        // out.
        const qsizetype at = s.indexOf(QLatin1Char(' '), qsizetype(rng() % quint32(s.size())));
        // The mark brings its own leading space and the space found stays behind it: "a b" becomes
        // "a {{w}} b".
        if (at > 0) s.insert(at, QStringLiteral(" {{%1}}").arg(vocabulary()[rng() % 200]));
    }
    return s;
}

QString documentID(std::mt19937& rng) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id(20, Qt::Uninitialized);
    // 62 leaves out the string's closing NUL. Each character is written here, as the string was
    // created uninitialized.
    for (QChar& c : id) c = QLatin1Char(alphabet[rng() % 62]);
    return id;
}

// Needs a promptCount of at least 1, because the recent ids are drawn modulo that count. The count
// is also part of the seed, so a smaller library is not the beginning of a larger one.
GeneratedLibrary generate(int promptCount) {
    std::mt19937 rng(20240601u + unsigned(promptCount));
    GeneratedLibrary lib;
    QStringList categoryIDs;
    for (int c = 0; c < 50; ++c) {
        // Braces make the draws run from left to right; with parentheses the compiler could choose
        // the order, and the same seed could give other data. The order value c % 7 repeats across
        // the 50 categories, so sorting has ties to settle.
        const PromptCategory category{documentID(rng), words(rng, 10), QStringLiteral("#336699"), c % 7,
                                      QDateTime::fromSecsSinceEpoch(1700000000 + c, Qt::UTC)};
        lib.categoryList.append(category);
        lib.categories.insert(category.id, category);
        categoryIDs.append(category.id);
    }
    for (int i = 0; i < promptCount; ++i)
        lib.prompts.append(PromptItem{documentID(rng), words(rng, 36), body(rng, 990), categoryIDs[int(rng() % 50)],
                                      qint64(rng() % 20), QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC)});
    // Drawn independently, so an id may appear more than once.
    for (int r = 0; r < 20; ++r) lib.recentPromptIDs.append(lib.prompts[int(rng() % quint32(promptCount))].id);
    for (int i = 0; i < promptCount / 5; ++i) {
        std::optional<QString> file;
        // Only even entries get a file name, so records with and without one both occur.
        if (i % 2 == 0) file = words(rng, 8).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".md");
        lib.skills.append(SkillItem{documentID(rng), words(rng, 36), words(rng, 1500), file, qint64(rng() % 20),
                                    QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC)});
    }
    // Fewer than five prompts give no skills (4 / 5 is 0), and the check then avoids a modulo by
    // zero.
    for (int r = 0; r < 20 && !lib.skills.isEmpty(); ++r)
        lib.recentSkillIDs.append(lib.skills[int(rng() % quint32(lib.skills.size()))].id);
    return lib;
}

QJsonObject stringValue(const QString& s) { return {{QStringLiteral("stringValue"), s}}; }
// Firestore's JSON carries 64-bit integers as strings.
QJsonObject integerValue(qint64 v) { return {{QStringLiteral("integerValue"), QString::number(v)}}; }
// The date must be present, as it is read without a check. A UTC date gets the closing "Z".
QJsonObject timestampValue(const std::optional<QDateTime>& d) {
    return {{QStringLiteral("timestampValue"), d->toString(Qt::ISODateWithMs)}};
}

QJsonObject document(const QString& collection, const QString& id, const QJsonObject& fields) {
    const QString name = QStringLiteral("projects/demo/databases/(default)/documents/artifacts/app/users/uid-1234567890/") +
                         collection + QLatin1Char('/') + id;
    const QString time = QStringLiteral("2026-01-01T12:00:00.123456Z");
    return {{QStringLiteral("name"), name},
            {QStringLiteral("fields"), fields},
            {QStringLiteral("createTime"), time},
            {QStringLiteral("updateTime"), time}};
}

QJsonObject fieldsOf(const PromptItem& p) {
    return {{QStringLiteral("title"), stringValue(p.title)},       {QStringLiteral("text"), stringValue(p.text)},
            {QStringLiteral("categoryId"), stringValue(p.categoryID)}, {QStringLiteral("order"), integerValue(p.order)},
            {QStringLiteral("createdAt"), timestampValue(p.createdAt)}, {QStringLiteral("createdBy"), stringValue(QStringLiteral("uid-1234567890"))}};
}
// The colour must be set, since it is dereferenced without a check.
QJsonObject fieldsOf(const PromptCategory& c) {
    return {{QStringLiteral("name"), stringValue(c.name)}, {QStringLiteral("color"), stringValue(*c.colorHex)},
            {QStringLiteral("order"), integerValue(c.order)}, {QStringLiteral("createdAt"), timestampValue(c.createdAt)}};
}
QJsonObject fieldsOf(const SkillItem& s) {
    QJsonObject fields{{QStringLiteral("title"), stringValue(s.title)}, {QStringLiteral("text"), stringValue(s.text)},
                       {QStringLiteral("order"), integerValue(s.order)}, {QStringLiteral("createdAt"), timestampValue(s.createdAt)}};
    // A missing file name leaves the field out instead of sending an empty or null value.
    if (s.sourceFilename) fields.insert(QStringLiteral("sourceFilename"), stringValue(*s.sourceFilename));
    return fields;
}
// The element type selects the overload. A new record type needs its own collectionOf and
// fieldsOf, both declared above pagesOf so that the template finds them.
const char* collectionOf(const PromptItem&) { return "prompts"; }
const char* collectionOf(const PromptCategory&) { return "categories"; }
const char* collectionOf(const SkillItem&) { return "skills"; }

// With 1,200 items and a pageSize of 500, pages start at 0, 500 and 1000; the first two carry
// "page-1" and "page-2", the third no token. pageSize must be positive, or start would never
// advance.
template <typename T>
QList<QByteArray> pagesOf(const QList<T>& items, int pageSize) {
    QList<QByteArray> pages;
    // The start == 0 test gives an empty list one page, an empty JSON object, instead of no answer
    // at all.
    for (qsizetype start = 0; start == 0 || start < items.size(); start += pageSize) {
        QJsonArray documents;
        for (qsizetype i = start; i < std::min(items.size(), start + pageSize); ++i)
            documents.append(document(QString::fromLatin1(collectionOf(items[i])), items[i].id, fieldsOf(items[i])));
        QJsonObject answer;
        if (!documents.isEmpty()) answer.insert(QStringLiteral("documents"), documents);
        // The strict comparison keeps an exact multiple from promising an empty page: 1,000 items
        // end after two.
        if (start + pageSize < items.size())
            answer.insert(QStringLiteral("nextPageToken"), QStringLiteral("page-%1").arg(pages.size() + 1));
        pages.append(QJsonDocument(answer).toJson(QJsonDocument::Indented));
    }
    return pages;
}

} // namespace

// The lock is held while a library is generated, so simultaneous callers for one size share a
// single result. Entries are never removed, and each library sits behind its own pointer, so
// references stay valid as the map grows.
const GeneratedLibrary& GeneratedLibrary::ofSize(int promptCount) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<GeneratedLibrary>> made;
    const std::lock_guard lock(mutex);
    auto& slot = made[promptCount];
    if (!slot) slot = std::make_unique<GeneratedLibrary>(generate(promptCount));
    return *slot;
}

QList<QByteArray> GeneratedLibrary::pages(const QList<PromptItem>& prompts, int pageSize) { return pagesOf(prompts, pageSize); }
QList<QByteArray> GeneratedLibrary::pages(const QList<PromptCategory>& categories, int pageSize) {
    return pagesOf(categories, pageSize);
}
QList<QByteArray> GeneratedLibrary::pages(const QList<SkillItem>& skills, int pageSize) { return pagesOf(skills, pageSize); }

// Leaves the id, category, order and creation date as they were. The seed is the variant alone, so
// one variant gives the same title and text to whichever prompt is passed.
PromptItem GeneratedLibrary::changed(const PromptItem& prompt, int variant) {
    std::mt19937 rng{unsigned(variant)};
    PromptItem p = prompt;
    p.title = words(rng, 36);
    p.text = body(rng, 990);
    return p;
}
