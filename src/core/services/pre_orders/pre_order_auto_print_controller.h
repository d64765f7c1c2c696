#pragma once

#include "core/services/pre_orders/due_response.h"
#include "core/models/pos_settings.h"
#include "core/services/print_output.h"
#include "core/services/printing/kitchen_slip.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class ApiClient;
class JobRunner;
class MessageCenter;
class PrintingContext;
class TimerHandle;
class TimerSource;

// What the pre-order controllers use of the app.
struct PreOrderPrintingPieces {
    PrintingContext &printing;
    ApiClient &apiClient;
    // The POS settings of the branch named, whichever branch the screens show now; a stand-in
    // from a failed load is asked for again rather than given.
    std::function<QCoro::Task<POSSettings>(QString branchId)> branchSettings;
    // Asked for at each start: tests put timers of their own in place after start-up.
    std::function<TimerSource &()> timers;
    // Where a slot that did not print is told, and where staff's "Erneut drucken" runs.
    MessageCenter &messages;
    JobRunner &jobs;
};

// Prints the due pre-orders of one branch in the background: the first poll 5 seconds after
// start, then every 30 seconds until the app ends. Each due slot goes to the branch's kitchen or
// bar printer and is reported printed only after the slip reached the printer. A slot that does
// not print is told once in a staying message, which goes when a later poll prints the slot; its
// "Erneut drucken" prints the slot at once, under the same in-flight key as a poll.
class PreOrderAutoPrintController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds firstPollDelay{5000};
    static constexpr std::chrono::milliseconds defaultPollInterval{30000};

    // `branchId` in the form the caller has it; the settings are read under the same text.
    PreOrderAutoPrintController(PreOrderPrintingPieces pieces, QString branchId, QObject *parent = nullptr,
                                std::chrono::milliseconds pollInterval = defaultPollInterval);
    ~PreOrderAutoPrintController() override;

    const QString &branchId() const { return _branchId; }
    bool isRunning() const { return _timer != nullptr; }
    bool isBusy() const { return _busy; }
    // Slots whose printing (and marking) has started and not yet ended.
    QSet<QString> inFlightKeys() const { return _inFlight; }

    // No effect while running or once disposed.
    void start();
    // Cancels the periodic timer; start() may run again.
    void stop();
    // For good: a scheduled first poll is skipped, no poll runs again. Slots already started
    // finish.
    void dispose();

    // "<pre-order id as received>#kitchen" or "...#bar".
    static QString inFlightKey(const DuePreOrder &preOrder, const DueSlot &slot);
    // Slots whose failure message has been shown and that have not printed since.
    QSet<QString> toldKeys() const { return _told; }

private:
    QCoro::Task<> _poll();
    void _startSlot(const DuePreOrder &preOrder, const DueSlot &slot, const POSSettings &settings);

    // A slot runs on after its controller has gone (a change of server) and must not outlive
    // the run: it holds guarded pointers to the printing and the client.
    struct SlotLinks {
        QPointer<PrintingContext> printing;
        QPointer<ApiClient> apiClient;
        QPointer<MessageCenter> messages;
        QPointer<JobRunner> jobs;
    };
    SlotLinks slotLinks();
    // Staff's "Erneut drucken": the slot now, unless a poll is printing it this moment.
    static QCoro::Task<> _printAgain(QPointer<PreOrderAutoPrintController> self, DuePreOrder preOrder,
                                     DueSlot slot, POSSettings settings);
    // After a slot's print: its message goes when it printed, shows once when it did not, naming
    // the printer that did not print it (empty: none was found).
    static void _tellOutcome(QPointer<PreOrderAutoPrintController> self, SlotLinks links, const DuePreOrder &preOrder,
                             const DueSlot &slot, const POSSettings &settings, bool printed, bool askedByStaff,
                             const QString &printerName);
    QString messageTopic(const QString &key) const;
    static QCoro::Task<> _runSlot(QPointer<PreOrderAutoPrintController> self, SlotLinks links,
                                  DuePreOrder preOrder, DueSlot slot, POSSettings settings, QString key);
    static QCoro::Task<> _printSlot(QPointer<PreOrderAutoPrintController> self, SlotLinks links,
                                    DuePreOrder preOrder, DueSlot slot, POSSettings settings,
                                    bool askedByStaff = false);
    // The slot's slip as `job`, which names the printer afterwards.
    static QCoro::Task<bool> _printViaSelectedPrinter(PrintOutput job, PrinterInfo printer, KitchenSlip slip);
    static QCoro::Task<> _safeMarkPrinted(QPointer<ApiClient> apiClient, QString preOrderId,
                                          QString printerId, PreOrderPrintSlot slot);

    PreOrderPrintingPieces _pieces;
    QString _branchId;
    std::chrono::milliseconds _pollInterval;
    std::unique_ptr<TimerHandle> _timer;
    std::unique_ptr<TimerHandle> _firstPoll;
    bool _disposed = false;
    bool _busy = false;
    QSet<QString> _inFlight;
    QSet<QString> _told;
};
