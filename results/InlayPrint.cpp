/*
 * Runs one print job on the built-in thermal printer, from opening the serial port to closing it.
 * startPrint asks recordGetStates for an open, ready port, sends the bitmaps one by one, removes
 * them, then feeds paper and closes. The open port is the state the record calls share, so they
 * need a successful recordInit first. Calls that go through checked close the port themselves on
 * failure, so their caller closes it only after success.
 */
#include "InlayPrint.h"

#include "PrintFiles.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/PrinterLibraries.h"
#include "results/Logging.h"

#include <QDebug>
#include <QFile>

InlayPrint::InlayPrint(QObject *parent) : IPrint(parent) { PrintFiles::purgeFolder(); }

InlayPrint *InlayPrint::GetInstance()
{
    static InlayPrint *instance = nullptr;
    if (!instance)
        instance = new InlayPrint;
    return instance;
}

ThermalPrinterLibrary *InlayPrint::lib() const { return ThermalPrinterLibrary::instance(); }

// The library call has already run when this is entered, as its result is an argument. A caller
// that gets false must neither go on using the port nor close it again.
bool InlayPrint::checked(const char *name, int result)
{
    if (result < 0) {
        qCDebug(lcResults, "%s() fail!", name);
        recordClose();
        return false;
    }
    qCDebug(lcResults, "%s() ok!", name);
    return true;
}

int InlayPrint::recordInit()
{
    const QByteArray device = QFile::encodeName(Paths::sys(QStringLiteral("/dev/ttymxc1")));
    if (lib()->Sprt_serial_open(device.constData()) < 0) {
        qCDebug(lcResults, "Sprt_serial_open() fail!");
        return -1;
    }
    lib()->Sprt_set_speed(115200);
    // From here on the port is open, so a failing step closes it before returning; the failed open
    // above has nothing to close.
    if (lib()->Sprt_set_parity(8, 1, 'N') < 0) {
        qCDebug(lcResults, "Sprt_set_Parity() fail!");
        recordClose();
        return -2;
    }
    if (lib()->POS_Control_ReSet() < 0) {
        qCDebug(lcResults, "POS_Control_ReSet() fail!");
        recordClose();
        return -3;
    }
    qCDebug(lcResults, "recordInit() ok!");
    return 0;
}

int InlayPrint::recordGetStates()
{
    // Any set-up failure is "not opened or not configured" to the job, whichever step it was.
    if (recordInit() != 0)
        return -1;
    const int status = lib()->POS_Status_RTQueryTypeStatus(4);
    qCDebug(lcResults, "TypeStatus = %d", status);
    if (status == 1) {
        recordClose();
        return -2;
    }
    if (status < 0) {
        recordClose();
        return -1;
    }
    // Only a status of 0 or above 1 gets here, and then the error state must be exactly 0. On
    // success the port stays open and the caller owes a recordClose.
    const int errState = lib()->QueryErrState();
    qCDebug(lcResults, "ErrState = %d", errState);
    if (errState != 0) {
        recordClose();
        return -1;
    }
    return 0;
}

int InlayPrint::recordPrintBMP(QString fileName)
{
    qCDebug(lcResults, "fileName = %s", qPrintable(fileName));
    const QByteArray path = QFile::encodeName(fileName);
    const qint64 start = Clock::instance()->monotonicMs();
    const int result = lib()->POS_Output_PrintBmpDirect(path.constData());
    qCDebug(lcResults, "POS_Output_PrintBmpDirect = %d, %lld ms", result, Clock::instance()->monotonicMs() - start);
    // A failure does not go through checked, so the port stays open and startPrint can still feed
    // paper and close it.
    return result < 0 ? 0 : 1;
}

bool InlayPrint::recordPrintBuffAndFeedLines(int lines)
{
    return checked("POS_Output_PrintBuffAndFeedLines", lib()->POS_Output_PrintBuffAndFeedLines(lines));
}

bool InlayPrint::recordClose()
{
    if (lib()->Sprt_serial_close() < 0) {
        qCDebug(lcResults, "Sprt_serial_close() fail!");
        return false;
    }
    qCDebug(lcResults, "Sprt_serial_close() ok!");
    return true;
}

bool InlayPrint::recordSetPrintFontE(int a, int b, int c, int d, int e)
{
    return checked("POS_Control_SetPrintFontE", lib()->POS_Control_SetPrintFontE(a, b, c, d, e));
}

bool InlayPrint::recordSetPrintFontC(int a, int b, int c)
{
    return checked("POS_Control_SetPrintFontC", lib()->POS_Control_SetPrintFontC(a, b, c));
}

bool InlayPrint::recordPrintString(QString text)
{
    // The Latin-1 bytes are a temporary that lives to the end of this statement, so the pointer
    // holds through the library call.
    return checked("POS_Output_PrintString", lib()->POS_Output_PrintString(text.toLatin1().constData()));
}

bool InlayPrint::recordPrintStringE(QString text) { return recordPrintString(text); }

bool InlayPrint::recordAlignType(int type) { return checked("POS_Control_AlignType", lib()->POS_Control_AlignType(type)); }

bool InlayPrint::recordSetPrintPosition(int position)
{
    return checked("POS_Control_SetPrintPosition", lib()->POS_Control_SetPrintPosition(position));
}

bool InlayPrint::recordControlCutPaper() { return checked("POS_Control_CutPaper", lib()->POS_Control_CutPaper()); }

int InlayPrint::startPrint(PrintDataType type, QVariant data)
{
    Q_UNUSED(type);
    const int state = recordGetStates();
    if (state != 0)
        return state;

    m_fileList = jobFiles(data);
    if (m_fileList.isEmpty()) {
        // recordGetStates left the port open, so a job without bitmaps has to close it too.
        recordClose();
        return 0;
    }
    // The first failure ends the printing: if the second of three bitmaps fails, the third is not
    // sent, yet all three go to removeJobFile and the job still answers 0.
    for (const QString &file : std::as_const(m_fileList)) {
        if (!recordPrintBMP(file))
            break;
    }
    // A thermal job's bitmaps go whether they printed or not.
    for (const QString &file : std::as_const(m_fileList))
        PrintFiles::removeJobFile(file);
    m_fileList.clear();

    // A failed feed has closed the port already.
    if (recordPrintBuffAndFeedLines(2))
        recordClose();
    return 0;
}
