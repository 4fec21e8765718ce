#pragma once

// One simulated board per test case: fresh roots with the tree the board's start-up leaves, the SPI recorder,
// the seam journal on, debug lines captured and the settings reloaded.
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "platform/Paths.h"
#include "platform/SeamJournal.h"
#include "platform/SpiDevice.h"
#include "platform/Sysfs.h"
#include "RecordingSpiBus.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>
#include <memory>
#include <unistd.h>

inline QStringList &capturedDebugLines()
{
    static QStringList lines;
    return lines;
}

inline void captureDebugLine(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    capturedDebugLines() << msg;
}

class BoardFixture
{
public:
    BoardFixture()
    {
        env = std::make_unique<TestEnv>();
        Sysfs::layBoardTree();
        SpiBus::setInstance(&spi);
        SeamJournal::clear();
        SeamJournal::setEnabled(true);
        capturedDebugLines().clear();
        qInstallMessageHandler(captureDebugLine);
    }
    ~BoardFixture()
    {
        qInstallMessageHandler(nullptr);
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
        SpiBus::setInstance(nullptr);
        env.reset();
    }

    // The board's entries of the journal (sysfs writes and SPI transfers) that match the pattern, with
    // "sysfs /sys/class/" taken off for brevity.
    static QStringList journal(const QString &pattern = QStringLiteral("."))
    {
        const QRegularExpression re(pattern);
        QStringList out;
        for (QString e : SeamJournal::entries()) {
            if (!(e.startsWith(QLatin1String("sysfs ")) || e.startsWith(QLatin1String("spi "))) || !e.contains(re))
                continue;
            e.replace(QStringLiteral("sysfs /sys/class/"), QString());
            out << e;
        }
        return out;
    }

    static void exportLines(std::initializer_list<int> lines)
    {
        for (int line : lines)
            Sysfs::write(QStringLiteral("/sys/class/gpio/export"), QByteArray::number(line));
        SeamJournal::clear();
    }

    std::unique_ptr<TestEnv> env;
    RecordingSpiBus spi;
};

// What the code under test writes to standard output or standard error while this lives.
class StreamCapture
{
public:
    explicit StreamCapture(FILE *stream) : m_stream(stream), m_fd(fileno(stream))
    {
        m_file.open();
        std::fflush(m_stream);
        m_saved = ::dup(m_fd);
        ::dup2(m_file.handle(), m_fd);
    }
    ~StreamCapture() { restore(); }

    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(m_stream);
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
        m_saved = -1;
    }

    FILE *m_stream;
    int m_fd;
    int m_saved = -1;
    QTemporaryFile m_file;
};
