/*
 * Turns log ids into stored rows of text and writes the rows out as CSV for a USB stick. An entry
 * runs from addLog() through readTemplate(), which fetches its two texts, to store(), which stamps
 * the time and inserts it; the texts are fixed then, so a later language change leaves old rows as
 * they are. exportLog() has savetoFile() write a scratch file, checks its size against the stick's
 * free space and copies it. Each operation on the table uses a LogInfoAccess of its own.
 */
#include "LogOpt.h"

#include "LogInfoAccess.h"
#include "LogInfoModel.h"
#include "core/Common.h"
#include "core/FileOpt.h"
#include "core/SystemConfig.h"
#include "core/UserNotice.h"
#include "datastore/Logging.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UsbStick.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QSettings>

QMutex LogOpt::s_instanceLock;
LogOpt *LogOpt::m_pInstance = nullptr;

namespace {
constexpr int MaxLogId = 1003;

// A value read from the template; an unquoted comma makes the INI reader return a list.
QString iniText(const QVariant &v)
{
    // Rejoined with a comma and a space: an unquoted On,off comes back as "On, off".
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}
} // namespace

LogOpt *LogOpt::GetInstance()
{
    // Held over both the test and the creation, so two threads calling first at once still share
    // one object.
    QMutexLocker l(&s_instanceLock);
    if (!m_pInstance)
        m_pInstance = new LogOpt;
    return m_pInstance;
}

QString LogOpt::templatePath(int language)
{
    return Paths::app(language == 0 ? QStringLiteral("config/LogInfo_Ch.ini") : QStringLiteral("config/LogInfo_En.ini"));
}

QString LogOpt::tmpFilePath() { return Paths::app(QStringLiteral("tmpFile.csv")); }

void LogOpt::readTemplate(int id, QString &outline, QString &daily)
{
    // Opened anew for every entry, so a changed display language takes effect at the next one. Qt 6 reads INI
    // values as UTF-8.
    const QSettings templ(templatePath(SystemConfig::GetInstance()->getSystemLanguage()), QSettings::IniFormat);
    // Id 7 reads LogID7/OutlineInfo and LogID7/DailyInfo; an absent entry gives an empty text, and
    // the row is stored with it.
    const QString group = QStringLiteral("LogID%1/").arg(id);
    outline = iniText(templ.value(group + QStringLiteral("OutlineInfo")));
    daily = iniText(templ.value(group + QStringLiteral("DailyInfo")));
}

void LogOpt::store(int id, const QString &outline, const QString &daily)
{
    // Read once, so that date and time belong to the same instant even across midnight.
    const QDateTime now = Clock::instance()->now();
    LogInfoModel model;
    model.m_id = id;
    model.m_outline = outline;
    model.m_daily = daily;
    model.m_date = now.date();
    model.m_time = now.time();
    LogInfoAccess access;
    // After a failure an empty key means the day's counters ran out, a filled one that the insert
    // failed. Callers of addLog() are not told: true means the id and arguments were accepted.
    if (!access.addModel(&model))
        qCWarning(lcDatastore).noquote() << "operation log: the line of id" << id << "of"
                                         << now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << "not stored,"
                                         << (model.m_key.isEmpty() ? QStringLiteral("every number of its day is held")
                                                                   : QStringLiteral("under ") + model.m_key);
}

bool LogOpt::addLog(int id, QStringList args)
{
    qCDebug(lcDatastore) << "addLog id: " << id;
    if (id > MaxLogId) {
        qCDebug(lcDatastore) << "bool LogOpt::addLog(int, QStringList)" << "Add log id ERR!";
        return false;
    }
    QString outline, daily;
    readTemplate(id, outline, daily);
    // Only these ids take values, and too few of them refuse the entry before anything is stored;
    // for other ids args is ignored.
    if (id == Log_PrintTitleChanged || id == Log_PrintDeviceChanged || id == Log_PrintModeChanged) {
        if (args.size() < 2) {
            qCDebug(lcDatastore) << "bool LogOpt::addLog(int, QStringList)" << "Add log data ERR!";
            return false;
        }
        // One pass: a value that itself holds "%2" is not filled again.
        daily = daily.arg(args.at(0), args.at(1));
    }
    store(id, outline, daily);
    return true;
}

bool LogOpt::addLog(int id)
{
    qCDebug(lcDatastore) << "addFaultLog id: " << id;
    if (id < 0 || id > MaxLogId) {
        qCDebug(lcDatastore) << "bool LogOpt::addLog(int)" << "Add Fault Log id ERR!";
        return false;
    }
    QString outline, daily;
    readTemplate(id, outline, daily);
    store(id, outline, daily);
    return true;
}

bool LogOpt::addFaultLog(int id)
{
    return addLog(id);
}

bool LogOpt::isEmpty()
{
    LogInfoAccess access;
    return access.isEmpty();
}

bool LogOpt::cleanLog()
{
    LogInfoAccess access;
    return access.delModel(QString());
}

QString LogOpt::saveHead()
{
    return QStringList{tr("序号"), tr("日期时间"), tr("概要信息"), tr("详细信息")}.join(QLatin1Char(','));
}

// A number of -1 leaves the first field blank but keeps its comma, so the columns stay in
// saveHead()'s order.
QString LogOpt::saveData(int number, LogInfoModel *model)
{
    const QString dateFormat =
        Common::getDateFormatStr(DateFormat(SystemConfig::GetInstance()->getDateFormat()));
    const QString when = model->m_date.toString(dateFormat) + QLatin1Char(' ')
                         + model->m_time.toString(QStringLiteral("HH:mm:ss"));
    return QStringList{number == -1 ? QString() : QString::number(number), when, model->m_outline, model->m_daily}
        .join(QLatin1Char(','));
}

bool LogOpt::savetoFile()
{
    QStringList lines{saveHead()};
    LogInfoAccess access;
    const int n = access.getModel();
    // Rows come newest first and are numbered downwards: of three, the newest gets 3 and the
    // oldest 1.
    for (int i = 0; i < n && i < access.m_logModelList.size(); ++i)
        lines << saveData(n - i, access.m_logModelList.at(i));

    // A scratch file, copied to the stick and removed: no flush to storage, but a write that fell short (a full
    // medium) fails the export instead of copying a cut-short file.
    const QString path = tmpFilePath();
    if (QFile::exists(path))
        QFile::remove(path);
    QFile file(path);
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    // QFile buffers what it is given, so write() can report every byte taken; flush() brings out
    // the error of a full medium.
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        qCWarning(lcDatastore).noquote() << "operation log export not written:" << path;
        QFile::remove(path);
        return false;
    }
    return true;
}

void LogOpt::notify(const QString &text)
{
    UserNotice::show(text);
}

bool LogOpt::exportLog()
{
    if (!FileOpt::isUdiskPresent()) {
        notify(tr("未检测到U盘!"));
        return false;
    }
    if (!savetoFile()) {
        notify(tr("保存数据失败!"));
        return false;
    }
    const QString tmp = tmpFilePath();
    const QString mount = UsbStick::mountDir();
    // Compared in bytes and in 64 bits: KiB times 1024 overflows 32 bits once a stick has 2 GiB free.
    const qint64 fileBytes = FileOpt::getTmpFileSize(QFile::encodeName(tmp).constData());
    // The cast must come before the multiplication: 2,097,152 KiB times 1024 is 2,147,483,648, one
    // more than a signed 32-bit integer holds.
    const qint64 freeBytes = qint64(FileOpt::getUdiskSize(QFile::encodeName(mount).constData())) * 1024;
    if (fileBytes > freeBytes) {
        notify(tr("U盘剩余空间不足!"));
        return false;
    }
    const bool ok = FileOpt::exportToUdisk(Common::getExportDir(), QStringLiteral("Log"), tmp);
    notify(ok ? tr("导出成功!") : tr("导出失败!"));
    // Removed after a failed copy as well; the result was already taken.
    QFile::remove(tmp);
    return ok;
}
