/*
 * Makes a key pair, signs a message, spoils one thing and checks both the verdict and the wording
 * of the refusal. The table hands a Change to the test, and a switch applies it after a good
 * signature and key file exist, so a refusal can come from that change alone. The same input then
 * goes through verify and verifyFile, which have to agree.
 */
#include "SigningKeys.h"
#include "TestEnv.h"

#include "core/SignatureVerify.h"
#include "platform/Paths.h"

#include <QFile>
#include <QtTest>

namespace {
// Stored in the table as int, which spares the enum a metatype declaration. EmptyMessage has no
// case in the switch, because the message must be empty before it is signed.
enum Change { None, MessageByte, SignatureByte, Short, Long, NoSignature, OtherKey, MissingKey, GarbageKey, X25519Key,
              Ed448Key, EmptyMessage };
}

// Detached Ed25519 signatures against keys made in the test, each refusal with its reason.
class TestSignatureVerify : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    QString keyPath(const char *name) const { return env->app(QStringLiteral("config/%1").arg(QLatin1String(name))); }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        env->writeFile(QStringLiteral("config/.keep"), QByteArray());
    }
    void cleanup() { env.reset(); }

    void makerKeyIsInTheAppDir()
    {
        // The other tests pass their key path explicitly, so the default location is checked here.
        QCOMPARE(SignatureVerify::makerKeyFile(), Paths::app(QStringLiteral("config/upgrade_pub.pem")));
    }

    // Every way a message, its signature or the key can be wrong refuses; only the exact bytes under the key pass.
    void signatures_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("accepted");
        // A fragment that the refusal text must contain, not the whole text.
        QTest::addColumn<QString>("reason");
        QTest::newRow("signed") << int(None) << true << QString();
        // Ed25519 can sign zero bytes. For verifyFile this is a case of its own, since an empty
        // file cannot be mapped like the others.
        QTest::newRow("empty message, signed") << int(EmptyMessage) << true << QString();
        QTest::newRow("one message byte changed") << int(MessageByte) << false << "does not match";
        QTest::newRow("one signature byte changed") << int(SignatureByte) << false << "does not match";
        QTest::newRow("63 bytes") << int(Short) << false << "of 63 bytes";
        QTest::newRow("65 bytes") << int(Long) << false << "of 65 bytes";
        QTest::newRow("no signature") << int(NoSignature) << false << "of 0 bytes";
        QTest::newRow("another Ed25519 key") << int(OtherKey) << false << "does not match";
        QTest::newRow("no key file") << int(MissingKey) << false << "cannot be read";
        QTest::newRow("key file not PEM") << int(GarbageKey) << false << "not a PEM public key";
        // X25519 public keys have 32 bytes just like Ed25519 ones, so the type of the key has to
        // be checked and not its length.
        QTest::newRow("X25519 key") << int(X25519Key) << false << "not an Ed25519 key";
        QTest::newRow("Ed448 key") << int(Ed448Key) << false << "not an Ed25519 key";
    }
    void signatures()
    {
        QFETCH(int, change);
        QFETCH(bool, accepted);
        QFETCH(QString, reason);
        SigningKey maker;
        QVERIFY(maker.isValid());
        const QString key = keyPath("upgrade_pub.pem");
        QByteArray message = change == EmptyMessage ? QByteArray() : QByteArray("#!/bin/sh\necho data\n");
        QByteArray signature = maker.sign(message);
        QCOMPARE(signature.size(), SignatureVerify::SignatureSize);
        QVERIFY(maker.writePublicPem(key));

        switch (change) {
        // Byte 3 is the "b" of "/bin"; flipping its lowest bit makes it "c", with the length
        // unchanged.
        case MessageByte: message[3] = char(message[3] ^ 0x01); break;
        // Byte 40 lies in the second half of the 64 bytes, the number S of an Ed25519 signature.
        case SignatureByte: signature[40] = char(signature[40] ^ 0x80); break;
        case Short: signature.chop(1); break;
        case Long: signature.append('\0'); break;
        case NoSignature: signature.clear(); break;
        // Overwrites the key file while the signature remains that of the first key.
        case OtherKey: { SigningKey other; QVERIFY(other.writePublicPem(key)); break; }
        case MissingKey: QVERIFY(QFile::remove(key)); break;
        // Has the PEM header but no usable body, so finding the header is not enough to accept the
        // file.
        case GarbageKey: env->writeFile(QStringLiteral("config/upgrade_pub.pem"), "-----BEGIN PUBLIC KEY-----\nxyz\n"); break;
        case X25519Key: { SigningKey other("X25519"); QVERIFY(other.isValid()); QVERIFY(other.writePublicPem(key)); break; }
        case Ed448Key: { SigningKey other("ED448"); QVERIFY(other.isValid()); QVERIFY(other.writePublicPem(key)); break; }
        default: break;
        }

        QString why;
        QCOMPARE(SignatureVerify::verify(message, signature, key, &why), accepted);
        if (accepted)
            QVERIFY(why.isEmpty());
        else
            QVERIFY2(why.contains(reason), qPrintable(why));

        // The same through a mapped file.
        env->writeFile(QStringLiteral("message.bin"), message);
        // Without this the reason left by verify would satisfy the check below even if verifyFile
        // set none.
        why.clear();
        QCOMPARE(SignatureVerify::verifyFile(env->app(QStringLiteral("message.bin")), signature, key, &why), accepted);
        if (!accepted)
            QVERIFY2(why.contains(reason), qPrintable(why));
    }

    void unreadableMessageFileRefuses()
    {
        SigningKey maker;
        // The key file must exist here: a missing one is also reported with "cannot be read", and
        // the test would pass for the wrong reason.
        QVERIFY(maker.writePublicPem(keyPath("upgrade_pub.pem")));
        QString why;
        QVERIFY(!SignatureVerify::verifyFile(env->app(QStringLiteral("absent.sh")), maker.sign("x"),
                                             keyPath("upgrade_pub.pem"), &why));
        QVERIFY2(why.contains("cannot be read"), qPrintable(why));
    }
};

VETPCR_TEST_MAIN(TestSignatureVerify)
#include "tst_signatureverify.moc"
