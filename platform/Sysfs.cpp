#include "Sysfs.h"
#include "HostEnvironment.h"

#include "Paths.h"
#include "SeamJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <limits>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
struct ObserverEntry
{
    int id;
    Sysfs::Observer observer;
};
using ObserverList = std::vector<ObserverEntry>;

QMutex g_observerLock;
std::shared_ptr<const ObserverList> g_observers = std::make_shared<const ObserverList>();
std::atomic_int g_observerCount{0};
int g_nextObserver = 0;

// The files of the simulated tree that the seam has written or read, each kept open with the text it holds. A run
// writes the same few dozen files millions of times, mostly with the text they hold already (a line's direction,
// a channel's period and enable); opening each file anew, or reading a PWM pair's other half back from the file
// system, cost the simulated run most of its time. Files of the simulated tree are written and removed through the
// seam only (Sysfs::removeSimulated() lets go of what it removes, so that the next use opens the path again and
// fails as on the board).
struct OpenFile
{
    int fd = -1;
    QByteArray text;
};
QMutex g_filesLock;
QHash<QString, OpenFile> g_files;
constexpr qsizetype MaxOpenFiles = 256;

void forgetFileLocked(QHash<QString, OpenFile>::iterator it)
{
    ::close(it->fd);
    g_files.erase(it);
}

void forgetFile(const QString &path)
{
    QMutexLocker l(&g_filesLock);
    const auto it = g_files.find(path);
    if (it != g_files.end())
        forgetFileLocked(it);
}

void forgetAllFiles()
{
    QMutexLocker l(&g_filesLock);
    for (const OpenFile &f : std::as_const(g_files))
        ::close(f.fd);
    g_files.clear();
}

// The open entry of a file of the simulated tree, opened now when it has none; nullptr with the errno of the
// open when the file cannot be opened. Under g_filesLock.
OpenFile *openFileLocked(const QString &path, int *error)
{
    const auto it = g_files.find(path);
    if (it != g_files.end())
        return &*it;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    // The board has a few dozen files; more means files of trees gone by (a test's earlier sys root).
    if (g_files.size() >= MaxOpenFiles) {
        for (const OpenFile &old : std::as_const(g_files))
            ::close(old.fd);
        g_files.clear();
    }
    OpenFile f;
    f.fd = fd;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::pread(fd, buffer, sizeof buffer, f.text.size())) > 0)
        f.text.append(buffer, n);
    if (n < 0) {
        *error = errno;
        ::close(fd);
        return nullptr;
    }
    return &*g_files.insert(path, f);
}

// Writes the whole text at the start of the file and cuts it there. A text the file holds already is not written
// again.
int writeSimulatedFile(const QString &path, const QByteArray &text)
{
    QMutexLocker l(&g_filesLock);
    int error = 0;
    OpenFile *f = openFileLocked(path, &error);
    if (!f)
        return error;
    if (f->text == text)
        return 0;
    const ssize_t n = ::pwrite(f->fd, text.constData(), size_t(text.size()), 0);
    if (n < 0)
        error = errno;
    else if (n != text.size())
        error = EIO;
    else if (f->text.size() > text.size() && ::ftruncate(f->fd, text.size()) != 0)
        error = errno;
    if (error) {
        forgetFileLocked(g_files.find(path));
        return error;
    }
    f->text = text;
    return 0;
}

bool readSimulatedFile(const QString &path, QByteArray *text)
{
    QMutexLocker l(&g_filesLock);
    int error = 0;
    const OpenFile *f = openFileLocked(path, &error);
    if (!f)
        return false;
    *text = f->text;
    return true;
}

// The board's sysfs: each write opens the file, writes the text once and closes it.
int writeBoardFile(const QString &path, const QByteArray &text)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    const ssize_t n = ::write(fd, text.constData(), size_t(text.size()));
    if (n < 0)
        error = errno;
    else if (n != text.size())
        error = EIO;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error;
}

int writeFile(const QString &path, const QByteArray &text, bool simulated)
{
    return simulated ? writeSimulatedFile(path, text) : writeBoardFile(path, text);
}

// Export and the period/duty pair are read, checked and written as one step.
QMutex g_ruleLock;

std::shared_ptr<const ObserverList> observers()
{
    QMutexLocker l(&g_observerLock);
    return g_observers;
}

// The text of the other half of a PWM pair, for a rule. Taken as last seen without looking at the file again:
// were the channel gone meanwhile, the write that asks would fail all the same.
QByteArray pairedText(const QString &path)
{
    {
        QMutexLocker l(&g_filesLock);
        const auto it = g_files.constFind(path);
        if (it != g_files.constEnd())
            return it->text;
    }
    QByteArray text;
    return readSimulatedFile(path, &text) ? text : QByteArray();
}

bool makeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    forgetFile(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(content) == content.size();
}

// A whole decimal number, as the kernel's parsers take it (a trailing line end allowed).
bool parseNumber(const QByteArray &text, qlonglong *value)
{
    bool ok = false;
    *value = text.trimmed().toLongLong(&ok);
    return ok;
}

enum class Rule { None, GpioExport, PwmExport, Period, Duty };

Rule ruleFor(const QString &boardPath)
{
    if (boardPath.endsWith(QLatin1String("/class/gpio/export")))
        return Rule::GpioExport;
    const qsizetype slash = boardPath.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return Rule::None;
    const QStringView file = QStringView(boardPath).mid(slash + 1);
    const QStringView dir = QStringView(boardPath).left(slash);
    const QStringView parent = dir.mid(dir.lastIndexOf(QLatin1Char('/')) + 1);
    if (file == QLatin1String("export") && parent.startsWith(QLatin1String("pwmchip")))
        return Rule::PwmExport;
    if (parent.startsWith(QLatin1String("pwm")) && !parent.startsWith(QLatin1String("pwmchip"))) {
        if (file == QLatin1String("period"))
            return Rule::Period;
        if (file == QLatin1String("duty_cycle"))
            return Rule::Duty;
    }
    return Rule::None;
}

QString sibling(const QString &path, const char *name)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1String(name);
}

// The kernel's side of a write that has a rule; the file itself is written by the caller.
int applyRule(Rule rule, const QString &path, const QByteArray &text)
{
    qlonglong value = 0;
    if (!parseNumber(text, &value) || value < 0)
        return EINVAL;
    const QString dir = path.left(path.lastIndexOf(QLatin1Char('/')));
    switch (rule) {
    case Rule::GpioExport: {
        if (!QFileInfo::exists(path))
            return ENOENT;
        const QString gpio = dir + QStringLiteral("/gpio") + QString::number(value);
        if (QFileInfo::exists(gpio))
            return EBUSY;
        if (!QDir().mkpath(gpio) || !makeFile(gpio + QStringLiteral("/direction"), "in")
            || !makeFile(gpio + QStringLiteral("/value"), "0"))
            return EIO;
        return 0;
    }
    case Rule::PwmExport: {
        if (!QFileInfo::exists(path))
            return ENOENT;
        if (value != 0)
            return ENODEV;
        const QString pwm = dir + QStringLiteral("/pwm0");
        if (QFileInfo::exists(pwm))
            return EBUSY;
        if (!QDir().mkpath(pwm) || !makeFile(pwm + QStringLiteral("/period"), "0")
            || !makeFile(pwm + QStringLiteral("/duty_cycle"), "0") || !makeFile(pwm + QStringLiteral("/enable"), "0"))
            return EIO;
        return 0;
    }
    case Rule::Period: {
        qlonglong duty = 0;
        if (parseNumber(pairedText(sibling(path, "duty_cycle")), &duty) && value < duty)
            return EINVAL;
        return 0;
    }
    case Rule::Duty: {
        qlonglong period = 0;
        if (parseNumber(pairedText(sibling(path, "period")), &period) && value > period)
            return EINVAL;
        return 0;
    }
    case Rule::None:
        break;
    }
    return 0;
}

void journal(const QString &boardPath, const QByteArray &text, int error)
{
    if (!SeamJournal::isEnabled())
        return;
    QString entry = QStringLiteral("sysfs ") + boardPath + QLatin1Char('=') + QString::fromLatin1(text);
    if (error)
        entry += QStringLiteral(" refused");
    SeamJournal::record(entry);
}
} // namespace

bool Sysfs::isSimulated()
{
    return HostEnvironment::simulated();
}

int Sysfs::write(const QString &boardPath, const QByteArray &text)
{
    const QString path = Paths::sys(boardPath);
    const bool simulated = isSimulated();
    int error = 0;
    const Rule rule = simulated ? ruleFor(boardPath) : Rule::None;
    if (rule == Rule::None) {
        error = writeFile(path, text, simulated);
    } else {
        QMutexLocker l(&g_ruleLock);
        error = applyRule(rule, path, text);
        // Export files are write-only on the board: the kernel keeps nothing in them.
        if (!error && rule != Rule::GpioExport && rule != Rule::PwmExport)
            error = writeFile(path, text, simulated);
    }
    journal(boardPath, text, error);
    if (!error && g_observerCount.load(std::memory_order_acquire) > 0) {
        const std::shared_ptr<const ObserverList> list = observers();
        for (const ObserverEntry &e : *list)
            e.observer(boardPath, text);
    }
    return error;
}

bool Sysfs::exists(const QString &boardPath)
{
    const QString path = Paths::sys(boardPath);
    if (isSimulated()) {
        // A file the seam holds open, or one below the path, is there: files of the simulated tree go only through
        // the seam, which lets go of what it removes. The run asks this before every conversion of the ADC.
        QMutexLocker l(&g_filesLock);
        if (g_files.contains(path))
            return true;
        for (auto it = g_files.cbegin(); it != g_files.cend(); ++it) {
            const QString &open = it.key();
            if (open.size() > path.size() && open.startsWith(path) && open.at(path.size()) == QLatin1Char('/'))
                return true;
        }
    }
    return QFileInfo::exists(path);
}

bool Sysfs::removeSimulated(const QString &boardPath)
{
    const QString path = Paths::sys(boardPath);
    {
        QMutexLocker rules(&g_ruleLock);
        QMutexLocker l(&g_filesLock);
        const QString below = path + QLatin1Char('/');
        for (auto it = g_files.begin(); it != g_files.end();) {
            if (it.key() == path || it.key().startsWith(below)) {
                ::close(it->fd);
                it = g_files.erase(it);
            } else {
                ++it;
            }
        }
    }
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool Sysfs::read(const QString &boardPath, QByteArray *text)
{
    const QString path = Paths::sys(boardPath);
    if (isSimulated())
        return readSimulatedFile(path, text);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *text = f.readAll();
    return true;
}

int Sysfs::addObserver(Observer observer)
{
    QMutexLocker l(&g_observerLock);
    auto list = std::make_shared<ObserverList>(*g_observers);
    const int id = ++g_nextObserver;
    list->push_back({id, std::move(observer)});
    g_observers = std::move(list);
    g_observerCount = int(g_observers->size());
    return id;
}

void Sysfs::removeObserver(int id)
{
    QMutexLocker l(&g_observerLock);
    auto list = std::make_shared<ObserverList>(*g_observers);
    list->erase(std::remove_if(list->begin(), list->end(), [id](const ObserverEntry &e) { return e.id == id; }),
                list->end());
    g_observers = std::move(list);
    g_observerCount = int(g_observers->size());
}

void Sysfs::layBoardTree()
{
    forgetAllFiles();
    const auto file = [](const QString &boardPath, const QByteArray &content) {
        const QString path = Paths::sys(boardPath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFileInfo::exists(path))
            makeFile(path, content);
    };
    file(QStringLiteral("/sys/class/gpio/export"), QByteArray());
    for (const char *chip : {"pwmchip5", "pwmchip6"}) {
        const QString dir = QStringLiteral("/sys/class/pwm/") + QLatin1String(chip);
        file(dir + QStringLiteral("/export"), QByteArray());
        file(dir + QStringLiteral("/pwm0/period"), "0");
        file(dir + QStringLiteral("/pwm0/duty_cycle"), "0");
        file(dir + QStringLiteral("/pwm0/enable"), "0");
    }
    for (const char *chip : {"pwmchip1", "pwmchip7"})
        file(QStringLiteral("/sys/class/pwm/") + QLatin1String(chip) + QStringLiteral("/export"), QByteArray());
    for (int line : {113, 114, 116}) {
        const QString dir = QStringLiteral("/sys/class/gpio/gpio%1/").arg(line);
        file(dir + QStringLiteral("direction"), "in");
        file(dir + QStringLiteral("value"), "0");
    }
    file(QStringLiteral("/sys/class/leds/beep/brightness"), "0");
}
