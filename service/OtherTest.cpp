/*
 * Shows two tiles and turns a press on one into a request to open another screen. The constructor
 * lays out the form and then fills a map from screen number to tile; a shared click slot looks the
 * pressed tile up there and emits its number. The single instance is made on request and given up
 * by quit().
 */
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

void OtherTest::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OtherTest"));
    resize(1024, 480);

    m_colourTestTile = new QToolButton(this);
    m_colourTestTile->setObjectName(QStringLiteral("rgbBtn"));
    m_colourTestTile->setGeometry(40, 10, 315, 151);
    m_touchGridTile = new QToolButton(this);
    m_touchGridTile->setObjectName(QStringLiteral("btnpressBtn"));
    m_touchGridTile->setGeometry(360, 10, 315, 151);
    m_gridLineUpper = addLine(this, "line_5", QRect(39, 164, 956, 2), QFrame::HLine);
    m_gridLineLeft = addLine(this, "line_6", QRect(357, 10, 2, 464), QFrame::VLine);
    m_gridLineLower = addLine(this, "line_7", QRect(39, 318, 956, 2), QFrame::HLine);
    m_gridLineRight = addLine(this, "line_8", QRect(680, 10, 2, 464), QFrame::VLine);

    retranslateForm();
    QMetaObject::connectSlotsByName(this);
}

void OtherTest::retranslateForm()
{
    m_colourTestTile->setText(QCoreApplication::translate("OtherTest", "屏幕三色测试"));
    m_touchGridTile->setText(QCoreApplication::translate("OtherTest", "屏幕按键测试"));
}

OtherTest *OtherTest::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new OtherTest;
    return m_pInstance;
}

OtherTest::OtherTest() : IFunWidget(nullptr)
{
    buildForm();
    // After buildForm(), as the map takes the tile pointers, which are null until then.
    initFunButton();
}

OtherTest::~OtherTest()
{
    // By now quit() may have given the place to a newer menu, which must stay registered.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// Runs once, from the constructor: a second call would connect each tile again, and one press
// would then run the slot twice.
void OtherTest::initFunButton()
{
    m_btnMap.clear();
    m_btnMap.insert(WGT_SCREEN_TEST_SET, m_colourTestTile);
    m_btnMap.insert(WGT_BUTUN_TEST_SET, m_touchGridTile);
    for (QToolButton *button : std::as_const(m_btnMap))
        connect(button, &QToolButton::clicked, this, &OtherTest::funButtonEvent);
}

void OtherTest::initWidget()
{
    // Set again on every showing, so that a language chosen elsewhere appears.
    retranslateForm();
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
        // When the slot is called other than by a tile's click, button is null and matches
        // nothing.
        if (it.value() && it.value() == button) {
            emit switchFunctionWidget(it.key(), QVariant(-1));
            // The receiver of the signal may have run quit() by now, so nothing is touched after
            // the emit.
            return;
        }
    }
}
