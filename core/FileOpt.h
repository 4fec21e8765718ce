#pragma once

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QStringList>

// One text file at a time, read and written line by line (the network configuration file), and the file-system
// services of the export to the USB stick.
class FileOpt : public QObject
{
    Q_OBJECT
public:
    static FileOpt *GetInstance();

    bool openFile(QString path, QFlags<QIODevice::OpenModeFlag> mode);
    void closeFile();
    bool addLineData(QString line);
    bool addData(QStringList lines);
    QStringList getAllLineData();
    QString getLineData(int index);

    static bool isExists(QString path);
    static bool remove(QString path);
    // Free space in KiB of the file system that holds the path; 0 when it cannot be queried.
    static int getUdiskSize(char const *path);
    static int getTmpFileSize(char const *path);
    static bool exportToUdisk(QString folder, QString type, QString source);

    // The stick counts as present while its device node exists.
    static bool isUdiskPresent();

private:
    FileOpt() = default;
    ~FileOpt() override;
    QString readRest();

    friend class TestAccess;
    static QMutex s_instanceLock;
    static FileOpt *m_pInstance;
    QFile m_file;
};
