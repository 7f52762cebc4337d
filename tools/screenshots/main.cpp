/*
 * Builds a picker panel over fake services for each entry of a fixed shot list, puts it in the
 * wanted state and saves it as a PNG. main reads the demo library once, then gives each Shot a new
 * Scene, so no query, route or filter carries over from one picture to the next. Within a shot the
 * order matters: show, settle, arrange, settle again, check, render, save. A shot that fails its
 * check is reported and not saved, while the remaining shots still run.
 */
#include "DemoLibrary.h"

#include "support/AppStateFixture.h"
#include "support/WidgetSnapshot.h"

#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLocale>
#include <QPainter>
#include <QStackedWidget>
#include <QTextStream>

#include <functional>
#include <memory>

// Renders the README's pictures: the real picker panel over the tests' fakes (no network, the
// offscreen platform), holding the demo library of localcloud's seed, signed in as its demo
// user, with a text field of another application captured, in the light palette.
namespace {

// The field the user clicked into before opening the panel.
const QString targetBundle = QStringLiteral("org.gnome.TextEditor");
const QString targetName = QStringLiteral("Text Editor");

// One panel with the fixture beneath it. The view is built on the AppState that make() returns, so
// the fixture has to outlive the view.
struct Scene {
    AppStateFixture f;
    // Points at what f.make() returns by reference; Scene never deletes it.
    AppState* state = nullptr;
    std::unique_ptr<MenuBarPickerView> view;

    Scene(const DemoLibrary& demo, bool signedIn) {
        f.library->categoryList = demo.lists.categories;
        f.library->promptList = demo.lists.prompts;
        f.library->skillList = demo.lists.skills;
        // A fixed moment, 2 March 2026 at 09:41, rather than the clock, so this value is the same
        // on each run.
        f.library->syncState = SyncState::synced(QDateTime(QDate(2026, 3, 2), QTime(9, 41)));
        state = &f.make();
        // The first-run tip is closed: the pictures show the panel as it is used every day.
        state->preferences().hotkeyTipDismissed = true;
        // When false the fake account is left as the fixture made it, which is the state the
        // sign-in picture relies on.
        if (signedIn) f.account->user = demo.user;
        f.editor->bundleID = targetBundle;
        f.editor->name = targetName;
        // The captured field is put together by hand from the same fake editor, with the pid,
        // bundle and name that editor carries. The search picture's check needs it, as it asks for
        // a ready target status.
        state->focusedTarget = std::make_shared<FocusedTarget>(f.editor->pid, targetBundle, targetName, f.editor, nullptr,
                                                               QStringLiteral("AXTextArea"), std::nullopt, f.time->now());
        view = std::make_unique<MenuBarPickerView>(*state);
    }
    // Drops the view while the state and the fakes it was built on still exist. Reverse member
    // order gives the same result only as long as view is declared after f.
    ~Scene() { view.reset(); }

    PickerViewState& picker() { return view->state(); }
    // Gives a pointer into the fake library's own list, valid until that list changes, or null
    // when no prompt has the id.
    const PromptItem* prompt(const QString& id) const {
        for (const PromptItem& p : f.library->promptList)
            if (p.id == id) return &p;
        return nullptr;
    }
    // The queued renders and the tasks due now.
    void settle() {
        // Handling events can start tasks, and finished tasks can queue new renders, so the two
        // alternate for four rounds. The closing processEvents draws what the last round of tasks
        // queued.
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            f.settle();
        }
        QApplication::processEvents();
    }
};

// The two callbacks run on the same Scene with a settle between them, so problem sees the panel
// after the changes made by arrange have been processed.
struct Shot {
    QString name;
    bool signedIn;
    // Puts the panel in the state the picture shows (the view is shown).
    std::function<void(Scene&)> arrange;
    // What keeps the panel from showing what the picture is of; empty when it shows it.
    std::function<QString(Scene&)> problem;
};

QString unless(bool fine, const char* problem) { return fine ? QString() : QString::fromUtf8(problem); }

QList<Shot> shots() {
    return {
        {QStringLiteral("picker-search"), true,
         [](Scene& s) { s.state->query = QStringLiteral("write"); },
         [](Scene& s) {
             return unless(s.picker().middle() == PickerViewState::Middle::searchAndResults && s.picker().hasResults() &&
                               s.picker().targetStatus().isReady(),
                           "the search lists no results, or no field is captured");
         }},
        {QStringLiteral("picker-variable-form"), true,
         [](Scene& s) {
             // If the seed lacks this prompt nothing is used and the form does not open; the check
             // below then reports it instead of the program crashing on a null pointer.
             if (const PromptItem* followUp = s.prompt(QStringLiteral("p-followup"))) s.state->use(*followUp);
             s.state->variableValues =
                 QMap<QString, QString>{{QStringLiteral("name"), QStringLiteral("Grace")}, {QStringLiteral("topic"), QStringLiteral("the launch plan")}};
         },
         [](Scene& s) {
             return unless(s.picker().middle() == PickerViewState::Middle::variableForm,
                           "the variable form is not shown (the demo library has no prompt p-followup)");
         }},
        {QStringLiteral("picker-sign-in"), false, [](Scene&) {},
         [](Scene& s) { return unless(s.picker().middle() == PickerViewState::Middle::signIn, "the sign-in state is not shown"); }},
        {QStringLiteral("library"), true, [](Scene& s) { s.picker().route = PickerPanelRoute::library; },
         [](Scene& s) {
             // Compares the page on show as well as the results, which relies on the stack's pages
             // standing in the order of the PickerPanelRoute values.
             return unless(s.view->routeStack()->currentIndex() == int(PickerPanelRoute::library) && !s.picker().libraryResults().isEmpty(),
                           "the library route lists nothing");
         }},
        {QStringLiteral("library-category"), true,
         [](Scene& s) {
             s.picker().route = PickerPanelRoute::library;
             s.picker().libraryFilter = LibraryFilter::category(QStringLiteral("coding"));
         },
         [](Scene& s) {
             return unless(s.picker().libraryFilterCategory().has_value() && !s.picker().libraryResults().isEmpty(),
                           "the category coding is not selected, or lists nothing");
         }},
        {QStringLiteral("settings"), true, [](Scene& s) { s.picker().route = PickerPanelRoute::settings; },
         [](Scene& s) {
             return unless(s.view->routeStack()->currentIndex() == int(PickerPanelRoute::settings), "the settings are not shown");
         }},
    };
}

// The panel as it looks on the desktop: its rounded frame, the corners clear.
QImage picture(QWidget* view) {
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the corners that no child
    // paints would show garbage.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves out the view's own background, which would
    // otherwise fill the corners.
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Samples each seventh pixel across and down against the centre one. Only a single colour
// throughout the samples counts as blank, such as the fully clear image left when no child
// painted.
bool isBlank(const QImage& image) {
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first) return false;
    return true;
}

} // namespace

// Exits with 2 when the directory argument is missing or repeated, with 1 when the seed, the
// directory or at least one picture fails, and with 0 when all pictures are written.
int main(int argc, char** argv) {
    // The same pictures whoever runs it: no window on the user's screen, no desktop scaling.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to come before the QApplication is constructed, since Qt reads these variables while
    // starting up.
    for (const char* variable : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_STYLE_OVERRIDE"}) qunsetenv(variable);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the README's pictures of the panel as PNG files."));
    parser.addHelpOption();
    QCommandLineOption libraryOption(QStringLiteral("library"), QStringLiteral("localcloud's seed file of the demo library."),
                                     QStringLiteral("file"), QStringLiteral(KESTAVINE_SOURCE_DIR "/tools/localcloud/demo-library.json"));
    parser.addOption(libraryOption);
    parser.addPositionalArgument(QStringLiteral("directory"), QStringLiteral("Where the pictures go."));
    // Ends the program itself on --help or an unknown option, so the code below sees only a parsed
    // command line.
    parser.process(app);
    QTextStream err(stderr);
    QTextStream out(stdout);
    if (parser.positionalArguments().size() != 1) {
        err << "screenshots: give the directory the pictures go to" << Qt::endl;
        return 2;
    }
    QString error;
    const auto demo = DemoLibrary::read(parser.value(libraryOption), &error);
    if (!demo) {
        err << "screenshots: cannot read " << parser.value(libraryOption) << ": " << error << Qt::endl;
        return 1;
    }
    const QDir directory(parser.positionalArguments().first());
    // mkpath also succeeds when the directory already exists, so a repeated run writes over the
    // earlier pictures.
    if (!QDir().mkpath(directory.path())) {
        err << "screenshots: cannot make " << directory.path() << Qt::endl;
        return 1;
    }

    WidgetSnapshot::apply(WidgetSnapshot::Appearance::light);
    int failures = 0;
    for (const Shot& shot : shots()) {
        Scene scene(*demo, shot.signedIn);
        scene.view->show();
        scene.settle();
        shot.arrange(scene);
        scene.settle();
        QString problem = shot.problem(scene);
        const QImage image = picture(scene.view.get());
        // The shot's own problem takes precedence; the blank test and the save happen only while
        // no problem is known, so the message names the first cause.
        if (problem.isEmpty() && isBlank(image)) problem = QStringLiteral("the picture is blank");
        const QString path = directory.filePath(shot.name + QStringLiteral(".png"));
        if (problem.isEmpty() && !image.save(path, "PNG")) problem = QStringLiteral("cannot write ") + path;
        if (!problem.isEmpty()) {
            err << "screenshots: " << shot.name << ": " << problem << Qt::endl;
            ++failures;
            // Goes on to the next shot, so one run reports all failing pictures; the count turns
            // the exit code to 1 at the end.
            continue;
        }
        out << path << Qt::endl;
    }
    return failures == 0 ? 0 : 1;
}
