#pragma once

// What the printer tests share: a fresh app dir and sys root with the simulated printer libraries installed,
// report bitmaps in the print folder, and the debug lines of every thread.

#include "EveryDebugLine.h"
#include "TestEnv.h"

#include "platform/Paths.h"
#include "platform/PrinterLibraries.h"
#include "results/PrintFiles.h"
#include "sim/SimPrinterLibraries.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Debug lines of all threads, kept while one is alive.
class DebugLines : public EveryDebugLine
{
public:
    static bool has(const QString &line) { return all().contains(line); }
    static int countStarting(const QString &start)
    {
        int n = 0;
        for (const QString &l : all())
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }
};

struct PrinterRig
{
    TestEnv env;
    SimThermalPrinterLibrary thermal;
    SimPclLibrary pcl;
    DebugLines debug;

    PrinterRig()
    {
        ThermalPrinterLibrary::setInstance(&thermal);
        PclLibrary::setInstance(&pcl);
        QDir().mkpath(PrintFiles::folder());
        QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
    }
    ~PrinterRig()
    {
        ThermalPrinterLibrary::setInstance(nullptr);
        PclLibrary::setInstance(nullptr);
    }

    // A report-sized page with something on it, saved as a BMP under the print folder.
    static QString writeBitmap(const QString &name, QSize size = QSize(1200, 1800))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.fillRect(QRect(100, 100, size.width() / 2, size.height() / 8), Qt::black);
        p.drawText(QRect(100, size.height() / 3, size.width() - 200, 200), QStringLiteral("Real-time PCR Test Report"));
        p.end();
        const QString path = PrintFiles::file(name);
        img.save(path, "BMP");
        return path;
    }

    // An empty (or given) "/dev/lp0" as a plain file.
    static QString makeDevice(const QByteArray &content = QByteArray())
    {
        const QString path = Paths::sys(QStringLiteral("/dev/lp0"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
        return path;
    }

    // A "/dev/lp0" that takes no byte: a pipe whose reader never reads, full from the start. Returns the reader's
    // descriptor (the test closes it), -1 when the pipe could not be made.
    static int makeFullDevice()
    {
        const QByteArray lp0 = QFile::encodeName(Paths::sys(QStringLiteral("/dev/lp0")));
        if (::mkfifo(lp0.constData(), 0600) != 0)
            return -1;
        const int reader = ::open(lp0.constData(), O_RDONLY | O_NONBLOCK);
        const int filler = reader >= 0 ? ::open(lp0.constData(), O_WRONLY | O_NONBLOCK) : -1;
        if (filler < 0) {
            if (reader >= 0)
                ::close(reader);
            return -1;
        }
        const QByteArray block(4096, 'f');
        while (::write(filler, block.constData(), size_t(block.size())) > 0) {
        }
        ::close(filler);
        return reader;
    }

    // The kernel's device list as the debug file system shows it.
    static void writeDeviceList(const QByteArray &text)
    {
        const QString path = Paths::sys(QStringLiteral("/sys/kernel/debug/usb/devices"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }
};
