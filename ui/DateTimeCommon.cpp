#include "DateTimeCommon.h"

#include "widgets/TumblerDateTime.h"

#include <QCoreApplication>
#include <QDebug>
#include <QToolButton>

void Ui_DateTimeCommon::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("DateTimeCommon"));
    form->resize(1024, 480);
    dateTimeWidget = new TumblerDateTime(form);
    dateTimeWidget->setObjectName(QStringLiteral("dateTimeWidget"));
    dateTimeWidget->setGeometry(QRect(210, 120, 641, 211));
    btnDateTimeYes = new QToolButton(form);
    btnDateTimeYes->setObjectName(QStringLiteral("btnDateTimeYes"));
    btnDateTimeYes->setGeometry(QRect(470, 380, 135, 56));
    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui_DateTimeCommon::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("DateTimeCommon", "Form"));
    btnDateTimeYes->setText(QCoreApplication::translate("DateTimeCommon", "確認"));
}

DateTimeCommon::DateTimeCommon(QWidget *parent) : IDialogWidget(parent), ui(new Ui_DateTimeCommon)
{
    ui->setupUi(this);
}

DateTimeCommon::~DateTimeCommon()
{
    delete ui;
}

void DateTimeCommon::updateDialog(QVariant payload)
{
    qDebug() << "update Datetimecommon";
    qDebug() << "updateDialog is";
    m_record = payload.metaType() == QMetaType::fromType<DateTimeRecordRef>()
                   ? payload.value<DateTimeRecordRef>().record
                   : nullptr;
    if (!m_record) {
        qCritical() << "void DateTimeCommon::updateDialog(QVariant)" << __LINE__ << "ERR:" << "no date-time record";
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    ui->dateTimeWidget->setDateTime(m_record->year(), m_record->month, m_record->day, m_record->hour,
                                    m_record->minute, m_record->second);
}

void DateTimeCommon::on_btnDateTimeYes_clicked()
{
    if (!m_record)
        return;
    TumblerDateTime *wheels = ui->dateTimeWidget;
    // A drag can leave the month on a shorter month than the day; the day is brought into it first.
    wheels->fitDayToMonth();
    m_record->setYear(wheels->getYear());
    m_record->month = quint8(wheels->getMonth());
    m_record->day = quint8(wheels->getDay());
    m_record->hour = quint8(wheels->getHour());
    m_record->minute = quint8(wheels->getMin());
    m_record->second = quint8(wheels->getSec());
    emit sendEvent(DLG_EVENT_UPDATE);
}
