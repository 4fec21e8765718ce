#pragma once

#include "IPrint.h"

// The laser printers on the USB host port ("/dev/lp0"). Mode 1 reads the printer's model from the kernel's list
// of USB devices: an "HP Color LaserJet Pro M252n" prints through the PCL library (PclPrinter), the P1106, P1108
// and P1102 through the host's filter programs; any other mode takes the filter path without looking.
//
// Filter path: the two halves of the CUPS filter imagetops run one after the other, each writing a file of the
// print folder: imagetopdf turns the bitmap into "<app>/print/print.pdf", pdf2ps that into "<app>/print/print.ps";
// foo2zjs-wrapper turns the PostScript into "<app>/print/printData", which is copied into the existing device
// (opened without waiting, written with a time-out for a device that stops taking bytes).
// imagetops itself pipes imagetopdf into pdf2ps, and Ghostscript reads a PDF from a pipe more than ten times slower
// than from a file (a page took 15 s instead of 1): the files give the same PostScript page, the same printer
// stream, in a fraction of the time. A step counts only when its program started, exited 0 and left an output file
// that is not empty (imagetopdf also says "ERROR:" when it fails), so no blank page reaches the printer. A bitmap
// that is cut short is refused on either path.
//
// PCL path: the library writes the printer's stream for the bitmap into "<app>/print/pclData", which is copied into
// the device as the filter path's stream is, with the same time-out.
//
// Threads: made by the print worker's constructor in the GUI thread, called only from "m_workThread", directly;
// it has no timers. The singleton is made without a lock.
class UsbPrint : public IPrint
{
    Q_OBJECT
public:
    enum Model { HP_M252N = 0, HP_P1106 = 1, HP_P1108 = 2, HP_P1102 = 3, MODEL_NONE = 4 };

    explicit UsbPrint(QObject *parent = nullptr);  // removes the files left in the print folder
    static UsbPrint *GetInstance(int mode);         // stores mode on every call

    int sendPrintData(QString const &fileName);
    bool cheakFile(QString const &fileName);
    void getUsbPrinterDrv(QStringList &products);
    bool matchUsbPrinterDrv(QStringList &products);

    int model() const { return m_model; }
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }

    // The filter programs; tests point them elsewhere to see a program that cannot be started.
    struct FilterPrograms
    {
        QString imagetopdf = QStringLiteral("/usr/lib/cups/filter/imagetopdf");
        QString pdf2ps = QStringLiteral("pdf2ps");
        QString foo2zjs = QStringLiteral("foo2zjs-wrapper");
    };
    static FilterPrograms filterPrograms();
    // The pages of a foo2zjs stream ("-z3" writes ZjStream).
    static int zjsPageCount(const QByteArray &stream);
    static void setFilterPrograms(const FilterPrograms &programs);

    // A printer device that takes no byte for this long (wall time) ends the job with -1; the device is then
    // closed. Tried again every StallPollMs meanwhile.
    static constexpr qint64 StallLimitMs = 30000;
    static constexpr qint64 StallPollMs = 100;

public Q_SLOTS:
    // 0 when every file printed (they are then deleted), -1 at the first that did not (none is deleted).
    int startPrint(PrintDataType type, QVariant data) override;

private:
    int printFiltered(const QString &fileName);
    int printPcl(const QString &fileName);
    bool runFilter(const QString &program, const QStringList &args, const QString &output, bool cupsFilter);
    bool copyToDevice(const QString &source, const QString &device);

    int m_model = MODEL_NONE;
    int m_mode = 1;
    QStringList m_fileList;
};
