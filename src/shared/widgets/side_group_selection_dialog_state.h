#pragma once

#include "core/models/product.h"
#include "core/models/side.h"
#include "core/models/side_group.h"
#include "core/dialogs/dialog_state.h"
#include "shared/widgets/side_selection_result.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The sides of a product organised in side groups: one card per group with its rules (required,
// minimum and maximum, free sides), sub-options per side, a note and the running total. Ends with
// a SideSelectionResult on "Hinzufügen": one new Side per ticked side, groups in the order they
// were first ticked, sides in tick order, the sub-option choice folded into name and price.
// Without a result on "Abbrechen", the close button or a tap beside it.
class SideGroupSelectionDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the screen that adds the product")
    Q_PROPERTY(QString title READ title CONSTANT)
    // Per group: id, name, tag, tagTone, description, showBadge, badgeText, badgeTone, warnFrame,
    // expanded, and sides (id, name, priceText, ticked, enabled, hasSubOptions, optionsOpen,
    // options: id, name, priceText, ticked, enabled).
    Q_PROPERTY(QVariantList groups READ groupRows NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)

public:
    // A group's `maxSelect` from this value on means no upper limit.
    static constexpr int unlimitedSelect = 99;

    // `catalogueSides`: every side of the catalogue, in catalogue order.
    SideGroupSelectionDialogState(Product product, QList<Side> catalogueSides, QObject *parent = nullptr);

    QString title() const;
    QVariantList groupRows() const;
    double totalPrice() const;
    QString totalText() const;
    bool canConfirm() const;
    // "Pflichtauswahl · Wähle 1", "0–3 Auswahl · 2 gratis", "1–∞ Auswahl"
    static QString groupDescription(const SideGroup &group);
    // The result "Hinzufügen" would give now.
    SideSelectionResult currentResult(const QString &notes) const;

    Q_INVOKABLE void toggleGroup(const QString &groupId);
    // Ticks or unticks a side; a tick in a full group is refused, as its row is disabled.
    Q_INVOKABLE void toggleSide(const QString &groupId, const QString &sideId);
    Q_INVOKABLE void toggleSubOption(const QString &groupId, const QString &sideId, const QString &subOptionId);
    Q_INVOKABLE void toggleOptionsPanel(const QString &groupId, const QString &sideId);
    // "Hinzufügen": only while the choice may be confirmed.
    Q_INVOKABLE void confirm(const QString &notes);
    Q_INVOKABLE void cancel() { dismiss(); }

signals:
    void changed();

private:
    const Side *sideById(const QString &id) const;
    const SideGroup *groupById(const QString &id) const;
    QStringList tickedIn(const QString &groupId) const;
    int countIn(const QString &groupId) const { return int(tickedIn(groupId).size()); }
    static bool isValidCount(const SideGroup &group, int count);
    bool isSideEnabled(const SideGroup &group, const QString &sideId) const;
    bool isSubOptionEnabled(const QString &groupId, const Side &side, const QString &subOptionId) const;
    QStringList tickedSubOptions(const QString &groupId, const QString &sideId) const;
    static QString panelKey(const QString &groupId, const QString &sideId) { return groupId + "_" + sideId; }
    static bool isFree(const SideGroup *group, qsizetype position);

    Product _product;
    QList<SideGroup> _groups;
    QList<Side> _sides;
    QHash<QString, bool> _expandedGroups;
    // Group id → ticked side ids in tick order; groups in the order of their first tick.
    QList<QPair<QString, QStringList>> _selectedSideIds;
    // Group id → side id → ticked sub-option ids in tick order.
    QHash<QString, QHash<QString, QStringList>> _selectedSubOptionIds;
    QHash<QString, bool> _expandedSubOptions;
};
