#pragma once

// Helpers of the cipher's tests: the format written out from the reference alone, a connection wrapper, a
// table of marked rows, and the paths of the tools the tests run.

#include "datastore/cipher/CipherDb.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <openssl/evp.h>
#include <sqlite3.h>

namespace CipherTestSupport {

// The format as the reference describes it, written here independently of the cipher's own code (Qt's hashes,
// OpenSSL's AES), so that the files are checked against the description and not against themselves.
namespace Reference {

inline QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

inline QByteArray le32(quint32 v)
{
    QByteArray out(4, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xff);
    return out;
}

inline QByteArray key(const QByteArray &passphrase)
{
    const QByteArray padding = QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
    QByteArray d = sha256(QByteArray(passphrase.left(32) + padding).left(32));
    for (int i = 0; i < 4001; ++i)
        d = sha256(d);
    return d;
}

inline QByteArray pageKey(const QByteArray &key, quint32 pgno)
{
    return sha256(key + le32(pgno) + "sAlT");
}

inline QByteArray iv(quint32 pgno)
{
    qint64 z = qint64(pgno) + 1;
    QByteArray seed;
    for (int i = 0; i < 4; ++i) {
        const qint64 k = z / 52774;
        z = 40692 * (z - 52774 * k) - 3791 * k;
        if (z < 0)
            z += 2147483399;
        seed += le32(quint32(z));
    }
    return QCryptographicHash::hash(seed, QCryptographicHash::Md5);
}

inline QByteArray cbc(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(data.size(), 0);
    int n = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const uchar *>(key.constData()),
                      reinterpret_cast<const uchar *>(iv.constData()), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, reinterpret_cast<uchar *>(out.data()), &n, reinterpret_cast<const uchar *>(data.constData()),
                     int(data.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

inline QByteArray page(bool encrypt, const QByteArray &key, quint32 pgno, const QByteArray &data)
{
    return cbc(encrypt, pageKey(key, pgno), iv(pgno), data);
}

// Every page of an early-layout file decrypted whole.
inline QByteArray decryptFile(const QByteArray &file, const QByteArray &passphrase, int pageSize = 1024)
{
    const QByteArray k = key(passphrase);
    QByteArray plain;
    for (int p = 0; p * pageSize < file.size(); ++p)
        plain += page(false, k, quint32(p + 1), file.mid(p * pageSize, pageSize));
    return plain;
}

// A plain database encrypted with page 1 in the later layout: bytes 16..23 in clear.
inline QByteArray encryptFileLaterLayout(const QByteArray &plain, const QByteArray &passphrase, int pageSize)
{
    const QByteArray k = key(passphrase);
    const QByteArray p1 = plain.left(pageSize);
    const QByteArray e1 = page(true, k, 1, p1.left(16));
    const QByteArray e2 = page(true, k, 1, p1.mid(16));
    QByteArray file = e1.left(8) + e2.left(8) + p1.mid(16, 8) + e2.mid(8);
    for (int p = 1; p * pageSize < plain.size(); ++p)
        file += page(true, k, quint32(p + 1), plain.mid(p * pageSize, pageSize));
    return file;
}

} // namespace Reference

inline constexpr int ReadWriteCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
inline constexpr char Marker[] = "PLAINTEXT-MARKER";

// One connection through the cipher.
struct Conn
{
    sqlite3 *db = nullptr;
    int openRc = SQLITE_ERROR;

    Conn(const QString &path, const QByteArray &key, int flags = ReadWriteCreate)
    {
        openRc = CipherDb::open(path, &db, flags, key);
    }
    ~Conn() { sqlite3_close(db); }

    int exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // The first column of the first row as text; the statement's result code in *rc.
    QByteArray scalar(const char *sql, int *rc = nullptr)
    {
        sqlite3_stmt *stmt = nullptr;
        int result = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        QByteArray value;
        if (result == SQLITE_OK) {
            result = sqlite3_step(stmt);
            if (result == SQLITE_ROW) {
                value = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
                result = SQLITE_OK;
            } else if (result == SQLITE_DONE) {
                result = SQLITE_OK;
            }
        }
        if (result != SQLITE_OK)
            result = sqlite3_extended_errcode(db) & 0xff;
        sqlite3_finalize(stmt);
        if (rc)
            *rc = result;
        return value;
    }

    // A digest of every row of t, to compare contents across keys and re-keys.
    QByteArray contents() { return scalar("SELECT count(*) || ':' || sum(length(name)) || ':' || group_concat(id || name || value, ',') FROM t"); }
};

// A table whose rows carry the marker text, some long enough for overflow pages.
inline void fill(Conn &c, int rows)
{
    QVERIFY(c.exec("CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, name TEXT, value REAL)") == SQLITE_OK);
    QVERIFY(c.exec("BEGIN") == SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(c.db, "INSERT INTO t(name, value) VALUES(?1, ?2)", -1, &stmt, nullptr);
    for (int i = 0; i < rows; ++i) {
        const QByteArray name = QByteArray(Marker) + "-" + QByteArray::number(i) + QByteArray(i % 7 == 0 ? 1800 : 40, 'x');
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(stmt, 2, i * 0.25);
        QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    QVERIFY(c.exec("COMMIT") == SQLITE_OK);
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// The sqlite3 command-line program's answer to one statement.
inline QByteArray sqliteCli(const QString &path, const QString &sql)
{
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path, sql});
    if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
        return "failed: " + cli.readAllStandardError();
    return cli.readAllStandardOutput().trimmed();
}

inline QString crashTool()
{
    return QStringLiteral(CIPHER_CRASHTOOL);
}

} // namespace CipherTestSupport
