/*
 * Checks that the board's printer wrappers find functions in a shared library at run time and pass
 * arguments and results through unchanged. The first two tests load a fake library whose answers
 * depend on the arguments; the last names a library that does not exist and expects refusals
 * instead of a crash.
 */
#include "TestEnv.h"

#include "platform/PrinterLibraries.h"

#include <QtTest>

// The board's loaders, over a small library of our own with the same symbol names.
class TestPrinterLibraries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thermalCalls()
    {
        BoardThermalPrinterLibrary lib(QStringLiteral(FAKE_PRINTER_LIBS));
        QVERIFY(lib.isLoaded());
        QCOMPARE(lib.Sprt_serial_open("/dev/ttymxc1"), 3);
        QCOMPARE(lib.Sprt_serial_open("/dev/ttymxc2"), -9);
        QCOMPARE(lib.Sprt_set_speed(115200), 1152);
        QCOMPARE(lib.Sprt_set_parity(8, 1, 'N'), 811);
        QCOMPARE(lib.POS_Status_RTQueryTypeStatus(4), 5);
        // The answer is the length of the path, 16 characters, which shows that the whole string
        // arrived; cmpSetPrintName() below is checked the same way with 8.
        QCOMPARE(lib.POS_Output_PrintBmpDirect("/app/print/a.bmp"), 16);
        QCOMPARE(lib.POS_Output_PrintBuffAndFeedLines(2), 4);
        // A call the library lacks is a refusal.
        QCOMPARE(lib.QueryErrState(), -1);
        QCOMPARE(lib.POS_Control_CutPaper(), -1);
    }

    void pclCalls()
    {
        BoardPclLibrary lib(QStringLiteral(FAKE_PRINTER_LIBS));
        void *info = lib.cmpInitPrintInfo();
        QVERIFY(info);
        QCOMPARE(lib.cmpSetPrintName(info, "/dev/lp0"), 8);
        QCOMPARE(lib.cmpSetPrintOrientation(info, -3), -3);
        QCOMPARE(lib.cmpSetPrintDpi(info, 188), 188);
        unsigned char bits[4] = {7, 0, 0, 0};
        unsigned char palette[4] = {1, 2, 3, 255};
        PclBitmap bitmap{1, 1, 8, palette, bits};
        // The sum contains the first three fields (1, 1, 8) and the first byte of bits (7), so it
        // comes out right only if both sides agree on the layout of PclBitmap.
        QCOMPARE(lib.cmpStartPrintBmp(info, &bitmap), 1 + 1 + 8 + 1000 + 7);
        QCOMPARE(lib.cmpGetPageWidth(info), -1);
    }

    // A board without the library prints nothing and goes on.
    void missingLibrary()
    {
        BoardThermalPrinterLibrary thermal(QStringLiteral("libNoSuchPrinter.so"));
        QVERIFY(!thermal.isLoaded());
        QCOMPARE(thermal.Sprt_serial_open("/dev/ttymxc1"), -1);
        QCOMPARE(thermal.Sprt_serial_close(), -1);
        BoardPclLibrary pcl(QStringLiteral("libNoSuchPrinter.so"));
        QVERIFY(!pcl.cmpInitPrintInfo());
        PclBitmap bitmap{};
        QCOMPARE(pcl.cmpStartPrintBmp(nullptr, &bitmap), -1);
    }
};

VETPCR_TEST_MAIN(TestPrinterLibraries)
#include "tst_printerlibraries.moc"
