#include "McuFirmwareSender.h"

#include "McuImage.h"
#include "platform/Clock.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "upgrade/Logging.h"

#include <QDebug>

namespace {
const int AnswerTimeoutMs = 5000;
const int TimeoutsTolerated = 2; // the third time-out is resent too; the fourth ends the upgrade
// Refusals of the whole upgrade, blocks and verification together: each is answered by a resend up to three
// times, the fourth ends the upgrade. A block the controller keeps refusing (or an image it keeps failing to
// verify) would otherwise keep the screen locked for ever; no acceptance, stray or late, gives any back.
const int RefusalsTolerated = 3;
// Sends of the whole upgrade: on average four per block and for the verification (once, and the three resends a
// limit allows). The limits above keep an upgrade below it; whatever the answers, it ends there.
const int AttemptsPerItem = 4;
const int AnswerSize = 11;       // the frame around a controller number and a status
} // namespace

McuFirmwareSender::McuFirmwareSender(QObject *parent)
    : QObject(parent), m_timer1(new ClockTimer(this)), m_timer2(new ClockTimer(this))
{
    connect(m_timer1, &ClockTimer::timeout, this, [this] { answerTimedOut(1); });
    connect(m_timer2, &ClockTimer::timeout, this, [this] { answerTimedOut(2); });
}

void McuFirmwareSender::newVisit()
{
    m_offset = 0;
    m_timeouts1 = 0;
    m_timeouts2 = 0;
}

bool McuFirmwareSender::loadImage(int mcu, const QString &path)
{
    const int number = mcu == 1 ? 1 : 2;
    QByteArray image;
    const McuImage::Read read = McuImage::read(path, &image);
    m_image = image;
    m_imageOf = read == McuImage::Read::Ok ? number : 0;
    if (read != McuImage::Read::Ok)
        qCDebug(lcUpgrade) << "mcu image refused:" << path << (read == McuImage::Read::OutOfRange ? "size" : "unreadable");
    else
        qCDebug(lcUpgrade) << "mcu image" << number << "size:" << int(m_image.size());
    return read == McuImage::Read::Ok;
}

void McuFirmwareSender::start(int mcu)
{
    m_refusals = 0;
    m_attempts = 0;
    sendBlock(mcu);
}

bool McuFirmwareSender::attemptAllowed(int mcu)
{
    const int items = int((m_image.size() + McuImage::BlockSize - 1) / McuImage::BlockSize) + 1;
    if (++m_attempts <= AttemptsPerItem * items)
        return true;
    qCDebug(lcUpgrade) << "mcu" << mcu << "sent" << m_attempts - 1 << "frames without getting through; upgrade ended";
    end(mcu, false);
    return false;
}

void McuFirmwareSender::sendBlock(int mcu)
{
    m_state = State::SendingBlocks;
    if (m_imageOf != mcu) {
        m_state = State::Idle;
        qCDebug(lcUpgrade) << "no image of mcu" << mcu << "held; no block sent";
        return;
    }
    if (!attemptAllowed(mcu))
        return;
    const QByteArray params = McuImage::blockParams(quint8(mcu), m_image, m_offset);
    // The answer of this block carries its number (low 8 bits) as its sequence.
    m_sentBlock = quint8(m_offset / McuImage::BlockSize);
    m_offset += McuImage::BlockSize;
    timerOf(mcu)->start(AnswerTimeoutMs);
    emit sendCommand(Cmd_mcuUpgradeData, params);
}

void McuFirmwareSender::sendCheck(int mcu)
{
    m_state = State::Verifying;
    if (m_imageOf != mcu) {
        qCDebug(lcUpgrade) << "no image of mcu" << mcu << "held; no verification sent";
        return;
    }
    if (!attemptAllowed(mcu))
        return;
    timerOf(mcu)->start(AnswerTimeoutMs);
    emit sendCommand(Cmd_mcuUpgradeCheck, McuImage::checkParams(quint8(mcu), m_image));
}

int McuFirmwareSender::answerStatus(const QByteArray &frame)
{
    qCDebug(lcUpgrade) << "data: " << frame.toHex(' ');
    return frame.size() > 8 ? int(qint8(frame.at(8))) : -1;
}

void McuFirmwareSender::takeBlockAnswer(const QByteArray &frame)
{
    // A frame too short to carry a controller number and a status says nothing of a block.
    if (frame.size() < AnswerSize) {
        qCDebug(lcUpgrade) << "short block answer ignored:" << frame.toHex(' ');
        return;
    }
    const int mcu = quint8(frame.at(7)) == 1 ? 1 : 2;
    const int status = answerStatus(frame);
    // No image of that controller is being sent: there is nothing to go on with.
    if (m_imageOf != mcu) {
        qCDebug(lcUpgrade) << "block answer of mcu" << mcu << "ignored, no image held";
        return;
    }
    // While the verification is out, a block answer answers nothing that was asked.
    if (m_state != State::SendingBlocks) {
        qCDebug(lcUpgrade) << "stray block answer ignored while verifying";
        return;
    }
    if (status != 0) {
        const int offset = quint8(frame.at(5)) * McuImage::BlockSize;
        // No block of the image lies there: the answer names a block that was never sent. The time-out resends the
        // last one.
        if (offset >= m_image.size()) {
            qCDebug(lcUpgrade) << "refusal of a block outside the image ignored, offset" << offset;
            return;
        }
        if (refusedTooOften(mcu))
            return;
        m_offset = offset;
        sendBlock(mcu);
        return;
    }
    // Only the acceptance of the block last sent moves on: a late one (of a block sent before) would skip a block.
    if (quint8(frame.at(5)) != m_sentBlock) {
        qCDebug(lcUpgrade) << "acceptance of block" << quint8(frame.at(5)) << "ignored, block" << m_sentBlock << "is out";
        return;
    }
    if (m_offset >= m_image.size()) {
        emit blocksDone(mcu);
        sendCheck(mcu);
        return;
    }
    sendBlock(mcu);
}

void McuFirmwareSender::takeCheckAnswer(const QByteArray &frame)
{
    if (frame.size() < AnswerSize) {
        qCDebug(lcUpgrade) << "short verification answer ignored:" << frame.toHex(' ');
        return;
    }
    const int mcu = quint8(frame.at(7));
    if ((mcu != 1 && mcu != 2) || m_imageOf != mcu) {
        qCDebug(lcUpgrade) << "verification answer of mcu" << mcu << "ignored";
        return;
    }
    // No verification is out while blocks are: an acceptance now would report an image as verified that was not.
    if (m_state != State::Verifying) {
        qCDebug(lcUpgrade) << "stray verification answer ignored while sending blocks";
        return;
    }
    if (answerStatus(frame) != 0) {
        if (!refusedTooOften(mcu))
            sendCheck(mcu);
        return;
    }
    end(mcu, true);
}

bool McuFirmwareSender::refusedTooOften(int mcu)
{
    if (++m_refusals <= RefusalsTolerated)
        return false;
    qCDebug(lcUpgrade) << "mcu" << mcu << "refused" << m_refusals << "times; upgrade ended";
    end(mcu, false);
    return true;
}

void McuFirmwareSender::answerTimedOut(int mcu)
{
    quint8 &count = mcu == 1 ? m_timeouts1 : m_timeouts2;
    qCDebug(lcUpgrade) << "mcu" << mcu << "answer time-out, count" << count;
    if (count > TimeoutsTolerated) {
        count = 0;
        end(mcu, false);
        return;
    }
    ++count;
    m_offset = qMax(0, m_offset - McuImage::BlockSize);
    if (m_state == State::Verifying)
        sendCheck(mcu);
    else
        sendBlock(mcu);
}

void McuFirmwareSender::end(int mcu, bool verified)
{
    timerOf(mcu)->stop();
    // Forgotten at every end: a late or stray answer then finds no image to go on with and cannot start the
    // upgrade again.
    m_image.clear();
    m_imageOf = 0;
    m_state = State::Idle;
    m_offset = 0;
    m_refusals = 0;
    m_attempts = 0;
    emit finished(mcu, verified);
}
