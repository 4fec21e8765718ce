// The controller firmware upgrade: DeviceInfoWidget's blocks, verification, answers and answer time-outs.
//
// GUI thread. The controller link frames the commands (and puts the block number into a block's sequence byte);
// its answers arrive as events 31 and 32 through the main window. Answer frames: byte 5 the sequence, byte 7 the
// controller, byte 8 the status (signed, 0 accepted).

#include "DeviceInfoWidget.h"

#include "ui_DeviceInfoWidget.h"

#include "McuImage.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "platform/Clock.h"

#include <QDebug>
#include <QFileInfo>

namespace {
const int AnswerTimeoutMs = 5000;
const int TimeoutsTolerated = 2; // the third time-out is resent too; the fourth ends the upgrade
// Refusals in a row of the same block or of the verification: resent up to three times, the fourth ends the
// upgrade. A block the controller keeps refusing (or an image it keeps failing to verify) would otherwise keep the
// screen locked for ever.
const int RefusalsTolerated = 3;
const int AnswerSize = 11;       // the frame around a controller number and a status
} // namespace

bool DeviceInfoWidget::getmcufileinfo(int mcu)
{
    const int number = mcu == 1 ? 1 : 2;
    const QString path = staged(number == 1 ? QStringLiteral("mcu_update.bin") : QStringLiteral("mcu_update2.bin"));
    QByteArray image;
    const McuImage::Read read = McuImage::read(path, &image);
    m_mcuImage = image;
    m_mcuImageOf = read == McuImage::Read::Ok ? number : 0;
    m_mcuFileSize = int(m_mcuImage.size());
    if (read != McuImage::Read::Ok)
        qDebug() << "mcu image refused:" << path << (read == McuImage::Read::OutOfRange ? "size" : "unreadable");
    else
        qDebug() << "mcu image" << number << "size:" << m_mcuFileSize;
    return read == McuImage::Read::Ok;
}

void DeviceInfoWidget::mcu_Upgrade() { sendMcuBlock(1); }

void DeviceInfoWidget::mcu_Upgrade2() { sendMcuBlock(2); }

void DeviceInfoWidget::sendMcuBlock(int mcu)
{
    m_mcuChecking = false;
    if (m_mcuImageOf != mcu) {
        qDebug() << "no image of mcu" << mcu << "held; no block sent";
        return;
    }
    const QByteArray params = McuImage::blockParams(quint8(mcu), m_mcuImage, m_mcuOffset);
    m_mcuOffset += McuImage::BlockSize;
    mcuTimer(mcu)->start(AnswerTimeoutMs);
    emit sendCmd(Cmd_mcuUpgradeData, params);
}

void DeviceInfoWidget::mcu_Upgrade_check(int mcu)
{
    m_mcuChecking = true;
    if (m_mcuImageOf != mcu) {
        qDebug() << "no image of mcu" << mcu << "held; no verification sent";
        return;
    }
    mcuTimer(mcu)->start(AnswerTimeoutMs);
    emit sendCmd(Cmd_mcuUpgradeCheck, McuImage::checkParams(quint8(mcu), m_mcuImage));
}

int DeviceInfoWidget::dealCmdResult(QByteArray frame)
{
    qDebug() << "data: " << frame.toHex(' ');
    return frame.size() > 8 ? int(qint8(frame.at(8))) : -1;
}

bool DeviceInfoWidget::isExist(const QString &path) { return QFileInfo::exists(path); }

void DeviceInfoWidget::mcuBlockAnswer(const QByteArray &frame)
{
    // A frame too short to carry a controller number and a status says nothing of a block.
    if (frame.size() < AnswerSize) {
        qDebug() << "short block answer ignored:" << frame.toHex(' ');
        return;
    }
    const int mcu = quint8(frame.at(7)) == 1 ? 1 : 2;
    const int status = dealCmdResult(frame);
    // No image of that controller is being sent: there is nothing to go on with.
    if (m_mcuImageOf != mcu) {
        qDebug() << "block answer of mcu" << mcu << "ignored, no image held";
        return;
    }
    if (status != 0) {
        const int offset = quint8(frame.at(5)) * McuImage::BlockSize;
        // No block of the image lies there: the answer names a block that was never sent. The time-out resends the
        // last one.
        if (offset >= m_mcuImage.size()) {
            qDebug() << "refusal of a block outside the image ignored, offset" << offset;
            return;
        }
        if (refusedTooOften(mcu))
            return;
        m_mcuOffset = offset;
        sendMcuBlock(mcu);
        return;
    }
    m_mcuRefusals = 0;
    if (m_mcuOffset >= m_mcuFileSize) {
        ui->upgradeBar->setFormat(mcu == 1 ? tr("主MCU升級完成！校驗數據中...") : tr("次MCU升級完成！校驗數據中..."));
        mcu_Upgrade_check(mcu);
        return;
    }
    sendMcuBlock(mcu);
}

void DeviceInfoWidget::mcuCheckAnswer(const QByteArray &frame)
{
    if (frame.size() < AnswerSize) {
        qDebug() << "short verification answer ignored:" << frame.toHex(' ');
        return;
    }
    const int mcu = quint8(frame.at(7));
    if ((mcu != 1 && mcu != 2) || m_mcuImageOf != mcu) {
        qDebug() << "verification answer of mcu" << mcu << "ignored";
        return;
    }
    if (dealCmdResult(frame) != 0) {
        if (!refusedTooOften(mcu))
            mcu_Upgrade_check(mcu);
        return;
    }
    mcuEnd(mcuTimer(mcu), mcu == 1 ? tr("MCU升級完成！") : tr("次MCU升級完成！"));
}

bool DeviceInfoWidget::refusedTooOften(int mcu)
{
    if (++m_mcuRefusals <= RefusalsTolerated)
        return false;
    qDebug() << "mcu" << mcu << "refused" << m_mcuRefusals << "times in a row; upgrade ended";
    mcuEnd(mcuTimer(mcu), tr("通信錯誤！"));
    return true;
}

void DeviceInfoWidget::timerHandle() { mcuTimeout(1); }

void DeviceInfoWidget::timerHandle2() { mcuTimeout(2); }

void DeviceInfoWidget::mcuTimeout(int mcu)
{
    quint8 &count = mcu == 1 ? m_mcuRetry1 : m_mcuRetry2;
    qDebug() << "mcu" << mcu << "answer time-out, count" << count;
    if (count > TimeoutsTolerated) {
        count = 0;
        mcuEnd(mcuTimer(mcu), tr("通信錯誤！"));
        return;
    }
    ++count;
    m_mcuOffset = qMax(0, m_mcuOffset - McuImage::BlockSize);
    if (m_mcuChecking)
        mcu_Upgrade_check(mcu);
    else
        sendMcuBlock(mcu);
}

void DeviceInfoWidget::mcuEnd(ClockTimer *timer, const QString &text)
{
    timer->stop();
    // Forgotten at every end: a late or stray answer then finds no image to go on with and cannot start the
    // upgrade again.
    m_mcuImage.clear();
    m_mcuImageOf = 0;
    m_mcuChecking = false;
    m_mcuOffset = 0;
    m_mcuRefusals = 0;
    m_progressTimer->stop();
    ui->upgradeBar->setRange(0, 2);
    ui->upgradeBar->setValue(2);
    ui->upgradeBar->setFormat(text);
    if (m_busy == Busy::Flashing)
        m_busy = Busy::None;
    lockNavigation(false);
}

ClockTimer *DeviceInfoWidget::mcuTimer(int mcu) const { return mcu == 1 ? m_mcuTimer1 : m_mcuTimer2; }

void DeviceInfoWidget::startMcuUpgrade(int mcu)
{
    onProgressBar(100, mcu == 1 ? tr("升级MCU") : tr("升级次MCU"));
    if (!getmcufileinfo(mcu)) {
        // Refused before any block goes out: a block of a wrong image would leave the controller without firmware.
        const QString text = tr("MCU固件文件錯誤！");
        onProgressBarStop(text);
        lockNavigation(false);
        tell(text);
        return;
    }
    m_busy = Busy::Flashing;
    m_mcuRefusals = 0;
    if (mcu == 1)
        mcu_Upgrade();
    else
        mcu_Upgrade2();
}
