#include "UI/Editors/EditorField.h"

#include <QVBoxLayout>

CardFrame* makeEditorField(QWidget* content, int padding, qreal radius, qreal strokeOpacity) {
    CardFrame::Style style;
    style.radius = radius;
    style.material = Theme::Material::regular;
    style.stroke = {Theme::Role::white, strokeOpacity};
    auto* field = new CardFrame(style);
    auto* layout = new QVBoxLayout(field);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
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
    p.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(p);
    return edit;
}
