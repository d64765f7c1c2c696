#pragma once

#include "core/services/payment/zvt/zvt_frame.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <chrono>
#include <deque>
#include <optional>

// One thing a scripted terminal does: after `delay` (counted from the step before), write
// `bytes` in one write or one byte per write, or close the connection.
struct ZvtTerminalStep {
    std::chrono::milliseconds delay{0};
    QByteArray bytes;
    bool singleByteWrites = false;
    bool close = false;

    static ZvtTerminalStep send(const QByteArray &bytes, std::chrono::milliseconds delay = {});
    static ZvtTerminalStep sendBytewise(const QByteArray &bytes, std::chrono::milliseconds delay = {});
    static ZvtTerminalStep closeConnection(std::chrono::milliseconds delay = {});
};
using ZvtTerminalScript = QList<ZvtTerminalStep>;

// A ZVT card terminal on 127.0.0.1: accepts connections, records every frame it receives (cut
// from the stream like a real terminal would) and answers registrations (06 00) and sales
// (06 01) by script. Queued scripts are used once each, in order; when none is queued the
// default plays. Other frames (the till's acknowledgements) are only recorded.
class ScriptedZvtTerminal : public QTcpServer {
    Q_OBJECT
public:
    explicit ScriptedZvtTerminal(QObject *parent = nullptr);

    quint16 start(quint16 port = 0); // 0 on failure

    // By default a registration is acknowledged and completed at once, and a sale is
    // acknowledged and approved at once.
    void setDefaultRegistrationReply(ZvtTerminalScript script) { _defaultRegistration = std::move(script); }
    void setDefaultSaleReply(ZvtTerminalScript script) { _defaultSale = std::move(script); }
    void queueRegistrationReply(ZvtTerminalScript script) { _registrations.push_back(std::move(script)); }
    void queueSaleReply(ZvtTerminalScript script) { _sales.push_back(std::move(script)); }
    // Registrations whose password is not this one are refused with 84 1E.
    void requirePassword(const QString &password);

    // Every frame received, over all connections, in order.
    QList<ZvtFrame> received() const { return _received; }
    // "06 00", "80 00", ...: the received frames' class and instruction, for compact checks.
    QStringList receivedCommands() const;
    int connectionCount() const { return _connections; }
    int openConnections() const;

    // Frames of the dialogue.
    static QByteArray ack();                         // 80 00 00
    static QByteArray completion();                  // 06 0F 00
    static QByteArray abort();                       // 06 1E 01 6C
    static QByteArray refusal(quint8 code);          // 84 <code> 00
    static QByteArray status(quint8 code = 0x0A);    // 04 FF 01 <code>: intermediate status
    static QByteArray printLine(const QString &text); // 06 D1 with the text
    static QByteArray frame(quint8 cls, quint8 instr, const QByteArray &data);

signals:
    void frameReceived(const ZvtFrame &frame);

private:
    void onFrame(QTcpSocket *socket, const ZvtFrame &frame);
    void play(QTcpSocket *socket, ZvtTerminalScript script, qsizetype index);
    static ZvtTerminalScript next(std::deque<ZvtTerminalScript> &queue, const ZvtTerminalScript &fallback);

    ZvtTerminalScript _defaultRegistration;
    ZvtTerminalScript _defaultSale;
    std::deque<ZvtTerminalScript> _registrations;
    std::deque<ZvtTerminalScript> _sales;
    std::optional<QByteArray> _requiredPassword; // BCD
    QList<ZvtFrame> _received;
    int _connections = 0;
    QList<QTcpSocket *> _open;
};
