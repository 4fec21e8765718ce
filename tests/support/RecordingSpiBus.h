#pragma once

#include "platform/SpiDevice.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVector>

// The tests' bus: records every transfer with the settings of its device, fails steps on request, answers
// with zeros.
class RecordingSpiBus : public SpiBus
{
public:
    enum Step { Open, SetMode, ReadMode, SetMaxSpeed, ReadMaxSpeed, Transfer, Close };
    struct Record
    {
        QString device;
        QByteArray tx;
        quint32 length = 0;
        bool hasRx = false;
        quint32 speedHz = 0;
        quint8 bitsPerWord = 0;
        quint8 mode = 0;         // as set on the device before the transfer
        quint32 maxSpeedHz = 0;  // likewise
        int error = 0;           // the scripted failure it was given, if any
    };

    // The next time the step runs (on the device, or any device when empty), it fails with the error.
    void failNext(Step step, int error, const QString &device = QString());
    QList<Record> transfers() const;
    QList<Record> transfersOn(const QString &device) const;
    int openCount() const;
    int closeCount() const;
    void clear();

    int open(const QString &device, int *handle) override;
    int setMode(int handle, quint8 mode) override;
    int readMode(int handle, quint8 *mode) override;
    int setMaxSpeed(int handle, quint32 hz) override;
    int readMaxSpeed(int handle, quint32 *hz) override;
    int transfer(int handle, const char *tx, char *rx, quint32 len, quint32 speedHz, quint8 bitsPerWord) override;
    int close(int handle) override;

private:
    struct Open_
    {
        QString device;
        quint8 mode = 0;
        quint32 maxSpeed = 0;
        bool open = false;
    };
    struct Failure
    {
        Step step;
        int error;
        QString device;
    };
    int takeFailure(Step step, const QString &device);
    // One setting step: fails as scripted, or applies the setting.
    template <typename Apply>
    int settle(Step step, int handle, Apply apply);

    mutable QMutex m_lock;
    QVector<Open_> m_handles;
    QList<Failure> m_failures;
    QList<Record> m_records;
    int m_opens = 0;
    int m_closes = 0;
};
