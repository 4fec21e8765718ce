#include "TestEnv.h"

#include "TestAccess.h"

#include "core/DebugLog.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "ui/ModalAnswerer.h"

#include <QDir>
#include <QMetaMethod>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const char ServerVariable[] = "VETPCR_TEST_FALLBACK_SERVER";
const char NtpVariable[] = "VETPCR_TEST_FALLBACK_NTP";
const char LoopbackHost[] = "127.0.0.1";

// A port of 127.0.0.1 bound and never listening: connections to it are refused, and no other program can take it
// while the socket is open.
int holdRefusedPort(quint16 *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        qFatal("no port of 127.0.0.1 for the tests' stand-in server");
    *port = ntohs(addr.sin_port);
    return fd;
}

quint16 g_refusedPort = 0;

void useFallbackServers()
{
    const QList<QByteArray> server = qgetenv(ServerVariable).split(':');
    if (server.size() != 2)
        qFatal("%s is not set: the test would reach the built-in server", ServerVariable);
    g_refusedPort = quint16(server.at(1).toUInt());
    TestAccess::setFallbackServers(QString::fromLatin1(server.at(0)), QString::fromLatin1(server.at(1)),
                                   QString::fromLatin1(qgetenv(NtpVariable)));
}
} // namespace

TestEnv::TestEnv(const QDateTime &start) : m_clock(start)
{
    // New folders and a new clock: every singleton that read the old folders, and every failure held back under
    // the old clock, starts afresh (each data row of a test function too, which the test main's reset does not
    // reach).
    TestAccess::resetSingletons();
    Paths::setAppDir(m_app.path());
    Paths::setSysRoot(m_sys.path());
    Clock::setInstance(&m_clock);
    CommandRunner::setInstance(&m_commands);
    TestAccess::setRealSync(false);
    TestAccess::resetSyncCount();
}

TestEnv::~TestEnv()
{
    // Nothing of this case outlives its folders.
    TestAccess::resetSingletons();
    CommandRunner::setInstance(nullptr);
    Clock::setInstance(nullptr);
    // Back to the environment: the test executable's own folders.
    Paths::setAppDir(QString());
    Paths::setSysRoot(QString());
}

SteppedClock &TestEnv::steppedClock()
{
    if (!m_stepped) {
        m_stepped = std::make_unique<SteppedClock>(m_clock.now());
        Clock::setInstance(m_stepped.get());
    }
    return *m_stepped;
}

QString TestEnv::appDir() const { return m_app.path(); }
QString TestEnv::sysRoot() const { return m_sys.path(); }
QString TestEnv::app(const QString &relative) const { return m_app.path() + QLatin1Char('/') + relative; }

void TestEnv::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString path = app(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

QString TestEnv::debugLogText()
{
    QByteArray all;
    const QDir dir(DebugLog::logFolder());
    for (const QString &name : dir.entryList({QStringLiteral("DebugLog_*.txt")}, QDir::Files, QDir::Name))
        all += readFile(dir.filePath(name));
    return QString::fromUtf8(all);
}

QByteArray TestEnv::readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TestProcess::TestProcess()
    : m_app(QDir::tempPath() + QStringLiteral("/vetpcr-test-app-XXXXXX")),
      m_sys(QDir::tempPath() + QStringLiteral("/vetpcr-test-sys-XXXXXX"))
{
    if (!m_app.isValid() || !m_sys.isValid())
        qFatal("no temporary folder for the test's app dir and sys root");
    qputenv("VETPCR_APP_DIR", m_app.path().toLocal8Bit());
    qputenv("VETPCR_SYS_ROOT", m_sys.path().toLocal8Bit());
    Paths::setAppDir(QString());
    Paths::setSysRoot(QString());
    quint16 port = 0;
    m_heldSocket = holdRefusedPort(&port);
    qputenv(ServerVariable, QByteArray(LoopbackHost) + ':' + QByteArray::number(port));
    qputenv(NtpVariable, LoopbackHost);
    useFallbackServers();
}

TestProcess::~TestProcess()
{
    ModalAnswerer::setUnexpectedBoxHandler(nullptr);
    if (m_heldSocket >= 0)
        ::close(m_heldSocket);
}

void TestProcess::keepServersOnLoopback() { useFallbackServers(); }

quint16 TestProcess::refusedPort() { return g_refusedPort; }

int Fuzz::rounds(int byDefault)
{
    const int asked = qEnvironmentVariableIntValue("VETPCR_FUZZ_ROUNDS");
    return asked > 0 ? asked : qMax(1, byDefault);
}

quint32 Fuzz::seed()
{
    quint32 seed = 0;
    if (qEnvironmentVariableIsSet("VETPCR_FUZZ_SEED")) {
        bool ok = false;
        seed = qEnvironmentVariable("VETPCR_FUZZ_SEED").toUInt(&ok);
        if (!ok)
            qFatal("VETPCR_FUZZ_SEED is not a number from 0 to 4294967295");
    } else {
        seed = QRandomGenerator::system()->generate();
    }
    std::printf("fuzz seed %u (replay with VETPCR_FUZZ_SEED=%u)\n", seed, seed);
    std::fflush(stdout);
    return seed;
}

BuiltInServers::BuiltInServers() { TestAccess::setFallbackServers(QString(), QString(), QString()); }

BuiltInServers::~BuiltInServers() { useFallbackServers(); }

void TestProcess::failUnexpectedBoxes()
{
    ModalAnswerer::setUnexpectedBoxHandler([](const QString &text) {
        const QString message = QStringLiteral("a box opened that no answerer was installed for: \"%1\"").arg(text);
        if (QTest::currentTestFunction())
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        else
            qCritical().noquote() << message;
    });
}

namespace {
// The test functions of the object as Qt Test finds them: private slots without parameters, other than the data
// functions and the four run around them.
QStringList testFunctions(const QMetaObject *meta)
{
    QStringList names;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        const QByteArray name = m.name();
        if (m.access() != QMetaMethod::Private || m.methodType() != QMetaMethod::Slot || m.parameterCount() != 0
            || m.returnType() != QMetaType::Void || name.isEmpty() || name.endsWith("_data") || name == "init"
            || name == "cleanup" || name == "initTestCase" || name == "cleanupTestCase")
            continue;
        if (!names.contains(QString::fromLatin1(name)))
            names << QString::fromLatin1(name);
    }
    return names;
}

// Every singleton ended, and the seams that tests replace back to the program's own (statvfs, tar, no file hook, pread
// for the record of numbers and no SNTP hook, printing at once, the PC link's usual ports); the server link records the
// commands it takes. A TestEnv resets the singletons alone: a test may choose a seam before it makes one.
void resetEverything()
{
    TestAccess::resetSingletons();
    TestAccess::setFileSystemQuery({});
    TestAccess::setTarStarter({});
    TestAccess::setCheckedFileHook({});
    TestAccess::setHandedNumbersReader({});
    TestAccess::setNtpBoundHook({});
    TestAccess::setHoldPrintJobs(false);
    TestAccess::setPcLinkPorts(45454, 45454, 4348);
    TestAccess::recordHttpRequests(true);
}
} // namespace

int TestProcess::runEachFunction(QObject *test, int argc, char *argv[])
{
    // Qt Test's options that take a value, and those that only print something about the test object.
    static const QStringList valued = {"-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay", "-seed",
                                       "-repeat", "-perfcounter", "-minimumvalue", "-minimumtotal", "-iterations",
                                       "-median"};
    static const QStringList listing = {"-help", "--help", "-h", "-functions", "-datatags"};
    QStringList all;
    for (int i = 0; i < argc; ++i)
        all << QString::fromLocal8Bit(argv[i]);
    QStringList options{all.value(0)};
    QStringList functions;
    for (int i = 1; i < all.size(); ++i) {
        const QString &arg = all.at(i);
        if (listing.contains(arg)) {
            resetEverything();
            const int result = QTest::qExec(test, all);
            resetEverything();
            return result;
        }
        if (arg.startsWith(QLatin1Char('-'))) {
            options << arg;
            if (valued.contains(arg) && i + 1 < all.size())
                options << all.at(++i);
        } else {
            functions << arg;
        }
    }
    if (functions.isEmpty())
        functions = testFunctions(test->metaObject());
    if (functions.isEmpty())
        functions << QString();   // a run of initTestCase and cleanupTestCase alone
    int failed = 0;
    for (const QString &function : std::as_const(functions)) {
        resetEverything();
        failed += QTest::qExec(test, function.isEmpty() ? options : options + QStringList{function});
    }
    resetEverything();
    return qMin(failed, 127);
}

OwnModalLoops::OwnModalLoops() { ModalAnswerer::setUnexpectedBoxHandler(nullptr); }

OwnModalLoops::~OwnModalLoops() { TestProcess::failUnexpectedBoxes(); }
