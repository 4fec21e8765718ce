/*
 * Checks the touch calibration dialog and the settings screen that opens it, against a simulated
 * backend that records its calls. The checks go from the painted crosses and the tolerance for one
 * touch, through a complete modal run with its confirmation, to the copy of the calibration line
 * into the second file, and end with the screen's button. The backend, the two file variables and
 * the folders behind Paths::sys are shared state, so they are set up and taken down around each
 * data row. Whatever a modal run needs must be in place before it starts, because the call returns
 * only when the run is over.
 */
#include "CalibrationRunner.h"
#include "TestAccess.h"
#include "SettingsScreenFixture.h"

#include "settings/TouchCalibration.h"
#include "settings/TouchCalibrationWidget.h"

#include <QLabel>
#include <QScreen>

class TestTouchCalibration : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Owned here, while the code under test gets only a raw pointer, so that pointer must be
    // withdrawn before this is reset.
    std::unique_ptr<SimulatedTouchCalibrationBackend> backend;
    // The calibration in force before each test. A kept run must end with a different one, any
    // other run with exactly this one.
    const PointerCalibration before{65536, 0, 0, 0, 65536, 0, 65536};

    static QSize screen() { return QGuiApplication::primaryScreen()->size(); }
    static QString pointercal() { return Paths::sys(QStringLiteral("/etc/pointercal")); }
    static QString tslibFile() { return Paths::sys(QStringLiteral("/etc/ts.calib")); }
    static void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // The variables hold plain /etc paths, while the tests read and write these files through
    // Paths::sys. The checks therefore hold only if the code under test maps the paths in the same
    // way.
    void useFiles()
    {
        qputenv("POINTERCAL_FILE", "/etc/pointercal");
        qputenv("TSLIB_CALIBFILE", "/etc/ts.calib");
    }

private Q_SLOTS:
    // QtTest calls this before each data row, not once per function, so no row sees the calls or
    // files of another.
    void init()
    {
        env = std::make_unique<TestEnv>();
        backend = std::make_unique<SimulatedTouchCalibrationBackend>();
        backend->setCurrent(before);
        TestAccess::setTouchCalibrationBackend(backend.get());
    }
    void cleanup()
    {
        ModalAnswerer::clear();
        // The pointer goes before the object it points to, so that nothing can reach a destroyed
        // backend.
        TestAccess::setTouchCalibrationBackend(nullptr);
        backend.reset();
        qunsetenv("POINTERCAL_FILE");
        qunsetenv("TSLIB_CALIBFILE");
        // A grab that outlived its dialog would take the mouse input of the following tests.
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        env.reset();
    }

    void crossOfEachTarget_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 5; ++i)
            QTest::addRow("target %d", i) << i;
    }
    // The painted cross: a black screen, white bars of 43 pixels through the target, and at each corner of a square
    // of 41 two strokes of 5 pixels pointing inwards.
    void crossOfEachTarget()
    {
        // The index is also the number of touches needed first: row 0 sends none, row 3 releases
        // on targets 0, 1 and 2 and then looks at target 3. The release alone must move the dialog
        // on, since no press is sent.
        QFETCH(int, index);
        TouchCalibration dialog;
        QCOMPARE(dialog.size(), screen());
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(dialog.isModal());
        const CalibrationPoints targets = calibrationTargets(screen());
        for (int i = 0; i < index; ++i)
            QTest::mouseRelease(&dialog, Qt::LeftButton, {}, targets[size_t(i)]);

        // grab() renders the dialog without showing it, so neither exec() nor a visible window is
        // needed here.
        const QImage shot = dialog.grab().toImage();
        const QPoint t = targets[size_t(index)];
        const int X = t.x(), Y = t.y();
        auto white = [&shot](int x, int y) { return shot.pixelColor(x, y) == QColor(Qt::white); };
        auto black = [&shot](int x, int y) { return shot.pixelColor(x, y) == QColor(Qt::black); };
        // The bars are three pixels wide, hence the offsets -1 to 1. With X = 100 the horizontal
        // bar covers 79 to 121, which is 43 pixels, and 78 and 122 must be black again.
        for (int d : {-1, 0, 1}) {
            QVERIFY(white(X - 21, Y + d) && white(X + 21, Y + d) && black(X - 22, Y + d) && black(X + 22, Y + d));
            QVERIFY(white(X + d, Y - 21) && white(X + d, Y + 21) && black(X + d, Y - 22) && black(X + d, Y + 22));
        }
        QVERIFY(black(X - 2, Y - 2) && black(X + 2, Y + 2));
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                // The corner of the square. Subtracting the sign moves towards the target: with X
                // = 100 and sx = -1 the corner is at 80, the stroke covers 80 to 84, and 85 as
                // well as 79, just outside, are black.
                const int cx = X + 20 * sx, cy = Y + 20 * sy;
                for (int k = 0; k < 5; ++k)
                    QVERIFY(white(cx - sx * k, cy) && white(cx, cy - sy * k));
                QVERIFY(black(cx - sx * 5, cy) && black(cx, cy - sy * 5));
                QVERIFY(black(cx + sx, cy) && black(cx, cy + sy));
            }
        }
        QVERIFY(black(0, 0) && black(shot.width() - 1, shot.height() - 1));

        auto *label = dialog.findChild<QLabel *>();
        QCOMPARE(label->text(), QStringLiteral("请点击十字叉校准触摸屏"));
        QCOMPARE(label->y(), screen().height() / 4);
        QCOMPARE(label->x(), (screen().width() - label->width()) / 2);
        QCOMPARE(label->font().pointSize(), 30);
        QCOMPARE(label->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(Qt::white));
    }

    void plausibility_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("plausible");
        // The limit is 150 on each axis, inclusive, for every target. The last row shows that the
        // axes are judged separately: its point is about 212 away in a straight line and still
        // counts as plausible.
        for (int i = 0; i < 5; ++i) {
            QTest::addRow("%d x+150", i) << i << QPoint(150, 0) << true;
            QTest::addRow("%d x-151", i) << i << QPoint(-151, 0) << false;
            QTest::addRow("%d y-150", i) << i << QPoint(0, -150) << true;
            QTest::addRow("%d y+151", i) << i << QPoint(0, 151) << false;
            QTest::addRow("%d both 150", i) << i << QPoint(-150, 150) << true;
        }
    }
    void plausibility()
    {
        QFETCH(int, index);
        QFETCH(QPoint, offset);
        QFETCH(bool, plausible);
        TouchCalibration dialog;
        QCOMPARE(dialog.isCalibrationSuccess(index, expectedRawPoints()[size_t(index)] + offset), plausible);
    }

    void wholeRun_data()
    {
        QTest::addColumn<int>("offTouch");   // -1: every touch on its cross
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("kept");
        // The result tells only whether the touches were plausible, not what the user answered: a
        // declined run still returns 1, and a confirmed run with one touch off returns 0.
        QTest::newRow("plausible, yes") << -1 << true << 1 << true;
        QTest::newRow("one off, yes") << 2 << true << 0 << false;
        QTest::newRow("plausible, no") << -1 << false << 1 << false;
    }
    // Only a plausible run that the user confirms keeps its calibration and reaches the touch library's file;
    // otherwise the calibration and the pointer file are those from before the run.
    void wholeRun()
    {
        QFETCH(int, offTouch);
        QFETCH(bool, confirm);
        QFETCH(int, result);
        QFETCH(bool, kept);
        useFiles();
        write(pointercal(), "1 0 0 0 1 0 1\n");
        // The two extra numbers make this file differ from the pointer file, so an unwanted copy
        // would show even when the pointer file has its old content.
        write(tslibFile(), "1 0 0 0 1 0 1 1024 600\n");

        CalibrationRunner run;
        run.confirm = confirm;
        if (offTouch >= 0)
            run.offsets[offTouch] = QPoint(60, 0);
        bool grabbed = false;
        run.during = [&grabbed](TouchCalibration *d) { grabbed = QWidget::mouseGrabber() == d && d->isVisible(); };
        run.install();
        int got = -1;
        {
            // The dialog is destroyed before the checks, so they also cover what its destructor
            // does.
            TouchCalibration dialog;
            got = dialog.exec();
        }
        QCOMPARE(got, result);
        QVERIFY(grabbed);
        // The question comes exactly once in every row, also after an implausible run.
        QCOMPARE(run.questions, QStringList{QStringLiteral("是否确认修改")});

        const QStringList calls = backend->calls();
        QCOMPARE(calls.first(), QStringLiteral("clear"));
        // A kept run is "clear" and "apply", an implausible one "clear" and "restore". A declined
        // one has a further call between "clear" and "restore".
        QCOMPARE(calls.size(), kept ? 2 : (offTouch >= 0 ? 2 : 3));
        QCOMPARE(calls.last().startsWith(QStringLiteral("apply ")), kept);
        if (kept) {
            // The pointer file, the touch library's file and the backend must all hold the same
            // calibration.
            const QByteArray line = TestEnv::readFile(pointercal());
            QCOMPARE(TestEnv::readFile(tslibFile()), line);
            QCOMPARE(PointerCalibration::parse(line), backend->current());
            QCOMPARE(calls.last(), QStringLiteral("apply ") + QString::fromLatin1(line.trimmed()));
            QVERIFY(!(*backend->current() == before));
        } else {
            QCOMPARE(calls.last(), QStringLiteral("restore"));
            QCOMPARE(backend->current(), std::optional<PointerCalibration>(before));
            QCOMPARE(TestEnv::readFile(pointercal()), QByteArray("1 0 0 0 1 0 1\n"));
            QCOMPARE(TestEnv::readFile(tslibFile()), QByteArray("1 0 0 0 1 0 1 1024 600\n"));
        }
    }

    void lineCopy_data()
    {
        QTest::addColumn<QByteArray>("sourceVar");   // empty: unset
        QTest::addColumn<QByteArray>("targetVar");
        QTest::addColumn<QByteArray>("source");      // null: no such file
        QTest::addColumn<QByteArray>("expected");    // what the target holds afterwards
        const QByteArray old("old\nmore\n");
        const QByteArray longLine = QByteArray(600, 'x') + '\n';
        QTest::newRow("normal line") << QByteArray("/etc/pointercal") << QByteArray("/etc/ts.calib")
                                     << QByteArray("1 2 3 4 5 6 65536\nnext\n") << QByteArray("1 2 3 4 5 6 65536\n");
        // At most 511 bytes are taken, and a line cut there gets no newline.
        QTest::newRow("long line") << QByteArray("/etc/pointercal") << QByteArray("/etc/ts.calib") << longLine
                                   << QByteArray(511, 'x');
        // Source and target are both the file holding "old" and "more", so the pointer file isn't
        // made. That "old" survives shows that the line is read before the target is truncated.
        QTest::newRow("same file") << QByteArray("/etc/ts.calib") << QByteArray("/etc/ts.calib") << QByteArray()
                                   << QByteArray("old\n");
        QTest::newRow("no source variable") << QByteArray() << QByteArray("/etc/ts.calib")
                                            << QByteArray("1 2 3\n") << old;
        QTest::newRow("no target variable") << QByteArray("/etc/pointercal") << QByteArray()
                                            << QByteArray("1 2 3\n") << old;
        QTest::newRow("unreadable source") << QByteArray("/etc/pointercal") << QByteArray("/etc/ts.calib")
                                           << QByteArray() << old;
        // An empty first line counts as nothing to copy: the target keeps both its lines, and the
        // second source line isn't used instead.
        QTest::newRow("empty first line") << QByteArray("/etc/pointercal") << QByteArray("/etc/ts.calib")
                                          << QByteArray("\n1 2 3\n") << old;
        // The target is a directory, and the test checks only that it still is one. The expected
        // value isn't used in this row.
        QTest::newRow("target cannot be opened") << QByteArray("/etc/pointercal") << QByteArray("/etc/dir")
                                                 << QByteArray("1 2 3\n") << QByteArray();
    }
    void lineCopy()
    {
        QFETCH(QByteArray, sourceVar);
        QFETCH(QByteArray, targetVar);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, expected);
        // An earlier entry that only contains the name is no match.
        qputenv("OLD_POINTERCAL_FILE", "/etc/other");
        // If one of these were taken for the real variable, "other" would be copied or the other
        // file overwritten. The checks at the end would show either.
        qputenv("OLD_TSLIB_CALIBFILE", "/etc/other");
        if (!sourceVar.isEmpty())
            qputenv("POINTERCAL_FILE", sourceVar);
        if (!targetVar.isEmpty())
            qputenv("TSLIB_CALIBFILE", targetVar);
        write(Paths::sys(QStringLiteral("/etc/other")), "other\n");
        write(tslibFile(), "old\nmore\n");
        QDir().mkpath(Paths::sys(QStringLiteral("/etc/dir")));
        // Null and empty differ here: only a null source leaves the file out.
        if (!source.isNull())
            write(pointercal(), source);

        TouchCalibration dialog;
        dialog.updatePointercal();
        // Removed before the checks, because a failed check returns at once and cleanup() doesn't
        // know these two names.
        qunsetenv("OLD_POINTERCAL_FILE");
        qunsetenv("OLD_TSLIB_CALIBFILE");
        if (targetVar == "/etc/dir")
            QVERIFY(QFileInfo(Paths::sys(QStringLiteral("/etc/dir"))).isDir());
        else
            QCOMPARE(TestEnv::readFile(tslibFile()), expected);
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/etc/other"))), QByteArray("other\n"));
    }

    // Screen 13 runs one calibration per press of its button and is made anew for each visit.
    void screen13()
    {
        env.reset();   // the window fixture brings its own folders
        SettingsScreenFixture f;
        // Set again once the fixture stands, so that the calls counted below land in this backend.
        // It also outlives the fixture, which goes at the end of the function.
        TestAccess::setTouchCalibrationBackend(backend.get());
        auto *screen13 = f.open<TouchCalibrationWidget>(IFunWidget::WGT_TOUCH_CALIBRATION);
        QVERIFY(screen13);
        QCOMPARE(f.label("nameLabel_1")->text(), QStringLiteral("触摸屏校准"));
        auto *button = screen13->findChild<QToolButton *>(QStringLiteral("btn_calibrate"));
        QCOMPARE(button->text(), QStringLiteral("开始校准"));
        QCOMPARE(button->geometry(), QRect(470, 210, 120, 56));

        CalibrationRunner run;
        run.install();
        capturedDebug().clear();
        button->click();
        ModalAnswerer::clear();
        // Two calls would also fit an implausible run. Together with the success line in the log
        // they mean a confirmed one.
        QCOMPARE(backend->calls().size(), 2);
        QCOMPARE(capturedDebug().first(), QStringLiteral("Calibration start ..."));
        QCOMPARE(capturedDebug().last(), QStringLiteral("Calibration end ..."));
        QVERIFY(capturedDebug().contains(QStringLiteral("is Screen Calibration Success :  true")));

        // The guarded pointer turns null when the screen is deleted. Comparing addresses would
        // prove nothing, since a new screen may get the old one's memory.
        QPointer<TouchCalibrationWidget> first = screen13;
        f.leave();
        QVERIFY(first.isNull());
        QVERIFY(capturedDebug().contains(
            QStringLiteral("this is touchCalibrationWidget quit ===============================")));
        auto *again = f.open<TouchCalibrationWidget>(IFunWidget::WGT_TOUCH_CALIBRATION);
        QVERIFY(again);
        QCOMPARE(again->findChild<QToolButton *>(QStringLiteral("btn_calibrate"))->text(), QStringLiteral("开始校准"));
    }
};

VETPCR_TEST_MAIN(TestTouchCalibration)
#include "tst_touchcalibration.moc"
