#include "PinYinGoogle.h"

#include "inputpanel/Logging.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>

#include <openssl/evp.h>
#include <pinyinime.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The engine ends the whole process on some damaged dictionaries (a failed assertion, an allocation failure it
// does not catch), and no exception handler can stop that. So a short-lived copy of this process opens them first;
// only when it comes back whole does the engine open them here. A damaged file then costs the engine's candidates,
// not the application.
bool engineOpensSafely(const QByteArray &systemDict, const QByteArray &userDict)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The copy runs the engine and nothing else of the program, and leaves without running any clean-up. Its
        // end, should the engine end it, is no crash of the program's: no crash report, no core file.
        for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS})
            ::signal(sig, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            ::dup2(devNull, STDERR_FILENO);
        const bool opened = ime_pinyin::im_open_decoder(systemDict.constData(), userDict.constData());
        ::_exit(opened ? 0 : 1);
    }
    // A healthy dictionary opens in some tens of milliseconds; one that keeps the engine busy for seconds is no
    // dictionary to use.
    constexpr int LimitMs = 5000;
    int status = 0;
    for (int waitedMs = 0;; ++waitedMs) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return false;
        if (waitedMs >= LimitMs) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        ::usleep(1000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the file is the dictionary this build installs, which needs no trial in a copy of the process: the trial
// opens the dictionary twice, and the panel opens it at every start.
bool isInstalledDictionary(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const uchar *bytes = size > 0 ? file.map(0, size) : nullptr;
    if (!bytes)
        return false;
    // OpenSSL's digest uses the processor's SHA instructions: a tenth of the time of a portable one.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool hashed = EVP_Digest(bytes, size_t(size), digest, &length, EVP_sha256(), nullptr) == 1;
    file.unmap(const_cast<uchar *>(bytes));
    return hashed && QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex() ==
                         QByteArrayLiteral(VETPCR_PINYIN_DICT_SHA256);
}

} // namespace

PinYinGoogle::PinYinGoogle(QObject *parent) : QObject(parent) {}

PinYinGoogle::~PinYinGoogle() { close(); }

bool PinYinGoogle::open(const QString &dbPath)
{
    close();
    const QString systemPath = dbPath + QStringLiteral("/dict_pinyin.dat");
    const QString userPath = dbPath + QStringLiteral("/dict_pinyin_user.dat");
    const QByteArray systemDict = QFile::encodeName(systemPath);
    const QByteArray userDict = QFile::encodeName(userPath);

    // The engine makes an empty user dictionary itself where the file is missing and its folder is writable.
    opened = QFileInfo(systemPath).isFile() &&
             (isInstalledDictionary(systemPath) || engineOpensSafely(systemDict, userDict)) &&
             ime_pinyin::im_open_decoder(systemDict.constData(), userDict.constData());
    if (!QFileInfo::exists(userPath))
        qCDebug(lcInputPanel) << "PinYinGoogle: no user dictionary" << userPath;
    if (opened) {
        ime_pinyin::im_set_max_lens(size_t(maxPinyinLen), size_t(maxChineseLen));
        ime_pinyin::im_reset_search();
    } else {
        qCDebug(lcInputPanel) << "load PinYinGoogle error";
    }
    return opened;
}

int PinYinGoogle::select(const QString &pinyin)
{
    if (!opened)
        return 0;
    const QByteArray spelling = pinyin.toUtf8();
    return int(ime_pinyin::im_search(spelling.constData(), size_t(spelling.size())));
}

QString PinYinGoogle::getChinese(int index)
{
    if (!opened || index < 0)
        return QString();
    QVarLengthArray<ime_pinyin::char16, 32> buffer(maxChineseLen);
    std::fill(buffer.begin(), buffer.end(), ime_pinyin::char16(0));
    const ime_pinyin::char16 *text = ime_pinyin::im_get_candidate(size_t(index), buffer.data(), size_t(maxChineseLen));
    if (!text)
        return QString();
    int length = 0;
    while (length < maxChineseLen && text[length] != 0)
        ++length;
    QString candidate = QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
    // The first candidate starts with the part the engine holds as fixed; no choice is ever committed to it, but
    // whatever it reports is not typed again.
    if (index == 0)
        candidate.remove(0, int(ime_pinyin::im_get_fixed_len()));
    return candidate;
}

void PinYinGoogle::close()
{
    if (!opened)
        return;
    ime_pinyin::im_close_decoder();
    opened = false;
}
