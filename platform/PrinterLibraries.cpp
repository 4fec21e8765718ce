/*
 * Hands out the thermal and the PCL printer library: an installed object if there is one,
 * otherwise a board object built on first demand, whose LoadedLibrary opens the shared object at
 * construction. The board methods that return int give their symbol name and arguments to call(),
 * which looks the symbol up each time and invokes it with the stated signature. A failed load
 * lasts as long as the object, as nothing opens the library again.
 */
#include "PrinterLibraries.h"

#include "platform/Logging.h"

#include <QDebug>
#include <QFile>
#include <atomic>
#include <dlfcn.h>

namespace {
// Two separate slots, so one printer can be replaced while the other stays the board's.
std::atomic<ThermalPrinterLibrary *> g_thermal{nullptr};
std::atomic<PclLibrary *> g_pcl{nullptr};
} // namespace

ThermalPrinterLibrary *ThermalPrinterLibrary::instance()
{
    ThermalPrinterLibrary *l = g_thermal.load();
    if (l)
        return l;
    // Built only when this line is reached: with a replacement installed from the start,
    // instance() does not try to load the board's library.
    static BoardThermalPrinterLibrary board;
    return &board;
}

void ThermalPrinterLibrary::setInstance(ThermalPrinterLibrary *library) { g_thermal = library; }

PclLibrary *PclLibrary::instance()
{
    PclLibrary *l = g_pcl.load();
    if (l)
        return l;
    static BoardPclLibrary board;
    return &board;
}

void PclLibrary::setInstance(PclLibrary *library) { g_pcl = library; }

// ---------------------------------------------------------------------------------------------------------------

LoadedLibrary::LoadedLibrary(const QString &name) : m_name(name)
{
    // RTLD_NOW resolves the library's own undefined functions here, so a missing one shows as a
    // null handle now and not in the middle of a print. RTLD_LOCAL keeps its symbols out of the
    // lookup of libraries loaded later.
    m_handle = dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        qCDebug(lcPlatform, "printer library %s not loaded: %s", qPrintable(name), dlerror());
}

LoadedLibrary::~LoadedLibrary()
{
    // A failed load has no handle to close. Pointers obtained from symbol() must not be used after
    // this.
    if (m_handle)
        dlclose(m_handle);
}

void *LoadedLibrary::symbol(const char *name) const
{
    // On glibc a null handle means RTLD_DEFAULT: without this test dlsym would search the whole
    // program and could return an unrelated function.
    if (!m_handle)
        return nullptr;
    void *s = dlsym(m_handle, name);
    if (!s)
        qCDebug(lcPlatform, "printer library %s has no %s", qPrintable(m_name), name);
    return s;
}

// ---------------------------------------------------------------------------------------------------------------

BoardThermalPrinterLibrary::BoardThermalPrinterLibrary(const QString &name) : m_lib(name) {}

// Fn is a plain function type such as int(int) and has to be written out by the caller, while Args
// are deduced. Fn decides how the arguments are converted and passed; dlsym yields a bare address,
// so the compiler cannot compare it with the library's function.
template <typename Fn, typename... Args> int BoardThermalPrinterLibrary::call(const char *name, Args... args)
{
    auto fn = reinterpret_cast<Fn *>(m_lib.symbol(name));
    // A -1 from the library itself looks the same as a missing call; isLoaded() tells at least
    // whether the library is there.
    return fn ? fn(args...) : -1;
}

int BoardThermalPrinterLibrary::Sprt_serial_open(const char *device)
{
    // The text is matched literally against the exported symbols, so renaming the method must not
    // change it.
    return call<int(const char *)>("Sprt_serial_open", device);
}
int BoardThermalPrinterLibrary::Sprt_set_speed(int baud) { return call<int(int)>("Sprt_set_speed", baud); }
int BoardThermalPrinterLibrary::Sprt_set_parity(int dataBits, int stopBits, char parity)
{
    return call<int(int, int, char)>("Sprt_set_parity", dataBits, stopBits, parity);
}
int BoardThermalPrinterLibrary::Sprt_serial_close() { return call<int()>("Sprt_serial_close"); }
int BoardThermalPrinterLibrary::POS_Control_ReSet() { return call<int()>("POS_Control_ReSet"); }
int BoardThermalPrinterLibrary::POS_Status_RTQueryTypeStatus(int type)
{
    return call<int(int)>("POS_Status_RTQueryTypeStatus", type);
}
int BoardThermalPrinterLibrary::QueryErrState() { return call<int()>("QueryErrState"); }
int BoardThermalPrinterLibrary::POS_Output_PrintBmpDirect(const char *path)
{
    return call<int(const char *)>("POS_Output_PrintBmpDirect", path);
}
int BoardThermalPrinterLibrary::POS_Output_PrintBuffAndFeedLines(int lines)
{
    return call<int(int)>("POS_Output_PrintBuffAndFeedLines", lines);
}
int BoardThermalPrinterLibrary::POS_Output_PrintString(const char *text)
{
    return call<int(const char *)>("POS_Output_PrintString", text);
}
int BoardThermalPrinterLibrary::POS_Control_SetPrintFontE(int a, int b, int c, int d, int e)
{
    return call<int(int, int, int, int, int)>("POS_Control_SetPrintFontE", a, b, c, d, e);
}
int BoardThermalPrinterLibrary::POS_Control_SetPrintFontC(int a, int b, int c)
{
    return call<int(int, int, int)>("POS_Control_SetPrintFontC", a, b, c);
}
int BoardThermalPrinterLibrary::POS_Control_AlignType(int type) { return call<int(int)>("POS_Control_AlignType", type); }
int BoardThermalPrinterLibrary::POS_Control_SetPrintPosition(int position)
{
    return call<int(int)>("POS_Control_SetPrintPosition", position);
}
int BoardThermalPrinterLibrary::POS_Control_CutPaper() { return call<int()>("POS_Control_CutPaper"); }

// ---------------------------------------------------------------------------------------------------------------

BoardPclLibrary::BoardPclLibrary(const QString &name) : m_lib(name) {}

// The same scheme as for the thermal printer, working on this class's own m_lib.
template <typename Fn, typename... Args> int BoardPclLibrary::call(const char *name, Args... args)
{
    auto fn = reinterpret_cast<Fn *>(m_lib.symbol(name));
    return fn ? fn(args...) : -1;
}

// Does not go through call(), whose int result would cut a 64-bit pointer short and whose -1 would
// pass for a valid handle. The methods below forward info as given, so a null result is for the
// caller to catch.
void *BoardPclLibrary::cmpInitPrintInfo()
{
    auto fn = reinterpret_cast<void *(*)()>(m_lib.symbol("cmpInitPrintInfo"));
    return fn ? fn() : nullptr;
}
int BoardPclLibrary::cmpSetPrintName(void *info, const char *device)
{
    return call<int(void *, const char *)>("cmpSetPrintName", info, device);
}
int BoardPclLibrary::cmpSetPrintCopies(void *info, unsigned int copies)
{
    return call<int(void *, unsigned int)>("cmpSetPrintCopies", info, copies);
}
int BoardPclLibrary::cmpSetPrintPageType(void *info, int type)
{
    return call<int(void *, int)>("cmpSetPrintPageType", info, type);
}
int BoardPclLibrary::cmpSetPrintOrientation(void *info, signed char orientation)
{
    return call<int(void *, signed char)>("cmpSetPrintOrientation", info, orientation);
}
int BoardPclLibrary::cmpSetPrintDpi(void *info, unsigned int dpi)
{
    return call<int(void *, unsigned int)>("cmpSetPrintDpi", info, dpi);
}
int BoardPclLibrary::cmpGetPageWidth(void *info) { return call<int(void *)>("cmpGetPageWidth", info); }
int BoardPclLibrary::cmpGetPageHeight(void *info) { return call<int(void *)>("cmpGetPageHeight", info); }
// The bitmap is handed over by pointer without a copy, so the structure and both its buffers have
// to stay valid during the call.
int BoardPclLibrary::cmpStartPrintBmp(void *info, PclBitmap *bitmap)
{
    return call<int(void *, PclBitmap *)>("cmpStartPrintBmp", info, bitmap);
}
