#pragma once

#include <Qt>

#include <functional>
#include <vector>

class QShortcut;
class QWidget;

// The default action (Return) of a view: bound to Return and to the keypad's Enter, which is a
// key of its own. A Return typed in a plain-text editor stays a line break.
std::vector<QShortcut*> bindDefaultAction(QWidget* owner, std::function<void()> action,
                                          Qt::ShortcutContext context = Qt::WindowShortcut);
