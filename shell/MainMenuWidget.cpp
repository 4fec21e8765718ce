#include "MainMenuWidget.h"

#include "ui_MainMenuWidget.h"

#include <QToolButton>

MainManu *MainManu::m_pInstance = nullptr;

MainManu *MainManu::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new MainManu;
    return m_pInstance;
}

MainManu::~MainManu()
{
    // Whoever deletes the menu (a test, or the window holding it at exit), the next request makes a new one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    delete ui;
}

MainManu::MainManu() : IFunWidget(nullptr), ui(new Ui_MainManu)
{
    ui->setupUi(this);
    initFunButton();
}

void MainManu::initFunButton()
{
    m_btnMap.insert(WGT_MEASURE, ui->btnMeasure);
    m_btnMap.insert(WGT_REVIEW, ui->btnReview);
    m_btnMap.insert(WGT_SETTING, ui->btnSetting);
    // 4 is no screen number: the factory finds nothing for it and the menu stays on the display.
    m_btnMap.insert(4, ui->btnCal);

    for (QToolButton *button : std::as_const(m_btnMap))
        connect(button, &QToolButton::clicked, this, &MainManu::FunButtonEvent);
}

void MainManu::initWidget()
{
    // Set again on every showing, so that a language chosen elsewhere appears at the next visit.
    ui->btnMeasure->setText(tr("\n测量"));
    ui->btnReview->setText(tr("\n数据"));
    ui->btnSetting->setText(tr("\n设置"));
    ui->btnCal->setText(tr("质控"));
}

void MainManu::updateWidget(QVariant) {}

QString MainManu::getNameStr() { return tr("主菜单"); }

void MainManu::FunButtonEvent()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    for (auto it = m_btnMap.constBegin(); it != m_btnMap.constEnd(); ++it) {
        if (it.value() && it.value() == button) {
            emit switchFunctionWidget(it.key(), QVariant(-1));
            return;
        }
    }
}
