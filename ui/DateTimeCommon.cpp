/*
 * Builds a form of date-time wheels and a confirm button, loads the wheels from a record passed in
 * by pointer, and writes them back into that same record on confirm. updateDialog has to deliver
 * the record first; until then a confirm does nothing. The outcome leaves through sendEvent: close
 * when no record came, update after a write.
 */
#include "DateTimeCommon.h"

#include "ui/Logging.h"
#include "widgets/TumblerDateTime.h"

#include <QCoreApplication>
#include <QDebug>
#include <QToolButton>

void DateTimeCommon::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DateTimeCommon"));
    resize(1024, 480);
    m_wheels = new TumblerDateTime(this);
    m_wheels->setObjectName(QStringLiteral("dateTimeWidget"));
    m_wheels->setGeometry(QRect(210, 120, 641, 211));
    m_confirmButton = new QToolButton(this);
    // The slot on_btnDateTimeYes_clicked is matched by this name; renaming only one of them leaves
    // the button dead.
    m_confirmButton->setObjectName(QStringLiteral("btnDateTimeYes"));
    m_confirmButton->setGeometry(QRect(470, 380, 135, 56));
    retranslateForm();
    // Comes after the children are created and named, since it connects only those it can find by
    // name.
    QMetaObject::connectSlotsByName(this);
}

void DateTimeCommon::retranslateForm()
{
    setWindowTitle(QCoreApplication::translate("DateTimeCommon", "Form"));
    m_confirmButton->setText(QCoreApplication::translate("DateTimeCommon", "確認"));
}

DateTimeCommon::DateTimeCommon(QWidget *parent) : IDialogWidget(parent)
{
    buildForm();
}

DateTimeCommon::~DateTimeCommon()
{
}

void DateTimeCommon::updateDialog(QVariant payload)
{
    qCDebug(lcUi) << "update Datetimecommon";
    qCDebug(lcUi) << "updateDialog is";
    // An empty payload or one of another type gives null, which also drops the pointer kept from
    // an earlier call.
    m_record = payload.metaType() == QMetaType::fromType<DateTimeRecordRef>()
                   ? payload.value<DateTimeRecordRef>().record
                   : nullptr;
    if (!m_record) {
        qCCritical(lcUi) << "void DateTimeCommon::updateDialog(QVariant)" << __LINE__ << "ERR:" << "no date-time record";
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    m_wheels->setDateTime(m_record->year(), m_record->month, m_record->day, m_record->hour,
                                    m_record->minute, m_record->second);
}

void DateTimeCommon::on_btnDateTimeYes_clicked()
{
    if (!m_record)
        return;
    TumblerDateTime *wheels = m_wheels;
    // A drag can leave the month on a shorter month than the day; the day is brought into it first.
    wheels->fitDayToMonth();
    m_record->setYear(wheels->getYear());
    m_record->month = quint8(wheels->getMonth());
    m_record->day = quint8(wheels->getDay());
    m_record->hour = quint8(wheels->getHour());
    m_record->minute = quint8(wheels->getMin());
    m_record->second = quint8(wheels->getSec());
    // Sent last, so a receiver that reads the record finds all six fields already stored.
    emit sendEvent(DLG_EVENT_UPDATE);
}
