#include "frmInputNumber.h"

#include "frmInputNumberForm.h"

frmInputNumber::frmInputNumber(QWidget *parent) : QWidget(parent), ui(new Ui_frmInputNumber)
{
    ui->setupUi(this);
}

frmInputNumber::~frmInputNumber() { delete ui; }

QList<QPushButton *> frmInputNumber::keys() const { return ui->widgetNumber->findChildren<QPushButton *>(); }

void frmInputNumber::setBtns(QList<QPushButton *> btns) { this->btns = btns; }

void frmInputNumber::initClicked()
{
    if (btns.size() >= 4) {
        QPushButton *const own[] = {ui->btnDelete, ui->btnSpace, ui->btnEnter, ui->btnClose};
        for (int i = 0; i < 4; ++i)
            connect(own[i], &QPushButton::clicked, btns.at(i), &QPushButton::click);
    }
    for (QPushButton *key : ui->widgetNumberLeft->findChildren<QPushButton *>())
        connect(key, &QPushButton::clicked, this, &frmInputNumber::btnClicked);
}

void frmInputNumber::btnClicked()
{
    auto *key = qobject_cast<QPushButton *>(sender());
    if (key)
        emit keyPressed(key->text());
}

void frmInputNumber::setSpacing(int spacing)
{
    ui->widgetNumberLeft->layout()->setSpacing(spacing);
    ui->widgetNumberRight->layout()->setSpacing(spacing);
}

void frmInputNumber::setAutoRepeat(bool autoRepeat)
{
    for (QPushButton *key : ui->widgetNumber->findChildren<QPushButton *>())
        key->setAutoRepeat(autoRepeat);
}
