/*
 * Answers the calls of the thermal and the PCL printer library without a printer, and keeps what
 * was called for a test to read back. Thermal calls go through answer(), which logs the call,
 * waits if its name is held and then takes the scripted result; PCL calls go through record() and
 * return fixed values, but for the print itself, whose result is settable. A print that succeeds
 * leaves a file: a copied bitmap for the thermal printer, rows appended to the device named by
 * cmpSetPrintName() for PCL. Each class guards its state with its own non-recursive mutex, so a
 * method calls a locking helper before it takes the lock itself.
 */
#include "SimPrinterLibraries.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

// Keeps call order and repeats, so the result can be compared as a sequence or counted.
QStringList SimLibraryCall::names(const QList<SimLibraryCall> &calls)
{
    QStringList names;
    for (const SimLibraryCall &c : calls)
        names << c.name;
    return names;
}

// A script of one entry: answer() never takes the last entry out, so the result holds until it is
// replaced or cleared.
void SimThermalPrinterLibrary::setResult(const QString &name, int result) { setResults(name, {result}); }

// Replaces whatever is left of an earlier script for the name. An empty list acts like no script:
// the call answers 0.
void SimThermalPrinterLibrary::setResults(const QString &name, const QList<int> &results)
{
    QMutexLocker l(&m_lock);
    m_results.insert(name, results);
}

QList<SimThermalPrinterLibrary::Call> SimThermalPrinterLibrary::calls() const
{
    QMutexLocker l(&m_lock);
    return m_calls;
}

QStringList SimThermalPrinterLibrary::callNames() const { return SimLibraryCall::names(calls()); }

// Includes a call that is still held, because answer() records it before it waits.
int SimThermalPrinterLibrary::count(const QString &name) const { return callNames().count(name); }

// Forgets calls and scripts only. A hold stays in force, with its caller still waiting, and the
// sheet numbers go on counting.
void SimThermalPrinterLibrary::clear()
{
    QMutexLocker l(&m_lock);
    m_calls.clear();
    m_results.clear();
}

void SimThermalPrinterLibrary::hold(const QString &name)
{
    QMutexLocker l(&m_lock);
    m_holdName = name;
}

// Can stay true for a moment after release(): the waiting thread resets the flag itself, once it
// has the lock back.
bool SimThermalPrinterLibrary::held() const
{
    QMutexLocker l(&m_lock);
    return m_holding;
}

void SimThermalPrinterLibrary::release()
{
    QMutexLocker l(&m_lock);
    // The waiting loop tests this name, so it has to be cleared before the wake-up; otherwise the
    // caller would go back to sleep.
    m_holdName.clear();
    m_released.wakeAll();
}

QString SimThermalPrinterLibrary::paperDir() { return Paths::sys(QStringLiteral("/paper")); }

int SimThermalPrinterLibrary::answer(const QString &name, const QStringList &args)
{
    QMutexLocker l(&m_lock);
    // Recorded before any wait, so a test can see the held call and its arguments while the caller
    // is blocked.
    m_calls.append({name, args});
    if (!m_holdName.isEmpty() && m_holdName == name) {
        m_holding = true;
        // wait() gives up the lock while it sleeps, which lets held(), calls() and release() in.
        // The loop tests the name again after each wake-up, as a wait may end without a release.
        while (m_holdName == name)
            m_released.wait(&m_lock);
        m_holding = false;
    }
    // Looked up only after the wait: a script set during the hold counts, and the reference never
    // spans a time when another thread could change the table. An unknown name gets an empty list
    // here and answers 0.
    QList<int> &queue = m_results[name];
    if (queue.isEmpty())
        return 0;
    // With the script {-1, 0} the first call takes -1 out and returns it; the second and all later
    // calls find one entry, 0, and leave it there.
    return queue.size() > 1 ? queue.takeFirst() : queue.first();
}

int SimThermalPrinterLibrary::Sprt_serial_open(const char *device)
{
    return answer(QStringLiteral("Sprt_serial_open"), {QFile::decodeName(device)});
}
int SimThermalPrinterLibrary::Sprt_set_speed(int baud)
{
    return answer(QStringLiteral("Sprt_set_speed"), {QString::number(baud)});
}
int SimThermalPrinterLibrary::Sprt_set_parity(int dataBits, int stopBits, char parity)
{
    return answer(QStringLiteral("Sprt_set_parity"),
                  {QString::number(dataBits), QString::number(stopBits), QString(QLatin1Char(parity))});
}
int SimThermalPrinterLibrary::Sprt_serial_close() { return answer(QStringLiteral("Sprt_serial_close"), {}); }
int SimThermalPrinterLibrary::POS_Control_ReSet() { return answer(QStringLiteral("POS_Control_ReSet"), {}); }
int SimThermalPrinterLibrary::POS_Status_RTQueryTypeStatus(int type)
{
    return answer(QStringLiteral("POS_Status_RTQueryTypeStatus"), {QString::number(type)});
}
int SimThermalPrinterLibrary::QueryErrState() { return answer(QStringLiteral("QueryErrState"), {}); }

int SimThermalPrinterLibrary::POS_Output_PrintBmpDirect(const char *path)
{
    const QString file = QFile::decodeName(path);
    // A negative scripted result is a failed print, so it returns before any paper is made.
    const int result = answer(QStringLiteral("POS_Output_PrintBmpDirect"), {file});
    if (result < 0)
        return result;
    // The sheet that came out of the printer.
    QDir().mkpath(paperDir());
    int sheet;
    {
        // answer() has already let go of the lock, so it can be taken again here. It covers just
        // the counter; the file copy runs without it.
        QMutexLocker l(&m_lock);
        sheet = ++m_paperSheets;
    }
    // The third sheet, printed from "/tmp/a.bmp", becomes "003-a.bmp". QFile::copy() does not
    // overwrite, so an existing sheet of that name, like an unreadable source, turns the answer
    // into -1.
    if (!QFile::copy(file, paperDir() + QStringLiteral("/%1-%2").arg(sheet, 3, 10, QLatin1Char('0')).arg(QFileInfo(file).fileName())))
        return -1;
    return result;
}

int SimThermalPrinterLibrary::POS_Output_PrintBuffAndFeedLines(int lines)
{
    return answer(QStringLiteral("POS_Output_PrintBuffAndFeedLines"), {QString::number(lines)});
}
int SimThermalPrinterLibrary::POS_Output_PrintString(const char *text)
{
    return answer(QStringLiteral("POS_Output_PrintString"), {QString::fromLatin1(text)});
}
int SimThermalPrinterLibrary::POS_Control_SetPrintFontE(int a, int b, int c, int d, int e)
{
    return answer(QStringLiteral("POS_Control_SetPrintFontE"),
                  {QString::number(a), QString::number(b), QString::number(c), QString::number(d), QString::number(e)});
}
int SimThermalPrinterLibrary::POS_Control_SetPrintFontC(int a, int b, int c)
{
    return answer(QStringLiteral("POS_Control_SetPrintFontC"), {QString::number(a), QString::number(b), QString::number(c)});
}
int SimThermalPrinterLibrary::POS_Control_AlignType(int type)
{
    return answer(QStringLiteral("POS_Control_AlignType"), {QString::number(type)});
}
int SimThermalPrinterLibrary::POS_Control_SetPrintPosition(int position)
{
    return answer(QStringLiteral("POS_Control_SetPrintPosition"), {QString::number(position)});
}
int SimThermalPrinterLibrary::POS_Control_CutPaper() { return answer(QStringLiteral("POS_Control_CutPaper"), {}); }

// ---------------------------------------------------------------------------------------------------------------

void SimPclLibrary::setPrintResult(int result)
{
    QMutexLocker l(&m_lock);
    // A result other than 0 still keeps the picture, but nothing is then written to the device.
    m_printResult = result;
}

void SimPclLibrary::setPaletteColours(int colours)
{
    QMutexLocker l(&m_lock);
    m_paletteColours = colours;
}

QList<SimPclLibrary::Call> SimPclLibrary::calls() const
{
    QMutexLocker l(&m_lock);
    return m_calls;
}

QStringList SimPclLibrary::callNames() const { return SimLibraryCall::names(calls()); }

QList<SimPclLibrary::Picture> SimPclLibrary::pictures() const
{
    QMutexLocker l(&m_lock);
    return m_pictures;
}

// The print result, the palette size and the device name outlive this.
void SimPclLibrary::clear()
{
    QMutexLocker l(&m_lock);
    m_calls.clear();
    m_pictures.clear();
}

// Takes the lock itself, so a caller must not hold it: the mutex is not recursive and would
// deadlock.
void SimPclLibrary::record(const QString &name, const QStringList &args)
{
    QMutexLocker l(&m_lock);
    m_calls.append({name, args});
}

void *SimPclLibrary::cmpInitPrintInfo()
{
    record(QStringLiteral("cmpInitPrintInfo"), {});
    // The handle is the address of a member buffer, the same on every call and valid as long as
    // this object lives.
    return m_info;
}

static QString handleText(const void *info) { return QString::number(reinterpret_cast<quintptr>(info), 16); }

int SimPclLibrary::cmpSetPrintName(void *info, const char *device)
{
    record(QStringLiteral("cmpSetPrintName"), {handleText(info), QFile::decodeName(device)});
    QMutexLocker l(&m_lock);
    m_device = QFile::decodeName(device);
    return 0;
}
int SimPclLibrary::cmpSetPrintCopies(void *info, unsigned int copies)
{
    record(QStringLiteral("cmpSetPrintCopies"), {handleText(info), QString::number(copies)});
    return 0;
}
int SimPclLibrary::cmpSetPrintPageType(void *info, int type)
{
    record(QStringLiteral("cmpSetPrintPageType"), {handleText(info), QString::number(type)});
    return 0;
}
int SimPclLibrary::cmpSetPrintOrientation(void *info, signed char orientation)
{
    record(QStringLiteral("cmpSetPrintOrientation"), {handleText(info), QString::number(int(orientation))});
    return 0;
}
int SimPclLibrary::cmpSetPrintDpi(void *info, unsigned int dpi)
{
    record(QStringLiteral("cmpSetPrintDpi"), {handleText(info), QString::number(dpi)});
    return 0;
}
int SimPclLibrary::cmpGetPageWidth(void *info)
{
    record(QStringLiteral("cmpGetPageWidth"), {handleText(info)});
    // Page width and height are constants; the page type, orientation and dpi set before do not
    // change them.
    return 4960;
}
int SimPclLibrary::cmpGetPageHeight(void *info)
{
    record(QStringLiteral("cmpGetPageHeight"), {handleText(info)});
    return 7016;
}

int SimPclLibrary::cmpStartPrintBmp(void *info, PclBitmap *bitmap)
{
    record(QStringLiteral("cmpStartPrintBmp"), {handleText(info)});
    QMutexLocker l(&m_lock);
    Picture p;
    p.width = bitmap->width;
    p.height = bitmap->height;
    p.depth = bitmap->depth;
    p.hasPalette = bitmap->pRgbQuad != nullptr;
    // The palette size comes from setPaletteColours(); while that is 0 the palette stays empty
    // although hasPalette is true.
    if (bitmap->pRgbQuad)
        p.palette = QByteArray(reinterpret_cast<const char *>(bitmap->pRgbQuad), m_paletteColours * 4);
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 words, 32 bytes. The cast makes the product use the wider type.
    const qsizetype rowBytes = ((qsizetype(bitmap->width) * bitmap->depth + 31) / 32) * 4;
    if (bitmap->bits)
        p.bits = QByteArray(reinterpret_cast<const char *>(bitmap->bits), rowBytes * bitmap->height);
    // Kept whatever the print result is, so a failed print can be inspected too.
    m_pictures.append(p);
    // A printed picture reaches the device (or file) named last as a stream of its rows, appended.
    if (m_printResult == 0 && !m_device.isEmpty()) {
        // Append mode lets several pages collect in one file. A picture without bits leaves the
        // marker "PCL", and a device that cannot be opened does not change the result.
        QFile out(m_device);
        if (out.open(QIODevice::WriteOnly | QIODevice::Append))
            out.write(p.bits.isEmpty() ? QByteArray("PCL") : p.bits);
    }
    return m_printResult;
}
