// A 64 MiB upgrade package (a 60 MiB root-file-system archive of random bytes and the small components) on its way
// through the device: signature, member list, unpack by tar, recognition and every digest of the check. The package
// is made on disk by tar and the maker's signing script, so the process never holds it; the heap is sampled while
// the device's steps run, to show that none of them copies the package into memory.
#include "BenchTools.h"
#include "TestEnv.h"

#include "core/SignatureVerify.h"
#include "upgrade/PackageCheck.h"
#include "upgrade/UpgradePackage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <thread>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Drops every Qt message. It is installed only around the measured steps, so that printing
// messages adds nothing to their times.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Writes size random bytes to path in blocks; its SHA-1.
QString writeRandom(const QString &path, qint64 size, quint32 seed)
{
    // The same seed gives the same bytes on each run; the caller passes a different one for each
    // part, so no two parts share their contents.
    QRandomGenerator rng(seed);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray block(MiB, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 n = qMin<qint64>(left, block.size());
        // The whole block is refilled even when only its start is used: a part of 1536 KiB takes n
        // = 1 MiB, then n = 512 KiB. The file and the hash both get exactly n bytes, so the digest
        // matches what was written.
        rng.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        f.write(block.constData(), n);
        hash.addData(QByteArrayView(block.constData(), n));
        left -= n;
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Sums the bytes in use in malloc's arenas and the bytes of blocks that malloc maps on their own.
// The second term matters here, because a buffer as large as the package would be such a block. A
// file mapped directly does not go through malloc and is not counted.
qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// Reads the kernel's high-water mark of resident memory. A line such as "VmHWM:   12345 kB" loses
// its six-character label, is trimmed and split at the blank, giving 12345. The result is -1 if
// the file cannot be opened or has no such line.
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The largest heap seen by a thread that samples it every millisecond while it lives.
class HeapSampler
{
public:
    // The base is taken before the thread exists and the peak starts equal to it, so growth()
    // cannot be negative. The thread starts in the body, when all the members it reads are already
    // initialised.
    HeapSampler() : m_base(heapInUse()), m_peak(m_base)
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                const qint64 now = heapInUse();
                // Only this thread writes m_peak after construction, so a separate load and store
                // are enough. A rise and fall between two samples goes unseen.
                if (now > m_peak.load())
                    m_peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~HeapSampler() { stop(); }
    // May be called more than once: after the first join the thread is no longer joinable, so the
    // destructor's call does nothing further. Once it returns, the peak is final.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 growth() const { return m_peak.load() - m_base; }

private:
    // Must stay declared before m_peak, which is initialised from it.
    qint64 m_base;
    std::atomic<qint64> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

class BenchUpgradePackage : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void cleanupTestCase() { env.reset(); }

    // Builds, packs and signs the package first, then times the steps, and judges and prints the
    // outcomes only after the measuring has ended.
    void package()
    {
        QTemporaryDir work;
        const QString stage = work.filePath(QStringLiteral("stage"));
        const QString folder = stage + QStringLiteral("/re8_rore_vid");
        QVERIFY(QDir().mkpath(folder));
        // A null versionKey or digestKey means that package_info.ini gets no such entry for the
        // part.
        struct Part
        {
            const char *name;
            qint64 size;
            const char *versionKey;
            const char *digestKey;
        };
        // The sizes add up to 63.5 MiB for the three large parts and 754 KiB for the rest, about
        // 64.2 MiB before tar adds its headers.
        const Part parts[] = {
            {"rootfs_opt_v1.0.1", 60 * MiB, "ROOTFS_VERSION", "ROOTFS_SHA1SUM"},
            {"app_v1.0.1", 2 * MiB, "APPFS_VERSION", "APPFS_SHA1SUM"},
            {"kernel_system_v1.0.1", 1536 * 1024, "LINUX_VERSION", "LINUX_SHA1SUM"},
            {"board_dtb", 40 * 1024, nullptr, "DTB_SHA1SUM"},
            {"u-boot_v1.0.1", 400 * 1024, "UBOOT_VERSION", "UBOOT_SHA1SUM"},
            {"time1.bin", 4 * 1024, "TIMINGFS_VERSION", "TIMINGFS_SHA1SUM"},
            {"Ostlin_zh.qm", 50 * 1024, nullptr, nullptr},
            {"Ostlin_en.qm", 50 * 1024, nullptr, nullptr},
            {"Ostlin_sp.qm", 50 * 1024, nullptr, nullptr},
            {"Ostlin_jp.qm", 50 * 1024, nullptr, nullptr},
            {"Ostlin_por.qm", 50 * 1024, nullptr, nullptr},
            {"Ostlin_zh_jt.qm", 50 * 1024, nullptr, nullptr},
            {"sysUpdate", 10 * 1024, nullptr, nullptr},
        };
        {
            // The inner block matters: QSettings writes its file at the latest when it is
            // destroyed, so the record is complete on disk before tar reads the folder.
            QSettings record(folder + QStringLiteral("/package_info.ini"), QSettings::IniFormat);
            quint32 seed = 1;
            for (const Part &p : parts) {
                const QString sha1 = writeRandom(folder + QLatin1Char('/') + QLatin1String(p.name), p.size, seed++);
                QVERIFY(!sha1.isEmpty());
                if (p.versionKey)
                    record.setValue(QStringLiteral("VERSION/") + QLatin1String(p.versionKey), QStringLiteral("1.0.1"));
                if (p.digestKey)
                    record.setValue(QStringLiteral("CHECKSUM/") + QLatin1String(p.digestKey), sha1);
            }
        }
        QVERIFY(QDir().mkpath(QFileInfo(SignatureVerify::makerKeyFile()).path()));
        const QString archive = work.filePath(QStringLiteral("package.tar"));
        const QString privateKey = work.filePath(QStringLiteral("maker.pem"));
        // With -C the member names start at re8_rore_vid/ and do not carry the path of the
        // temporary folder.
        QVERIFY(BenchTools::runTool(QStringLiteral("tar"), {QStringLiteral("-cf"), archive, QStringLiteral("-C"), stage,
                                                            QStringLiteral("re8_rore_vid")}));
        QVERIFY(BenchTools::runTool(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                                                QStringLiteral("ED25519"), QStringLiteral("-out"),
                                                                privateKey}));
        // The public half goes to the path that SignatureVerify names for the maker's key, so it
        // belongs to the private key that signs the package just below.
        QVERIFY(BenchTools::runTool(QStringLiteral("openssl"),
                                    {QStringLiteral("pkey"), QStringLiteral("-in"), privateKey, QStringLiteral("-pubout"),
                                     QStringLiteral("-out"), SignatureVerify::makerKeyFile()}));
        QVERIFY(BenchTools::runTool(QStringLiteral(VETPCR_SOURCE_DIR "/scripts/sign-package"),
                                    {privateKey, archive, UpgradePackage::packageFile()}));
        QVERIFY(QFile::remove(archive));
        QDir().mkpath(UpgradePackage::unpackFolder());
        std::printf("package: %.1f MiB\n", QFileInfo(UpgradePackage::packageFile()).size() / double(MiB));

        // No QVERIFY may stand between here and the restoring call: a failing one returns from the
        // function at once and would leave this handler installed. The outcomes are therefore kept
        // in variables until then.
        qInstallMessageHandler(quiet);
        // The parts of the device's unpack on their own, for the record.
        QElapsedTimer step;
        step.start();
        qint64 archiveSize = 0;
        QString why;
        // Has to run before listMembers(), which is given the archiveSize passed to this call.
        const bool verified = UpgradePackage::verify(UpgradePackage::packageFile(), &archiveSize, &why);
        const double verifyMs = BenchTools::msSince(step);
        step.restart();
        const UpgradePackage::Listing listing = UpgradePackage::listMembers(UpgradePackage::packageFile(), archiveSize);
        const double listMs = BenchTools::msSince(step);

        // The device's way, measured whole: the unpack (signature, members, tar) and the check. The peak resident
        // set from here on counts the package's mapped pages too; the heap is sampled apart.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 here makes Linux reset the peak resident mark to the present value; otherwise
        // peakRssKb() would also cover building the package. If the file does not open, the mark
        // is not reset.
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        // QFile buffers the write, so closing it is what delivers the reset before the measured
        // steps begin.
        clear.close();
        // Created after the separate steps, so whatever they still hold, such as the listing,
        // belongs to the base and not to the growth.
        HeapSampler heap;
        QElapsedTimer total;
        total.start();
        step.restart();
        const bool unpacked = UpgradePackage::unpack(UpgradePackage::packageFile(), UpgradePackage::unpackFolder(), &why);
        const double unpackMs = BenchTools::msSince(step);
        step.restart();
        // The versions recognised here are an input of checkfirmware(), so the order is fixed, and
        // checkMs covers both calls.
        const PackageCheck::Recognition found = PackageCheck::studyOtafiles(UpgradePackage::packageFolder());
        const PackageCheck::CheckResult result = PackageCheck::checkfirmware(
            UpgradePackage::packageFolder(), PackageCheck::installedRecord(), found.versions);
        const double checkMs = BenchTools::msSince(step);
        const double totalMs = BenchTools::msSince(total);
        // Ends the sampling before the report, so the growth printed and the growth judged below
        // are the same figure.
        heap.stop();
        qInstallMessageHandler(nullptr);

        QVERIFY2(verified, qPrintable(why));
        QVERIFY2(listing.ok, qPrintable(listing.why));
        QVERIFY2(unpacked, qPrintable(why));
        QVERIFY(!found.moveFailed);
        QCOMPARE(result.failures, 0);
        // These five flags match the five table rows that have a version key; board_dtb has only a
        // digest.
        QVERIFY(result.accepted.rootfs && result.accepted.app && result.accepted.kernel && result.accepted.uboot
                && result.accepted.timing);

        std::printf("alone: verify the signature (mapped):  %8.1f ms\n", verifyMs);
        std::printf("alone: list %lld members from headers:  %8.1f ms\n", qlonglong(listing.members.size()), listMs);
        std::printf("unpack (verify, list, tar):            %8.1f ms\n", unpackMs);
        std::printf("recognise and check (every digest):    %8.1f ms\n", checkMs);
        // The bar is only printed; a slower run does not fail the test.
        std::printf("total of the device's way:             %8.1f ms (bar 2000 ms)\n", totalMs);
        std::printf("heap growth at its peak:               %8.1f MiB (package %.1f MiB)\n", heap.growth() / double(MiB),
                    QFileInfo(UpgradePackage::packageFile()).size() / double(MiB));
        std::printf("peak resident set (mapped pages too):  %8.1f MiB\n", peakRssKb() / 1024.0);
        // A quarter of the package's nominal 64 MiB: ordinary working buffers fit below it, while
        // a heap copy of the 60 MiB root file system alone would exceed it.
        QVERIFY2(heap.growth() < 16 * MiB, "the package was copied onto the heap");
    }
};

QTEST_MAIN(BenchUpgradePackage)
#include "bench_upgradepackage.moc"
