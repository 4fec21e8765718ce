/*
 * Shows a logo, a caption and a progress bar while the controller initialises, and leaves on the
 * first result. serialEventHandle() filters the incoming events and passes the outcome to
 * updateCurStatus(), on failure by way of errStatusHandle(), which changes the caption first.
 * m_curStatus links the steps: it is the bar's value and also the gate that closes after one
 * result, until initWidget() opens it again.
 */
#include "SystemInitWidget.h"

#include "core/SystemConfig.h"
#include "platform/Paths.h"
#include "core/CommandEventTypes.h"
#include "shell/Logging.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

SystemInitWidget *SystemInitWidget::m_pInstance = nullptr;

SystemInitWidget *SystemInitWidget::GetInstance()
{
    // Made on first use; a call after the destructor has run makes a fresh instance, because the
    // destructor clears the pointer.
    if (!m_pInstance)
        m_pInstance = new SystemInitWidget;
    return m_pInstance;
}

SystemInitWidget::SystemInitWidget()
    : IFunWidget(nullptr), m_logoFrame(new QFrame(this)), m_initLabel(new QLabel(this)),
      m_progressBar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("SystemInitWidget"));
    resize(1024, 480);
    setWindowTitle(QStringLiteral("Form"));

    m_logoFrame->setObjectName(QStringLiteral("logoFrame"));
    m_logoFrame->setGeometry(0, 0, 1024, 480);
    m_logoFrame->setFrameShape(QFrame::StyledPanel);
    m_logoFrame->setFrameShadow(QFrame::Raised);

    m_initLabel->setObjectName(QStringLiteral("initLabel"));
    m_initLabel->setGeometry(285, 440, 230, 30);
    m_initLabel->setAlignment(Qt::AlignCenter);

    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setGeometry(225, 380, 601, 26);
    // The range matches InitStatus, whose number is used as the bar's value: failed empties the
    // bar, running fills half of it, done fills it.
    m_progressBar->setRange(0, 2);
    m_progressBar->setValue(0);

    // The label and the bar are made after the frame, so they lie above it.
    const QString logo = SystemConfig::GetInstance()->getSystemLanguage() != 0
                             ? QStringLiteral("image: url(%1/logo/logo_en.png);")
                             : QStringLiteral("image: url(%1/logo/logo_ch.png);");
    m_logoFrame->setStyleSheet(logo.arg(Paths::appDir()));

    m_initLabel->setText(QStringLiteral("%1...").arg(tr("初始化")));
}

SystemInitWidget::~SystemInitWidget()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void SystemInitWidget::initWidget()
{
    m_initLabel->clear();
    updateCurStatus(InitRunning);
}

void SystemInitWidget::updateWidget(QVariant) {}

QString SystemInitWidget::getNameStr() { return tr("初始化"); }

void SystemInitWidget::updateCurStatus(SystemInitWidget::InitStatus status)
{
    m_curStatus = status;
    m_progressBar->setValue(status);
    // The status is stored before the signal goes out, so a directly connected slot already sees
    // the final one.
    if (status != InitRunning)
        emit switchFunctionWidget(WGT_MAINMENU, QVariant(-1));
}

void SystemInitWidget::serialEventHandle(int event, QVariant value)
{
    if (event != WS_SYS_INIT_RESULT) {
        qCDebug(lcShell) << Q_FUNC_INFO << "default...";
        return;
    }
    // Only the first result counts: once the screen has moved on, a late or repeated result changes nothing.
    if (m_curStatus != InitRunning)
        return;
    if (value.toInt() == 0)
        updateCurStatus(InitDone);
    else
        errStatusHandle();
}

void SystemInitWidget::errStatusHandle()
{
    // This test has to come before updateCurStatus(), which overwrites m_curStatus.
    if (m_curStatus == InitRunning)
        m_initLabel->setText(tr("下位机初始化失败!"));
    else
        qCDebug(lcShell) << Q_FUNC_INFO << "curStatus err!";
    updateCurStatus(InitFailed);
}
