#include "ButtunTest.h"

#include <QCoreApplication>
#include <QToolButton>

ButtunTest *ButtunTest::m_pInstance = nullptr;

namespace {
const int Cell = 40;
// The right column is wider and one pixel taller than the others, so each of its cells overlaps the one below by
// one pixel row; the lower cell, made later, is on top and takes a touch on that row. The grid ends at x 1020.
const int RightX = 960;
const int RightWidth = 61;

// "btntest" and "btntest_2" to "btntest_10" lie along the top row from the left; the remaining numbers go to the
// remaining cells row by row. 176 is the way back, and no cell bears 362.
QString cellName(int index)
{
    static const int ReturnNumber = 176;
    static const int UnusedNumber = 362;
    if (index == 0)
        return QStringLiteral("btntest");
    int number = index + 1;
    if (number >= ReturnNumber)
        ++number;
    if (number >= UnusedNumber)
        ++number;
    return QStringLiteral("btntest_%1").arg(number);
}
} // namespace

void ButtunTest::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ButtunTest"));
    resize(1024, 600);

    const int last = Rows * Columns - 1;
    m_cells.clear();
    m_cells.reserve(Rows * Columns);
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const int index = row * Columns + column;
            auto *button = new QToolButton(this);
            if (column < Columns - 1)
                button->setGeometry(Cell * column, Cell * row, Cell, Cell);
            else
                button->setGeometry(RightX, Cell * row, RightWidth, index == last ? Cell : Cell + 1);
            if (index == last) {
                button->setObjectName(QStringLiteral("btntest_176"));
                m_backCell = button;
            } else {
                button->setObjectName(cellName(index));
                button->setCheckable(true);
            }
            m_cells << button;
        }
    }

    retranslateForm();
    QMetaObject::connectSlotsByName(this);
}

void ButtunTest::retranslateForm()
{
    for (QToolButton *button : std::as_const(m_cells))
        button->setText(button == m_backCell ? QCoreApplication::translate("ButtunTest", "返回") : QString());
}

ButtunTest *ButtunTest::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ButtunTest;
    return m_pInstance;
}

ButtunTest::ButtunTest() : IFunWidget(nullptr)
{
    buildForm();
}

ButtunTest::~ButtunTest()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ButtunTest::initWidget() { retranslateForm(); }

void ButtunTest::updateWidget(QVariant) {}

void ButtunTest::quit()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
    close();
    deleteLater();
}

QString ButtunTest::getNameStr() { return tr(" "); }

void ButtunTest::on_btntest_176_clicked() { emit switchFunctionWidget(WGT_OTHER_TEST_SET, QVariant(-1)); }
