#pragma once

#include <QObject>

class QImage;
class PclLibrary;

// A handle of the PCL printer library (PclLibrary::instance()) with the settings of one print. The library has
// no call that releases a handle, so none is released.
class PclPrinter : public QObject
{
    Q_OBJECT
public:
    // Takes a handle and sets the device "/dev/usblp0", page type 0 and orientation 0.
    explicit PclPrinter(QObject *parent = nullptr);

    int setPrintDev(char const *device);
    int setPrintCopies(unsigned int copies);
    int setPrintPageType(int type);
    int setPrintOrientation(signed char orientation);
    int setPrintDpi(unsigned int dpi);
    // Hands the picture to the library; true when it answered 0.
    bool startPrint(QImage *img);

private:
    PclLibrary *m_lib;
    void *m_printInfo;
};
