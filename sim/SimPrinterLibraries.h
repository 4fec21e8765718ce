#pragma once

#include "platform/PrinterLibraries.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

// The closed printer libraries as the simulated instrument offers them. Each call is recorded with its
// arguments and answered from a script (0 unless set). The thermal printer "prints" a bitmap by copying it into
// the paper folder "<sys root>/paper"; the PCL library keeps the pictures it was handed.
//
// Threads: the print worker calls, the test reads and scripts from its own thread; everything is under one lock.
// A held call blocks its caller (the print worker) until the test releases it.
struct SimLibraryCall
{
    QString name;
    QStringList args;

    static QStringList names(const QList<SimLibraryCall> &calls);
};

class SimThermalPrinterLibrary : public ThermalPrinterLibrary
{
public:
    using Call = SimLibraryCall;

    // Every later call of name answers result.
    void setResult(const QString &name, int result);
    // The next calls of name answer these in turn; the last one stays.
    void setResults(const QString &name, const QList<int> &results);
    QList<Call> calls() const;
    QStringList callNames() const;
    int count(const QString &name) const;
    void clear();

    // The next call of name waits until release(); held() tells that a caller is waiting in it.
    void hold(const QString &name);
    bool held() const;
    void release();

    static QString paperDir(); // "<sys root>/paper"

    int Sprt_serial_open(const char *device) override;
    int Sprt_set_speed(int baud) override;
    int Sprt_set_parity(int dataBits, int stopBits, char parity) override;
    int Sprt_serial_close() override;
    int POS_Control_ReSet() override;
    int POS_Status_RTQueryTypeStatus(int type) override;
    int QueryErrState() override;
    int POS_Output_PrintBmpDirect(const char *path) override;
    int POS_Output_PrintBuffAndFeedLines(int lines) override;
    int POS_Output_PrintString(const char *text) override;
    int POS_Control_SetPrintFontE(int a, int b, int c, int d, int e) override;
    int POS_Control_SetPrintFontC(int a, int b, int c) override;
    int POS_Control_AlignType(int type) override;
    int POS_Control_SetPrintPosition(int position) override;
    int POS_Control_CutPaper() override;

private:
    int answer(const QString &name, const QStringList &args);

    mutable QMutex m_lock;
    QWaitCondition m_released;
    QHash<QString, QList<int>> m_results;
    QList<Call> m_calls;
    QString m_holdName;
    bool m_holding = false;
    int m_paperSheets = 0;
};

class SimPclLibrary : public PclLibrary
{
public:
    using Call = SimLibraryCall;
    // What cmpStartPrintBmp was handed, copied out of the caller's buffers.
    struct Picture
    {
        int width = 0;
        int height = 0;
        int depth = 0;
        bool hasPalette = false;
        QByteArray palette; // the colours the image's own colour table names, 4 bytes each
        QByteArray bits;    // height rows of the padded row length
    };

    void setPrintResult(int result);
    // The number of colours the next pictures' palettes are read for (the descriptor does not carry it).
    void setPaletteColours(int colours);
    QList<Call> calls() const;
    QStringList callNames() const;
    QList<Picture> pictures() const;
    void clear();

    void *cmpInitPrintInfo() override;
    int cmpSetPrintName(void *info, const char *device) override;
    int cmpSetPrintCopies(void *info, unsigned int copies) override;
    int cmpSetPrintPageType(void *info, int type) override;
    int cmpSetPrintOrientation(void *info, signed char orientation) override;
    int cmpSetPrintDpi(void *info, unsigned int dpi) override;
    int cmpGetPageWidth(void *info) override;
    int cmpGetPageHeight(void *info) override;
    int cmpStartPrintBmp(void *info, PclBitmap *bitmap) override;

private:
    void record(const QString &name, const QStringList &args);

    mutable QMutex m_lock;
    QList<Call> m_calls;
    QList<Picture> m_pictures;
    int m_printResult = 0;
    int m_paletteColours = 0;
    int m_handles = 0;
    QString m_device;
    char m_info[16] = {};
};
