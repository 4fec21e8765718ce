/*
 * Plays the instrument's controller at the far end of a serial line. Bytes enter through
 * receive(), each frame found goes to handleFrame(), and answers leave through reply() as send
 * signals: an acknowledgement first, then for some commands a result, at once or after a timer.
 * Flash blocks stay in m_flash until a verification command reads them back. SimControllerPty puts
 * all this behind a pseudo-terminal, with readMaster() feeding receive() and send going to
 * writeMaster(). Faults, silences, refusals and canned answers set beforehand change the replies.
 */
#include "SimController.h"

#include "platform/Clock.h"
#include "sim/Logging.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
const QSet<int> &knownCommands()
{
    static const QSet<int> known = {0x78, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
                                    0x90, 0x92, 0x93, 0x94, 0x95, 0x96, 0x98, 0x99, 0xEE};
    return known;
}
} // namespace

SimController::SimController(QObject *parent) : QObject(parent) {}

void SimController::setAnswer(unsigned char cmd, const QByteArray &params)
{
    // Empty parameters withdraw the canned answer, and the built-in handling applies again.
    if (params.isEmpty())
        m_answers.remove(cmd);
    else
        m_answers.insert(cmd, params);
}

void SimController::receive(const QByteArray &bytes)
{
    // A failed check gets no reply here; it is only remembered and shows up in the next program
    // result, see finishProgram().
    m_reader.serialPortProc(
        bytes, m_buffer, [this](const QByteArray &frame) { handleFrame(frame); }, [this] { m_checkFailed = true; });
}

void SimController::handleFrame(const QByteArray &frame)
{
    m_taken << frame;
    const quint8 type = quint8(frame.at(4));
    const quint8 seq = quint8(frame.at(5));
    const quint8 cmd = quint8(frame.at(6));
    // Seven bytes stand before the parameters and two after them, so a 12-byte frame carries
    // three.
    const QByteArray params = frame.mid(7, frame.size() - 9);
    if (type != Frame::Command) {
        reply(Frame::Acknowledge, seq, cmd, QByteArray(1, char(1)));
        return;
    }
    // The count is per command: at 2, two such commands get not even an acknowledgement and the
    // third is answered. The swallowed frames are still in m_taken.
    if (m_silent.value(cmd) > 0) {
        --m_silent[cmd];
        return;
    }
    const bool known = knownCommands().contains(cmd);
    // A code set as a fault wins over the computed one. Even when it is 0, an unknown command gets
    // no result.
    const int code = m_faults.ackCode >= 0 ? m_faults.ackCode : (known ? 0 : 3);
    reply(Frame::Acknowledge, seq, cmd, QByteArray(1, char(code)));
    if (!known || code != 0)
        return;

    // A canned answer replaces the built-in handling entirely: with one for 0x98 no block is
    // stored, and with one for 0x93 no timer starts and the result comes at once.
    if (m_answers.contains(cmd)) {
        reply(Frame::Result, seq, cmd, m_answers.value(cmd));
        return;
    }
    // A missing parameter reads as 0, so a short command cannot index past the end.
    const auto param = [&params](int i) { return i < params.size() ? params.at(i) : '\0'; };
    switch (cmd) {
    case 0x81: // firmware version
        reply(Frame::Result, seq, cmd, QByteArray(1, char(0x01)));
        break;
    case 0x84: // switch test: status 0
    case 0x92: // stopped
    case 0xEE: // gain set: 0 for success
        reply(Frame::Result, seq, cmd, QByteArray(1, '\0'));
        break;
    case 0x95: { // ADC test: a 16-bit reading that follows the test value
        // A test value of 200 gives 3200, which is 0x0C80 and goes out as 0x0C, 0x80.
        const int reading = quint8(param(1)) * 16;
        QByteArray value;
        value.append(char(reading >> 8)).append(char(reading & 0xFF));
        reply(Frame::Result, seq, cmd, value);
        break;
    }
    case 0x98: // firmware block: controller number, status
        reply(Frame::Result, seq, cmd, flashBlock(params));
        break;
    case 0x99: // firmware verification: controller number, status
        reply(Frame::Result, seq, cmd, flashCheck(params));
        break;
    case 0x93: { // a program's running time, in tenths of a second
        // Three bytes, highest first: 0x00, 0x01, 0x2C make 300 tenths, so the timer runs for
        // 30000 ms.
        const qint64 tenths = (qint64(quint8(param(0))) << 16) | (quint8(param(1)) << 8) | quint8(param(2));
        auto *timer = new ClockTimer(this);
        timer->setSingleShot(true);
        // Each program has its own timer and keeps its own sequence number, so the late result
        // still matches its command. deleteLater() is used because the slot runs inside the
        // timer's own signal.
        connect(timer, &ClockTimer::timeout, this, [this, timer, seq] {
            timer->deleteLater();
            finishProgram(seq);
        });
        timer->start(tenths * 100);
        break;
    }
    // Known commands without a case, such as 0x80, end with their acknowledgement.
    default:
        break;
    }
}

// The key holds the controller number above a 16-bit offset: controller 1 and offset 0x0400 give
// 0x10400. flashBlock() must build it the same way.
void SimController::refuseBlockOnce(int mcu, int offset, qint8 status) { m_refusedBlocks.insert(mcu << 16 | offset, status); }

void SimController::refuseCheckOnce(int mcu, qint8 status) { m_refusedChecks.insert(mcu, status); }

QByteArray SimController::flashBlock(const QByteArray &params)
{
    const int mcu = params.isEmpty() ? 0 : quint8(params.at(0));
    QByteArray answer(1, char(mcu));
    if (params.size() < 3) {
        answer.append(char(1));
        return answer;
    }
    const int offset = (quint8(params.at(1)) << 8) | quint8(params.at(2));
    const int key = mcu << 16 | offset;
    // take() uses the refusal up and the block is not stored, so sending the same block again
    // succeeds.
    if (m_refusedBlocks.contains(key)) {
        answer.append(char(m_refusedBlocks.take(key)));
        return answer;
    }
    m_flash[mcu].insert(offset, params.mid(3));
    answer.append('\0');
    return answer;
}

// Joins the blocks from offset 0; each must start exactly where the one before ended, and a gap
// gives an empty array. Two 1024-byte blocks at 0 and 1024 with size 1500 are joined to 2048 bytes
// and cut to 1500.
QByteArray SimController::flashImage(int mcu, int size) const
{
    const QMap<int, QByteArray> blocks = m_flash.value(mcu);
    QByteArray image;
    while (image.size() < size) {
        const QByteArray block = blocks.value(int(image.size()));
        if (block.isEmpty())
            return QByteArray();
        image.append(block);
    }
    return image.left(size);
}

QByteArray SimController::flashCheck(const QByteArray &params)
{
    const int mcu = params.isEmpty() ? 0 : quint8(params.at(0));
    QByteArray answer(1, char(mcu));
    if (m_refusedChecks.contains(mcu)) {
        answer.append(char(m_refusedChecks.take(mcu)));
        return answer;
    }
    // Eleven bytes are needed: controller number, four image bytes, two of size and four of byte
    // sum, the numbers highest byte first.
    bool good = params.size() >= 11;
    if (good) {
        const int size = (quint8(params.at(5)) << 8) | quint8(params.at(6));
        const QByteArray image = flashImage(mcu, size);
        quint32 sum = 0;
        for (const char c : image)
            sum += quint8(c);
        const quint32 told = (quint32(quint8(params.at(7))) << 24) | (quint32(quint8(params.at(8))) << 16)
                             | (quint32(quint8(params.at(9))) << 8) | quint32(quint8(params.at(10)));
        // The minimum of 8196 makes index 8195 valid for the loop below, which compares parameters
        // 1 to 4 with image bytes 8195 down to 8192. When this test fails, the loop does not run
        // and the image is not indexed.
        good = size >= 8196 && image.size() == size && sum == told;
        for (int i = 0; good && i < 4; ++i)
            good = params.at(1 + i) == image.at(8195 - i);
    }
    answer.append(char(good ? 0 : 1));
    return answer;
}

void SimController::finishProgram(unsigned char seq)
{
    // 2 reports a check failure at any time since the last program ended, 1 reports none. The flag
    // is cleared only here, so each failure counts against one program.
    reply(Frame::Result, seq, 0x93, QByteArray(1, char(m_checkFailed ? 2 : 1)));
    m_checkFailed = false;
}

void SimController::reply(unsigned char type, unsigned char seq, unsigned char cmd, const QByteArray &params)
{
    // Only the answers are dropped: commands still take effect, and flash blocks are still stored.
    if (m_faults.silent)
        return;
    QByteArray bytes = Frame::build(Frame::ToHost, type, seq, cmd, params);
    // The byte before the last becomes its successor modulo 8, 3 turning into 4 and 7 into 0, so
    // it always differs from the built one.
    if (m_faults.badCheck)
        bytes[bytes.size() - 2] = char((quint8(bytes.at(bytes.size() - 2)) + 1) & 7);
    bytes.prepend(m_faults.noise);
    const int pieces = qBound(1, m_faults.splitInto, int(bytes.size()));
    // Rounded up, so there are never more pieces than asked for, but sometimes fewer: 10 bytes in
    // 4 go as 3, 3, 3, 1, while 10 in 6 go as five pairs.
    const int step = (bytes.size() + pieces - 1) / pieces;
    for (int from = 0; from < bytes.size(); from += step)
        emit send(bytes.mid(from, step));
}

// ---- behind a pty ----

SimControllerPty *SimControllerPty::start(const QString &linkPath, QObject *parent)
{
    // An outside peer may stand at the path: leave it alone. A link to nothing is what a run ended by a signal
    // leaves behind (its pty went with it): take its place.
    const QFileInfo at(linkPath);
    // exists() follows a link, so a link to nothing passes here and is caught by isSymLink()
    // below.
    if (at.exists())
        return nullptr;
    if (at.isSymLink())
        QFile::remove(linkPath);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return nullptr;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        return nullptr;
    }
    const QString slaveName = QString::fromLocal8Bit(::ptsname(master));
    // The slave stays open here so that the master never reads a hang-up while the link has it closed, and raw
    // so that no byte of a frame is taken for a line-discipline character.
    const int slave = ::open(slaveName.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios tio{};
    if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        return nullptr;
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    // The link is made only after the slave is raw, so whoever finds the path opens a line that is
    // already set up.
    QDir().mkpath(QFileInfo(linkPath).absolutePath());
    if (!QFile::link(slaveName, linkPath)) {
        ::close(slave);
        ::close(master);
        return nullptr;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    qCDebug(lcSim) << "simulated controller on" << slaveName << "at" << linkPath;
    // From here the new object owns both descriptors and closes them in its destructor; the
    // failure paths above close them themselves.
    return new SimControllerPty(master, slave, slaveName, linkPath, parent);
}

SimControllerPty::SimControllerPty(int master, int slave, const QString &slaveName, const QString &linkPath,
                                   QObject *parent)
    : QObject(parent), m_master(master), m_slave(slave), m_slaveName(slaveName), m_linkPath(linkPath),
      m_notifier(new QSocketNotifier(master, QSocketNotifier::Read, this)), m_controller(new SimController(this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &SimControllerPty::readMaster);
    connect(m_controller, &SimController::send, this, &SimControllerPty::writeMaster);
}

SimControllerPty::~SimControllerPty()
{
    // The notifier goes before the descriptor it watches is closed, and the link before the pty it
    // points to.
    delete m_notifier;
    QFile::remove(m_linkPath);
    ::close(m_slave);
    ::close(m_master);
}

void SimControllerPty::readMaster()
{
    char chunk[4096];
    // The master is non-blocking: the loop drains it until read() has nothing more to give, and an
    // interrupted read is repeated.
    for (;;) {
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n > 0) {
            m_controller->receive(QByteArray(chunk, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
}

void SimControllerPty::writeMaster(const QByteArray &bytes)
{
    qsizetype done = 0;
    // write() may take only part of the bytes, so done marks where to go on. A full buffer or an
    // interruption leads to another try; any other error drops the rest.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            qCDebug(lcSim) << "simulated controller: write failed" << errno;
            return;
        }
    }
}
