#pragma once

#include "support/PanelFixture.h"


// The picker panel on its library route over a small library held by the fake store: two
// categories ("Writing" with two prompts, "Code" with one), one prompt whose category is gone,
// and two skills. Tests change `f.library`'s lists and call refresh() as a sync would.
struct LibraryFixture : PanelFixture {
    static PromptCategory category(const QString& id, const QString& name, qint64 order = 0) {
        return PromptCategory{id, name, std::nullopt, order, std::nullopt};
    }
    static PromptItem prompt(const QString& id, const QString& title, const QString& text, const QString& category,
                             qint64 order = 0) {
        return PromptItem{id, title, text, category, order, std::nullopt};
    }
    static SkillItem skill(const QString& id, const QString& title, const QString& text,
                           std::optional<QString> source = std::nullopt, qint64 order = 0) {
        return SkillItem{id, title, text, std::move(source), order, std::nullopt};
    }

    void fillSmallLibrary() {
        f.library->categoryList = {category(QStringLiteral("c-writing"), QStringLiteral("Writing")),
                                   category(QStringLiteral("c-code"), QStringLiteral("Code"), 1)};
        f.library->promptList = {
            prompt(QStringLiteral("p-letter"), QStringLiteral("Cover letter"),
                   QStringLiteral("Dear {{name}},\nI am writing about the {{role}} position. {{name}}, thank you."),
                   QStringLiteral("c-writing")),
            prompt(QStringLiteral("p-summary"), QStringLiteral("Meeting summary"),
                   QStringLiteral("Summarise the meeting notes below in five bullet points."), QStringLiteral("c-writing")),
            prompt(QStringLiteral("p-review"), QStringLiteral("Code review"),
                   QStringLiteral("Review this diff for bugs and unclear names."), QStringLiteral("c-code")),
            prompt(QStringLiteral("p-orphan"), QStringLiteral("Travel plan"),
                   QStringLiteral("Plan a three-day trip to {{city}}."), QStringLiteral("c-gone"))};
        f.library->skillList = {skill(QStringLiteral("s-style"), QStringLiteral("House style"),
                                      QStringLiteral("Write in plain English."), QStringLiteral("style.md")),
                                skill(QStringLiteral("s-tone"), QStringLiteral("Friendly tone"),
                                      QStringLiteral("Keep it warm and brief."))};
        f.library->syncState = SyncState::idle();
    }

    // A signed-in user with both permissions and a captured text field unless told otherwise.
    explicit LibraryFixture(bool signedIn = true, bool ready = true) {
        fillSmallLibrary();
        build(signedIn);
        if (ready)
            state->focusedTarget = std::make_shared<FocusedTarget>(
                4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), f.editor, nullptr,
                QStringLiteral("AXTextField"), std::nullopt, f.time->now());
        view->state().quitAction = [this] { ++quits; };
        view->state().route = PickerPanelRoute::library;
    }
    ~LibraryFixture() { view.reset(); }

    // A sync brought new lists.
    void refresh() {
        f.library->announce();
        settle();
    }

    LibraryBrowserView* library() { return view->libraryView(); }

    int quits = 0;
};
