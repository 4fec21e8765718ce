/*
 * Reads and changes the stored project mode, and handles the dialogs around clearing data. Each
 * function that needs the mode reads it from SystemConfig, so no copy is kept here that could go
 * stale. Clearing the instrument's data is done here after a question, whereas for the server
 * clear only the answer is shown.
 */
#include "InstrumentSetup.h"

#include "core/SystemConfig.h"
#include "datastore/DbManage.h"
#include "settings/Logging.h"
#include "ui/ServiceForm.h"
#include "core/CommandEventTypes.h"
#include "ui/MessageDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>

namespace InstrumentSetup {

QCheckBox *addSpeciesBox(QWidget *parent, const char *name, const QRect &place)
{
    auto *box = ServiceForm::add<QCheckBox>(parent, name, place);
    box->setStyleSheet(QStringLiteral("QCheckBox::indicator{width:30px;height:30px;}"));
    return box;
}

bool ask(const QString &question)
{
    auto *box = new MessageDialog(question, MsgStyle_Question, true, QString(), nullptr);
    // Only result 1 counts as agreement; any other way of ending the box is a no.
    return box->exec() == 1;
}

void showProjectBits(QCheckBox *pet, QCheckBox *bigAnimals, QCheckBox *other)
{
    const unsigned char mode = SystemConfig::GetInstance()->getProjectMode();
    qCDebug(lcSettings).noquote() << QStringLiteral("projectMode is \"%1\"").arg(mode);
    pet->setChecked(mode & PetBit);
    bigAnimals->setChecked(mode & BigAnimalsBit);
    other->setChecked(mode & OtherBit);
}

void storeProjectBit(QCheckBox *box, unsigned char bit, bool ticked)
{
    SystemConfig *config = SystemConfig::GetInstance();
    const unsigned char mode = config->getProjectMode();
    // With 0x09 stored, unticking the exotic box gives 0x09 & ~0x08 = 0x01.
    config->setProjectMode(ticked ? (mode | bit) : (mode & ~bit));
    // The mode read before the write still holds the old bit, and setChecked() emits no clicked(),
    // so restoring the tick does not store again.
    if (!ServiceForm::settingSaved())
        box->setChecked(mode & bit);
}

void keepOneSpeciesPage(const QString &notice)
{
    const unsigned char mode = SystemConfig::GetInstance()->getProjectMode();
    // The large-animal bit does not count: a mode of 0x02 brings the notice and becomes 0x03.
    if (mode & (PetBit | OtherBit))
        return;
    ServiceForm::notice(notice);
    SystemConfig::GetInstance()->setProjectMode(mode | PetBit);
}

bool clearInstrumentData(const QString &question, bool *cleared)
{
    if (!ask(question))
        return false;
    const bool done = DbManage::clearAllData();
    if (!done)
        ServiceForm::notice(QCoreApplication::translate("InstrumentSetup", "刪除數據庫失敗！"));
    if (cleared)
        *cleared = done;
    return true;
}

void showServerClearAnswer(int event, const QVariant &value, const QString &successText)
{
    qCDebug(lcSettings) << "httpRequestEvent";
    if (event != Cmd_clearServerSample)
        return;
    const QVariantList answer = value.toList();
    ServiceForm::notice(answer.value(0).toInt() == 0 ? successText : answer.value(1).toString());
}

} // namespace InstrumentSetup
