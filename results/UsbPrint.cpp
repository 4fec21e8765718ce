#include "UsbPrint.h"

#include "PclPrinter.h"
#include "PrintFiles.h"

#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/Paths.h"
#include "platform/WallStopwatch.h"
#include "results/Logging.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QStringList &modelNames()
{
    static const QStringList names = {
        QStringLiteral("HP Color LaserJet Pro M252n"),
        QStringLiteral("HP LaserJet Professional P1106"),
        QStringLiteral("HP LaserJet Professional P1108"),
        QStringLiteral("HP LaserJet Professional P1102"),
    };
    return names;
}

QMutex g_programsLock;
UsbPrint::FilterPrograms g_programs;

QString device() { return Paths::sys(QStringLiteral("/dev/lp0")); }

QString quoted(const QString &arg)
{
    QString q = arg;
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

int UsbPrint::zjsPageCount(const QByteArray &stream)
{
    // After the PJL header: "JZJZ", then chunks of a big-endian size (header included) and type.
    constexpr quint32 startPage = 2;
    qsizetype at = stream.indexOf("JZJZ");
    if (at < 0)
        return 0;
    at += 4;
    int pages = 0;
    auto word = [&stream](qsizetype i) {
        const auto *b = reinterpret_cast<const uchar *>(stream.constData() + i);
        return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
    };
    while (at + 16 <= stream.size()) {
        const quint32 size = word(at);
        if (size < 16 || stream.mid(at + 14, 2) != "ZZ")
            break;
        if (word(at + 4) == startPage)
            ++pages;
        at += size;
    }
    return pages;
}

UsbPrint::UsbPrint(QObject *parent) : IPrint(parent) { PrintFiles::purgeFolder(); }

UsbPrint *UsbPrint::GetInstance(int mode)
{
    static UsbPrint *instance = nullptr;
    if (!instance)
        instance = new UsbPrint;
    instance->m_mode = mode;
    return instance;
}

UsbPrint::FilterPrograms UsbPrint::filterPrograms()
{
    QMutexLocker l(&g_programsLock);
    return g_programs;
}

void UsbPrint::setFilterPrograms(const FilterPrograms &programs)
{
    QMutexLocker l(&g_programsLock);
    g_programs = programs;
}

bool UsbPrint::cheakFile(QString const &fileName)
{
    // Without waiting: a device or FIFO in the printer's place must not hold the print worker in the open.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int UsbPrint::startPrint(PrintDataType type, QVariant data)
{
    Q_UNUSED(type);
    if (!cheakFile(device())) {
        qCDebug(lcResults) << device() << "can not open!";
        return -1;
    }
    m_fileList = jobFiles(data);
    for (const QString &file : std::as_const(m_fileList)) {
        if (sendPrintData(file) != 0) {
            // The bitmaps stay; the next start removes them.
            m_fileList.clear();
            return -1;
        }
    }
    for (const QString &file : std::as_const(m_fileList))
        PrintFiles::removeJobFile(file);
    m_fileList.clear();
    return 0;
}

void UsbPrint::getUsbPrinterDrv(QStringList &products)
{
    // A copy left by an older program would only mislead.
    const QString stale = PrintFiles::file(QStringLiteral("usb_printer_drv_name.txt"));
    if (QFileInfo::exists(stale))
        QFile::remove(stale);
    // debugfs reports a size of 0, so the list is read as a stream until it ends.
    QFile list(Paths::sys(QStringLiteral("/sys/kernel/debug/usb/devices")));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCDebug(lcResults) << list.fileName() << "can not open!";
        return;
    }
    const QLatin1String word("Product");
    while (true) {
        const QByteArray raw = list.readLine();
        if (raw.isEmpty())
            break;
        QString line = QString::fromUtf8(raw);
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype at = line.indexOf(word);
        if (at >= 0)
            products << line.mid(at + 8);
    }
}

bool UsbPrint::matchUsbPrinterDrv(QStringList &products)
{
    m_model = MODEL_NONE;
    for (const QString &product : std::as_const(products)) {
        const int index = int(modelNames().indexOf(product));
        if (index >= 0) {
            m_model = index;
            return true;
        }
    }
    return false;
}

int UsbPrint::sendPrintData(QString const &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        qCDebug(lcResults) << fileName << "is not exists!!";
        return -1;
    }
    if (m_mode != 1) {
        m_model = HP_P1106;
    } else {
        m_model = MODEL_NONE;
        QStringList products;
        getUsbPrinterDrv(products);
        if (!matchUsbPrinterDrv(products)) {
            qCDebug(lcResults) << "no supported printer:" << products;
            return -1;
        }
    }
    return m_model == HP_M252N ? printPcl(fileName) : printFiltered(fileName);
}

bool UsbPrint::runFilter(const QString &program, const QStringList &args, const QString &output, bool cupsFilter)
{
    CommandRunner::Redirect redirect;
    redirect.outputFile = output;
    QStringList text;
    text << redirect.environment << program;
    for (const QString &a : args)
        text << quoted(a);
    text << QStringLiteral(">") << quoted(output);
    qCDebug(lcResults, "foocmd = %s", qPrintable(text.join(QLatin1Char(' '))));

    const WallStopwatch took;
    const CommandRunner::Result r = CommandRunner::instance()->runRedirected(program, args, redirect, 600000);
    qCDebug(lcResults) << QFileInfo(program).fileName() << "exit" << r.exitCode << "in" << took.elapsedMs() << "ms";
    if (!r.errorOutput.isEmpty())
        qCDebug(lcResults) << "stderr:" << r.errorOutput.left(400);
    if (!r.started || r.exitCode != 0)
        return false;
    if (cupsFilter && r.errorOutput.contains("ERROR:"))
        return false;
    if (QFileInfo(output).size() <= 0) {
        qCDebug(lcResults) << output << "is not exists!!";
        return false;
    }
    return true;
}

bool UsbPrint::copyToDevice(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Never created: a printer that is not there leaves no plain file behind. Never waited on: a printer that
    // stops taking bytes ends the job after StallLimitMs instead of holding the print worker for good.
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        qCDebug(lcResults) << target << "can not open:" << std::strerror(errno);
        return false;
    }
    Clock *clock = Clock::instance();
    const WallStopwatch took;
    WallStopwatch sinceProgress;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(64 * 1024);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            ok = false;
            break;
        }
        qsizetype at = 0;
        while (at < chunk.size()) {
            const ssize_t n = ::write(fd, chunk.constData() + at, size_t(chunk.size() - at));
            if (n > 0) {
                at += n;
                sinceProgress = WallStopwatch();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                qCDebug(lcResults) << target << "write failed:" << std::strerror(errno);
                ok = false;
                break;
            }
            if (sinceProgress.elapsedMs() >= StallLimitMs) {
                qCDebug(lcResults) << target << "took no byte for" << StallLimitMs / 1000 << "s; print job ended";
                ok = false;
                break;
            }
            // A wall-time pause between tries, also when the demo clock runs faster.
            clock->sleepMs(qint64(StallPollMs * clock->speed()));
        }
    }
    if (::close(fd) != 0 && ok) {
        qCDebug(lcResults) << target << "write failed:" << std::strerror(errno);
        ok = false;
    }
    if (ok)
        qCDebug(lcResults) << "copied" << in.size() << "bytes to" << target << "in" << took.elapsedMs() << "ms";
    return ok;
}

int UsbPrint::printFiltered(const QString &fileName)
{
    const FilterPrograms programs = filterPrograms();
    const QString pdf = PrintFiles::file(QStringLiteral("print.pdf"));
    const QString ps = PrintFiles::file(QStringLiteral("print.ps"));
    const QString stream = PrintFiles::file(QStringLiteral("printData"));
    auto done = [&](int result) {
        QFile::remove(pdf);
        QFile::remove(ps);
        QFile::remove(stream);
        return result;
    };
    if (!PrintFiles::isWholeBitmap(fileName)) {
        qCDebug(lcResults) << fileName << "is not a whole bitmap";
        return done(-1);
    }
    // imagetops's own two steps with its arguments, through files (see the class comment).
    if (!runFilter(programs.imagetopdf,
                   {QStringLiteral("10"), QString(), QString(), QStringLiteral("1"), QStringLiteral("position=top"), fileName},
                   pdf, true))
        return done(-1);
    if (!runFilter(programs.pdf2ps, {pdf, QStringLiteral("-")}, ps, false))
        return done(-1);
    if (!runFilter(programs.foo2zjs, {QStringLiteral("-z3"), QStringLiteral("-p9"), QStringLiteral("-u150x450"), ps},
                   stream, false))
        return done(-1);
    {
        // Empty PostScript still gives a job header: a stream without a page would only feed a blank sheet.
        QFile f(stream);
        if (!f.open(QIODevice::ReadOnly) || zjsPageCount(f.readAll()) == 0) {
            qCDebug(lcResults) << stream << "holds no page";
            return done(-1);
        }
    }
    if (!QFileInfo::exists(device())) {
        qCDebug(lcResults) << device() << "is not exists!!";
        return done(-1);
    }
    if (!copyToDevice(stream, device()))
        return done(-1);
    qCDebug(lcResults, "end print");
    return done(0);
}

int UsbPrint::printPcl(const QString &fileName)
{
    QImage img;
    // The reader would take a bitmap cut short as far as it goes.
    if (!PrintFiles::isWholeBitmap(fileName) || !img.load(fileName, "BMP")) {
        qCDebug(lcResults, "open print File Failed!");
        return -1;
    }
    // The library writes the printer's stream into a file of the print folder rather than into the device itself:
    // a library call that the printer stops answering would hold the print worker for good. The stream then goes
    // to the device like the filter path's, with the same end for a device that takes no byte for StallLimitMs.
    const QString stream = PrintFiles::file(QStringLiteral("pclData"));
    QFile::remove(stream);
    PclPrinter printer;
    printer.setPrintDev(QFile::encodeName(stream).constData());
    printer.setPrintDpi(188);
    const bool made = printer.startPrint(&img);
    const bool printed = made && QFileInfo(stream).size() > 0 && copyToDevice(stream, device());
    if (made && !printed)
        qCDebug(lcResults) << "PCL stream not printed:" << stream;
    QFile::remove(stream);
    return printed ? 0 : -1;
}
