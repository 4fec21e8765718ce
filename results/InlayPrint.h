#pragma once

#include "IPrint.h"

class ThermalPrinterLibrary;

// The built-in thermal printer on the serial port "/dev/ttymxc1", driven through the thermal printer library
// (ThermalPrinterLibrary::instance()). Every job opens the port, checks that the printer is ready, prints its
// bitmaps, feeds two lines and closes the port again; nothing stays open between jobs.
//
// Threads: made and called in the print worker's thread only. The singleton is made without a lock, as only
// that thread asks for it; tests make their own objects.
class InlayPrint : public IPrint
{
    Q_OBJECT
public:
    explicit InlayPrint(QObject *parent = nullptr);  // removes the files left in the print folder
    static InlayPrint *GetInstance();

    int recordInit();        // 0, or -1 open, -2 parity, -3 reset failed
    int recordGetStates();   // 0 ready (port left open), -1 or -2 (port closed)
    int recordPrintBMP(QString fileName);  // 1 printed, 0 not

    bool recordPrintBuffAndFeedLines(int lines);
    bool recordClose();
    bool recordSetPrintFontE(int a, int b, int c, int d, int e);
    bool recordSetPrintFontC(int a, int b, int c);
    bool recordPrintString(QString text);
    bool recordPrintStringE(QString text);
    bool recordAlignType(int type);
    bool recordSetPrintPosition(int position);
    bool recordControlCutPaper();

public Q_SLOTS:
    // 0 once the printer was found ready, whatever happened while printing; -1 or -2 when it was not (the
    // bitmaps then stay).
    int startPrint(PrintDataType type, QVariant data) override;

private:
    // One library call: a negative result writes "<name>() fail!" and closes the port, else "<name>() ok!".
    bool checked(const char *name, int result);

    ThermalPrinterLibrary *lib() const;
    QStringList m_fileList;
};
