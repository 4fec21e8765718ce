/*
 * Runs print jobs through UsbPrint against a rig that records commands and PCL library calls, then
 * checks the return code, the recorded calls and which files are left. The tests tell three
 * outcomes apart: a job through the PCL library, a job through the filter programs, and a refusal.
 * Each test makes the printer first and its bitmap afterwards, because the constructor empties the
 * print folder. Mode, device and device list are then set up before startPrint. The last test
 * checks the page counter on hand-built streams and needs no printer.
 */
#include "PrintTestSupport.h"

#include "results/InlayPrint.h"
#include "results/UsbPrint.h"

#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Chosen from the device list, this product sends the job to the PCL library.
const QByteArray kM252 = "S:  Product=HP Color LaserJet Pro M252n\n";
// This product takes the filter path, so the two lines in either order show which entry decides.
const QByteArray kP1106 = "S:  Product=HP LaserJet Professional P1106\n";
// Planted before a job as a marker: a mode 1 job that finds the device removes it, while a job
// without a device or in mode 2 leaves it.
const QString kStaleList = QStringLiteral("usb_printer_drv_name.txt");
} // namespace

class TestUsbPrint : public QObject
{
    Q_OBJECT
    std::unique_ptr<PrinterRig> rig;

    bool ranFilters() const
    {
        // One recorded imagetopdf call is enough to show that the filter path was entered.
        // Matching the end of the program name keeps the check independent of its directory.
        for (const auto &c : rig->env.commands().calls())
            if (c.program.endsWith("imagetopdf"))
                return true;
        return false;
    }

private Q_SLOTS:
    // Qt Test calls this before each data row as well, so no row sees the files or recorded calls
    // of the one before.
    void init() { rig = std::make_unique<PrinterRig>(); }
    void cleanup() { rig.reset(); }

    // Both printers empty the print folder when made: its files and links go (never what a link points at), its
    // folders stay, and so does a "print" folder in the working directory.
    void constructionPurge_data()
    {
        QTest::addColumn<bool>("thermal");
        QTest::newRow("InlayPrint") << true;
        QTest::newRow("UsbPrint") << false;
    }
    void constructionPurge()
    {
        QFETCH(bool, thermal);
        // Everything to be purged or spared has to exist before the printer is made, since the
        // constructor does the purging.
        const QString left = PrinterRig::writeBitmap("Sample1.bmp", QSize(8, 8));
        rig->env.writeFile("print/printData", "x");
        rig->env.writeFile("print/old/Sample0.bmp", "y");
        rig->env.writeFile("elsewhere.txt", "z");
        QVERIFY(QFile::link(rig->env.app("elsewhere.txt"), PrintFiles::file("link.bmp")));
        QTemporaryDir cwd;
        QDir().mkpath(cwd.filePath("print"));
        QFile f(cwd.filePath("print/mine.bmp"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString before = QDir::currentPath();
        // The working directory now holds a "print" folder of its own, so a purge using a relative
        // path would hit mine.bmp and be noticed.
        QDir::setCurrent(cwd.path());

        std::unique_ptr<IPrint> printer;
        if (thermal)
            printer = std::make_unique<InlayPrint>();
        else
            printer = std::make_unique<UsbPrint>();
        // Restored before the checks, because a failing check returns at once and would leave the
        // process in a directory that is about to be removed.
        QDir::setCurrent(before);

        // QDir::System also lists dangling links, so a link left behind would show up even if its
        // target had gone.
        QCOMPARE(QDir(PrintFiles::folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"old"});
        QVERIFY(!QFile::exists(left));
        QVERIFY(QFile::exists(rig->env.app("print/old/Sample0.bmp")));
        QVERIFY(QFile::exists(rig->env.app("elsewhere.txt")));
        QVERIFY(QFile::exists(cwd.filePath("print/mine.bmp")));
    }

    // Without the printer device nothing is read, run or deleted.
    void noPrinterDevice()
    {
        UsbPrint printer;
        printer.setMode(1);
        const QString bitmap = PrinterRig::writeBitmap("Sample1.bmp", QSize(8, 8));
        rig->env.writeFile("print/" + kStaleList, "old");
        // The list names a supported printer, which leaves the absent device as the reason for the
        // -1.
        PrinterRig::writeDeviceList(kP1106);
        QCOMPARE(printer.startPrint(PRINT_DATA_BITMAP, QStringList{bitmap}), -1);
        QVERIFY(QFile::exists(bitmap));
        QVERIFY(QFile::exists(PrintFiles::file(kStaleList)));
        QVERIFY(rig->env.commands().calls().isEmpty());
        QVERIFY(rig->pcl.calls().isEmpty());
    }

    // The products of the device list and the way the first supported one chooses.
    void deviceList_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("products");
        QTest::addColumn<int>("model");

        QTest::newRow("one printer") << QByteArray("S:  Product=HP LaserJet Professional P1102\n")
                                     << QStringList{"HP LaserJet Professional P1102"} << int(UsbPrint::HP_P1102);
        QTest::newRow("other lines skipped")
            << QByteArray("T:  Bus=01 Lev=01 Prnt=01 Port=00 Cnt=01 Dev#=  2 Spd=480 MxCh= 0\n"
                          "S:  Manufacturer=Hewlett-Packard\n"
                          "S:  Product=HP LaserJet Professional P1108\n"
                          "S:  SerialNumber=000000000Q8D\n")
            << QStringList{"HP LaserJet Professional P1108"} << int(UsbPrint::HP_P1108);
        QTest::newRow("case-sensitive") << QByteArray("S:  product=HP LaserJet Professional P1102\n") << QStringList{}
                                        << int(UsbPrint::MODEL_NONE);
        // The two rows with both printers differ only in order: M252n first gives the PCL library,
        // P1106 first gives the filters.
        QTest::newRow("PCL listed first") << kM252 + kP1106
                                          << QStringList{"HP Color LaserJet Pro M252n", "HP LaserJet Professional P1106"}
                                          << int(UsbPrint::HP_M252N);
        QTest::newRow("filter listed first") << kP1106 + kM252
                                             << QStringList{"HP LaserJet Professional P1106", "HP Color LaserJet Pro M252n"}
                                             << int(UsbPrint::HP_P1106);
        // Unsupported products are still reported by getUsbPrinterDrv; they just choose no model,
        // and the job ends with -1.
        QTest::newRow("unsupported only") << QByteArray("S:  Product=EHCI Host Controller\nS:  Product=LaserJet 1020\n")
                                          << QStringList{"EHCI Host Controller", "LaserJet 1020"}
                                          << int(UsbPrint::MODEL_NONE);
        QTest::newRow("no list") << QByteArray() << QStringList{} << int(UsbPrint::MODEL_NONE);
    }
    void deviceList()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, products);
        QFETCH(int, model);
        UsbPrint printer;
        // An empty array means that no list file is written at all, which is not the same as an
        // empty file.
        if (!list.isEmpty())
            PrinterRig::writeDeviceList(list);
        QStringList read;
        printer.getUsbPrinterDrv(read);
        QCOMPARE(read, products);

        // The whole job: the chosen way, or -1 with the bitmap kept.
        PrinterRig::makeDevice();
        rig->env.writeFile("print/" + kStaleList, "old");
        const QString bitmap = PrinterRig::writeBitmap("Sample1.bmp", QSize(8, 8));
        printer.setMode(1);
        const int result = printer.startPrint(PRINT_DATA_BITMAP, QStringList{bitmap});
        QCOMPARE(printer.model(), model);
        QVERIFY(!QFile::exists(PrintFiles::file(kStaleList)));
        // With the next check this pins each row to one way at most: the PCL library for HP_M252N,
        // the filters for other supported models, neither for MODEL_NONE.
        QCOMPARE(rig->pcl.callNames().contains("cmpStartPrintBmp"), model == UsbPrint::HP_M252N);
        QCOMPARE(ranFilters(), model != UsbPrint::HP_M252N && model != UsbPrint::MODEL_NONE);
        QCOMPARE(result, model == UsbPrint::HP_M252N ? 0 : -1);  // the recorded filters write nothing
        // The bitmap goes only when the job succeeds, so a failed one can still be printed later.
        QCOMPARE(QFile::exists(bitmap), result != 0);
    }

    // Mode 2 takes the filter path without looking at the attached printer.
    void modeTwoNeverReadsTheList()
    {
        UsbPrint printer;
        printer.setMode(2);
        PrinterRig::makeDevice();
        // The list names the PCL printer on purpose: if mode 2 read it, the model would come out
        // as HP_M252N and the library would be called.
        PrinterRig::writeDeviceList(kM252);
        rig->env.writeFile("print/" + kStaleList, "old");
        const QString bitmap = PrinterRig::writeBitmap("Sample1.bmp", QSize(8, 8));
        printer.startPrint(PRINT_DATA_BITMAP, QStringList{bitmap});
        QVERIFY(ranFilters());
        QVERIFY(rig->pcl.calls().isEmpty());
        QVERIFY(QFile::exists(PrintFiles::file(kStaleList)));
        QCOMPARE(printer.model(), int(UsbPrint::HP_P1106));
    }

    // The PCL library gets the device, resolution and the picture as it lies in memory.
    void pclPicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("indexed");
        QTest::newRow("report page") << QSize(1200, 1800) << false;
        QTest::newRow("indexed, odd width") << QSize(7, 5) << true;
    }
    void pclPicture()
    {
        QFETCH(QSize, size);
        QFETCH(bool, indexed);
        UsbPrint printer;
        printer.setMode(1);
        PrinterRig::makeDevice();
        PrinterRig::writeDeviceList(kM252);
        QString bitmap = PrinterRig::writeBitmap("Sample1.bmp", size);
        if (indexed) {
            QImage img(size, QImage::Format_Indexed8);
            img.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(1, 2, 3)});
            // The diagonal pattern uses all three palette entries, and neighbouring rows differ,
            // so a shifted or flipped picture would not match.
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    img.setPixel(x, y, (x + y) % 3);
            QVERIFY(img.save(bitmap, "BMP"));
        }
        // Loaded before the job, because a successful job deletes the bitmap.
        QImage expected(bitmap, "BMP");
        rig->pcl.setPaletteColours(int(expected.colorCount()));

        QCOMPARE(printer.startPrint(PRINT_DATA_BITMAP, QStringList{bitmap}), 0);
        QVERIFY(!QFile::exists(bitmap));
        const QString sys = rig->env.sysRoot();
        QStringList settings;
        // The first argument of each call is dropped. A call with no others keeps the trailing
        // space, as in "cmpInitPrintInfo ".
        for (const auto &c : rig->pcl.calls())
            settings << c.name + " " + c.args.mid(1).join(' ');
        // The library writes its stream into the print folder, which then goes to "/dev/lp0" and is removed.
        const QString stream = PrintFiles::file(QStringLiteral("pclData"));
        // The order counts too: cmpSetPrintName is called first with the device and later with the
        // stream file, before the resolution is set and the picture is sent.
        QCOMPARE(settings, (QStringList{"cmpInitPrintInfo ", "cmpSetPrintName " + sys + "/dev/usblp0",
                                        "cmpSetPrintPageType 0", "cmpSetPrintOrientation 0",
                                        "cmpSetPrintName " + stream, "cmpSetPrintDpi 188",
                                        "cmpGetPageWidth ", "cmpGetPageHeight ", "cmpStartPrintBmp "}));
        QVERIFY(!QFileInfo::exists(stream));

        const SimPclLibrary::Picture p = rig->pcl.pictures().value(0);
        QCOMPARE(p.width, size.width());
        QCOMPARE(p.height, size.height());
        QCOMPARE(p.depth, indexed ? 8 : 32);
        QCOMPARE(p.hasPalette, indexed);
        // Rows are padded to whole 32-bit words. At width 7 and depth 8 this is (56 + 31) / 32 = 2
        // words, or 8 bytes; at width 1200 and depth 32 it is 4800 bytes.
        const qsizetype row = ((size.width() * p.depth + 31) / 32) * 4;
        QCOMPARE(p.bits.size(), row * size.height());
        // Only the pixel bytes are compared, 7 of the 8 in the indexed case, since the padding
        // byte carries no picture.
        for (int y = 0; y < size.height(); ++y)
            QCOMPARE(p.bits.mid(y * row, (size.width() * p.depth) / 8),
                     QByteArray(reinterpret_cast<const char *>(expected.constScanLine(y)), (size.width() * p.depth) / 8));
        // Each palette entry is four bytes, red, green, blue and 0xff, so qRgb(10, 20, 30) becomes
        // 0a 14 1e ff.
        if (indexed)
            QCOMPARE(p.palette.left(12), QByteArray("\x0a\x14\x1e\xff\xc8\x64\x32\xff\x01\x02\x03\xff", 12));
    }

    // A refusal, or a file that does not load, fails the job; neither file of a failed job is deleted.
    void pclFailures()
    {
        UsbPrint printer;
        printer.setMode(1);
        PrinterRig::makeDevice();
        PrinterRig::writeDeviceList(kM252);
        const QString good = PrinterRig::writeBitmap("Sample2.bmp", QSize(16, 16));
        // A non-zero result stands for a refusal by the library.
        rig->pcl.setPrintResult(1);
        QCOMPARE(printer.startPrint(PRINT_DATA_BITMAP, QStringList{good}), -1);
        QVERIFY(QFile::exists(good));

        rig->pcl.setPrintResult(0);
        // Forgets the calls of the refused job, so that the check for no calls below speaks of the
        // second job alone.
        rig->pcl.clear();
        const QString broken = PrintFiles::file("Sample1.bmp");
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("BM not a picture");
        f.close();
        // The broken file comes first, and the good one behind it must not reach the library
        // either.
        QCOMPARE(printer.startPrint(PRINT_DATA_BITMAP, QStringList{broken, good}), -1);
        QVERIFY(DebugLines::has("open print File Failed!"));
        QVERIFY(rig->pcl.calls().isEmpty());
        QVERIFY(QFile::exists(broken) && QFile::exists(good));
    }

    // A printer that takes no byte of the PCL stream (a pipe that nobody empties, full from the start) ends the job
    // with -1 once 30 s have passed without progress, as on the filter path, instead of holding the print worker.
    void pclStalledDeviceEndsTheJob()
    {
        UsbPrint printer;
        printer.setMode(1);
        PrinterRig::writeDeviceList(kM252);
        const QString lp0 = Paths::sys(QStringLiteral("/dev/lp0"));
        // The reading end has to stay open until the job is over; without a reader, writing to a
        // pipe fails at once instead of stalling.
        const int reader = PrinterRig::makeFullDevice();
        QVERIFY(reader >= 0);
        const QString bitmap = PrinterRig::writeBitmap(QStringLiteral("Sample1.bmp"), QSize(64, 64));
        // Two clocks are kept: the program's own, which the stall limit is measured on, and real
        // time, which shows that the test did not sit through the wait.
        const qint64 before = Clock::instance()->monotonicMs();
        QElapsedTimer wall;
        wall.start();

        QCOMPARE(printer.startPrint(PRINT_DATA_BITMAP, QStringList{bitmap}), -1);

        const qint64 waited = Clock::instance()->monotonicMs() - before;
        QVERIFY2(waited >= UsbPrint::StallLimitMs && waited < 35000, qPrintable(QString::number(waited)));
        QVERIFY(wall.elapsed() < 30000);
        // The library did produce its stream, so the -1 comes from delivering it and not from an
        // earlier refusal.
        QVERIFY(rig->pcl.callNames().contains("cmpStartPrintBmp"));
        QVERIFY(QFile::exists(bitmap));
        // The stream file is removed even though the job failed, unlike the bitmap, which is kept.
        QVERIFY(!QFileInfo::exists(PrintFiles::file(QStringLiteral("pclData"))));
        ::close(reader);
    }

    // The page check of the printer stream.
    void zjsPages()
    {
        QByteArray stream = "\x1b%-12345X@PJL JOB\n\x1b%-12345X";
        stream += "JZJZ";
        // Builds a bare 16-byte chunk header without payload: its length in byte 3, its type in
        // byte 7 and "ZZ" as the last two bytes.
        auto chunk = [](quint32 type) {
            QByteArray c(16, '\0');
            c[3] = 16;
            c[7] = char(type);
            c[14] = 'Z';
            c[15] = 'Z';
            return c;
        };
        QCOMPARE(UsbPrint::zjsPageCount(stream + chunk(0)), 0);
        // The types run 0, 2, 3, 2, 1 and the result is 2, one page for each chunk of type 2.
        QCOMPARE(UsbPrint::zjsPageCount(stream + chunk(0) + chunk(2) + chunk(3) + chunk(2) + chunk(1)), 2);
        // Twenty stray bytes stand where the next header should be, so the type 2 chunk behind
        // them is not counted.
        QCOMPARE(UsbPrint::zjsPageCount(stream + chunk(0) + QByteArray(20, 'x') + chunk(2)), 0);
        QCOMPARE(UsbPrint::zjsPageCount(QByteArray()), 0);
    }
};

VETPCR_TEST_MAIN(TestUsbPrint)
#include "tst_usbprint.moc"
