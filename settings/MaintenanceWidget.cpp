#include "MaintenanceWidget.h"

#include "core/SystemConfig.h"

#include <QFrame>
#include <QToolButton>

MaintenanceWidget *MaintenanceWidget::m_pInstance = nullptr;

namespace {
const int TileWidth = 315;
const int TileHeight = 151;
const int Columns[] = {34, 357, 680};
const int Rows[] = {10, 165, 320};

void addLine(QWidget *parent, const char *name, const QRect &geometry, QFrame::Shape shape)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setGeometry(geometry);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(2);
    line->setStyleSheet(QStringLiteral("border:2px solid  #DCDDDD;"));
}
} // namespace

MaintenanceWidget *MaintenanceWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new MaintenanceWidget;
    return m_pInstance;
}

MaintenanceWidget::MaintenanceWidget() : IFunWidget(nullptr)
{
    setObjectName(QStringLiteral("MaintenanceWidget"));
    resize(1024, 480);

    ledBtn = addTile("ledBtn", 0, 0);
    isnBtn = addTile("isnBtn", 0, 1);
    tempsetBtn = addTile("tempsetBtn", 0, 2);
    fanAndLightBtn = addTile("fanAndLightBtn", 1, 0);
    famhexledBtn = addTile("famhexledBtn", 1, 1);
    screentestBtn = addTile("screentestBtn", 1, 2);
    coolingcheckBtn = addTile("coolingcheckBtn", 2, 0);
    // Grey lines between the rows and the columns, in the gaps between the tiles.
    addLine(this, "line", QRect(34, 162, 961, 2), QFrame::HLine);
    addLine(this, "line_2", QRect(34, 317, 961, 2), QFrame::HLine);
    addLine(this, "line_3", QRect(353, 10, 2, 461), QFrame::VLine);
    addLine(this, "line_4", QRect(676, 10, 2, 461), QFrame::VLine);

    initFunButton();
    initWidget();
}

MaintenanceWidget::~MaintenanceWidget()
{
    // Whoever deletes the menu (a test, or the window holding it at exit), the next request makes a new one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

QToolButton *MaintenanceWidget::addTile(const char *name, int row, int column)
{
    auto *tile = new QToolButton(this);
    tile->setObjectName(QLatin1String(name));
    tile->setGeometry(Columns[column], Rows[row], TileWidth, TileHeight);
    return tile;
}

void MaintenanceWidget::initFunButton()
{
    m_btnMap.insert(WGT_LOCATING_SET, fanAndLightBtn);
    m_btnMap.insert(WGT_LED_SET, ledBtn);
    m_btnMap.insert(WGT_ISN_SET, isnBtn);
    m_btnMap.insert(WGT_TEMP_ARG_SET, tempsetBtn);
    m_btnMap.insert(WGT_FAMHEX_CROSS_SET, famhexledBtn);
    m_btnMap.insert(WGT_OTHER_TEST_SET, screentestBtn);
    m_btnMap.insert(WGT_COOLING_CHECK, coolingcheckBtn);

    for (QToolButton *button : std::as_const(m_btnMap))
        connect(button, &QToolButton::clicked, this, &MaintenanceWidget::funButtonEvent);
}

void MaintenanceWidget::initWidget()
{
    // Set again on every showing, so that a language chosen elsewhere appears at the next visit.
    ledBtn->setText(tr("光源测试"));
    isnBtn->setText(tr("仪器序列号"));
    tempsetBtn->setText(tr("温控系统参数配置"));
    fanAndLightBtn->setText(tr("风扇与指示灯"));
    famhexledBtn->setText(tr("串扰系数校正"));
    screentestBtn->setText(tr("其它测试"));
    coolingcheckBtn->setText(tr("制冷片性能检查"));
}

void MaintenanceWidget::updateWidget(QVariant) {}

bool MaintenanceWidget::isQuit(bool)
{
    // Whatever the refresh finds, the menu is left: a backup that could not be written stays as it was.
    SystemConfig::GetInstance()->refreshBackup();
    return true;
}

QString MaintenanceWidget::getNameStr() { return tr("调试"); }

void MaintenanceWidget::funButtonEvent()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    for (auto it = m_btnMap.constBegin(); it != m_btnMap.constEnd(); ++it) {
        if (it.value() && it.value() == button) {
            emit switchFunctionWidget(it.key(), QVariant(-1));
            return;
        }
    }
}
