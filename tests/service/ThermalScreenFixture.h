#pragma once

// The thermal service screens on a simulated board: fresh roots with the tree the board's start-up leaves (the fan
// channel not yet exported), the settings reloaded, the debug lines dropped (the loops log every tick), every
// modal notice answered and recorded with a snapshot of the outputs at the moment it opened. The loops print a line
// or three every tick: advance() moves the clock with standard output sent to a file, so that the test's own report
// stays readable.
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "platform/Paths.h"
#include "platform/Sysfs.h"
#include "sim/SimInstrument.h"
#include "ui/ModalAnswerer.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <unistd.h>

inline void dropDebugLine(QtMsgType, const QMessageLogContext &, const QString &) {}

class ThermalScreenFixture
{
public:
    ThermalScreenFixture()
    {
        env = std::make_unique<TestEnv>();
        Sysfs::layBoardTree();
        qInstallMessageHandler(dropDebugLine);
        ModalAnswerer::install([this](QDialog *box) {
            notices << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            outputsAtNotice << outputs();
        });
        m_stdout.open();
    }
    ~ThermalScreenFixture()
    {
        ModalAnswerer::clear();
        sim.reset();
        qInstallMessageHandler(nullptr);
        env.reset();
    }

    // A simulated instrument without noise, made after the test has set the hardware versions it reads.
    SimInstrument *makeSim(SimScenario scenario = SimScenario::builtIn())
    {
        scenario.noise = false;
        sim = std::make_unique<SimInstrument>(scenario);
        return sim.get();
    }

    static QByteArray sys(const QString &boardPath)
    {
        QFile f(Paths::sys(boardPath));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("<missing>");
    }
    // Direction lines, block and lid enables, fan duty and enable.
    static QByteArrayList outputs()
    {
        return {sys(QStringLiteral("/sys/class/gpio/gpio41/value")),
                sys(QStringLiteral("/sys/class/gpio/gpio40/value")),
                sys(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/enable")),
                sys(QStringLiteral("/sys/class/pwm/pwmchip6/pwm0/enable")),
                sys(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/duty_cycle")),
                sys(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/enable"))};
    }
    static QByteArrayList idle(bool oldFan) { return {"0", "0", "0", "0", oldFan ? "30600" : "40000", "1"}; }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void advance(qint64 ms)
    {
        std::fflush(stdout);
        const int saved = ::dup(fileno(stdout));
        ::dup2(m_stdout.handle(), fileno(stdout));
        env->clock().advance(ms);
        std::fflush(stdout);
        ::dup2(saved, fileno(stdout));
        ::close(saved);
    }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SimInstrument> sim;
    QStringList notices;
    QList<QByteArrayList> outputsAtNotice;

private:
    QTemporaryFile m_stdout;
};
