#include "Utilities/PromptSearchRanker.h"
#include "Utilities/SearchText.h"
#include "Utilities/SkillSearchRanker.h"
#include "Utilities/TitleOrder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <QTest>

class tst_SearchRankers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void prompts_data();
    void prompts();
    void recentPenaltiesAndTies();
    void skills_data();
    void skills();
    void cacheFollowsTheLibrary();
    void cachedMatchesPlain_data();
    void cachedMatchesPlain();
    void cachedFollowsChangesPromptByPrompt_data();
    void cachedFollowsChangesPromptByPrompt();
    void containsTextMatchesQt_data();
    void containsTextMatchesQt();
    void titleKeysMatchCompare_data();
    void titleKeysMatchCompare();

private:
    QLocale m_locale;
};

namespace {
PromptItem prompt(const char* id, const char* title, const char* text = "", const char* category = "c1", qint64 order = 0) {
    return PromptItem{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(text), QString::fromUtf8(category),
                      order, std::nullopt};
}
SkillItem skill(const char* id, const char* title, const char* text = "", std::optional<QString> file = {},
                qint64 order = 0) {
    return SkillItem{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(text), file, order, std::nullopt};
}

const QHash<QString, PromptCategory> kCategories{
    {"c1", PromptCategory{"c1", "Writing", std::nullopt, 0, std::nullopt}},
    {"c2", PromptCategory{"c2", "Mailing lists", std::nullopt, 1, std::nullopt}},
};

const QList<PromptItem> kPrompts{
    prompt("p1", "Email reply", "Answer politely", "c1", 2),
    prompt("p2", "Mail merge", "Fill the letter", "c1", 1),
    prompt("p3", "Summary", "Summarise the MAIL thread", "c1", 0),
    prompt("p4", "Translate", "Into German", "c2", 0),
    prompt("p5", "Notes", "Nothing here", "c3", 5),
    prompt("p6", "notes", "Nothing here either", "c1", 5),
};

template <typename Items>
QStringList idsOf(const Items& items) {
    QStringList ids;
    for (const auto& item : items) ids << item.id;
    return ids;
}
} // namespace

void tst_SearchRankers::init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
void tst_SearchRankers::cleanup() { QLocale::setDefault(m_locale); }

void tst_SearchRankers::prompts_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<std::optional<QString>>("category");
    QTest::addColumn<QStringList>("ids");
    using C = std::optional<QString>;
    // mail: p2 title prefix (150), p1 title contains (50), p3 text (20), p4 category (10); p5, p6 dropped.
    QTest::newRow("scores") << "mail" << QStringList() << C() << QStringList{"p2", "p1", "p3", "p4"};
    QTest::newRow("case and white space do not matter") << "  MaIl\n" << QStringList() << C()
                                                        << QStringList{"p2", "p1", "p3", "p4"};
    QTest::newRow("inner space is one piece") << "mail thread" << QStringList() << C() << QStringList{"p3"};
    QTest::newRow("inner space must match exactly") << "mail  thread" << QStringList() << C() << QStringList();
    // Empty: recent first in recent order, then order, then title (notes/Notes tie: library order).
    QTest::newRow("blank query") << "   " << QStringList{"p4", "zz", "p1"} << C()
                                 << QStringList{"p4", "p1", "p3", "p2", "p5", "p6"};
    QTest::newRow("empty query, no recents") << "" << QStringList() << C()
                                             << QStringList{"p3", "p4", "p2", "p1", "p5", "p6"};
    QTest::newRow("selected category") << "" << QStringList() << C("c2") << QStringList{"p4"};
    QTest::newRow("selected category filters matches") << "mail" << QStringList() << C("c1")
                                                        << QStringList{"p2", "p1", "p3"};
    QTest::newRow("empty category") << "" << QStringList() << C("none") << QStringList();
    QTest::newRow("missing category still matches by title") << "notes" << QStringList() << C()
                                                              << QStringList{"p5", "p6"};
    QTest::newRow("category id compared exactly") << "" << QStringList() << C("C2") << QStringList();
}

void tst_SearchRankers::prompts() {
    QFETCH(QString, query);
    QFETCH(QStringList, recent);
    QFETCH(std::optional<QString>, category);
    QFETCH(QStringList, ids);
    QCOMPARE(idsOf(PromptSearchRanker::rankedPrompts(query, kPrompts, kCategories, recent, category)), ids);
    QCOMPARE(idsOf(PromptSearchRanker::plainRankedPrompts(query, kPrompts, kCategories, recent, category)), ids);
}

void tst_SearchRankers::recentPenaltiesAndTies() {
    // Three recent ids (one not in the library): the most recent match loses 0, the third 2,
    // a match that is not recent 3 + 10.
    const QList<PromptItem> library{prompt("a", "x mail", "", "c1"), prompt("b", "y mail", "", "c1"),
                                    prompt("c", "z mail", "", "c1")};
    QCOMPARE(idsOf(PromptSearchRanker::rankedPrompts("mail", library, {}, {"c", "gone", "b"}, std::nullopt)),
             (QStringList{"c", "b", "a"}));
    // With 20 recent ids: the most recent text match (20 - 0) ties a not-recent title match
    // (50 - 30); the title decides.
    QStringList recent{"t"};
    for (int i = 1; i < 20; ++i) recent << QStringLiteral("other-%1").arg(i);
    const QList<PromptItem> tie{prompt("t", "Beta", "has mail", "c1"), prompt("n", "Alpha mail", "", "c1"),
                                prompt("m", "Gamma", "no", "c1")};
    QCOMPARE(idsOf(PromptSearchRanker::rankedPrompts("mail", tie, {}, recent, std::nullopt)), (QStringList{"n", "t"}));
    // An id listed twice counts at its first position.
    QCOMPARE(idsOf(PromptSearchRanker::rankedPrompts("", library, {}, {"b", "a", "b"}, std::nullopt)),
             (QStringList{"b", "a", "c"}));
    // Titles that differ only in case keep library order, as do equal titles.
    const QList<PromptItem> cased{prompt("1", "mail"), prompt("2", "Mail"), prompt("3", "MAIL")};
    QCOMPARE(idsOf(PromptSearchRanker::rankedPrompts("mail", cased, {}, {}, std::nullopt)), (QStringList{"1", "2", "3"}));
    QCOMPARE(idsOf(PromptSearchRanker::rankedPrompts("", cased, {}, {}, std::nullopt)), (QStringList{"1", "2", "3"}));
}

void tst_SearchRankers::skills_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("file name") << "REVIEW.md" << QStringList() << QStringList{"s2"};
    // s1: 150 + 30 + 20 = 200; s3 file and text 50; s2 none.
    QTest::newRow("highest score") << "guide" << QStringList() << QStringList{"s1", "s3"};
    // Five recent ids: s1 (not recent) 200 - 15 = 185, s3 (recent at 4) 50 - 4 = 46.
    QTest::newRow("not recent loses n + 10") << "guide" << QStringList{"x1", "x2", "x3", "x4", "s3"}
                                             << QStringList{"s1", "s3"};
    QTest::newRow("empty by order then title") << "" << QStringList() << QStringList{"s2", "s3", "s1"};
    QTest::newRow("empty, recent first") << "" << QStringList{"s1"} << QStringList{"s1", "s2", "s3"};
}

void tst_SearchRankers::skills() {
    QFETCH(QString, query);
    QFETCH(QStringList, recent);
    QFETCH(QStringList, ids);
    const QList<SkillItem> library{
        skill("s1", "Guide writer", "A guide", QStringLiteral("guide.md"), 2),
        skill("s2", "Code check", "Looks at diffs", QStringLiteral("review.md"), 1),
        skill("s3", "Planner", "Plans a guide", QStringLiteral("guide-notes.txt"), 1),
    };
    QCOMPARE(idsOf(SkillSearchRanker::rankedSkills(query, library, recent)), ids);
    QCOMPARE(idsOf(SkillSearchRanker::plainRankedSkills(query, library, recent)), ids);
}

// The cache is per library list: a changed list, an equal copy and a changed locale all rank
// as the plain algorithm does.
void tst_SearchRankers::cacheFollowsTheLibrary() {
    QList<PromptItem> library = kPrompts;
    QCOMPARE(idsOf(PromptSearchRanker::rankedPrompts("mail", library, kCategories, {}, std::nullopt)).size(), 4);
    library[4].title = QStringLiteral("Mailbox");
    QCOMPARE(idsOf(PromptSearchRanker::rankedPrompts("mail", library, kCategories, {}, std::nullopt)),
             (QStringList{"p2", "p5", "p1", "p3", "p4"}));
    QList<PromptItem> copy;
    for (const auto& p : library) copy.append(p); // equal contents, separate list
    QCOMPARE(PromptSearchRanker::rankedPrompts("", copy, kCategories, {}, std::nullopt).toList(),
             PromptSearchRanker::plainRankedPrompts("", library, kCategories, {}, std::nullopt));
    // Swedish sorts "ä" after "z"; English next to "a".
    const QList<PromptItem> words{prompt("z", "zebra"), prompt("a", "äpple"), prompt("b", "banan")};
    QCOMPARE(idsOf(PromptSearchRanker::rankedPrompts("", words, {}, {}, std::nullopt)), (QStringList{"a", "b", "z"}));
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    QCOMPARE(idsOf(PromptSearchRanker::rankedPrompts("", words, {}, {}, std::nullopt)), (QStringList{"b", "z", "a"}));
}

void tst_SearchRankers::cachedMatchesPlain_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("de_DE") << "de_DE";
    QTest::newRow("tr_TR") << "tr_TR";
}

namespace {
// Texts of up to `maxPieces` fragments: ASCII in both cases, letters whose lowercase is longer or
// depends on the locale elsewhere, white space, an emoji.
QString randomText(QRandomGenerator& rng, int maxPieces) {
    static const QStringList pieces{"mail", "Mail", "MAIL", "e", " ", "  ", "ä", "Ä", "ß", "İ", "i̇", "ı", "σ", "Σ", "{{x}}",
                                    "\n", "😀", "ab", "ba", "a"};
    QString s;
    const int count = rng.bounded(maxPieces + 1);
    for (int i = 0; i < count; ++i) s += pieces[rng.bounded(pieces.size())];
    return s;
}

// The same text in data of its own.
QString ownCopy(const QString& s) { return QString(s.constData(), s.size()); }

// Reads `ranked` as a view might, in a random order of calls, each compared with the plain
// ranking: the first rows, a row here and there, the best row of one id, whether there is any,
// how many, all of them.
template <typename Item>
void compareReads(QRandomGenerator& rng, const RankedList<Item>& ranked, const QList<Item>& plain) {
    for (int read = 0; read < 4; ++read) {
        switch (rng.bounded(5)) {
        case 0: {
            const qsizetype count = rng.bounded(8);
            QCOMPARE(ranked.first(count), plain.mid(0, count));
            break;
        }
        case 1:
            if (!plain.isEmpty()) {
                const qsizetype row = rng.bounded(plain.size());
                QCOMPARE(ranked.at(row), plain[row]);
            }
            break;
        case 2: {
            const QString id = plain.isEmpty() || rng.bounded(4) == 0 ? QStringLiteral("none") : plain[rng.bounded(plain.size())].id;
            const Item* best = ranked.bestWhere([&](const Item& item) { return item.id == id; });
            const auto expected = std::find_if(plain.begin(), plain.end(), [&](const Item& item) { return item.id == id; });
            QCOMPARE(best != nullptr, expected != plain.end());
            if (best) QCOMPARE(*best, *expected);
            break;
        }
        case 3: QCOMPARE(ranked.isEmpty(), plain.isEmpty()); break;
        default: QCOMPARE(ranked.size(), plain.size());
        }
    }
    QCOMPARE(ranked.toList(), plain);
}
} // namespace

// Random libraries and queries: the cached ranking equals the plain one.
void tst_SearchRankers::cachedMatchesPlain() {
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    QRandomGenerator rng(7);
    const auto text = [&](int maxPieces) { return randomText(rng, maxPieces); };
    for (int round = 0; round < 40; ++round) {
        QList<PromptItem> prompts;
        QList<SkillItem> skills;
        QHash<QString, PromptCategory> categories;
        for (int c = 0; c < 4; ++c)
            categories.insert(QString::number(c), PromptCategory{QString::number(c), text(3), {}, 0, {}});
        const int count = rng.bounded(60);
        for (int i = 0; i < count; ++i) {
            const QString id = QString::number(rng.bounded(count + 1)); // duplicate ids happen
            prompts.append(PromptItem{id, text(4), text(12), QString::number(rng.bounded(6)), rng.bounded(3), {}});
            std::optional<QString> file;
            if (rng.bounded(2)) file = text(3);
            skills.append(SkillItem{id, text(4), text(12), file, rng.bounded(3), {}});
        }
        QStringList recent;
        for (int r = rng.bounded(8); r > 0; --r) recent << QString::number(rng.bounded(count + 2));
        for (int q = 0; q < 12; ++q) {
            const QString query = q == 0 ? QString() : text(2);
            const std::optional<QString> category =
                rng.bounded(4) == 0 ? std::optional<QString>(QString::number(rng.bounded(6))) : std::nullopt;
            QCOMPARE(PromptSearchRanker::rankedPrompts(query, prompts, categories, recent, category).toList(),
                     PromptSearchRanker::plainRankedPrompts(query, prompts, categories, recent, category));
            QCOMPARE(SkillSearchRanker::rankedSkills(query, skills, recent).toList(),
                     SkillSearchRanker::plainRankedSkills(query, skills, recent));
        }
    }
}

void tst_SearchRankers::cachedFollowsChangesPromptByPrompt_data() { cachedMatchesPlain_data(); }

// One library changed a few items at a time, as refreshes and creates change it, ranked after
// each change and read as views read it: the search data kept per item must rank exactly as the
// plain algorithm does the list of that moment.
void tst_SearchRankers::cachedFollowsChangesPromptByPrompt() {
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    QRandomGenerator rng(23);
    const auto text = [&](int maxPieces) { return randomText(rng, maxPieces); };
    QHash<QString, PromptCategory> categories;
    for (int c = 0; c < 4; ++c) categories.insert(QString::number(c), PromptCategory{QString::number(c), text(3), {}, 0, {}});
    int made = 0;
    const auto newPrompt = [&] {
        return PromptItem{QString::number(made++ % 90), text(4), text(12), QString::number(rng.bounded(6)), rng.bounded(3), {}};
    };
    const auto newSkill = [&] {
        std::optional<QString> file;
        if (rng.bounded(2)) file = text(3);
        return SkillItem{QString::number(made++ % 90), text(4), text(12), file, rng.bounded(3), {}};
    };
    QList<PromptItem> prompts;
    QList<SkillItem> skills;
    for (int i = 0; i < 40; ++i) prompts.append(newPrompt()), skills.append(newSkill());

    // An edit, a new item, a removal, a move, an equal item with data of its own, a second item
    // with an id already listed, a new order; now and then many at once.
    const auto change = [&](auto& list, auto makeNew) {
        const int changes = rng.bounded(10) == 0 ? 30 : 1 + rng.bounded(3);
        for (int c = 0; c < changes; ++c) {
            const qsizetype at = list.isEmpty() ? 0 : rng.bounded(list.size());
            switch (list.isEmpty() ? 3 : rng.bounded(8)) {
            case 0: list[at].title = text(4); break;
            case 1: list[at].text = text(12); break;
            case 2: list[at].order = rng.bounded(3); break;
            case 3: list.insert(list.isEmpty() ? 0 : rng.bounded(list.size() + 1), makeNew()); break;
            case 4: list.removeAt(at); break;
            case 5: list.move(at, rng.bounded(list.size())); break;
            case 6: {
                auto equal = list[at];
                equal.id = ownCopy(equal.id), equal.title = ownCopy(equal.title), equal.text = ownCopy(equal.text);
                list[at] = equal;
                break;
            }
            default: list.insert(rng.bounded(list.size() + 1), list[at]);
            }
        }
    };
    for (int round = 0; round < 120; ++round) {
        change(prompts, newPrompt);
        change(skills, newSkill);
        if (rng.bounded(5) == 0) {
            for (PromptItem& p : prompts) p.categoryID = QString::number(rng.bounded(6));
        }
        if (rng.bounded(30) == 0) {
            PromptSearchRanker::forgetSearchData();
            SkillSearchRanker::forgetSearchData();
        }
        QStringList recent;
        for (int r = rng.bounded(8); r > 0; --r) recent << QString::number(rng.bounded(92));
        for (int q = 0; q < 4; ++q) {
            const QString query = q == 0 ? QString() : text(2);
            const std::optional<QString> category =
                rng.bounded(4) == 0 ? std::optional<QString>(QString::number(rng.bounded(7))) : std::nullopt;
            compareReads(rng, PromptSearchRanker::rankedPrompts(query, prompts, categories, recent, category),
                         PromptSearchRanker::plainRankedPrompts(query, prompts, categories, recent, category));
            compareReads(rng, SkillSearchRanker::rankedSkills(query, skills, recent),
                         SkillSearchRanker::plainRankedSkills(query, skills, recent));
            if (QTest::currentTestFailed()) return;
        }
    }
}

void tst_SearchRankers::containsTextMatchesQt_data() {
    QTest::addColumn<QString>("alphabet");
    QTest::newRow("exact units") << "abcab";
    QTest::newRow("ASCII of both cases") << "aAbBzZ@[`{ ";
    QTest::newRow("beyond ASCII") << "aAäÄİıσΣ";
}

// Substring tests of the search forms against Qt's own: code unit by code unit, and on the
// lowercased field (an ASCII field lowered while it is read, any other lowered once).
void tst_SearchRankers::containsTextMatchesQt() {
    QFETCH(QString, alphabet);
    QRandomGenerator rng(3);
    for (int round = 0; round < 20000; ++round) {
        QString hay, needle;
        for (int i = rng.bounded(40); i > 0; --i) hay += alphabet[rng.bounded(alphabet.size())];
        for (int i = 1 + rng.bounded(6); i > 0; --i) needle += alphabet[rng.bounded(alphabet.size())];
        QCOMPARE(SearchText::containsUnits(hay, needle), QStringView(hay).contains(needle));
        const QString lowered = needle.toLower();
        const SearchText field(hay), searched = SearchText::needle(lowered);
        QCOMPARE(field.contains(searched), hay.toLower().contains(lowered));
        QCOMPARE(field.startsWith(searched), hay.toLower().startsWith(lowered));
    }
}

void tst_SearchRankers::titleKeysMatchCompare_data() { cachedMatchesPlain_data(); }

// The keys order every pair of titles as the collator's compare() does, also where the C
// locale's folded keys meet surrogates and the code units above them.
void tst_SearchRankers::titleKeysMatchCompare() {
    QFETCH(QString, locale);
    const QCollator collator = TitleOrder::collator(QLocale(locale));
    const QStringList pieces{"a", "A", "b", "ß", "ss", "İ", "i", "ı", "Σ", "ς", "😀", "Ａ", "ａ", "\uE000",
                             QString(QChar(0xD800)), QString(QChar(0xDC00)), "𐐀", "𐐨", " ", ""};
    QRandomGenerator rng(11);
    QStringList titles;
    for (int i = 0; i < 300; ++i) {
        QString title;
        for (int n = rng.bounded(4); n > 0; --n) title += pieces[rng.bounded(pieces.size())];
        titles << title;
    }
    const TitleOrder::Keys keys(collator, titles.size(), [&](qsizetype i) -> const QString& { return titles[i]; });
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (qsizetype a = 0; a < titles.size(); ++a)
        for (qsizetype b = 0; b < titles.size(); ++b)
            if (sign(keys.compare(a, b)) != sign(collator.compare(titles[a], titles[b])))
                QFAIL(qPrintable(QStringLiteral("%1 vs %2").arg(titles[a], titles[b])));
}

QTEST_GUILESS_MAIN(tst_SearchRankers)
#include "tst_SearchRankers.moc"
