#include "DatetimeEditDialog.h"

#include "ModalAnswerer.h"
#include "ShieldWidget.h"
#include "widgets/TumblerDateTime.h"

#include "core/Common.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QToolButton>

void Ui_DatetimeEditDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("DatetimeEditDialog"));
    dialog->resize(480, 280);

    widget_title = new QWidget(dialog);
    widget_title->setObjectName(QStringLiteral("widget_title"));
    widget_title->setGeometry(QRect(0, 0, 480, 50));
    titleLabel = new QLabel(widget_title);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setGeometry(QRect(30, 0, 420, 50));
    titleLabel->setAlignment(Qt::AlignCenter);

    widget_main = new QWidget(dialog);
    widget_main->setObjectName(QStringLiteral("widget_main"));
    widget_main->setGeometry(QRect(0, 50, 480, 230));
    dateTimeWidget = new TumblerDateTime(widget_main);
    dateTimeWidget->setObjectName(QStringLiteral("dateTimeWidget"));
    dateTimeWidget->setGeometry(QRect(10, 0, 461, 171));
    yesBtn = new QToolButton(widget_main);
    yesBtn->setObjectName(QStringLiteral("yesBtn"));
    yesBtn->setGeometry(QRect(70, 170, 130, 50));
    cancelBtn = new QToolButton(widget_main);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setGeometry(QRect(250, 170, 130, 50));

    retranslateUi(dialog);
}

void Ui_DatetimeEditDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("DatetimeEditDialog", "Dialog"));
    titleLabel->setText(QCoreApplication::translate("DatetimeEditDialog", "時間編輯"));
    yesBtn->setText(QCoreApplication::translate("DatetimeEditDialog", "確認"));
    cancelBtn->setText(QCoreApplication::translate("DatetimeEditDialog", "取消"));
}

DatetimeEditDialog::DatetimeEditDialog(QDateTime *dateTime, QString title, int style, QWidget *parent)
    : QDialog(parent), ui(new Ui_DatetimeEditDialog), m_shield(new ShieldWidget(nullptr)), m_dateTime(dateTime)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);

    m_shield->show();
    Common::moveFormToCenter(this);

    connect(ui->cancelBtn, &QToolButton::clicked, this, &DatetimeEditDialog::onClickButton);
    connect(ui->yesBtn, &QToolButton::clicked, this, &DatetimeEditDialog::onClickButton);

    if (!title.isEmpty())
        ui->titleLabel->setText(title);

    if (m_dateTime) {
        const QDate date = m_dateTime->date();
        const QTime time = m_dateTime->time();
        ui->dateTimeWidget->setDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                        time.second());
    }
    ui->dateTimeWidget->setChooseStyle(style);
}

DatetimeEditDialog::~DatetimeEditDialog()
{
    delete ui;
}

int DatetimeEditDialog::exec()
{
    if (ModalAnswerer::takesOver())
        return ModalAnswerer::answer(this, ui->titleLabel->text());
    return QDialog::exec();
}

void DatetimeEditDialog::onClickButton()
{
    QObject *from = sender();
    if (from == ui->cancelBtn) {
        done(0);
    } else if (from == ui->yesBtn) {
        TumblerDateTime *wheels = ui->dateTimeWidget;
        // A drag can leave the month on a shorter month than the day; the day is brought into it first.
        wheels->fitDayToMonth();
        if (m_dateTime) {
            m_dateTime->setDate(QDate(wheels->getYear(), wheels->getMonth(), wheels->getDay()));
            m_dateTime->setTime(QTime(wheels->getHour(), wheels->getMin(), wheels->getSec(), 0));
        }
        done(1);
    }
    if (m_shield)
        m_shield->close();
    close();
}
