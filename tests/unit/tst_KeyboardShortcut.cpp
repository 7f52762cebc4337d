/*
 * Checks a shortcut value from three sides: the label and Carbon modifier bits derived from key
 * code and modifier mask, equality and hashing, and the JSON form. Functions ending in _data fill
 * a table, and QTest then runs the function of the same name without that ending once per row,
 * which fetches its columns by name. Reading is strict: JSON that lacks a field or holds a number
 * outside the field's type gives an empty optional.
 */
#include "Models/KeyboardShortcut.h"

#include <QJsonDocument>
#include <QTest>

class tst_KeyboardShortcut : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelAndMask_data();
    void labelAndMask();
    void keyNames_data();
    void keyNames();
    void otherBitsTakePartInEqualityOnly();
    void storedForm();
    void reading_data();
    void reading();
};

namespace {
// Short names for the flag bits, so the rows below can spell masks such as option | shift.
constexpr quint64 shift = KeyboardShortcut::shiftFlag, control = KeyboardShortcut::controlFlag,
                  option = KeyboardShortcut::optionFlag, command = KeyboardShortcut::commandFlag;
}

// The rows settle two rules. Modifier signs appear in the order ⌃⌥⇧⌘ however the mask was put
// together, and the Carbon value is a sum of separate bits: 0x1000 control, 0x800 option, 0x200
// shift, 0x100 command. Option with shift therefore gives 0xA00, and all four give 0x1B00.
void tst_KeyboardShortcut::labelAndMask_data() {
    QTest::addColumn<quint32>("keyCode");
    QTest::addColumn<quint64>("modifiers");
    QTest::addColumn<QString>("label");
    QTest::addColumn<quint32>("carbon");
    QTest::newRow("default") << 35u << quint64(0x120000) << QString::fromUtf8("⇧⌘P") << 0x300u;
    QTest::newRow("all four") << 0u << (control | option | shift | command) << QString::fromUtf8("⌃⌥⇧⌘A") << 0x1B00u;
    QTest::newRow("none") << 49u << quint64(0) << QStringLiteral("Space") << 0u;
    QTest::newRow("control") << 36u << control << QString::fromUtf8("⌃↩") << 0x1000u;
    QTest::newRow("option shift") << 18u << (option | shift) << QString::fromUtf8("⌥⇧Key 18") << 0xA00u;
}

void tst_KeyboardShortcut::labelAndMask() {
    QFETCH(quint32, keyCode);
    QFETCH(quint64, modifiers);
    QFETCH(QString, label);
    QFETCH(quint32, carbon);
    const KeyboardShortcut s{keyCode, modifiers};
    QCOMPARE(s.displayLabel(), label);
    QCOMPARE(s.carbonModifiers(), carbon);
}

void tst_KeyboardShortcut::keyNames_data() {
    QTest::addColumn<quint32>("keyCode");
    QTest::addColumn<QString>("name");
    const char* const letters[][2] = {{"0", "A"},  {"1", "S"},  {"2", "D"},  {"3", "F"},  {"4", "H"},  {"5", "G"},
                                      {"6", "Z"},  {"7", "X"},  {"8", "C"},  {"9", "V"},  {"11", "B"}, {"12", "Q"},
                                      {"13", "W"}, {"14", "E"}, {"15", "R"}, {"16", "Y"}, {"17", "T"}, {"31", "O"},
                                      {"32", "U"}, {"34", "I"}, {"35", "P"}, {"37", "L"}, {"38", "J"}, {"40", "K"},
                                      {"45", "N"}, {"46", "M"}};
    // toUInt() turns "11" into 11; the codes are text so that one array type holds both columns.
    // The letter doubles as the row name.
    for (const auto& [code, name] : letters) QTest::newRow(name) << QByteArray(code).toUInt() << QString::fromLatin1(name);
    QTest::newRow("return") << 36u << QString::fromUtf8("↩");
    QTest::newRow("tab") << 48u << QString::fromUtf8("⇥");
    QTest::newRow("delete") << 51u << QString::fromUtf8("⌫");
    QTest::newRow("escape") << 53u << QString::fromUtf8("⎋");
    QTest::newRow("left") << 123u << QString::fromUtf8("←");
    QTest::newRow("right") << 124u << QString::fromUtf8("→");
    QTest::newRow("down") << 125u << QString::fromUtf8("↓");
    QTest::newRow("up") << 126u << QString::fromUtf8("↑");
    // 10 lies between the letter codes 9 (V) and 11 (B), so a lookup that assumes codes without
    // gaps fails here.
    QTest::newRow("10 is not a letter") << 10u << QStringLiteral("Key 10");
    QTest::newRow("F1") << 122u << QStringLiteral("Key 122");
    // The largest quint32 must print unsigned; read as a signed 32-bit number it would be -1.
    QTest::newRow("largest") << 4294967295u << QStringLiteral("Key 4294967295");
}

void tst_KeyboardShortcut::keyNames() {
    QFETCH(quint32, keyCode);
    QFETCH(QString, name);
    QCOMPARE(KeyboardShortcut::displayString(keyCode), name);
}

void tst_KeyboardShortcut::otherBitsTakePartInEqualityOnly() {
    const KeyboardShortcut plain = KeyboardShortcut::defaultShortcut();
    // Adding 0x10000 turns 0x120000 into 0x130000. Label and Carbon value look at the four known
    // flags alone, while == compares the whole mask.
    const KeyboardShortcut capsLock{35, plain.modifiers | 0x10000};
    QCOMPARE(capsLock.displayLabel(), plain.displayLabel());
    QCOMPARE(capsLock.carbonModifiers(), plain.carbonModifiers());
    QVERIFY(!(capsLock == plain));
    QVERIFY(plain == (KeyboardShortcut{35, 0x120000}));
    // Equal values must hash alike, or a QHash or QSet could miss a shortcut it holds.
    QCOMPARE(qHash(plain), qHash(KeyboardShortcut{35, 0x120000}));
}

void tst_KeyboardShortcut::storedForm() {
    // QJsonObject keeps its keys sorted, so the exact text is stable; 1179648 is 0x120000 in
    // decimal.
    QCOMPARE(QJsonDocument(KeyboardShortcut::defaultShortcut().toJson()).toJson(QJsonDocument::Compact),
             QByteArray(R"({"keyCode":35,"modifiers":1179648})"));
    // Integers above 2^53 survive exactly.
    const KeyboardShortcut big{7, (quint64(1) << 62) + 1};
    // A double has 53 bits of precision and would round 2^62 + 1 to 2^62. Going through text puts
    // the writer and the parser to the same test.
    const QByteArray text = QJsonDocument(big.toJson()).toJson();
    QCOMPARE(KeyboardShortcut::fromJson(QJsonDocument::fromJson(text).object()), std::optional<KeyboardShortcut>(big));
}

void tst_KeyboardShortcut::reading_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<std::optional<KeyboardShortcut>>("shortcut");
    using S = std::optional<KeyboardShortcut>;
    QTest::newRow("default") << QByteArray(R"({"modifiers":1179648,"keyCode":35})") << S(KeyboardShortcut{35, 0x120000});
    QTest::newRow("unknown key ignored") << QByteArray(R"({"keyCode":0,"modifiers":0,"x":"y"})") << S(KeyboardShortcut{0, 0});
    QTest::newRow("whole number written with fraction") << QByteArray(R"({"keyCode":35.0,"modifiers":0})")
                                                        << S(KeyboardShortcut{35, 0});
    QTest::newRow("largest key code") << QByteArray(R"({"keyCode":4294967295,"modifiers":0})")
                                      << S(KeyboardShortcut{4294967295u, 0});
    QTest::newRow("without modifiers") << QByteArray(R"({"keyCode":35})") << S();
    QTest::newRow("without key code") << QByteArray(R"({"modifiers":0})") << S();
    // 4294967296 is 2^32, one past the range; plain narrowing would make it 0, the code of the A
    // key.
    QTest::newRow("key code too large") << QByteArray(R"({"keyCode":4294967296,"modifiers":0})") << S();
    QTest::newRow("negative") << QByteArray(R"({"keyCode":35,"modifiers":-1})") << S();
    QTest::newRow("fraction") << QByteArray(R"({"keyCode":35.5,"modifiers":0})") << S();
    QTest::newRow("string") << QByteArray(R"({"keyCode":"35","modifiers":0})") << S();
    QTest::newRow("boolean") << QByteArray(R"({"keyCode":35,"modifiers":true})") << S();
    // 1e30 lies far above 2^64, about 1.8e19, so no quint64 can hold it.
    QTest::newRow("modifiers beyond 64 bits") << QByteArray(R"({"keyCode":35,"modifiers":1e30})") << S();
}

void tst_KeyboardShortcut::reading() {
    QFETCH(QByteArray, stored);
    QFETCH(std::optional<KeyboardShortcut>, shortcut);
    QCOMPARE(KeyboardShortcut::fromJson(QJsonDocument::fromJson(stored).object()), shortcut);
}

QTEST_GUILESS_MAIN(tst_KeyboardShortcut)
#include "tst_KeyboardShortcut.moc"
