#pragma once

// Upgrade packages made the way a maker makes them: component files in a temporary folder, archived by the real
// tar, signed with a key pair made in the test, the signature and trailer appended. The public half goes where the
// device keeps the maker's key; the private half never leaves the process.

#include "SigningKeys.h"

#include "core/SignatureVerify.h"
#include "upgrade/UpgradePackage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

// Bytes that look like a payload (an image, a file on the stick), the same for the same seed.
inline QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
}

// A POSIX ustar header block with its checksum.
inline QByteArray ustarHeader(const QByteArray &name, char type, qint64 size, const QByteArray &link = QByteArray())
{
    QByteArray h(512, '\0');
    std::memcpy(h.data(), name.constData(), size_t(qMin<qsizetype>(name.size(), 100)));
    std::memcpy(h.data() + 100, "0000644", 7);
    std::memcpy(h.data() + 108, "0000000", 7);
    std::memcpy(h.data() + 116, "0000000", 7);
    const QByteArray octalSize = QByteArray::number(size, 8).rightJustified(11, '0');
    std::memcpy(h.data() + 124, octalSize.constData(), 11);
    std::memcpy(h.data() + 136, "00000000000", 11);
    h[156] = type;
    std::memcpy(h.data() + 157, link.constData(), size_t(qMin<qsizetype>(link.size(), 100)));
    std::memcpy(h.data() + 257, "ustar\0" "00", 8);
    std::memset(h.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (const char c : std::as_const(h))
        sum += uchar(c);
    const QByteArray checksum = QByteArray::number(sum, 8).rightJustified(6, '0');
    std::memcpy(h.data() + 148, checksum.constData(), 6);
    h[154] = '\0';
    return h;
}

// A member with its content, padded to whole blocks.
inline QByteArray ustarMember(const QByteArray &name, const QByteArray &content, char type = '0')
{
    QByteArray m = ustarHeader(name, type, content.size()) + content;
    m.append(QByteArray((512 - content.size() % 512) % 512, '\0'));
    return m;
}

// A pax record: "<length> <key>=<value>\n", its length counting itself.
inline QByteArray paxRecord(const QByteArray &key, const QByteArray &value)
{
    const QByteArray body = ' ' + key + '=' + value + '\n';
    qsizetype length = body.size() + 1;
    while (QByteArray::number(length).size() + body.size() != length)
        ++length;
    return QByteArray::number(length) + body;
}

// A tar archive (with its end blocks) whose first member's extended header is longer than 1 MiB: a comment fills
// it, and the records behind give the member a hidden name and hiddenSize bytes of zeros, while its ustar header
// says "decoy", size 0. GNU tar reads the whole header and unpacks the hidden file.
inline QByteArray paxHeaderPastOneMiB(const QByteArray &hiddenName, qint64 hiddenSize)
{
    const QByteArray records = paxRecord("comment", QByteArray((1 << 20) + 100, 'c'))
                               + paxRecord("size", QByteArray::number(hiddenSize)) + paxRecord("path", hiddenName);
    QByteArray tar = ustarMember("PaxHeaders/decoy", records, 'x');
    tar += ustarHeader("decoy", '0', 0) + QByteArray(hiddenSize, '\0');
    tar.append(QByteArray((512 - hiddenSize % 512) % 512, '\0'));
    return tar + QByteArray(1024, '\0');
}

inline QByteArray bzip2(const QByteArray &data)
{
    QProcess zip;
    zip.start(QStringLiteral("bzip2"), {QStringLiteral("-c")});
    zip.write(data);
    zip.closeWriteChannel();
    zip.waitForFinished(120000);
    return zip.readAllStandardOutput();
}

class PackageBuilder
{
public:
    PackageBuilder() = default;

    // The staging folder: the archive holds what lies under it, by relative name.
    QString stage(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_stage.path() : m_stage.filePath(relative);
    }
    const SigningKey &key() const { return m_key; }

    // A file of the staging folder ("re8_rore_vid/app_v2.0"), folders made as needed.
    void add(const QString &relative, const QByteArray &content)
    {
        const QString path = stage(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
    }

    // A sparse file of the staging folder, size bytes long: holes, and every step bytes (a multiple of 8 KiB) two
    // bytes on both sides of a 4 KiB boundary, so that each of its regions touches two pages.
    bool addSparse(const QString &relative, qint64 size, qint64 step)
    {
        const QString path = stage(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        for (qint64 at = 4095; at + 2 <= size; at += step)
            if (!f.seek(at) || f.write("xy", 2) != 2)
                return false;
        return f.resize(size);
    }

    // The maker's public key where the device looks for it.
    bool installKey() const
    {
        QDir().mkpath(QFileInfo(SignatureVerify::makerKeyFile()).path());
        return m_key.writePublicPem(SignatureVerify::makerKeyFile());
    }

    // Runs tar with these arguments in the staging folder; the archive's bytes, or empty when tar failed.
    QByteArray tar(const QStringList &args) const
    {
        const QString archive = m_work.filePath(QStringLiteral("archive.tar"));
        QFile::remove(archive);
        QProcess p;
        p.setWorkingDirectory(stage());
        p.start(QStringLiteral("tar"), QStringList{QStringLiteral("-cf"), archive} + args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning() << "tar failed:" << args << p.readAllStandardError();
            return QByteArray();
        }
        QFile f(archive);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The archive of the package folder "re8_rore_vid", as a maker makes it.
    QByteArray archive() const { return tar({QStringLiteral("re8_rore_vid")}); }

    // "tar -cjf" of the given folder of the staging area: a root-file-system archive. options go before the rest
    // ("--sparse", "--format=gnu", ...).
    QByteArray bzip2Archive(const QString &folder, const QStringList &options = QStringList()) const
    {
        const QString archive = m_work.filePath(QStringLiteral("rootfs.tar.bz2"));
        QFile::remove(archive);
        QProcess p;
        p.start(QStringLiteral("tar"), options + QStringList{QStringLiteral("-cjf"), archive, QStringLiteral("-C"),
                                                             stage(folder), QStringLiteral(".")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QByteArray();
        QFile f(archive);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QByteArray trailer(quint32 signatureSize)
    {
        QByteArray t(4, '\0');
        qToBigEndian(signatureSize, t.data());
        return t + QByteArray(UpgradePackage::TrailerMarker, UpgradePackage::MarkerSize);
    }
    // The archive signed with the key, the signature and trailer appended.
    static QByteArray sign(const QByteArray &archive, const SigningKey &key)
    {
        const QByteArray signature = key.sign(archive);
        return archive + signature + trailer(quint32(signature.size()));
    }
    QByteArray sign(const QByteArray &archive) const { return sign(archive, m_key); }

    // Writes the bytes as the device's package file ("update.tar" of the app dir).
    static bool put(const QByteArray &package, const QString &path = UpgradePackage::packageFile())
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(package) == package.size();
    }

    static QString sha1(const QByteArray &content)
    {
        return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
    }

private:
    QTemporaryDir m_stage;
    QTemporaryDir m_work;
    SigningKey m_key;
};
