// The controller firmware sender without any widget: an image file, the commands it sends, the answers it is handed
// and its answer time-outs on the stepped clock.
#include "TestEnv.h"

#include "platform/SteppedClock.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "upgrade/McuFirmwareSender.h"
#include "upgrade/McuImage.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// An answer frame: byte 5 the block's sequence, byte 7 the controller, byte 8 the status.
QByteArray answer(int mcu, int status, int sequence = 0)
{
    QByteArray f(11, '\0');
    f[5] = char(sequence);
    f[7] = char(mcu);
    f[8] = char(status);
    return f;
}

int offsetOf(const QByteArray &params) { return (quint8(params.at(1)) << 8) | quint8(params.at(2)); }

} // namespace

class TestMcuFirmwareSender : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<McuFirmwareSender> sender;
    QList<QPair<int, QByteArray>> sent;

    QString imageFile(int size)
    {
        QByteArray image(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            image[i] = char(i * 7);
        env->writeFile(QStringLiteral("image.bin"), image);
        return env->app(QStringLiteral("image.bin"));
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        env->steppedClock();
        sender = std::make_unique<McuFirmwareSender>();
        sent.clear();
        connect(sender.get(), &McuFirmwareSender::sendCommand, this,
                [this](int cmd, const QByteArray &params) { sent << qMakePair(cmd, params); });
    }
    void cleanup()
    {
        sender.reset();
        env.reset();
    }

    // Every block goes out in order from the held copy; the last accepted one brings the verification, whose
    // acceptance ends the upgrade and forgets the image, so that a late answer starts nothing.
    void wholeImageThenVerification()
    {
        QVERIFY(sender->loadImage(2, imageFile(9000)));
        QSignalSpy done(sender.get(), &McuFirmwareSender::blocksDone);
        QSignalSpy finished(sender.get(), &McuFirmwareSender::finished);
        sender->start(2);
        QCOMPARE(sender->state(), McuFirmwareSender::State::SendingBlocks);
        const int blocks = (9000 + McuImage::BlockSize - 1) / McuImage::BlockSize;
        for (int b = 0; b < blocks; ++b) {
            QCOMPARE(sent.size(), b + 1);
            QCOMPARE(sent.last().first, int(Cmd_mcuUpgradeData));
            QCOMPARE(offsetOf(sent.last().second), b * McuImage::BlockSize);
            QVERIFY(done.isEmpty());
            sender->takeBlockAnswer(answer(2, 0, b));
        }
        QCOMPARE(done.size(), 1);
        QCOMPARE(sender->state(), McuFirmwareSender::State::Verifying);
        QCOMPARE(sent.last().first, int(Cmd_mcuUpgradeCheck));
        QCOMPARE(sent.last().second, McuImage::checkParams(2, TestEnv::readFile(env->app(QStringLiteral("image.bin")))));
        sender->takeCheckAnswer(answer(2, 0));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first(), (QVariantList{2, true}));
        QCOMPARE(sender->state(), McuFirmwareSender::State::Idle);
        QCOMPARE(sender->imageOf(), 0);

        const int before = sent.size();
        sender->takeBlockAnswer(answer(2, 0));
        sender->takeCheckAnswer(answer(2, 0));
        env->steppedClock().advance(20000);
        QCOMPARE(sent.size(), before);
        QCOMPARE(finished.size(), 1);
    }

    // A refused block is sent again from the offset the answer names, three times in a row; the fourth refusal
    // gives up. Each answer time-out resends the last block after 5 s; the fourth one gives up.
    void refusalsAndTimeouts_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("refusals") << true;
        QTest::newRow("time-outs") << false;
    }
    void refusalsAndTimeouts()
    {
        QFETCH(bool, refuse);
        QVERIFY(sender->loadImage(1, imageFile(8196)));
        QSignalSpy finished(sender.get(), &McuFirmwareSender::finished);
        sender->start(1);
        sender->takeBlockAnswer(answer(1, 0, 0));
        QCOMPARE(offsetOf(sent.last().second), 512);
        for (int round = 1; round <= 3; ++round) {
            if (refuse)
                sender->takeBlockAnswer(answer(1, -1, 1));
            else
                env->steppedClock().advance(5000);
            QCOMPARE(sent.size(), 2 + round);
            QCOMPARE(offsetOf(sent.last().second), 512);
            QVERIFY(finished.isEmpty());
        }
        if (refuse)
            sender->takeBlockAnswer(answer(1, -1, 1));
        else
            env->steppedClock().advance(5000);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first(), (QVariantList{1, false}));
        QCOMPARE(sent.size(), 5);
        QCOMPARE(sender->imageOf(), 0);
    }

    // An image outside the accepted sizes is not kept, and nothing is sent for it.
    void imageRefused()
    {
        QVERIFY(!sender->loadImage(1, imageFile(8195)));
        QCOMPARE(sender->imageOf(), 0);
        sender->start(1);
        QVERIFY(sent.isEmpty());
        QCOMPARE(sender->state(), McuFirmwareSender::State::Idle);
    }
};

VETPCR_TEST_MAIN(TestMcuFirmwareSender)
#include "tst_mcufirmwaresender.moc"
