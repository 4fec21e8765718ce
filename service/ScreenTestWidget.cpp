#include "ScreenTestWidget.h"

#include <QEvent>
#include <QLabel>

ScreenTestWidget *ScreenTestWidget::m_pInstance = nullptr;

void ScreenTestWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ScreenTestWidget"));
    resize(1024, 600);
    // Without text interaction the m_colourField passes every press on to the screen, so a press anywhere counts.
    m_colourField = new QLabel(this);
    m_colourField->setObjectName(QStringLiteral("label"));
    m_colourField->setGeometry(0, 0, 1024, 600);
}

ScreenTestWidget *ScreenTestWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ScreenTestWidget;
    return m_pInstance;
}

ScreenTestWidget::ScreenTestWidget() : IFunWidget(nullptr)
{
    buildForm();
}

ScreenTestWidget::~ScreenTestWidget()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ScreenTestWidget::paint(const QColor &colour)
{
    // The style sheet polishes the label when it is first shown and would then replace a palette given earlier.
    m_colourField->ensurePolished();
    m_colourField->clear();
    m_palette.setBrush(QPalette::Window, QBrush(colour));
    m_colourField->setAutoFillBackground(true);
    m_colourField->setPalette(m_palette);
}

bool ScreenTestWidget::event(QEvent *event)
{
    // Only a press counts: a held finger gives one press, and a quick second tap arrives as a double click.
    if (event->type() != QEvent::MouseButtonPress)
        return IFunWidget::event(event);
    ++m_pressCount;
    if (m_pressCount == 1) {
        paint(Qt::red);
    } else if (m_pressCount == 2) {
        paint(Qt::blue);
    } else {
        // The window leaves this screen inside the emit (its quit() schedules the deletion): touch nothing after.
        emit switchFunctionWidget(WGT_OTHER_TEST_SET, QVariant(-1));
    }
    return true;
}

void ScreenTestWidget::initWidget()
{
    m_colourField->setText(QString());
    paint(Qt::green);
    m_pressCount = 0;
}

void ScreenTestWidget::updateWidget(QVariant) {}

void ScreenTestWidget::quit()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
    close();
    deleteLater();
}

QString ScreenTestWidget::getNameStr() { return tr(" "); }
