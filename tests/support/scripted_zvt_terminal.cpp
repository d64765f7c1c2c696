/*
 * Plays a payment terminal on a local TCP port, answering a till from scripts. Incoming bytes are
 * gathered per connection into frames, and each frame is recorded and announced before it is
 * answered. Registrations and sales each take the next queued script, or a default of
 * acknowledgement and completion. A script is played step by step on timers, so answers can come
 * late, byte by byte, or end in a closed connection.
 */
#include "scripted_zvt_terminal.h"

#include "core/services/payment/zvt/zvt_bcd.h"
#include "core/services/payment/zvt/zvt_receive_buffer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

using namespace std::chrono_literals;

ZvtTerminalStep ZvtTerminalStep::send(const QByteArray &bytes, std::chrono::milliseconds delay) {
    return ZvtTerminalStep{delay, bytes, false, false};
}

ZvtTerminalStep ZvtTerminalStep::sendBytewise(const QByteArray &bytes, std::chrono::milliseconds delay) {
    return ZvtTerminalStep{delay, bytes, true, false};
}

ZvtTerminalStep ZvtTerminalStep::closeConnection(std::chrono::milliseconds delay) {
    return ZvtTerminalStep{delay, {}, false, true};
}

ScriptedZvtTerminal::ScriptedZvtTerminal(QObject *parent)
    : QTcpServer(parent), _defaultRegistration{ZvtTerminalStep::send(ack()), ZvtTerminalStep::send(completion())},
      _defaultSale{ZvtTerminalStep::send(ack()), ZvtTerminalStep::send(completion())} {
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            ++_connections;
            _open.append(socket);
            auto buffer = std::make_shared<ZvtReceiveBuffer>();
            // TCP keeps no frame borders: one read may bring half a frame or several. Each
            // connection therefore has its own buffer, kept alive by this lambda.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                for (const ZvtFrame &frame : buffer->takeFrames())
                    onFrame(socket, frame);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                _open.removeAll(socket);
                // Deleted later because this runs inside a signal of the same socket.
                socket->deleteLater();
            });
        }
    });
}

quint16 ScriptedZvtTerminal::start(quint16 port) {
    // Port 0 lets the system pick a free port, and serverPort tells which. A result of 0 means
    // that listening failed.
    return listen(QHostAddress::LocalHost, port) ? serverPort() : 0;
}

void ScriptedZvtTerminal::requirePassword(const QString &password) {
    try {
        // BCD puts two digits in a byte, so six digits give the three bytes that onFrame compares:
        // 123456 becomes 12 34 56 in hex.
        _requiredPassword = zvtPackBcd(password, 6);
    } catch (const std::exception &) {
        _requiredPassword = QByteArray(); // not a password a till can send: every registration fails
    }
}

QStringList ScriptedZvtTerminal::receivedCommands() const {
    QStringList commands;
    for (const ZvtFrame &frame : _received)
        commands.append(frame.commandText());
    return commands;
}

int ScriptedZvtTerminal::openConnections() const { return int(_open.size()); }

void ScriptedZvtTerminal::onFrame(QTcpSocket *socket, const ZvtFrame &frame) {
    // Frames of other kinds are recorded as well but get no answer.
    _received.append(frame);
    emit frameReceived(frame);
    if (frame.is(0x06, 0x00)) {
        // A wrong password is refused before a script is taken, so the queued registrations remain
        // for later attempts.
        if (_requiredPassword && frame.data.left(3) != *_requiredPassword) {
            play(socket, {ZvtTerminalStep::send(refusal(0x1E))}, 0);
            return;
        }
        play(socket, next(_registrations, _defaultRegistration), 0);
    } else if (frame.is(0x06, 0x01)) {
        play(socket, next(_sales, _defaultSale), 0);
    }
}

ZvtTerminalScript ScriptedZvtTerminal::next(std::deque<ZvtTerminalScript> &queue, const ZvtTerminalScript &fallback) {
    // A queued script is used once, the fallback as often as needed. With one sale queued, the
    // first sale gets it and the second gets the default.
    if (queue.empty())
        return fallback;
    ZvtTerminalScript script = std::move(queue.front());
    queue.pop_front();
    return script;
}

void ScriptedZvtTerminal::play(QTcpSocket *socket, ZvtTerminalScript script, qsizetype index) {
    // Ends the chain of steps; an empty script ends here at once, so the till gets no answer.
    if (index >= script.size())
        return;
    const ZvtTerminalStep step = script[index];
    QPointer<QTcpSocket> target(socket);
    // The next step is scheduled only when this one is done, so delays add up: steps with 0, 100
    // and 50 ms are sent at about 0, 100 and 150 ms.
    QTimer::singleShot(step.delay, this, [this, target, script, index, step] {
        // The socket may have closed or been deleted during the delay; the QPointer is then null
        // and the rest of the script is dropped.
        if (!target || target->state() != QAbstractSocket::ConnectedState)
            return;
        if (step.close) {
            // Closing ends the script, and steps after it are not played.
            target->disconnectFromHost();
            return;
        }
        if (!step.singleByteWrites) {
            target->write(step.bytes);
            target->flush();
            play(target, script, index + 1);
            return;
        }
        // One byte per write, a moment apart, so the till reads them one by one.
        auto rest = std::make_shared<QByteArray>(step.bytes);
        // As a child of the socket, the timer is deleted along with it.
        auto *timer = new QTimer(target);
        timer->setInterval(2ms);
        connect(timer, &QTimer::timeout, this, [this, target, timer, rest, script, index] {
            if (!target || target->state() != QAbstractSocket::ConnectedState) {
                timer->deleteLater();
                return;
            }
            target->write(rest->left(1));
            target->flush();
            rest->remove(0, 1);
            // The next step waits for the last byte. Ten bytes at 2 ms each take about 20 ms, and
            // the next step's delay is counted from there.
            if (rest->isEmpty()) {
                timer->deleteLater();
                play(target, script, index + 1);
            }
        });
        timer->start();
    });
}

QByteArray ScriptedZvtTerminal::frame(quint8 cls, quint8 instr, const QByteArray &data) {
    return ZvtFrame{cls, instr, data}.encode();
}

QByteArray ScriptedZvtTerminal::ack() { return frame(0x80, 0x00, {}); }
QByteArray ScriptedZvtTerminal::completion() { return frame(0x06, 0x0F, {}); }
QByteArray ScriptedZvtTerminal::abort() { return frame(0x06, 0x1E, QByteArray::fromHex("6C")); }
QByteArray ScriptedZvtTerminal::refusal(quint8 code) { return frame(0x84, code, {}); }
QByteArray ScriptedZvtTerminal::status(quint8 code) { return frame(0x04, 0xFF, QByteArray(1, char(code))); }
QByteArray ScriptedZvtTerminal::printLine(const QString &text) {
    // The zero byte is built by count, because a "\0" literal would convert to an empty array.
    // Characters outside Latin-1 do not survive the conversion.
    return frame(0x06, 0xD1, QByteArray(1, '\0') + text.toLatin1());
}
