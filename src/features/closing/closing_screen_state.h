#pragma once

#include "core/models/closing_data.h"
#include "features/closing/day_closing_recheck.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <exception>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The day closing of one branch ("/closing/:branchId"). The main view shows the live figures of
// the selected date (the day panel) above the stored closings; a tap on a stored closing opens
// its report (the detail view). The figures come from the closing loaders of AppServices, which
// keep every result for the run: reopening the screen shows the last figures without a request
// until "Aktualisieren" reloads them. Declared inside ClosingScreen.qml.
class ClosingScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branchId READ branchId WRITE setBranchId NOTIFY changed)
    Q_PROPERTY(bool detailView READ detailView NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString formattedDate READ formattedDate NOTIFY changed)
    // The stored closing of the detail view; empty in the main view.
    Q_PROPERTY(QString selectedTurnoverId READ selectedTurnoverIdText NOTIFY changed)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY changed)
    // "loading", "error" or "data".
    Q_PROPERTY(QString dayState READ dayState NOTIFY changed)
    Q_PROPERTY(QVariantMap dayPanel READ dayPanel NOTIFY changed)
    Q_PROPERTY(bool createEnabled READ createEnabled NOTIFY changed)
    // While the branch's last day closing is on its way or being checked: until when to wait
    // (the create button then only says so). Empty otherwise.
    Q_PROPERTY(QString createHeldText READ createHeldText NOTIFY changed)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString historyState READ historyState NOTIFY changed)
    Q_PROPERTY(QString historyErrorText READ historyErrorText NOTIFY changed)
    Q_PROPERTY(QVariantList historyCards READ historyCards NOTIFY changed)
    // "loading", "error" or "data".
    Q_PROPERTY(QString detailState READ detailState NOTIFY changed)
    Q_PROPERTY(QString detailErrorText READ detailErrorText NOTIFY changed)
    Q_PROPERTY(QVariantMap report READ report NOTIFY changed)
public:
    explicit ClosingScreenState(QObject *parent = nullptr);

    QString branchId() const { return _branchId; }
    // Tests without a page; a page's "branchId" argument wins.
    void setBranchId(const QString &branchId);

    bool detailView() const { return _selectedTurnoverId.has_value(); }
    QString title() const;
    QDateTime selectedDate() const { return _selectedDate; }
    // The selected date "yyyy-MM-dd" in its own calendar fields: the date of the live figures.
    QString formattedDate() const;
    std::optional<QString> selectedTurnoverId() const { return _selectedTurnoverId; }
    QString selectedTurnoverIdText() const { return _selectedTurnoverId.value_or(QString()); }
    bool isCreating() const { return _isCreating; }

    QString dayState() const { return _dayState; }
    QVariantMap dayPanel() const { return _dayPanel; }
    bool createEnabled() const;
    QString createHeldText() const;
    QString historyState() const { return _historyState; }
    QString historyErrorText() const { return _historyErrorText; }
    QVariantList historyCards() const { return _historyCards; }
    QString detailState() const { return _detailState; }
    QString detailErrorText() const { return _detailErrorText; }
    QVariantMap report() const { return _report; }

    // The app bar's back arrow: the detail view returns to the main view; the main view pops the
    // screen, or goes to the branch's table map when there is nothing to pop.
    Q_INVOKABLE void back();
    // "Aktualisieren": every day figure and history anew, and the report in the detail view.
    Q_INVOKABLE void refresh();
    // "Erneut versuchen" of the history.
    Q_INVOKABLE void retryHistory();
    // A tap on a history card: opens its report with the card's date as the selected date. An
    // entry whose date does not parse cannot be opened.
    Q_INVOKABLE void openTurnover(const QString &turnoverId);
    // The create button: asks, then stores a closing of the selected date (and prints it).
    Q_INVOKABLE void showCreateTurnoverDialog();
    // The print buttons of a history card and of the report: loads the stored closing anew and
    // prints it. Every tap is its own print job.
    Q_INVOKABLE void printTurnoverReceipt(const QString &turnoverId);

    // The message of a failed creation.
    static QString formatTurnoverCreateError(const std::exception_ptr &error);

signals:
    void changed();

protected:
    void start() override;

private:
    QCoro::Task<> _showCreateTurnoverDialog();
    // The new closing's id, or none when the reply names none or the creation failed.
    QCoro::Task<std::optional<QString>> _createTurnover(bool print);
    QCoro::Task<> _printTurnoverReceipt(QString turnoverId);
    QCoro::Task<> _printClosingReceipt(ClosingData closing);
    // Starts the loads the shown view needs, then rebuilds what it shows.
    void watch();
    void rebuild();
    void rebuildDay();
    void rebuildHistory();
    void rebuildDetail();
    QString closingDataKey() const;
    void setCreating(bool creating);
    // True, with staff told until when to wait, while the branch's last day closing is on its way
    // or being checked.
    bool tellWhenHeld();
    // The ids of the branch's stored closings as they stand now (read anew): a closing whose reply
    // is lost is the one not among them.
    static QCoro::Task<QSet<QString>> readStoredIds(AppServices &app, QString branchId);
    // After a creation whose reply leaves open whether the closing was stored: staff are told,
    // and no day closing of the branch is sent until the stored closings, read again once the
    // request can no longer land, have shown whether it was.
    static void holdUntilSettled(AppServices &app, const SentDayClosing &sent, const QDateTime &sentAt,
                                 const std::exception_ptr &failure);

    QString _branchId;
    QDateTime _selectedDate;
    bool _isCreating = false;
    std::optional<QString> _selectedTurnoverId;

    QString _dayState = QStringLiteral("loading");
    QVariantMap _dayPanel;
    QString _historyState = QStringLiteral("loading");
    QString _historyErrorText;
    QVariantList _historyCards;
    QString _detailState = QStringLiteral("loading");
    QString _detailErrorText;
    QVariantMap _report;
};
