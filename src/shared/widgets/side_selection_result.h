#pragma once

#include "core/models/side.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// What the sides dialogs close with: {"sides": list of Side, "notes": trimmed text or null}.
struct SideSelectionResult {
    QList<Side> sides;
    std::optional<QString> notes;

    QVariant toVariant() const;
    // Reads a dialog's result back; none for anything else.
    static std::optional<SideSelectionResult> fromVariant(const QVariant &result);
    // The note field as the result carries it: trimmed, none when nothing is left.
    static std::optional<QString> trimmedNote(const QString &text);
};
