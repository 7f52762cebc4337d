/*
 * Builds the shared pieces of the editor forms and updates their status line. The make functions
 * return new objects that the caller must place in a layout or give a parent, which then owns
 * them.
 */
#include "UI/Editors/EditorField.h"

#include "UI/Common/ThemedLabel.h"

CardFrame* makeEditorField(QWidget* content, int padding, qreal radius, qreal strokeOpacity) {
    CardFrame::Style style;
    style.radius = radius;
    style.material = Theme::Material::regular;
    style.stroke = {Theme::Role::white, strokeOpacity};
    auto* field = new CardFrame(style);
    auto* layout = new QVBoxLayout(field);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    // Adding the content reparents it to the field, so deleting the field deletes the content too.
    layout->addWidget(content);
    return field;
}

QLineEdit* makePlainLineEdit(const QString& placeholder, const QFont& font) {
    auto* edit = new QLineEdit();
    edit->setFrame(false);
    edit->setFont(font);
    edit->setPlaceholderText(placeholder);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette p = edit->palette();
    // Base is the role a line edit fills its background with; clear, it lets the field behind show
    // through.
    p.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(p);
    return edit;
}

ThemedLabel* makeFieldLabel(const QString& text) {
    return new ThemedLabel(text, Theme::TextStyle::caption, {Theme::Role::secondary}, QFont::DemiBold);
}

QVBoxLayout* makeStack(int spacing, QWidget* owner, int margin) {
    // With an owner the layout is installed on that widget; without one the caller has to nest it
    // in another layout.
    auto* layout = owner ? new QVBoxLayout(owner) : new QVBoxLayout();
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

void showStatusMessage(ThemedLabel* line, const std::optional<EditorStatusMessage>& status) {
    // The two are equal exactly when the line's state is wrong: hidden with a message, or shown
    // without one.
    if (line->isHidden() == status.has_value()) line->setVisible(status.has_value());
    // The old text and tint stay in the hidden line until the next message replaces them.
    if (!status) return;
    line->setTint({status->isError ? Theme::Role::red : Theme::Role::green});
    line->setTextIfChanged(status->text);
}
