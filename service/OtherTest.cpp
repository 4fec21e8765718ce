#include "OtherTest.h"

#include <QCoreApplication>
#include <QFrame>
#include <QToolButton>

OtherTest *OtherTest::m_pInstance = nullptr;

namespace {
QFrame *addLine(QWidget *parent, const char *name, const QRect &geometry, QFrame::Shape shape)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setGeometry(geometry);
    line->setStyleSheet(QStringLiteral("border:2px solid  #DCDDDD;"));
    line->setLineWidth(2);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

void Ui_OtherTest::setupUi(QWidget *OtherTest)
{
    if (OtherTest->objectName().isEmpty())
        OtherTest->setObjectName(QStringLiteral("OtherTest"));
    OtherTest->resize(1024, 480);

    rgbBtn = new QToolButton(OtherTest);
    rgbBtn->setObjectName(QStringLiteral("rgbBtn"));
    rgbBtn->setGeometry(40, 10, 315, 151);
    btnpressBtn = new QToolButton(OtherTest);
    btnpressBtn->setObjectName(QStringLiteral("btnpressBtn"));
    btnpressBtn->setGeometry(360, 10, 315, 151);
    line_5 = addLine(OtherTest, "line_5", QRect(39, 164, 956, 2), QFrame::HLine);
    line_6 = addLine(OtherTest, "line_6", QRect(357, 10, 2, 464), QFrame::VLine);
    line_7 = addLine(OtherTest, "line_7", QRect(39, 318, 956, 2), QFrame::HLine);
    line_8 = addLine(OtherTest, "line_8", QRect(680, 10, 2, 464), QFrame::VLine);

    retranslateUi(OtherTest);
    QMetaObject::connectSlotsByName(OtherTest);
}

void Ui_OtherTest::retranslateUi(QWidget *)
{
    rgbBtn->setText(QCoreApplication::translate("OtherTest", "屏幕三色测试"));
    btnpressBtn->setText(QCoreApplication::translate("OtherTest", "屏幕按键测试"));
}

OtherTest *OtherTest::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new OtherTest;
    return m_pInstance;
}

OtherTest::OtherTest() : IFunWidget(nullptr), ui(new Ui_OtherTest)
{
    ui->setupUi(this);
    initFunButton();
}

OtherTest::~OtherTest()
{
    delete ui;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void OtherTest::initFunButton()
{
    m_btnMap.clear();
    m_btnMap.insert(WGT_SCREEN_TEST_SET, ui->rgbBtn);
    m_btnMap.insert(WGT_BUTUN_TEST_SET, ui->btnpressBtn);
    for (QToolButton *button : std::as_const(m_btnMap))
        connect(button, &QToolButton::clicked, this, &OtherTest::funButtonEvent);
}

void OtherTest::initWidget()
{
    // Set again on every showing, so that a language chosen elsewhere appears.
    ui->retranslateUi(this);
}

void OtherTest::updateWidget(QVariant) {}

void OtherTest::quit()
{
    // Forgotten at once, so that a request before the deferred deletion already makes a new menu.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    close();
    deleteLater();
}

QString OtherTest::getNameStr() { return tr("其它测试"); }

void OtherTest::funButtonEvent()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    for (auto it = m_btnMap.constBegin(); it != m_btnMap.constEnd(); ++it) {
        if (it.value() && it.value() == button) {
            emit switchFunctionWidget(it.key(), QVariant(-1));
            return;
        }
    }
}
