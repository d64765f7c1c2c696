/*
 * Carries the chosen sides and the optional note through a variant map and back: an unset note
 * travels as a null variant and is read back as unset.
 */
#include "shared/widgets/side_selection_result.h"

#include <QVariantMap>

QVariant SideSelectionResult::toVariant() const {
    return QVariantMap{{QStringLiteral("sides"), QVariant::fromValue(sides)},
                       {QStringLiteral("notes"), notes ? QVariant(*notes) : QVariant()}};
}

std::optional<SideSelectionResult> SideSelectionResult::fromVariant(const QVariant &result) {
    const QVariantMap map = result.toMap();
    const QVariant sides = map.value(QStringLiteral("sides"));
    // Without a "sides" entry the lookup gives an invalid variant, which converts to nothing, so a
    // foreign result ends here.
    if (!sides.canConvert<QList<Side>>())
        return std::nullopt;
    SideSelectionResult read;
    read.sides = sides.value<QList<Side>>();
    const QVariant notes = map.value(QStringLiteral("notes"));
    if (!notes.isNull())
        read.notes = notes.toString();
    return read;
}

std::optional<QString> SideSelectionResult::trimmedNote(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
