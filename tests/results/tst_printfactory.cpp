#include "PrintTestSupport.h"

#include "results/InlayPrint.h"
#include "results/PrintFactory.h"
#include "results/UsbPrint.h"

#include <QFontMetrics>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

// A back-end that records the jobs it is given, under its own name.
class RecordingPrint : public IPrint
{
public:
    RecordingPrint(QString name, QStringList *log) : m_name(std::move(name)), m_log(log) {}
    int startPrint(PrintDataType, QVariant data) override
    {
        QMutexLocker l(&lock());
        *m_log << m_name + ":" + jobFiles(data).join(',');
        return m_name == "usb" ? -1 : 0;
    }
    static QMutex &lock()
    {
        static QMutex m;
        return m;
    }

private:
    QString m_name;
    QStringList *m_log;
};

// The print worker as the main window runs it: in its own thread, driven by queued calls.
struct Worker
{
    QThread thread;
    QPointer<PrintFactory> factory = new PrintFactory;
    Worker()
    {
        thread.setObjectName(QStringLiteral("m_workThread"));
        QObject::connect(&thread, &QThread::finished, factory, &QObject::deleteLater);
        factory->moveToThread(&thread);
        thread.start();
    }
    ~Worker() { stop(); }
    void stop()
    {
        thread.quit();
        thread.wait();
    }
    void print(int way, const QVariant &data)
    {
        QMetaObject::invokeMethod(factory, "startPrint", Qt::QueuedConnection, Q_ARG(int, way), Q_ARG(int, 0),
                                  Q_ARG(QVariant, data));
    }
    void choose(int type)
    {
        QMetaObject::invokeMethod(factory, "setPrinterType", Qt::QueuedConnection, Q_ARG(int, type));
    }
};

} // namespace

class TestPrintFactory : public QObject
{
    Q_OBJECT
    std::unique_ptr<PrinterRig> rig;

private Q_SLOTS:
    void init() { rig = std::make_unique<PrinterRig>(); }
    void cleanup()
    {
        PrintFactory::setBackendProvider({});
        rig.reset();
    }

    // The setting chooses the back-end; the constructor chooses the USB printer with model detection.
    void backends_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("usb");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("line");
        QTest::newRow("0") << 0 << false << 0 << "type = Internal";
        QTest::newRow("1") << 1 << true << 1 << "type = External";
        QTest::newRow("2") << 2 << true << 2 << "type = PCLPrinter";
        QTest::newRow("3") << 3 << false << 0 << "type = Internal";
        QTest::newRow("-1") << -1 << false << 0 << "type = Internal";
    }
    void backends()
    {
        QFETCH(int, type);
        QFETCH(bool, usb);
        QFETCH(int, mode);
        QFETCH(QString, line);
        PrintFactory factory;
        QVERIFY(!factory.parent());
        QCOMPARE(factory.printer(), UsbPrint::GetInstance(1));
        QVERIFY(DebugLines::has("type = External"));
        factory.setPrinterType(type);
        QCOMPARE(DebugLines::all().last(), line);
        if (usb) {
            auto *p = qobject_cast<UsbPrint *>(factory.printer());
            QVERIFY(p);
            QCOMPARE(p->mode(), mode);
        } else {
            QCOMPARE(factory.printer(), InlayPrint::GetInstance());
        }
    }

    // Job data: a list as it is, one string as one path, anything else as no path.
    void jobData_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("list") << QVariant(QStringList{"/a.bmp", "/b.bmp"}) << QStringList{"/a.bmp", "/b.bmp"};
        QTest::newRow("string") << QVariant(QStringLiteral("/a.bmp")) << QStringList{"/a.bmp"};
        QTest::newRow("int") << QVariant(7) << QStringList{};
        QTest::newRow("none") << QVariant() << QStringList{};
    }
    void jobData()
    {
        QFETCH(QVariant, data);
        QFETCH(QStringList, files);
        QCOMPARE(IPrint::jobFiles(data), files);
    }

    // A text that fits stays; a longer one is shortened in the middle, in place, keeping both ends.
    void textFitting()
    {
        RecordingPrint printer("inlay", nullptr);
        QFont font;
        font.setPixelSize(20);
        const QFontMetrics metrics(font);
        QString shortText = QStringLiteral("Sample 12");
        QCOMPARE(printer.swStrPrintPixel(shortText, font, 1198), QStringLiteral("Sample 12"));
        QCOMPARE(shortText, QStringLiteral("Sample 12"));

        const QString original = QStringLiteral("BEGIN ") + QString(200, QLatin1Char('x')) + QStringLiteral(" END");
        QString longText = original;
        const QString fitted = printer.swStrPrintPixel(longText, font, 300);
        QCOMPARE(longText, fitted);
        QVERIFY(metrics.horizontalAdvance(fitted) <= 300);
        QVERIFY(fitted.startsWith(QStringLiteral("BEGIN")) && fitted.endsWith(QStringLiteral("END")));
        QVERIFY(fitted.contains(QChar(0x2026)));
    }

    // Jobs run in order on the back-end chosen before them; a choice between two jobs applies to the second only,
    // and each job is answered with its way and result.
    void jobsInOrder()
    {
        QStringList log;
        RecordingPrint usb("usb", &log), inlay("inlay", &log);
        PrintFactory::setBackendProvider([&](int type) -> IPrint * { return type == 1 ? &usb : &inlay; });
        Worker worker;
        QSignalSpy answers(worker.factory.data(), &PrintFactory::sendPrinterEvent);
        worker.print(1, QStringList{"/a.bmp"});
        worker.choose(0);
        worker.print(0, QStringLiteral("/b.bmp"));
        QTRY_COMPARE(answers.size(), 2);
        QMutexLocker l(&RecordingPrint::lock());
        QCOMPARE(log, (QStringList{"usb:/a.bmp", "inlay:/b.bmp"}));
        QCOMPARE(answers[0].value(0).toInt(), 1);
        QCOMPARE(answers[0].value(1).toInt(), -1);
        QCOMPARE(answers[1].value(0).toInt(), 0);
        QCOMPARE(answers[1].value(1).toInt(), 0);
    }

    // While the thermal printer takes its time, the GUI thread goes on handling events; stopping the thread ends
    // the worker.
    void slowPrinterKeepsTheGuiAlive()
    {
        PrintFactory::setBackendProvider([](int) -> IPrint * { return InlayPrint::GetInstance(); });
        auto worker = std::make_unique<Worker>();
        worker->choose(0);
        QSignalSpy answers(worker->factory.data(), &PrintFactory::sendPrinterEvent);
        rig->thermal.hold("POS_Output_PrintBmpDirect");
        const QString bitmap = PrinterRig::writeBitmap("Sample1.bmp", QSize(32, 32));
        worker->print(0, QStringList{bitmap});
        QTRY_VERIFY(rig->thermal.held());

        bool handled = false;
        QTimer::singleShot(0, this, [&] { handled = true; });
        QTRY_VERIFY(handled);
        QCOMPARE(answers.size(), 0);

        rig->thermal.release();
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers[0].value(1).toInt(), 0);
        QVERIFY(!QFile::exists(bitmap));

        QPointer<PrintFactory> factory = worker->factory;
        worker->stop();
        QVERIFY(!worker->thread.isRunning());
        QTRY_VERIFY(factory.isNull());
    }
};

VETPCR_TEST_MAIN(TestPrintFactory)
#include "tst_printfactory.moc"
