#pragma once

#include "shared/widgets/screen_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The checkout QR screen ("/checkout/qr?branchId=&invoice=&hash=&amount="): the companion app's
// link to the digital receipt of the invoice just paid, to scan, copy or share; "Fertig" returns to
// the branch's table map. Nothing is stored or sent. Without a receipt portal address the link
// would be relative, which no phone can open: the screen then says that no portal is set up.
class CheckoutQrScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branchId READ branchId NOTIFY changed)
    Q_PROPERTY(QString invoice READ invoice NOTIFY changed)
    Q_PROPERTY(QString invoiceTitle READ invoiceTitle NOTIFY changed)
    Q_PROPERTY(QString link READ link NOTIFY changed)
    Q_PROPERTY(bool hasPortal READ hasPortal NOTIFY changed)

public:
    explicit CheckoutQrScreenState(QObject *parent = nullptr);
    using ScreenState::bind;
    // Tests: the route's values without a page.
    void bind(AppServices &services, const QString &branchId, const QString &invoice, const QString &hash,
              double amount);

    QString branchId() const { return _branchId; }
    QString invoice() const { return _invoice; }
    QString invoiceTitle() const { return QStringLiteral("Rechnung ") + _invoice; }
    QString link() const { return _link; } // empty without a receipt portal
    bool hasPortal() const { return !_link.isEmpty(); }

    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void shareLink();
    Q_INVOKABLE void done();

signals:
    void changed();

protected:
    void start() override;

private:
    QString _branchId;
    QString _invoice;
    QString _hash;
    double _amount = 0;
    QString _link;
};
