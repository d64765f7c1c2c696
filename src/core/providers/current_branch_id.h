#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The branch whose POS settings are wanted. The order screen, the checkout screen and the kitchen
// monitor set it when they open; nothing resets it.
class CurrentBranchId : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<QString> value() const { return _value; }
    // Emits changed() only when the value differs.
    void set(std::optional<QString> branchId);

signals:
    void changed();

private:
    std::optional<QString> _value;
};
