#pragma once

#include <QString>
#include <cstdint>

// The closed printer libraries of the board, each behind an interface of our own: the built-in thermal printer's
// "libHWISPRTPrinter.so" and the PCL printer's "libprinter.so". The board's forms load the library with dlopen
// and resolve the calls by name; the simulated instrument and the tests install their own. A library or a call
// that cannot be loaded answers -1 (a null handle for cmpInitPrintInfo), as a refusal, so a board without the
// library prints nothing but never crashes.
//
// The argument types below are ours: the libraries come without headers, and their real declarations are not
// confirmed on the board. Paths are passed as 8-bit C strings (QFile::encodeName).
//
// Threads: the print worker is the only caller; an implementation need not lock.

class ThermalPrinterLibrary
{
public:
    virtual ~ThermalPrinterLibrary() = default;

    virtual int Sprt_serial_open(const char *device) = 0;
    virtual int Sprt_set_speed(int baud) = 0;
    virtual int Sprt_set_parity(int dataBits, int stopBits, char parity) = 0;
    virtual int Sprt_serial_close() = 0;
    virtual int POS_Control_ReSet() = 0;
    virtual int POS_Status_RTQueryTypeStatus(int type) = 0;
    virtual int QueryErrState() = 0;
    virtual int POS_Output_PrintBmpDirect(const char *path) = 0;
    virtual int POS_Output_PrintBuffAndFeedLines(int lines) = 0;
    virtual int POS_Output_PrintString(const char *text) = 0;
    virtual int POS_Control_SetPrintFontE(int a, int b, int c, int d, int e) = 0;
    virtual int POS_Control_SetPrintFontC(int a, int b, int c) = 0;
    virtual int POS_Control_AlignType(int type) = 0;
    virtual int POS_Control_SetPrintPosition(int position) = 0;
    virtual int POS_Control_CutPaper() = 0;

    // The process-wide library: the board's unless the simulated instrument or a test installed one (not owned).
    static ThermalPrinterLibrary *instance();
    static void setInstance(ThermalPrinterLibrary *library);
};

// The picture handed to cmpStartPrintBmp: the fields in this order, as the library reads them.
struct PclBitmap
{
    int32_t width;
    int32_t height;
    int32_t depth;               // bits per pixel
    unsigned char *pRgbQuad;     // 4 bytes per colour (R, G, B, A) for depth <= 8, else null
    unsigned char *bits;         // rows top first, each padded to a multiple of 4 bytes
};

class PclLibrary
{
public:
    virtual ~PclLibrary() = default;

    virtual void *cmpInitPrintInfo() = 0;
    virtual int cmpSetPrintName(void *info, const char *device) = 0;
    virtual int cmpSetPrintCopies(void *info, unsigned int copies) = 0;
    virtual int cmpSetPrintPageType(void *info, int type) = 0;
    virtual int cmpSetPrintOrientation(void *info, signed char orientation) = 0;
    virtual int cmpSetPrintDpi(void *info, unsigned int dpi) = 0;
    virtual int cmpGetPageWidth(void *info) = 0;
    virtual int cmpGetPageHeight(void *info) = 0;
    virtual int cmpStartPrintBmp(void *info, PclBitmap *bitmap) = 0;

    static PclLibrary *instance();
    static void setInstance(PclLibrary *library);
};

// A shared library opened with dlopen, closed when it goes; symbol() is null for a missing library or call.
class LoadedLibrary
{
public:
    explicit LoadedLibrary(const QString &name);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    void *symbol(const char *name) const;

private:
    QString m_name;
    void *m_handle = nullptr;
};

class BoardThermalPrinterLibrary : public ThermalPrinterLibrary
{
public:
    static constexpr const char *defaultName = "libHWISPRTPrinter.so";
    explicit BoardThermalPrinterLibrary(const QString &name = QString::fromLatin1(defaultName));

    bool isLoaded() const { return m_lib.isLoaded(); }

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
    template <typename Fn, typename... Args> int call(const char *name, Args... args);
    LoadedLibrary m_lib;
};

class BoardPclLibrary : public PclLibrary
{
public:
    static constexpr const char *defaultName = "libprinter.so";
    explicit BoardPclLibrary(const QString &name = QString::fromLatin1(defaultName));

    bool isLoaded() const { return m_lib.isLoaded(); }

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
    template <typename Fn, typename... Args> int call(const char *name, Args... args);
    LoadedLibrary m_lib;
};
