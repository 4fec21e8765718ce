/*
 * Builds a frameless date-and-time box in code and edits the caller's QDateTime through a set of
 * wheels. The constructor raises a shield and loads the wheels from the caller's object, exec()
 * runs the box or hands it to ModalAnswerer, and onClickButton() copies the wheels back for the
 * confirm button only. The box keeps the caller's pointer, so that object must outlive it.
 */
#include "DatetimeEditDialog.h"

#include "ModalAnswerer.h"
#include "ShieldWidget.h"
#include "widgets/TumblerDateTime.h"

#include "ui/WidgetCommon.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QToolButton>

void DatetimeEditDialog::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DatetimeEditDialog"));
    resize(480, 280);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("widget_title"));
    m_titleBar->setGeometry(QRect(0, 0, 480, 50));
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setGeometry(QRect(30, 0, 420, 50));
    m_titleLabel->setAlignment(Qt::AlignCenter);

    // The title bar's 50 pixels and the body's 230 fill the 280 of the box; the wheels and buttons
    // are placed relative to the body.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("widget_main"));
    m_body->setGeometry(QRect(0, 50, 480, 230));
    m_wheels = new TumblerDateTime(m_body);
    m_wheels->setObjectName(QStringLiteral("dateTimeWidget"));
    m_wheels->setGeometry(QRect(10, 0, 461, 171));
    m_confirmButton = new QToolButton(m_body);
    m_confirmButton->setObjectName(QStringLiteral("yesBtn"));
    m_confirmButton->setGeometry(QRect(70, 170, 130, 50));
    m_cancelButton = new QToolButton(m_body);
    m_cancelButton->setObjectName(QStringLiteral("cancelBtn"));
    m_cancelButton->setGeometry(QRect(250, 170, 130, 50));

    // Runs last because it dereferences the label and both buttons made above.
    retranslateForm();
}

// Puts the default heading back, so a later call would overwrite a title the caller passed in.
void DatetimeEditDialog::retranslateForm()
{
    setWindowTitle(QCoreApplication::translate("DatetimeEditDialog", "Dialog"));
    m_titleLabel->setText(QCoreApplication::translate("DatetimeEditDialog", "時間編輯"));
    m_confirmButton->setText(QCoreApplication::translate("DatetimeEditDialog", "確認"));
    m_cancelButton->setText(QCoreApplication::translate("DatetimeEditDialog", "取消"));
}

DatetimeEditDialog::DatetimeEditDialog(QDateTime *dateTime, QString title, int style, QWidget *parent)
    : QDialog(parent), m_shield(new ShieldWidget(nullptr)), m_dateTime(dateTime)
{
    buildForm();
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);

    // The shield has no parent and is a window of its own, so it does not go away with the box and
    // has to be closed separately.
    m_shield->show();
    WidgetCommon::moveFormToCenter(this);

    connect(m_cancelButton, &QToolButton::clicked, this, &DatetimeEditDialog::onClickButton);
    connect(m_confirmButton, &QToolButton::clicked, this, &DatetimeEditDialog::onClickButton);

    if (!title.isEmpty())
        m_titleLabel->setText(title);

    // Without a date-time the wheels keep their own starting values, and confirming still gives 1
    // but writes nothing.
    if (m_dateTime) {
        const QDate date = m_dateTime->date();
        const QTime time = m_dateTime->time();
        m_wheels->setDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                        time.second());
    }
    m_wheels->setChooseStyle(style);
}

DatetimeEditDialog::~DatetimeEditDialog()
{
}

int DatetimeEditDialog::exec()
{
    if (ModalAnswerer::takesOver())
        return ModalAnswerer::answer(this, m_titleLabel->text());
    return QDialog::exec();
}

// Serves both buttons and tells them apart by sender(), which is null when the slot is called
// directly rather than by a signal.
void DatetimeEditDialog::onClickButton()
{
    QObject *from = sender();
    if (from == m_cancelButton) {
        done(0);
    } else if (from == m_confirmButton) {
        TumblerDateTime *wheels = m_wheels;
        // A drag can leave the month on a shorter month than the day; the day is brought into it first.
        wheels->fitDayToMonth();
        if (m_dateTime) {
            // A date such as 31 April is invalid and would make the whole date-time invalid, hence
            // the fit above.
            m_dateTime->setDate(QDate(wheels->getYear(), wheels->getMonth(), wheels->getDay()));
            // Milliseconds become 0: a time of 12:30:15.400 confirmed as 12:30:15 comes back as
            // 12:30:15.000.
            m_dateTime->setTime(QTime(wheels->getHour(), wheels->getMin(), wheels->getSec(), 0));
        }
        done(1);
    }
    if (m_shield)
        m_shield->close();
    // After done() the box is already hidden, so this close does not reject it and the result
    // stays 0 or 1.
    close();
}
