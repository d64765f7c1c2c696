/*
 * Keeps the ticks of a product's grouped sides and derives from them what the view shows and what
 * the dialog returns. The toggles change the tick lists or the open flags and emit `changed`, on
 * which the view reads rows, total and confirmability afresh. No derived value is stored, so rows
 * and total follow from the same ticks. Tick order is part of the state: it decides which sides
 * are free and how the result is ordered. Confirming checks the group limits and closes with the
 * same calculation that gives the total.
 */
#include "shared/widgets/side_group_selection_dialog_state.h"

#include "core/utils/currency_text.h"

#include <QVariantMap>

namespace {
// A price of zero becomes an empty text, so such a row carries no amount.
QString signedPriceText(double price) { return price != 0 ? formatSignedCurrency(price) : QString(); }
} // namespace

// `_groups` reads the member `_product`, as the parameter has been moved from by then. This relies
// on `_product` being declared before `_groups`, since members are initialised in declaration
// order.
SideGroupSelectionDialogState::SideGroupSelectionDialogState(Product product, QList<Side> catalogueSides,
                                                             QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/SideGroupSelectionDialog.qml")), true,
                  parent),
      _product(std::move(product)), _groups(_product.sideGroups.value_or(QList<SideGroup>())),
      _sides(std::move(catalogueSides)) {
    // Every card starts open.
    for (const SideGroup &group : std::as_const(_groups))
        _expandedGroups.insert(group.id, true);
}

QString SideGroupSelectionDialogState::title() const {
    // An absent short label and an empty one both fall back to the full name.
    return _product.shortLabel && !_product.shortLabel->isEmpty() ? *_product.shortLabel : _product.name;
}

// The pointer leads into `_sides` and holds as long as that list is not modified; an unknown id
// gives null, which callers check.
const Side *SideGroupSelectionDialogState::sideById(const QString &id) const {
    for (const Side &side : _sides) {
        if (side.id == id)
            return &side;
    }
    return nullptr;
}

const SideGroup *SideGroupSelectionDialogState::groupById(const QString &id) const {
    for (const SideGroup &group : _groups) {
        if (group.id == id)
            return &group;
    }
    return nullptr;
}

// A group never ticked and one whose ticks were all removed both give an empty list. The list is a
// copy, so toggleSide has to write its change back.
QStringList SideGroupSelectionDialogState::tickedIn(const QString &groupId) const {
    for (const auto &entry : _selectedSideIds) {
        if (entry.first == groupId)
            return entry.second;
    }
    return {};
}

bool SideGroupSelectionDialogState::isValidCount(const SideGroup &group, int count) {
    // With minimum 1 and maximum 3, counts 1 to 3 pass; with maximum 99 every count from 1 on
    // passes.
    return count >= group.minSelect && (group.maxSelect >= unlimitedSelect || count <= group.maxSelect);
}

// A ticked side stays enabled at any count, otherwise a full group could not be changed any more.
bool SideGroupSelectionDialogState::isSideEnabled(const SideGroup &group, const QString &sideId) const {
    const QStringList ticked = tickedIn(group.id);
    // A full group takes no further side until one is unticked (also with "unlimited" groups).
    return ticked.contains(sideId) || ticked.size() < group.maxSelect;
}

QStringList SideGroupSelectionDialogState::tickedSubOptions(const QString &groupId, const QString &sideId) const {
    // Looking up with `value` gives an empty list for an unknown group or side and adds no entry
    // to the hashes.
    return _selectedSubOptionIds.value(groupId).value(sideId);
}

bool SideGroupSelectionDialogState::isSubOptionEnabled(const QString &groupId, const Side &side,
                                                       const QString &subOptionId) const {
    const QStringList ticked = tickedSubOptions(groupId, side.id);
    // A single-select side keeps all its options enabled because a tap replaces the choice. For
    // the others `subOptionsFreeQuantity` acts as a ceiling on ticks: with 2, a third option is
    // disabled until one is unticked. Without a value there is no ceiling.
    return ticked.contains(subOptionId) || side.isSingleSelect() || !side.subOptionsFreeQuantity ||
           ticked.size() < *side.subOptionsFreeQuantity;
}

// `position` is the zero-based place in tick order: with `freeQuantity` 2, positions 0 and 1 are
// free and position 2 is paid. Unticking an earlier side moves the later ones up, so a paid side
// can become free.
bool SideGroupSelectionDialogState::isFree(const SideGroup *group, qsizetype position) {
    return group && group->freeQuantity && *group->freeQuantity >= 1 && position < *group->freeQuantity;
}

QString SideGroupSelectionDialogState::groupDescription(const SideGroup &group) {
    QStringList parts;
    if (group.required)
        parts.append(QStringLiteral("Pflichtauswahl"));
    // Equal bounds read as one number, so 2 and 2 give "Wähle 2" rather than a range.
    if (group.minSelect == group.maxSelect) {
        parts.append(QStringLiteral("Wähle %1").arg(group.minSelect));
    } else {
        const QString max = group.maxSelect >= unlimitedSelect ? QStringLiteral("∞") : QString::number(group.maxSelect);
        parts.append(QStringLiteral("%1–%2 Auswahl").arg(group.minSelect).arg(max));
    }
    if (group.freeQuantity && *group.freeQuantity >= 1)
        parts.append(QStringLiteral("%1 gratis").arg(*group.freeQuantity));
    return parts.join(QStringLiteral(" · "));
}

QVariantList SideGroupSelectionDialogState::groupRows() const {
    QVariantList rows;
    for (const SideGroup &group : _groups) {
        const int count = countIn(group.id);
        const bool valid = isValidCount(group, count);
        // Required wins over free: a group that is both is tagged "Pflicht", and its free sides
        // appear in the description alone.
        QString tag = QStringLiteral("Optional");
        QString tagTone = QStringLiteral("blue");
        if (group.required) {
            tag = QStringLiteral("Pflicht");
            tagTone = QStringLiteral("orange");
        } else if (group.freeQuantity && *group.freeQuantity >= 1) {
            tag = QStringLiteral("Gratis");
            tagTone = QStringLiteral("green");
        }
        // Reaching the maximum is tested first. A required group with bounds 1 and 3 goes from
        // orange at 0/3 to grey at 1/3 and green at 3/3.
        QString badgeTone = QStringLiteral("grey");
        if (count >= group.maxSelect)
            badgeTone = QStringLiteral("green");
        else if (group.required && !valid)
            badgeTone = QStringLiteral("orange");

        const QStringList ticked = tickedIn(group.id);
        QVariantList sides;
        // The catalogue's sides that the group names, in catalogue order.
        for (const Side &side : _sides) {
            if (!group.sides.contains(side.id))
                continue;
            const bool isTicked = ticked.contains(side.id);
            const QStringList tickedOptions = tickedSubOptions(group.id, side.id);
            QVariantList options;
            for (const SideSubOption &option : side.subOptions.value_or(QList<SideSubOption>())) {
                options.append(QVariantMap{{"id", option.id},
                                           {"name", option.name},
                                           {"priceText", signedPriceText(option.priceModifier.value_or(0))},
                                           {"ticked", tickedOptions.contains(option.id)},
                                           {"enabled", isSubOptionEnabled(group.id, side, option.id)}});
            }
            // `optionsOpen` also asks for the tick, so a remembered open flag shows no panel under
            // an unticked side.
            sides.append(QVariantMap{{"id", side.id},
                                     {"name", side.name},
                                     {"priceText", signedPriceText(side.price)},
                                     {"ticked", isTicked},
                                     {"enabled", isSideEnabled(group, side.id)},
                                     {"hasSubOptions", side.hasSubOptions()},
                                     {"optionsOpen", isTicked && side.hasSubOptions() &&
                                                         _expandedSubOptions.value(panelKey(group.id, side.id), false)},
                                     {"options", options}});
        }
        rows.append(QVariantMap{{"id", group.id},
                                {"name", group.name},
                                {"tag", tag},
                                {"tagTone", tagTone},
                                {"description", groupDescription(group)},
                                {"showBadge", group.maxSelect < unlimitedSelect},
                                {"badgeText", QStringLiteral("%1/%2").arg(count).arg(group.maxSelect)},
                                {"badgeTone", badgeTone},
                                {"warnFrame", group.required && !valid},
                                {"expanded", _expandedGroups.value(group.id, true)},
                                {"sides", sides}});
    }
    return rows;
}

double SideGroupSelectionDialogState::totalPrice() const {
    // Summing the sides of currentResult keeps the total equal to what confirming returns. Product
    // 10.00, one free side, two ticked sides of 1.50, the first with an option of 0.50: 10.00 +
    // 0.50 + 1.50 = 12.00.
    double total = _product.price;
    for (const Side &side : currentResult(QString()).sides)
        total += side.price;
    return total;
}

QString SideGroupSelectionDialogState::totalText() const { return formatCurrency(totalPrice()); }

bool SideGroupSelectionDialogState::canConfirm() const {
    for (const SideGroup &group : _groups) {
        const int count = countIn(group.id);
        // A required group needs at least one tick even when its minimum is 0.
        if (group.required && count == 0)
            return false;
        if (count < group.minSelect)
            return false;
        if (group.maxSelect < unlimitedSelect && count > group.maxSelect)
            return false;
    }
    return true;
}

SideSelectionResult SideGroupSelectionDialogState::currentResult(const QString &notes) const {
    SideSelectionResult result;
    // Follows the stored tick order, not the order of the cards, since the free places are handed
    // out by position.
    for (const auto &[groupId, sideIds] : _selectedSideIds) {
        const SideGroup *group = groupById(groupId);
        for (qsizetype position = 0; position < sideIds.size(); ++position) {
            const Side *side = sideById(sideIds.at(position));
            if (!side)
                continue;
            // The first `freeQuantity` ticked sides of a group cost nothing; their options still do.
            double price = isFree(group, position) ? 0.0 : side->price;
            QStringList optionNames;
            // Names are collected in the order the options were ticked, while each price modifier
            // is added to the side's price, which may already be 0.
            for (const QString &optionId : tickedSubOptions(groupId, side->id)) {
                for (const SideSubOption &option : side->subOptions.value_or(QList<SideSubOption>())) {
                    if (option.id == optionId) {
                        optionNames.append(option.name);
                        price += option.priceModifier.value_or(0);
                        break;
                    }
                }
            }
            // A fresh Side rather than a copy: fields not set below keep their defaults. A free
            // "Pommes" with the option "Mayo" at 0.50 becomes "Pommes (Mayo)" at 0.50.
            Side chosen;
            chosen.id = side->id;
            chosen.name = optionNames.isEmpty()
                              ? side->name
                              : side->name + QStringLiteral(" (") + optionNames.join(QStringLiteral(", ")) + ")";
            chosen.price = price;
            chosen.tax = side->tax;
            chosen.groupName = group ? group->name : QString();
            result.sides.append(chosen);
        }
    }
    result.notes = SideSelectionResult::trimmedNote(notes);
    return result;
}

void SideGroupSelectionDialogState::toggleGroup(const QString &groupId) {
    // A group without an entry counts as open, matching groupRows, so its first toggle closes it.
    _expandedGroups.insert(groupId, !_expandedGroups.value(groupId, true));
    emit changed();
}

void SideGroupSelectionDialogState::toggleSide(const QString &groupId, const QString &sideId) {
    const SideGroup *group = groupById(groupId);
    const Side *side = sideById(sideId);
    // A closed dialog, an unknown id or a side the group does not list leaves the ticks untouched
    // and sends no signal.
    if (isClosed() || !group || !side || !group->sides.contains(sideId))
        return;
    // Stays -1 when the group has never been ticked; its entry is then appended at the end.
    qsizetype entry = -1;
    for (qsizetype i = 0; i < _selectedSideIds.size(); ++i) {
        if (_selectedSideIds.at(i).first == groupId)
            entry = i;
    }
    QStringList ticked = entry >= 0 ? _selectedSideIds.at(entry).second : QStringList();
    const QString key = panelKey(groupId, sideId);
    if (ticked.contains(sideId)) {
        ticked.removeAll(sideId);
        // The options go with the tick, so ticking the side again starts with none chosen and no
        // leftover surcharge.
        _selectedSubOptionIds[groupId].remove(sideId);
        _expandedSubOptions.insert(key, false);
    } else {
        // Checked before anything is written, so a refused tick changes nothing and emits nothing.
        if (!isSideEnabled(*group, sideId))
            return;
        ticked.append(sideId);
        // A ticked side with options opens its panel at once.
        if (side->hasSubOptions())
            _expandedSubOptions.insert(key, true);
    }
    // A group emptied by unticking keeps its entry and with it its place. Tick A, then B, untick A
    // and tick it again: A still comes first in the result.
    if (entry >= 0)
        _selectedSideIds[entry].second = ticked;
    else
        _selectedSideIds.append({groupId, ticked});
    emit changed();
}

void SideGroupSelectionDialogState::toggleSubOption(const QString &groupId, const QString &sideId,
                                                    const QString &subOptionId) {
    const Side *side = sideById(sideId);
    // Options can be chosen just for a ticked side, which keeps choices from piling up under a
    // side that is not in the result.
    if (isClosed() || !side || !tickedIn(groupId).contains(sideId))
        return;
    QStringList ticked = tickedSubOptions(groupId, sideId);
    if (side->isSingleSelect()) {
        // One choice: another option replaces it; the ticked one cannot be unticked.
        ticked = QStringList{subOptionId};
    } else if (ticked.contains(subOptionId)) {
        ticked.removeAll(subOptionId);
    } else {
        // Only a new tick is held to the ceiling; the removal above has to work in a full list
        // too.
        if (!isSubOptionEnabled(groupId, *side, subOptionId))
            return;
        ticked.append(subOptionId);
    }
    _selectedSubOptionIds[groupId].insert(sideId, ticked);
    emit changed();
}

void SideGroupSelectionDialogState::toggleOptionsPanel(const QString &groupId, const QString &sideId) {
    const QString key = panelKey(groupId, sideId);
    // A panel without an entry counts as closed, the reverse of the groups' default, so the first
    // toggle opens it.
    _expandedSubOptions.insert(key, !_expandedSubOptions.value(key, false));
    emit changed();
}

void SideGroupSelectionDialogState::confirm(const QString &notes) {
    // While a group's limits are not met the dialog stays open with its ticks kept.
    if (!canConfirm())
        return;
    close(currentResult(notes).toVariant());
}
