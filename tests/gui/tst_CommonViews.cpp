/*
 * Checks the shared view pieces by what shows from outside: pixels of rendered images, font sizes,
 * colours, label texts and counts of callbacks. Tests that need application state build it from a
 * fixture with fakes behind it. Renders, window reports and share progress arrive through the
 * event loop, so those tests process events between a change and the check of its effect.
 */
#include "support/AppStateFixture.h"
#include "support/WidgetSnapshot.h"

#include "UI/Common/IconProvider.h"
#include "UI/Common/KestavineGlyphView.h"
#include "UI/Common/ShareButton.h"
#include "UI/Common/Theme.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/ViewObserver.h"
#include "UI/Common/WindowAccessor.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTest>
#include <QWindow>

// The shared pieces every view is built from: the symbols, the theme, plain-text labels, the
// observation helper, the window accessor and the share control.
class tst_CommonViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySymbolTheViewsNameIsInTheTable();
    void symbolsAreTintedAtAnySizeAndRatio_data();
    void symbolsAreTintedAtAnySizeAndRatio();
    void unknownSymbolDrawsNothing();
    void textStylesFollowTheApplicationFont();
    void materialsAreOpaqueWithoutACompositor();
    void labelsShowDataAsPlainText();
    void observerGathersAnnouncementsIntoOneRender();
    void observerRendersNothingForAViewThatIsGone();
    void windowAccessorReportsLaterAndNoneWithoutWindow();
    void shareButtonShowsTheApplicationsShare();
    void glyphFollowsTheTextColour();
};

void tst_CommonViews::everySymbolTheViewsNameIsInTheTable() {
    // The names the views of the system use.
    const QStringList used{
        QStringLiteral("books.vertical"), QStringLiteral("checkmark.circle.fill"), QStringLiteral("checkmark.seal"),
        QStringLiteral("chevron.down"), QStringLiteral("chevron.left"), QStringLiteral("chevron.right"), QStringLiteral("circle"), QStringLiteral("exclamationmark.circle"),
        QStringLiteral("exclamationmark.triangle"), QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("folder"),
        QStringLiteral("folder.badge.plus"), QStringLiteral("gearshape"), QStringLiteral("hand.raised"),
        QStringLiteral("keyboard"), QStringLiteral("largecircle.fill.circle"), QStringLiteral("lock.circle"),
        QStringLiteral("person.crop.circle.badge.checkmark"), QStringLiteral("plus"), QStringLiteral("slider.horizontal.3"),
        QStringLiteral("square.and.arrow.up"), QStringLiteral("square.grid.2x2"), QStringLiteral("text.magnifyingglass"),
        QStringLiteral("text.quote"), QStringLiteral("wand.and.stars"), QStringLiteral("wand.and.stars.inverse"),
        QStringLiteral("xmark")};
    // Both calls are needed: a name can be in the table while its drawing fails to load, and then
    // only the icon is null.
    for (const QString& name : used) {
        QVERIFY2(IconProvider::hasSymbol(name), qPrintable(name));
        QVERIFY2(!IconProvider::icon(name, Qt::black).isNull(), qPrintable(name));
    }
    // The whole list is compared, so a symbol added to the table must be added above too. The
    // table has to return its names in sorted order.
    QStringList sorted = used;
    sorted.sort();
    QCOMPARE(IconProvider::symbolNames(), sorted); // and nothing the views do not use
}

void tst_CommonViews::symbolsAreTintedAtAnySizeAndRatio_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QColor>("tint");
    QTest::newRow("12 at 1x, green") << 12 << 1.0 << QColor(0x34, 0xC7, 0x59);
    QTest::newRow("16 at 2x, red") << 16 << 2.0 << QColor(0xFF, 0x3B, 0x30);
    QTest::newRow("30 at 1.5x, white") << 30 << 1.5 << QColor(Qt::white);
}

void tst_CommonViews::symbolsAreTintedAtAnySizeAndRatio() {
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    QFETCH(QColor, tint);
    const QImage image = IconProvider::image(QStringLiteral("checkmark.circle.fill"), size, ratio, tint);
    // The image is measured in device pixels, rounded up: 16 at ratio 2 gives 32 by 32, and 30 at
    // 1.5 gives 45 by 45. The ratio is kept in the image so that it still draws at its logical
    // size.
    QCOMPARE(image.size(), QSize(int(std::ceil(size * ratio)), int(std::ceil(size * ratio))));
    QCOMPARE(image.devicePixelRatio(), ratio);
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            // Edge pixels are partly transparent, and rounding can shift their colour, so only
            // opaque pixels are compared with the tint.
            if (c.alpha() < 255) continue;
            ++covered;
            QCOMPARE(c.rgb(), tint.rgb()); // only the tint, never the SVG's own colour
        }
    }
    // Without this floor an empty image would pass, because the loop would compare nothing. At 12
    // by 12, more than 36 of the 144 pixels must be opaque.
    QVERIFY(covered > image.width() * image.height() / 4);
    // The icon draws at the size asked, in its disabled mode faded.
    const QIcon icon = IconProvider::icon(QStringLiteral("xmark"), tint);
    const QPixmap normal = icon.pixmap(QSize(size, size), ratio);
    // The pixmap may hold more pixels than asked for, 32 by 32 for size 16 at ratio 2; dividing by
    // its ratio must give back the size asked.
    QCOMPARE(normal.deviceIndependentSize().toSize(), QSize(size, size));
    const QImage faded = icon.pixmap(QSize(size, size), ratio, QIcon::Disabled).toImage();
    int maxAlpha = 0;
    for (int y = 0; y < faded.height(); ++y)
        for (int x = 0; x < faded.width(); ++x) maxAlpha = std::max(maxAlpha, qAlpha(faded.pixel(x, y)));
    // Above 0 shows that something is drawn at all; below 128 shows that even the densest pixel is
    // at most about half opaque.
    QVERIFY(maxAlpha > 0 && maxAlpha < 128);
}

void tst_CommonViews::unknownSymbolDrawsNothing() {
    QVERIFY(!IconProvider::hasSymbol(QStringLiteral("no.such.symbol")));
    QVERIFY(!IconProvider::hasSymbol(QString()));
    QVERIFY(IconProvider::image(QStringLiteral("no.such.symbol"), 16, 1, Qt::black).isNull());
    // A name that looks like a path must find nothing, even though its last part is a known
    // symbol. Only a whole table name counts.
    QVERIFY(IconProvider::icon(QStringLiteral("../symbols/xmark"), Qt::black).isNull());
}

void tst_CommonViews::textStylesFollowTheApplicationFont() {
    const QFont original = QApplication::font();
    QFont big = original;
    big.setPixelSize(26); // twice the design's body size
    QApplication::setFont(big);
    // Body text at 26 means a scale of 2, and the other styles must scale with it: title3 goes
    // from 15 to 30 and caption from 10 to 20.
    QCOMPARE(Theme::font(Theme::TextStyle::body).pixelSize(), 26);
    QCOMPARE(Theme::font(Theme::TextStyle::title3).pixelSize(), 30);
    QCOMPARE(Theme::font(Theme::TextStyle::caption).pixelSize(), 20);
    QCOMPARE(Theme::font(Theme::TextStyle::headline).weight(), QFont::DemiBold);
    QCOMPARE(Theme::font(Theme::TextStyle::caption, QFont::Bold).weight(), QFont::Bold);
    QCOMPARE(Theme::font(Theme::TextStyle::caption2, -1, Theme::Design::monospaced).family(),
             QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    // Fixed sizes of the design stay as given.
    QCOMPARE(Theme::systemFont(25, QFont::DemiBold).pixelSize(), 25);
    // The font is shared by the whole process, so it is put back for the tests that follow.
    QApplication::setFont(original);
}

void tst_CommonViews::materialsAreOpaqueWithoutACompositor() {
    const QPalette light = WidgetSnapshot::palette(WidgetSnapshot::Appearance::light);
    for (const auto material : {Theme::Material::ultraThin, Theme::Material::thin, Theme::Material::regular}) {
        // The last argument says whether a compositor is there to blend the window. Without one,
        // nothing would show through a translucent material, so the colour must be fully opaque.
        QCOMPARE(Theme::material(light, material, false).alpha(), 255);
        QVERIFY(Theme::material(light, material, true).alpha() < 255);
    }
    // QColor stores alpha as an integer, so a fraction doesn't come back exactly. The tolerance
    // even covers rounding to 8 bits, where 0.14 becomes 36/255, about 0.141.
    auto near = [](float a, qreal b) { return qAbs(a - b) < 0.005; };
    QVERIFY(near(Theme::material(light, Theme::Material::ultraThin, true).alphaF(), 0.55));
    QVERIFY(near(Theme::color(light, Theme::Role::secondary).alphaF(), 0.55));
    QCOMPARE(Theme::color(light, Theme::Role::accent), light.color(QPalette::Highlight));
    QVERIFY(near(Theme::color(light, Theme::Role::white, 0.14).alphaF(), 0.14));
}

void tst_CommonViews::labelsShowDataAsPlainText() {
    QWidget host;
    host.resize(300, 40);
    // The host owns the label as its child, so the test doesn't delete it.
    auto* label = new ThemedLabel(QStringLiteral("a < b and <img src=x> c > d"), Theme::TextStyle::caption,
                                  {Theme::Role::secondary}, -1, &host);
    // By default QLabel guesses whether its text is rich text, so data with tags in it could be
    // drawn as markup. The fixed format turns the guess off.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    label->setSingleLine(Qt::ElideMiddle);
    // Two hundred letters can't fit into 120 pixels, so the label has to cut the text.
    label->setTextIfChanged(QStringLiteral("line one\nline two ") + QString(200, QLatin1Char('x')));
    label->resize(120, 20);
    QApplication::processEvents();
    // The shown text and the full text are kept apart: the shown one loses its line break and
    // gains an ellipsis (U+2026), while the full one stays as it was set.
    QVERIFY(!label->text().contains(QLatin1Char('\n')));
    QVERIFY(label->text().contains(QChar(0x2026)));
    QVERIFY(label->fullText().startsWith(QStringLiteral("line one\n")));
    // The cut text shows whole in the tool tip, and there as plain text too.
    QCOMPARE(label->toolTip(), plainTextToolTip(label->fullText()));
    label->setTextIfChanged(QStringLiteral("<img src=x> ") + QString(200, QLatin1Char('y')));
    // Qt also guesses the format of a tool tip, and a tool tip has no setting to stop it, so the
    // tags must be escaped.
    QVERIFY(label->toolTip().contains(QStringLiteral("&lt;img src=x&gt;")));
    // The colour follows a palette change of its parent.
    host.setPalette(WidgetSnapshot::palette(WidgetSnapshot::Appearance::dark));
    // The secondary colour is derived from the palette, so the label must work it out again when
    // the palette changes instead of keeping its first result.
    QCOMPARE(label->palette().color(QPalette::WindowText),
             Theme::color(WidgetSnapshot::palette(WidgetSnapshot::Appearance::dark), Theme::Role::secondary));
}

void tst_CommonViews::observerGathersAnnouncementsIntoOneRender() {
    AppStateFixture f;
    AppState& state = f.make();
    QWidget view;
    int renders = 0;
    QString seen;
    ViewObserver observer(&view, [&] {
        ++renders;
        seen = state.query(); // the stored value, not the one being announced
    });
    // The hub covers more than the state object itself. The changes below also go through the
    // preferences, the account, the library, the recents and the permissions.
    observer.observeHub(state);
    state.query = QStringLiteral("a");
    state.query = QStringLiteral("ab");
    state.preferences().hotkeyTipDismissed = true;
    f.account->user = std::nullopt;
    f.library->announce();
    QCOMPARE(renders, 0); // never during an announcement
    QApplication::processEvents();
    // All the changes above end in one render. It runs after the last of them, so it reads "ab"
    // and not "a".
    QCOMPARE(renders, 1);
    QCOMPARE(seen, QStringLiteral("ab"));
    f.recents->record(SkillItem{QStringLiteral("s"), QStringLiteral("S"), QString(), std::nullopt, 0, std::nullopt});
    state.permissions().refresh();
    QApplication::processEvents();
    // A render doesn't end the observation: the second batch, from other sources than the query,
    // gives one more.
    QCOMPARE(renders, 2);
}

void tst_CommonViews::observerRendersNothingForAViewThatIsGone() {
    AppStateFixture f;
    AppState& state = f.make();
    int renders = 0;
    auto view = std::make_unique<QWidget>();
    auto observer = std::make_unique<ViewObserver>(view.get(), [&] { ++renders; });
    observer->observe(&state);
    state.query = QStringLiteral("a");
    // The change to "a" may already have queued a render. Destroying the observer must drop that
    // render and end the subscription, or the change to "b" would call into a destroyed object.
    observer.reset();
    view.reset();
    state.query = QStringLiteral("b");
    QApplication::processEvents();
    QCOMPARE(renders, 0);
}

void tst_CommonViews::windowAccessorReportsLaterAndNoneWithoutWindow() {
    // Declared before the host, so the list outlives the accessor, which the host owns and whose
    // callback writes to it.
    QList<QWindow*> reports;
    QWidget host;
    auto* accessor = new WindowAccessor([&](QWindow* w) { reports.append(w); }, &host);
    QVERIFY(reports.isEmpty()); // never inline
    QApplication::processEvents();
    // A widget that was never shown has no native window, so the first report carries a null
    // pointer.
    QCOMPARE(reports, QList<QWindow*>{nullptr}); // in no shown window yet
    host.show();
    QApplication::processEvents();
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.last(), host.windowHandle());
    // Showing the host may cause more than one report, so the explicit request is counted from
    // here and must add exactly one.
    const qsizetype before = reports.size();
    accessor->report();
    QApplication::processEvents();
    QCOMPARE(reports.size(), before + 1);
    QCOMPARE(reports.last(), host.windowHandle());
}

void tst_CommonViews::shareButtonShowsTheApplicationsShare() {
    AppStateFixture f;
    // The delay holds the share open in virtual time, long enough to check how the buttons look
    // while it runs.
    f.library->shareDelay = std::chrono::milliseconds(1000);
    AppState& state = f.make();
    f.signIn();
    ShareGate& gate = state.shareGate();
    const PromptItem prompt{QStringLiteral("p1"), QStringLiteral("Letter"), QStringLiteral("Dear"), QStringLiteral("c1"), 0, std::nullopt};
    const PromptCategory category{QStringLiteral("c1"), QStringLiteral("Mail"), std::nullopt, 0, std::nullopt};
    QWidget host;
    // Both buttons share one gate. The key tells each button whether the running share is its own.
    ShareButton* promptButton = shareButton(gate, ShareGate::key(prompt), QStringLiteral("Share Prompt"),
                                            [&] { gate.sharePrompt(prompt); }, &host);
    ShareButton* categoryButton = shareButton(gate, ShareGate::key(category), QStringLiteral("Share Category"),
                                              [&] { gate.shareCategory(category); }, &host);
    host.show();
    QCOMPARE(promptButton->text(), QStringLiteral("Share"));
    QCOMPARE(promptButton->toolTip(), QStringLiteral("Share Prompt"));
    QVERIFY(promptButton->isEnabled());
    QTest::mouseClick(promptButton, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(promptButton->text(), QStringLiteral("Sharing"));
    QVERIFY(promptButton->showsProgress());
    QVERIFY(!promptButton->isEnabled());
    // While the prompt is being shared the category button is disabled too, but it keeps its text
    // and shows no progress, because the running key isn't its own.
    QCOMPARE(categoryButton->text(), QStringLiteral("Share"));
    QVERIFY(!categoryButton->showsProgress());
    QVERIFY(!categoryButton->isEnabled());
    // This moves the clock to the end of the delay, so the share finishes and the gate frees both
    // buttons.
    f.advance(1000);
    QApplication::processEvents();
    for (ShareButton* button : {promptButton, categoryButton}) {
        QCOMPARE(button->text(), QStringLiteral("Share"));
        QVERIFY(button->isEnabled());
        QVERIFY(!button->showsProgress());
    }
    // Exactly one share reached the library, the one for the clicked prompt; drawing or disabling
    // the category button started nothing.
    QCOMPARE(f.library->shares, QStringList{QStringLiteral("prompt:p1")});
}

void tst_CommonViews::glyphFollowsTheTextColour() {
    KestavineGlyphView glyph;
    glyph.resize(30, 30);
    // One glyph is rendered in both appearances, so a colour kept from the light pass would fail
    // in the dark one.
    for (const auto appearance : {WidgetSnapshot::Appearance::light, WidgetSnapshot::Appearance::dark}) {
        const QImage image = WidgetSnapshot::render(&glyph, appearance);
        const QColor ink = WidgetSnapshot::palette(appearance).color(QPalette::WindowText);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor::fromRgba(image.pixel(x, y)).rgb() == ink.rgb() && qAlpha(image.pixel(x, y)) == 255) ++inked;
        // Only fully opaque pixels of the exact ink colour count, which leaves out the softened
        // edges of the strokes, so the floor is low.
        QVERIFY2(inked > 20, "the letter is drawn in the palette's text colour");
    }
    // The loop ends on the dark appearance, so the light one is applied again.
    WidgetSnapshot::apply(WidgetSnapshot::Appearance::light);
}

QTEST_MAIN(tst_CommonViews)
#include "tst_CommonViews.moc"
