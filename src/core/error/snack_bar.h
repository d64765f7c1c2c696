#pragma once

#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

struct SnackBarAction {
    QString label;
    std::function<void()> onPressed; // may be empty: pressing then only closes
};

// A snack bar as a caller prepares it: plain text (under an optional bold title, beside an
// optional white icon) or a view of its own, a background colour (none: the default dark grey),
// how long it shows, and an optional action. A snack bar with an action stays until it is used
// or closed.
struct SnackBar {
    QString text;
    QPointer<QQmlComponent> content; // instead of the text, e.g. a row of icon and text
    std::optional<QColor> backgroundColor;
    std::chrono::milliseconds duration{4000};
    std::optional<SnackBarAction> action;
    // Last, with braces: positional lists that end before them stay warning-free.
    QString title{}; // bold, above the text; empty: none
    QString icon{};  // a Material icon name, drawn white; empty: none
    // Messages about one matter (a payment being checked): a newer one takes the place of the
    // older one, shown or waiting, which never comes back. Empty: none.
    QString topic{};
};
