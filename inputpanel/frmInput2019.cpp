#include "frmInput2019.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
frmInput2019 *g_instance = nullptr;
} // namespace

frmInput2019 *frmInput2019::Instance()
{
    static QMutex lock;
    QMutexLocker locker(&lock);
    if (!g_instance)
        g_instance = new frmInput2019;
    return g_instance;
}

void frmInput2019::resetInstanceForTests()
{
    delete g_instance;
    g_instance = nullptr;
}

frmInput2019::frmInput2019(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInput2019"));
}

void frmInput2019::setFontInfo(QString const &family, int keySize, int candidateSize)
{
    m_fontFamily = family;
    m_keyFontSize = keySize;
    m_candidateFontSize = candidateSize;
}

void frmInput2019::setFixedSize2(int width, int height)
{
    m_fixedSize = QSize(width, height);
    setFixedSize(m_fixedSize);
}

void frmInput2019::setIconSize(int width, int height) { m_iconSize = QSize(width, height); }

void frmInput2019::setTopHeight(int height) { m_topHeight = height; }

void frmInput2019::setStyleName(QString const &name) { m_styleName = name; }

void frmInput2019::setPosition(QString const &position) { m_position = position; }

void frmInput2019::setInputType(QString const &type) { m_inputType = type; }

void frmInput2019::reTranslateUI() { ++m_retranslateCount; }
