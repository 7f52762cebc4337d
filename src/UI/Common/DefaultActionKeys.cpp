/*
 * Creates one shortcut per key, each owned by `owner` and running its own copy of the action, and
 * returns them so the caller can adjust them.
 */
#include "UI/Common/DefaultActionKeys.h"

#include <QShortcut>
#include <QWidget>

std::vector<QShortcut*> bindDefaultAction(QWidget* owner, std::function<void()> action, Qt::ShortcutContext context) {
    std::vector<QShortcut*> shortcuts;
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), owner);
        shortcut->setContext(context);
        QObject::connect(shortcut, &QShortcut::activated, owner, action);
        shortcuts.push_back(shortcut);
    }
    return shortcuts;
}
