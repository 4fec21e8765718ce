#include "PclPrinter.h"

#include "platform/Paths.h"
#include "platform/PrinterLibraries.h"
#include "results/Logging.h"

#include <QFile>

#include <QDebug>
#include <QImage>
#include <vector>

PclPrinter::PclPrinter(QObject *parent) : QObject(parent), m_lib(PclLibrary::instance())
{
    m_printInfo = m_lib->cmpInitPrintInfo();
    setPrintDev(QFile::encodeName(Paths::sys(QStringLiteral("/dev/usblp0"))).constData());
    setPrintPageType(0);
    setPrintOrientation(0);
}

int PclPrinter::setPrintDev(char const *device) { return m_lib->cmpSetPrintName(m_printInfo, device); }
int PclPrinter::setPrintCopies(unsigned int copies) { return m_lib->cmpSetPrintCopies(m_printInfo, copies); }
int PclPrinter::setPrintPageType(int type) { return m_lib->cmpSetPrintPageType(m_printInfo, type); }
int PclPrinter::setPrintOrientation(signed char orientation)
{
    return m_lib->cmpSetPrintOrientation(m_printInfo, orientation);
}
int PclPrinter::setPrintDpi(unsigned int dpi) { return m_lib->cmpSetPrintDpi(m_printInfo, dpi); }

bool PclPrinter::startPrint(QImage *img)
{
    if (!img || img->isNull()) {
        qCDebug(lcResults, "img == NULL");
        return false;
    }
    // Asked as the library expects before a page; the picture keeps its own size.
    m_lib->cmpGetPageWidth(m_printInfo);
    m_lib->cmpGetPageHeight(m_printInfo);

    // QImage keeps its colour table as QRgb values (B, G, R, A in memory); the library reads R, G, B, A bytes.
    std::vector<unsigned char> palette;
    if (img->depth() <= 8) {
        const QList<QRgb> table = img->colorTable();
        palette.reserve(size_t(table.size()) * 4);
        for (QRgb c : table) {
            palette.push_back(static_cast<unsigned char>(qRed(c)));
            palette.push_back(static_cast<unsigned char>(qGreen(c)));
            palette.push_back(static_cast<unsigned char>(qBlue(c)));
            palette.push_back(static_cast<unsigned char>(qAlpha(c)));
        }
    }
    PclBitmap bitmap;
    bitmap.width = img->width();
    bitmap.height = img->height();
    bitmap.depth = img->depth();
    bitmap.pRgbQuad = img->depth() <= 8 ? palette.data() : nullptr;
    // QImage pads its rows to 4 bytes, as the library wants them.
    bitmap.bits = img->bits();
    const int result = m_lib->cmpStartPrintBmp(m_printInfo, &bitmap);
    return result == 0;
}
