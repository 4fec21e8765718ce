#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// The byte pipe to the second controller. The link uses it from one thread (its own) once that thread runs.
class ControllerPort
{
public:
    virtual ~ControllerPort() = default;
    // Opens the device read-write at 115200 baud, 8 data bits, no parity, 1 stop bit, no flow control.
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    // Every byte available now; empty when none (never waits).
    virtual QByteArray readAll() = 0;
    // Hands the whole buffer to the device; the number of bytes it took, or -1.
    virtual qint64 write(const QByteArray &bytes) = 0;

    using Factory = std::function<std::unique_ptr<ControllerPort>(const QString &device)>;
    // The serial device on the board and on a pty.
    static std::unique_ptr<ControllerPort> serialDevice(const QString &device);
};
