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

// Bytes that look like a payload (an image, a file on the stick), the same for the same seed.
inline QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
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

    // "tar -cjf" of the given folder of the staging area: a root-file-system archive.
    QByteArray bzip2Archive(const QString &folder) const
    {
        const QString archive = m_work.filePath(QStringLiteral("rootfs.tar.bz2"));
        QFile::remove(archive);
        QProcess p;
        p.start(QStringLiteral("tar"), {QStringLiteral("-cjf"), archive, QStringLiteral("-C"), stage(folder),
                                        QStringLiteral(".")});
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
