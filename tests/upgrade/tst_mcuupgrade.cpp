// The controller firmware upgrade and the older upgrade flow of the device information screen, in the real main
// window: blocks and verifications through the real controller link to the simulated controller's flash, answers
// and time-outs on the stepped clock, loose signed files from the stick, every box answered through the modal hook.
// The older flow runs on its engine's thread (its steps' commands and waits are checked without a screen in
// tst_loosefileupgrade); here the screen's view of it: its questions, notices, bar and navigation.
#include "PackageBuilder.h"
#include "tests/service/ControllerBench.h"

#include "platform/SteppedClock.h"
#include "upgrade/DeviceInfoWidget.h"

#include <QProgressBar>
#include <functional>

#include <sys/stat.h>

namespace {
const QString StickFolder = QStringLiteral("/run/media/udisk11110");

QByteArray imageOf(int size, quint32 seed = 7) { return randomBytes(size, seed); }

int offsetOf(const QByteArray &frame) { return (quint8(frame.at(8)) << 8) | quint8(frame.at(9)); }
quint8 idOf(const QByteArray &frame) { return quint8(frame.at(6)); }
} // namespace

class TestMcuUpgrade : public QObject
{
    Q_OBJECT

    std::unique_ptr<ControllerBench> controller;
    std::unique_ptr<MainWindowFixture> fx;
    std::unique_ptr<PackageBuilder> maker;
    SteppedClock *clock = nullptr;
    DeviceInfoWidget *screen = nullptr;
    QList<QVariantList> sent;   // the screen's commands from the start of the upgrade on
    QStringList boxes;          // the texts of the boxes, in order
    QStringList replies;        // "是" or "否" for each question; none left answers "否"
    std::function<void()> onQuestion;

    QProgressBar *bar() const { return screen->findChild<QProgressBar *>(QStringLiteral("upgradeBar")); }
    QString stick(const QString &name) const { return Paths::sys(StickFolder) + QLatin1Char('/') + name; }
    QString staged(const QString &name) const { return fx->env->app(QStringLiteral("update/staged/") + name); }

    void putOnStick(const QString &name, const QByteArray &content)
    {
        QDir().mkpath(Paths::sys(StickFolder));
        QFile f(stick(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), content.size());
    }
    void putSigned(const QString &name, const QByteArray &payload) { putOnStick(name, maker->sign(payload)); }

    // The firmware frames the controller has taken so far.
    QList<QByteArray> firmwareFrames() const
    {
        QList<QByteArray> out;
        for (const QByteArray &f : controller->sim.takenFrames())
            if (idOf(f) == 0x98 || idOf(f) == 0x99)
                out << f;
        return out;
    }
    // The controller takes what the link wrote and answers; the link reads the answers and the screen goes on,
    // until nothing new is written.
    void pump()
    {
        for (int round = 0; round < 1000; ++round) {
            const QList<QByteArray> fresh = controller->newFrames();
            if (fresh.isEmpty())
                return;
            for (const QByteArray &f : fresh)
                controller->sim.receive(f);
            controller->poll(*clock);
        }
        QFAIL("the exchange never came to rest");
    }
    // Time passes with no answer: the link polls through it.
    void silence(qint64 ms)
    {
        clock->advance(ms);
        controller->settle();
    }
    bool unlocked() const
    {
        const QList<QVariantList> tail = sent.mid(sent.size() - 2);
        return tail == QList<QVariantList>{{int(Cmd_setBackBtnVisible), true}, {int(Cmd_setHomeBtnEnabled), true}};
    }
    int unlocks() const
    {
        int n = 0;
        for (const QVariantList &c : sent)
            n += c == QVariantList{int(Cmd_setHomeBtnEnabled), true};
        return n;
    }

    // The older flow started with the stick's files as they are, questions answered from replies, and run on its
    // engine's thread to its end (its waits on the test clock).
    void startOldFlow(const QStringList &answers)
    {
        replies = answers;
        sent.clear();
        screen->oldUpgrade();
        QVERIFY(clock->runUntil([this] { return !screen->isInstalling(); }, 3600 * 1000));
        controller->settle();
    }

private Q_SLOTS:
    void init()
    {
        controller = std::make_unique<ControllerBench>();
        fx = std::make_unique<MainWindowFixture>();
        clock = &fx->env->steppedClock();
        maker = std::make_unique<PackageBuilder>();
        QVERIFY(maker->installKey());
        boxes.clear();
        replies.clear();
        onQuestion = nullptr;
        ModalAnswerer::install([this](QDialog *box) {
            boxes << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            auto *yes = box->findChild<QToolButton *>(QStringLiteral("saveBtn"));
            if (yes && !yes->isHidden()) {
                if (onQuestion)
                    onQuestion();
                const bool answer = !replies.isEmpty() && replies.takeFirst() == QStringLiteral("是");
                box->findChild<QToolButton *>(QLatin1String(answer ? "saveBtn" : "cancelBtn"))->click();
                return;
            }
            box->findChild<QToolButton *>(QStringLiteral("yesBtn"))->click();
        });
        MainWindow *window = fx->makeAndRun();
        controller->watchEvents();
        screen = DeviceInfoWidget::GetInstance();
        connect(screen, &IFunWidget::sendCmd, this, [this](int cmd, const QVariant &v) { sent << QVariantList{cmd, v}; });
        fx->request(IFunWidget::WGT_INFO);
        QCOMPARE(window->currentFunWidget(), static_cast<IFunWidget *>(screen));
        fx->setStick(true);
        pump(); // the screen's query of the controller on show
        fx->env->commands().endStartsAtOnce(true);
    }
    void cleanup()
    {
        ModalAnswerer::clear();
        fx.reset();
        controller.reset();
        maker.reset();
        screen = nullptr;
    }

    // ---- the firmware upgrade ----

    void wholeImage_data()
    {
        QTest::addColumn<int>("mcu");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("endText");
        QTest::newRow("main, 8200 bytes") << 1 << 8200 << "MCU升級完成！";
        QTest::newRow("main, 8704 bytes") << 1 << 8704 << "MCU升級完成！";
        QTest::newRow("second, 8200 bytes") << 2 << 8200 << "次MCU升級完成！";
        QTest::newRow("main, 65535 bytes") << 1 << 65535 << "MCU升級完成！";
    }
    // Every block goes out once, in order, under its block number, the last padded with 0xFF; the verification
    // follows the last acknowledgement and the controller's flash ends up holding the image.
    void wholeImage()
    {
        QFETCH(int, mcu);
        QFETCH(int, size);
        QFETCH(QString, endText);
        const QByteArray image = imageOf(size);
        putSigned(mcu == 1 ? QStringLiteral("mcu_update.bin") : QStringLiteral("mcu_update2.bin"), image);
        startOldFlow({"是"});
        QCOMPARE(boxes, QStringList{mcu == 1 ? "是否进行主MCU升级？" : "是否进行次MCU升级？"});
        QCOMPARE(sent.mid(0, 2), (QList<QVariantList>{{int(Cmd_setBackBtnVisible), false}, {int(Cmd_setHomeBtnEnabled), false}}));
        QCOMPARE(bar()->format(), QString((mcu == 1 ? QStringLiteral("升级MCU") : QStringLiteral("升级次MCU")) + " %p%..."));
        QVERIFY(!unlocked());

        const QList<QByteArray> firstBlock = controller->newFrames();
        QCOMPARE(firstBlock.size(), 1);
        for (const QByteArray &f : firstBlock)
            controller->sim.receive(f);
        controller->poll(*clock);
        pump();

        const QList<QByteArray> frames = firmwareFrames();
        const int blocks = (size + 511) / 512;
        QCOMPARE(frames.size(), blocks + 1);
        for (int i = 0; i < blocks; ++i) {
            QByteArray params;
            params.append(char(mcu)).append(char((i * 512) >> 8)).append(char((i * 512) & 0xFF));
            params.append(image.mid(i * 512, 512).leftJustified(512, char(0xFF)));
            QCOMPARE(frames[i], commandFrame(quint8(i), 0x98, params));
            QCOMPARE(offsetOf(frames[i]), i * 512);
        }
        const QByteArray last = frames[blocks - 1].mid(10, 512);
        const int tail = size - (blocks - 1) * 512;
        QCOMPARE(last.left(tail), image.mid((blocks - 1) * 512));
        QCOMPARE(last.mid(tail), QByteArray(512 - tail, char(0xFF)));

        const QByteArray check = frames.last();
        QCOMPARE(idOf(check), quint8(0x99));
        quint32 sum = 0;
        for (char c : image)
            sum += quint8(c);
        QByteArray expected;
        expected.append(char(mcu)).append(image.at(8195)).append(image.at(8194)).append(image.at(8193)).append(image.at(8192));
        expected.append(char(size >> 8)).append(char(size & 0xFF));
        expected.append(char(sum >> 24)).append(char(sum >> 16)).append(char(sum >> 8)).append(char(sum));
        QCOMPARE(check.mid(7, check.size() - 9), expected);
        if (size == 8200)
            QCOMPARE(check.mid(12, 2), QByteArray("\x20\x08", 2));

        QCOMPARE(controller->sim.flashImage(mcu, size), image);
        QCOMPARE(bar()->format(), endText);
        QCOMPARE(bar()->value(), 2);
        QCOMPARE(bar()->maximum(), 2);
        QVERIFY(unlocked());
        // The answer timer stopped: nothing more goes out however long it stays quiet.
        silence(30000);
        QVERIFY(controller->newFrames().isEmpty());
    }

    // A refused block is sent again from the block the answer names; a refused verification is sent again.
    void refusals()
    {
        const QByteArray image = imageOf(8200);
        putSigned(QStringLiteral("mcu_update.bin"), image);
        controller->sim.refuseBlockOnce(1, 1024, 5);
        controller->sim.refuseCheckOnce(1);
        startOldFlow({"是"});
        pump();
        QList<int> offsets;
        int checks = 0;
        for (const QByteArray &f : firmwareFrames()) {
            if (idOf(f) == 0x98)
                offsets << offsetOf(f);
            else
                ++checks;
        }
        QList<int> expected = {0, 512, 1024, 1024};
        for (int o = 1536; o < 8200; o += 512)
            expected << o;
        QCOMPARE(offsets, expected);
        QCOMPARE(firmwareFrames()[3].at(5), char(2)); // sent again under its block number
        QCOMPARE(checks, 2);
        QCOMPARE(controller->sim.flashImage(1, 8200), image);
        QCOMPARE(bar()->format(), QStringLiteral("MCU升級完成！"));
        QVERIFY(unlocked());
    }

    // A controller that refuses every verification (a block spoilt on the way in a way the frame's check missed):
    // the verification is sent again three times, the fourth refusal ends the upgrade with a communication error,
    // once, and nothing more goes out.
    void verificationAlwaysRefused()
    {
        putSigned(QStringLiteral("mcu_update.bin"), imageOf(8200));
        controller->sim.setAnswer(0x99, QByteArray("\x01\x01", 2));
        startOldFlow({"是"});
        pump();
        int checks = 0;
        for (const QByteArray &f : firmwareFrames())
            checks += idOf(f) == 0x99;
        QCOMPARE(checks, 4);
        QCOMPARE(bar()->format(), QStringLiteral("通信錯誤！"));
        QVERIFY(unlocked());
        silence(30000);
        pump();
        QVERIFY(controller->newFrames().isEmpty());
        QCOMPARE(unlocks(), 1);
    }

    // Controllers that never let the upgrade through, whatever they answer: each upgrade ends within its limits
    // (at most three resends after refusals and three after time-outs, every block flashed once and in order), with
    // the communication error and the navigation unlocked once, and nothing more goes out. A stray or late "block
    // accepted" neither moves the upgrade on nor gives a refusal back.
    void answerPatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("blockFrames"); // the block frames the controller takes in all
        QTest::addColumn<int>("checkFrames"); // the verifications
        // Every verification refused, each refusal followed by a repeated "block accepted".
        QTest::newRow("refuse then stray accept") << "refuse+stray" << 17 << 4;
        // Every frame answered with "block accepted" (the verification too, which gets nothing else), and every
        // acceptance repeated once more after the next block went out.
        QTest::newRow("accept forever") << "accept" << 17 << 4;
        // Nothing at all.
        QTest::newRow("silence") << "silent" << 4 << 0;
        // The second block refused every time, each refusal followed by a late acceptance of the first.
        QTest::newRow("refuse a block then late accept") << "refuse-block+late" << 5 << 0;
    }
    void answerPatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(int, blockFrames);
        QFETCH(int, checkFrames);
        const QByteArray image = imageOf(8200);
        putSigned(QStringLiteral("mcu_update.bin"), image);
        const QByteArray accepted("\x01\x00", 2);
        if (pattern == QLatin1String("refuse+stray"))
            controller->sim.setAnswer(0x99, QByteArray("\x01\x01", 2));
        if (pattern == QLatin1String("accept"))
            controller->sim.staySilentFor(0x99, 1000);
        if (pattern == QLatin1String("silent"))
            controller->sim.staySilentFor(0x98, 1000);
        startOldFlow({"是"});

        QByteArray previous; // the frame before the last, for the late acceptance
        for (int round = 0; round < 100 && unlocks() == 0; ++round) {
            const QList<QByteArray> fresh = controller->newFrames();
            if (fresh.isEmpty()) {
                silence(5000);
                continue;
            }
            for (const QByteArray &f : fresh) {
                const bool secondBlock = idOf(f) == 0x98 && offsetOf(f) == 512;
                if (pattern == QLatin1String("refuse-block+late") && secondBlock)
                    controller->sim.refuseBlockOnce(1, 512, 5);
                controller->sim.receive(f);
                controller->poll(*clock);
                const quint8 seq = quint8(f.at(5));
                if (pattern == QLatin1String("refuse+stray") && idOf(f) == 0x99)
                    controller->send(0x03, seq, 0x98, accepted, *clock);
                if (pattern == QLatin1String("accept")) {
                    if (idOf(f) == 0x99)
                        controller->send(0x03, seq, 0x98, accepted, *clock);
                    if (!previous.isEmpty())
                        controller->send(0x03, quint8(previous.at(5)), 0x98, accepted, *clock);
                }
                if (pattern == QLatin1String("refuse-block+late") && secondBlock)
                    controller->send(0x03, quint8(seq - 1), 0x98, accepted, *clock);
                previous = f;
            }
        }
        int blocks = 0;
        int checks = 0;
        QList<int> offsets;
        for (const QByteArray &f : firmwareFrames()) {
            if (idOf(f) == 0x98) {
                ++blocks;
                offsets << offsetOf(f);
            } else {
                ++checks;
            }
        }
        QCOMPARE(blocks, blockFrames);
        QCOMPARE(checks, checkFrames);
        if (pattern == QLatin1String("accept")) {
            QList<int> inOrder;
            for (int o = 0; o < 8200; o += 512)
                inOrder << o;
            QCOMPARE(offsets, inOrder);
            QCOMPARE(controller->sim.flashImage(1, 8200), image);
        }
        QCOMPARE(bar()->format(), QStringLiteral("通信錯誤！"));
        QVERIFY(unlocked());
        silence(30000);
        pump();
        QVERIFY(controller->newFrames().isEmpty());
        QCOMPARE(unlocks(), 1);
    }

    // Once the upgrade has ended, in success or in a communication error, no answer starts it again: late or stray
    // acknowledgements, refusals and verifications send nothing and leave the bar and the navigation alone.
    void answersAfterTheEnd_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::newRow("after completion") << true;
        QTest::newRow("after a communication error") << false;
    }
    void answersAfterTheEnd()
    {
        QFETCH(bool, completed);
        putSigned(QStringLiteral("mcu_update.bin"), imageOf(8200));
        if (!completed)
            controller->sim.staySilentFor(0x98, 4);
        startOldFlow({"是"});
        if (completed) {
            pump();
        } else {
            for (int i = 0; i < 4; ++i) {
                for (const QByteArray &f : controller->newFrames())
                    controller->sim.receive(f);
                silence(5000);
            }
        }
        const QString end = completed ? QStringLiteral("MCU升級完成！") : QStringLiteral("通信錯誤！");
        QCOMPARE(bar()->format(), end);
        controller->newFrames();
        const int sentBefore = int(sent.size());
        for (unsigned char seq : {0, 3, 16}) {
            controller->send(0x03, seq, 0x98, QByteArray("\x01\x00", 2), *clock);
            controller->send(0x03, seq, 0x98, QByteArray("\x01\x05", 2), *clock);
            controller->send(0x03, seq, 0x99, QByteArray("\x01\x01", 2), *clock);
            controller->send(0x03, seq, 0x99, QByteArray("\x01\x00", 2), *clock);
        }
        controller->settle();
        silence(30000);
        QVERIFY(controller->newFrames().isEmpty());
        QCOMPARE(int(sent.size()), sentBefore);
        QCOMPARE(bar()->format(), end);
        QCOMPARE(unlocks(), 1);
    }

    // Missing answers: the last block is sent again after each of three time-outs, a fourth ends the upgrade with
    // a communication error; a verification that times out goes out again as a verification.
    void timeouts()
    {
        putSigned(QStringLiteral("mcu_update.bin"), imageOf(8200));
        startOldFlow({"是"});
        for (int i = 0; i < 3; ++i) {
            const QList<QByteArray> fresh = controller->newFrames();
            for (const QByteArray &f : fresh)
                controller->sim.receive(f);
            controller->poll(*clock);
        }
        QCOMPARE(firmwareFrames().size(), 3);
        controller->sim.staySilentFor(0x98, 4);
        QList<QByteArray> pending = controller->newFrames();
        QCOMPARE(pending.size(), 1);
        QList<int> resent;
        for (int i = 0; i < 4; ++i) {
            for (const QByteArray &f : std::as_const(pending))
                controller->sim.receive(f);
            silence(4900);
            QVERIFY(controller->newFrames().isEmpty()); // not before 5 s
            silence(100);
            pending = controller->newFrames();
            for (const QByteArray &f : std::as_const(pending))
                resent << offsetOf(f);
        }
        QCOMPARE(resent, (QList<int>{1536, 1536, 1536}));
        QCOMPARE(bar()->format(), QStringLiteral("通信錯誤！"));
        QVERIFY(unlocked());
        silence(30000);
        QVERIFY(controller->newFrames().isEmpty());
        QCOMPARE(unlocks(), 1);

        // On the next visit the count starts again, and a verification that times out is sent again as one.
        fx->request(IFunWidget::WGT_MEASURE);
        fx->request(IFunWidget::WGT_INFO);
        pump();
        const int before = int(firmwareFrames().size());
        controller->sim.staySilentFor(0x99, 1);
        startOldFlow({"是"});
        pump();
        silence(5000);
        pump();
        const QList<QByteArray> frames = firmwareFrames().mid(before);
        QCOMPARE(frames.size(), 17 + 2);
        QCOMPARE(idOf(frames[17]), quint8(0x99));
        QCOMPARE(frames[18].mid(6, 12), frames[17].mid(6, 12)); // the same verification
        QCOMPARE(bar()->format(), QStringLiteral("MCU升級完成！"));
    }

    // Answers that say nothing usable change nothing: a verification answer of a controller other than 1 or 2 or
    // of one that is not being upgraded, and frames too short to carry a controller and a status.
    void ignoredAnswers_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QByteArray>("params"); // of a result frame from the controller; null: a bare 3-byte event
        QTest::newRow("verification of controller 3") << int(WS_MCU_UPDATE_CHECK) << QByteArray("\x03\x00", 2);
        QTest::newRow("verification of controller 0") << int(WS_MCU_UPDATE_CHECK) << QByteArray("\x00\x00", 2);
        QTest::newRow("verification of the controller not upgraded") << int(WS_MCU_UPDATE_CHECK) << QByteArray("\x02\x00", 2);
        QTest::newRow("block answer without status") << int(WS_MCU_UPDATE_DATA) << QByteArray("\x01", 1);
        QTest::newRow("verification answer without status") << int(WS_MCU_UPDATE_CHECK) << QByteArray("\x01", 1);
        QTest::newRow("3-byte block event") << int(WS_MCU_UPDATE_DATA) << QByteArray();
        QTest::newRow("3-byte verification event") << int(WS_MCU_UPDATE_CHECK) << QByteArray();
    }
    void ignoredAnswers()
    {
        QFETCH(int, event);
        QFETCH(QByteArray, params);
        putSigned(QStringLiteral("mcu_update.bin"), imageOf(8200));
        startOldFlow({"是"});
        QCOMPARE(controller->newFrames().size(), 1);
        const QString caption = bar()->format();
        const unsigned char id = event == WS_MCU_UPDATE_DATA ? 0x98 : 0x99;
        if (params.isNull())
            screen->serialEventHandle(event, QByteArray("\xFA\x02\x00", 3));
        else
            controller->send(0x03, 0, id, params, *clock);
        controller->settle();
        QVERIFY(controller->newFrames().isEmpty());
        QCOMPARE(bar()->format(), caption);
        QCOMPARE(unlocks(), 0);
    }

    // The image is read once, when the upgrade starts: a file rewritten afterwards does not change the blocks that
    // follow.
    void imageReadOnce()
    {
        const QByteArray image = imageOf(9000);
        putSigned(QStringLiteral("mcu_update.bin"), image);
        startOldFlow({"是"});
        putSigned(QStringLiteral("mcu_update.bin"), imageOf(9000, 99));
        pump();
        QCOMPARE(controller->sim.flashImage(1, 9000), image);
        QCOMPARE(bar()->format(), QStringLiteral("MCU升級完成！"));
    }

    // Images that cannot be sent whole, or not read, or not trusted, send no frame and run nothing; an image that
    // was offered and then refused says so and frees the navigation.
    void refusedImages_data()
    {
        QTest::addColumn<QByteArray>("content"); // the stick file
        QTest::addColumn<bool>("signedFile");
        QTest::addColumn<bool>("removeStaged");  // the staged copy is gone when the upgrade starts
        QTest::addColumn<bool>("offered");
        QTest::newRow("8195 bytes") << imageOf(8195) << true << false << true;
        QTest::newRow("65536 bytes") << imageOf(65536) << true << false << true;
        QTest::newRow("70000 bytes") << imageOf(70000) << true << false << true;
        QTest::newRow("signed, 0 bytes") << QByteArray() << true << false << false;
        QTest::newRow("cannot be read") << imageOf(9000) << true << true << true;
        QTest::newRow("empty file") << QByteArray() << false << false << false;
        QTest::newRow("unsigned") << imageOf(9000) << false << false << false;
        QTest::newRow("random bytes") << imageOf(9100, 3) << false << false << false;
        QTest::newRow("trailer claims a longer signature")
            << imageOf(200) + QByteArray(64, 'x') + PackageBuilder::trailer(4096) << false << false << false;
    }
    void refusedImages()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, signedFile);
        QFETCH(bool, removeStaged);
        QFETCH(bool, offered);
        putOnStick(QStringLiteral("mcu_update.bin"), signedFile ? maker->sign(content) : content);
        if (removeStaged)
            onQuestion = [this] { QVERIFY(QFile::remove(staged(QStringLiteral("mcu_update.bin")))); };
        fx->env->commands().clear();
        startOldFlow({"是"});
        QVERIFY(controller->newFrames().isEmpty());
        silence(30000);
        QVERIFY(controller->newFrames().isEmpty());
        QVERIFY(firmwareFrames().isEmpty());
        QVERIFY2(fx->env->commands().calls().isEmpty(), qPrintable(fx->env->commands().callTexts().join(", ")));
        if (!offered) {
            // Refused while it was staged: said so, and nothing locked.
            QCOMPARE(boxes, QStringList{"MCU固件文件錯誤！"});
            QVERIFY(sent.isEmpty());
            return;
        }
        QCOMPARE(boxes, (QStringList{"是否进行主MCU升级？", "MCU固件文件錯誤！"}));
        QCOMPARE(bar()->format(), QStringLiteral("MCU固件文件錯誤！"));
        QVERIFY(unlocked());
    }

    // A controller image on the stick that is not a plain signed file of its own (cut short, a link to a signed
    // image, a FIFO) is refused with a notice; nothing is read from it, sent or locked.
    void refusedImageFiles_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("cut short") << "cut";
        QTest::newRow("link to a signed image") << "link";
        QTest::newRow("link to nothing") << "dangling";
        QTest::newRow("FIFO") << "fifo";
    }
    void refusedImageFiles()
    {
        QFETCH(QString, form);
        const QString name = QStringLiteral("mcu_update.bin");
        if (form == QLatin1String("cut")) {
            const QByteArray whole = maker->sign(imageOf(9000));
            putOnStick(name, whole.left(whole.size() - 40));
        } else if (form == QLatin1String("fifo")) {
            QDir().mkpath(Paths::sys(StickFolder));
            QCOMPARE(::mkfifo(QFile::encodeName(stick(name)).constData(), 0600), 0);
        } else {
            putSigned(QStringLiteral("signed.img"), imageOf(9000));
            const QString target = form == QLatin1String("link") ? stick(QStringLiteral("signed.img")) : stick(QStringLiteral("none"));
            QVERIFY(QFile::link(target, stick(name)));
        }
        fx->env->commands().clear();
        startOldFlow({"是"});
        QCOMPARE(boxes, QStringList{"MCU固件文件錯誤！"});
        QVERIFY(sent.isEmpty());
        silence(30000);
        QVERIFY(firmwareFrames().isEmpty());
        QVERIFY(fx->env->commands().calls().isEmpty());
    }

    // ---- the older flow ----

    // An accepted item as the screen shows it: its question, the navigation locked and the button disabled, the bar
    // shown under the steps' captions, ending under the reboot's; the installation itself is the engine's (its
    // commands and waits: tst_loosefileupgrade), whose last command is the reboot, after the shutdown flag.
    void fileItems_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("besideUnsigned");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("firstCommand"); // of the item's own step, after the mount
        QTest::newRow("timing file") << "time1.bin" << "Ambrel" << "是否进行时序文件升级？" << "cp";
        QTest::newRow("application") << "Ambrel" << "" << "是否进行APP升级？" << "cp";
    }
    void fileItems()
    {
        QFETCH(QString, file);
        QFETCH(QString, besideUnsigned);
        QFETCH(QString, question);
        QFETCH(QString, firstCommand);
        const QByteArray payload = imageOf(3000, 5);
        if (!besideUnsigned.isEmpty())
            putOnStick(besideUnsigned, "unsigned");
        putSigned(file, payload);
        QByteArray stagedAtQuestion;
        onQuestion = [&] {
            stagedAtQuestion = TestEnv::readFile(staged(file));
            fx->env->commands().clear();
        };
        startOldFlow({"是"});
        QCOMPARE(boxes, QStringList{question});
        QCOMPARE(stagedAtQuestion, payload);
        QCOMPARE(sent.mid(0, 2), (QList<QVariantList>{{int(Cmd_setBackBtnVisible), false}, {int(Cmd_setHomeBtnEnabled), false}}));
        QVERIFY(!unlocked());
        QVERIFY(!screen->findChild<QToolButton *>(QStringLiteral("updateBtn"))->isEnabled());
        QVERIFY(bar()->isVisible());
        QCOMPARE(bar()->format(), QStringLiteral("升级完成,准备重启 %p%..."));
        const QStringList calls = fx->env->commands().callTexts();
        QCOMPARE(calls.value(2).section(QLatin1Char(' '), 0, 0), firstCommand);
        QCOMPARE(calls.last(), QStringLiteral("reboot"));
        QCOMPARE(SystemConfig::GetInstance()->getShutdownFlag(), 0);
    }

    // Which questions come, and in which order, by what lies on the stick (signed unless said).
    void questions_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("stickFolder");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("both controller images") << QStringList{"mcu_update.bin", "mcu_update2.bin"} << true
                                                << QStringList{"是否进行主MCU升级？"};
        QTest::newRow("main image unsigned") << QStringList{"unsigned:mcu_update.bin", "mcu_update2.bin"} << true
                                             << QStringList{"MCU固件文件錯誤！", "是否进行次MCU升级？"};
        QTest::newRow("all") << QStringList{"VN_UPDATE.OTA", "Ambrel", "rootfs-emmc.tar.bz2", "time1.bin",
                                            "imx6ul-14x14-evk-emmc-c-7-1024x600.dtb", "mcu_update2.bin"}
                             << true
                             << QStringList{"是否进行次MCU升级？", "是否进行系统升级？", "是否进行APP升级？",
                                            "是否进行文件系统升级？", "是否进行时序文件升级？", "是否进行设备树升级？"};
        QTest::newRow("nothing signed") << QStringList{"unsigned:Ambrel", "unsigned:time1.bin"} << true << QStringList();
        QTest::newRow("no candidate") << QStringList{"other.bin"} << true << QStringList();
        QTest::newRow("no stick folder") << QStringList() << false << QStringList{"未检测到USB!"};
    }
    void questions()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, stickFolder);
        QFETCH(QStringList, shown);
        for (const QString &file : std::as_const(files)) {
            if (file.startsWith(QLatin1String("unsigned:")))
                putOnStick(file.mid(9), imageOf(9000));
            else
                putSigned(file, imageOf(9000));
        }
        if (!stickFolder)
            QDir(Paths::sys(StickFolder)).removeRecursively();
        fx->env->commands().clear();
        startOldFlow({});
        QCOMPARE(boxes, shown);
        QVERIFY(fx->env->commands().calls().isEmpty());
        QVERIFY(controller->newFrames().isEmpty());
        // Nothing is left staged.
        QVERIFY(!QFileInfo::exists(fx->env->app(QStringLiteral("update/staged"))));
    }

    // Without the stick flag nothing happens at all.
    void noStickFlag()
    {
        putSigned(QStringLiteral("time1.bin"), imageOf(100));
        fx->setStick(false);
        startOldFlow({"是"});
        QVERIFY(boxes.isEmpty());
        QVERIFY(!QFile::exists(staged(QStringLiteral("time1.bin"))));
    }
};

VETPCR_TEST_MAIN(TestMcuUpgrade)
#include "tst_mcuupgrade.moc"
