#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class LogInfoModel;

// The operation log: what was done to the instrument's settings and when it was switched on and off. Callers
// name a log id (and, for some ids, the old and new values); the texts come from the display language's template
// file. The log can also be written out as CSV onto the USB stick.
class LogOpt : public QObject
{
    Q_OBJECT
public:
    enum LogId {
        Log_SystemTimeChanged = 0,
        Log_DateFormatChanged = 1,
        Log_LanguageChanged = 2,
        Log_SoundChanged = 3,
        Log_PowerOn = 4,
        Log_Shutdown = 5,
        Log_PowerOnAfterPowerLoss = 6,
        Log_PrintTitleChanged = 7,
        Log_PrintDeviceChanged = 8,
        Log_PrintModeChanged = 9,
    };

    static LogOpt *GetInstance();

    bool addLog(int id, QStringList args);
    bool addLog(int id);
    bool addFaultLog(int id);
    bool isEmpty();
    bool cleanLog();
    QString saveHead();
    QString saveData(int number, LogInfoModel *model);
    bool savetoFile();
    bool exportLog();

    static QString templatePath(int language);
    static QString tmpFilePath();

private:
    LogOpt() = default;
    // Reads the id's summary and detail from the template file of the current display language.
    void readTemplate(int id, QString &outline, QString &daily);
    void store(int id, const QString &outline, const QString &daily);
    void notify(const QString &text);

    friend class TestAccess;
    static QMutex s_instanceLock;
    static LogOpt *m_pInstance;
};
