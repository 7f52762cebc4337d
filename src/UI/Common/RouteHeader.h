#pragma once

#include <QString>

class QVBoxLayout;
class SmallButton;

// The header of a panel page that leads back: a Back button, the page's title with a line under
// it, then a divider, added to `column`. Returns the Back button.
SmallButton* addRouteHeader(QVBoxLayout* column, const QString& title, const QString& subtitle);
