/*
 * Moves the user's data between the instrument, a USB stick and the server. Stick actions share
 * one course: check the stick and the file or folder, ask, show a busy box, work through
 * runOffThread, close the box and report. Server transfers take another: the slot shows the
 * progress bar and sends a command, and progress and outcome come back later through
 * httpRequestEvent, which ends a transfer in endTransfer. initWidget resets the bar and the
 * buttons; after that, stick events, the ping answer and the date dialog decide which buttons are
 * enabled.
 */
#include "DataManageWidget.h"

#include "UsbDataTransfer.h"
#include "ui_DataManageWidget.h"

#include "core/Common.h"
#include "core/OffThread.h"
#include "core/SystemConfig.h"
#include "datastore/DbManage.h"
#include "platform/CheckedFile.h"
#include "platform/Clock.h"
#include "core/CommandEventTypes.h"
#include "settings/Logging.h"
#include "ui/DatetimeEditDialog.h"
#include "ui/MessageDialog.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// The picture buttons: their resource pictures "<base>Enable", "<base>Press" and "<base>Unable".
struct PictureButton
{
    // Object name in the form. setStyleSheets uses what findChild returns without a test, so a
    // button renamed in the form must be renamed here too.
    const char *object;
    const char *picture;
};
const PictureButton PictureButtons[] = {
    {"btn_Export", "exportDb"},     {"btn_Importing", "importDb"}, {"btn_Importing_2", "otherOpt"},
    {"btn_Export_log", "exportLog"}, {"uploadDatabtn", "upload"},  {"downloadDatabtn", "download"},
};

QString pictureSheet(const char *picture)
{
    return QStringLiteral("QToolButton{border:none;color:white;background-image:url(:/%1BtnEnable);}"
                          "QToolButton:pressed{color:#222222;background-image:url(:/%1BtnPress);}"
                          "QToolButton:disabled{color:#222222;background-image:url(:/%1BtnUnable);}")
        .arg(QLatin1String(picture));
}

QString chooseDateSheet(int language)
{
    // Spanish, Portuguese and Japanese texts are longer.
    const bool longTexts = language == 2 || language == 4 || language == 5;
    // The first arg below takes %1 and the second %2: language 4 gives 14px, and 12px when
    // pressed, while language 0 gives 18px and 14px.
    const int size = longTexts ? 14 : 18;
    const int pressedSize = longTexts ? 12 : 14;
    return QStringLiteral("QToolButton{border:2px solid #04565e;border-radius:5px;color:#04565e;font-size:%1px;}"
                          "QToolButton:pressed{color:white;background-color:#04565e;margin:4px;font-size:%2px;}"
                          "QToolButton:disabled{color:#B8BABA;border-color:#79858b;background-color:#F7F7F7;}")
        .arg(size)
        .arg(pressedSize);
}

} // namespace

DataManageWidget *DataManageWidget::m_pInstance = nullptr;

DataManageWidget *DataManageWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new DataManageWidget;
    return m_pInstance;
}

DataManageWidget::DataManageWidget() : IFunWidget(nullptr), ui(new Ui_DataManageWidget)
{
    ui->setupUi(this);
}

DataManageWidget::~DataManageWidget()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
    // Ui_DataManageWidget is a plain holder of pointers, not a child object, so it is freed by
    // hand; the widgets themselves go with this screen.
    delete ui;
}

QString DataManageWidget::getNameStr() { return tr("數據"); }

void DataManageWidget::setStyleSheets()
{
    for (const PictureButton &b : PictureButtons)
        findChild<QWidget *>(QLatin1String(b.object))->setStyleSheet(pictureSheet(b.picture));
    ui->chooseDatabtn->setStyleSheet(chooseDateSheet(SystemConfig::GetInstance()->getSystemLanguage()));
}

void DataManageWidget::initWidget()
{
    // Texts again for the language of this visit.
    ui->retranslateUi(this);
    setStyleSheets();
    ui->serverDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ui->serverDateEdit->setDate(Clock::instance()->now().date());
    ui->transferBar->hide();
    ui->transferBar->setValue(0);
    // The two server buttons stay off until the ping sent below is answered with 0 or the date
    // dialog has been used. The date field is not enabled again in this class, so the user changes
    // the date through that dialog.
    ui->downloadDatabtn->setEnabled(false);
    ui->uploadDatabtn->setEnabled(false);
    ui->serverDateEdit->setEnabled(false);
    // The mount directory, not the flag: a stick may be mounted before the window saw its device node.
    setUsbButtonsEnabled(QFileInfo(UsbDataTransfer::mountDir()).isDir());
    emit sendCmd(Cmd_pingServer, 0);
}

void DataManageWidget::setUsbButtonsEnabled(bool enabled)
{
    ui->btn_Importing->setEnabled(enabled);
    ui->btn_Export->setEnabled(enabled);
    ui->btn_Export_log->setEnabled(enabled);
    ui->btn_Importing_2->setEnabled(enabled);
}

void DataManageWidget::updateButtonSta() { setUsbButtonsEnabled(m_isUdiskExist); }

void DataManageWidget::serialEventHandle(int event, QVariant value)
{
    if (event != WS_UDISK_CHECK)
        return;
    m_isUdiskExist = value.toBool();
    updateButtonSta();
}

// Waits in exec until the dialog is closed. Callers that ask a question take 1 as yes and a
// different value as no.
int DataManageWidget::showMessageDlg(const QString &text, int style)
{
    auto *box = new MessageDialog(text, style, true, QString(), nullptr);
    return box->exec();
}

bool DataManageWidget::checkUsbDevice()
{
    // Looked up at the click, since the stick may have been pulled after the buttons were enabled.
    if (QFileInfo(UsbDataTransfer::mountDir()).isDir())
        return true;
    showMessageDlg(tr("未檢測到USB！"), MsgStyle_Notice);
    return false;
}

// Goes from stick to file to question and stops at the first that fails, so the user is asked only
// about a file that was found. The first two failures have shown a notice by then; a no ends in
// silence.
bool DataManageWidget::confirmStickFile(const QString &file, const QString &missing, const QString &question)
{
    if (!checkUsbDevice())
        return false;
    if (!QFileInfo::exists(file)) {
        showMessageDlg(missing, MsgStyle_Notice);
        return false;
    }
    return showMessageDlg(question, MsgStyle_Question) == 1;
}

void DataManageWidget::on_btn_Importing_clicked()
{
    const QString stickFile = UsbDataTransfer::stickDatabase();
    if (!confirmStickFile(stickFile, tr("未檢測到AppDatabase.db!"), tr("是否導入AppDatabase.db")))
        return;

    MessageDialog *busy = MessageDialog::showBusy(tr("正在導入數據中..."));
    // The live database is replaced only by a database the program builds from the rows of the stick's file, so
    // neither a bad file nor the SQL a file carries can take the place of the user's data. The stick may take its
    // time (or be made to): the screen keeps answering meanwhile.
    if (!runOffThread([stickFile] { return UsbDataTransfer::importDatabase(stickFile); })) {
        busy->close();
        showMessageDlg(tr("AppDatabase.db導入失敗!"), MsgStyle_Notice);
        return;
    }
    // The reopen also makes the imported rows' backup at once rather than at the next run's commit (until then a
    // damaged database would be restored from a backup of the rows the import replaced), off this thread.
    emit sendCmd(Cmd_reopenDatabase, 0);
    busy->close();
    showMessageDlg(tr("AppDatabase.db導入成功!"), MsgStyle_Notice);
}

// Returns the export folder as a path below the mount directory, or an empty string when the
// caller has to stop: the stick or the folder failed and a notice was shown, or the user said no.
// With mount "/m" and export folder "/m/out" the result is "/out"; cutting by length relies on the
// folder's path beginning with the mount directory.
QString DataManageWidget::confirmExport(const QString &question, const QString &failure)
{
    if (!checkUsbDevice())
        return QString();
    const QString mount = UsbDataTransfer::mountDir();
    const QString wanted = Common::getExportDir();
    // Looked at, and made, off the GUI thread: the stick may take its time. Only a real folder on the stick, made
    // without following anything: a link there (or on the way there) would take the files anywhere.
    enum class Folder { Ready, PlainFile, NotReal, Missing };
    const Folder found = runOffThread([mount, wanted] {
        const QFileInfo named(wanted);
        // isFile follows links, so a link to a file would pass that test alone; it is kept out
        // here and left to makeRealFolders to judge.
        if (named.isFile() && !named.isSymLink())
            return Folder::PlainFile;
        const QString folder = CheckedFile::makeRealFolders(mount, wanted.mid(mount.size()));
        if (folder.isEmpty())
            return Folder::NotReal;
        // Asked once more after the making, as the folder can be gone again, for example with a
        // stick pulled meanwhile.
        return QFileInfo(folder).isDir() ? Folder::Ready : Folder::Missing;
    });
    switch (found) {
    case Folder::Ready:
        break;
    case Folder::PlainFile:
    case Folder::NotReal:
        // A file (or anything else) in the folder's place: the export cannot be made, and the user is told.
        qCDebug(lcSettings) << "export folder" << wanted << "is not a real folder on the stick";
        showMessageDlg(failure, MsgStyle_Notice);
        return QString();
    case Folder::Missing:
        showMessageDlg(tr("未檢測到導出文件夾！"), MsgStyle_Notice);
        return QString();
    }
    return showMessageDlg(question, MsgStyle_Question) == 1 ? wanted.mid(mount.size()) : QString();
}

void DataManageWidget::on_btn_Export_clicked()
{
    const QString relative = confirmExport(tr("是否進行數據導出？"), tr("數據導出失敗！"));
    if (relative.isEmpty())
        return;

    MessageDialog *busy = MessageDialog::showBusy(tr("正在導出數據中..."));
    const QString mount = UsbDataTransfer::mountDir();
    // Through the stick's checked writer: a link, FIFO or device at the name is never written through.
    const bool copied = runOffThread([mount, relative] { return DbManage::exportLiveDatabase(mount, relative); });
    busy->close();
    if (!copied)
        qCDebug(lcSettings) << "database export to" << mount + relative << "failed";
    showMessageDlg(copied ? tr("數據導出成功!") : tr("數據導出失敗！"), MsgStyle_Notice);
}

void DataManageWidget::on_btn_Export_log_clicked()
{
    const QString relative = confirmExport(tr("是否導出日誌文件？"), tr("日誌文件導出失敗！"));
    if (relative.isEmpty())
        return;

    MessageDialog *busy = MessageDialog::showBusy(tr("正在導出日誌文件..."));
    const QString mount = UsbDataTransfer::mountDir();
    const bool copied = runOffThread([mount, relative] { return UsbDataTransfer::exportLogs(mount, relative); });
    busy->close();
    showMessageDlg(copied ? tr("日誌文件導出成功！") : tr("日誌文件導出失敗！"), MsgStyle_Notice);
}

void DataManageWidget::on_btn_Importing_2_clicked()
{
    const QString script = UsbDataTransfer::stickScript();
    if (!confirmStickFile(script, tr("未檢測到導出文件夾！"), tr("是否進行數據導入？")))
        return;

    MessageDialog *busy = MessageDialog::showBusy(tr("正在導入數據中..."));
    const UsbDataTransfer::ScriptResult result =
        runOffThread([script] { return UsbDataTransfer::runStickScript(script); });
    busy->close();
    // Refused and Failed are told apart for the user: the text of the first says that the script
    // was not run at all.
    switch (result) {
    case UsbDataTransfer::ScriptResult::Refused:
        showMessageDlg(tr("數據腳本驗證失敗，未執行！"), MsgStyle_Notice);
        break;
    case UsbDataTransfer::ScriptResult::Failed:
        showMessageDlg(tr("數據導入失敗！"), MsgStyle_Notice);
        break;
    case UsbDataTransfer::ScriptResult::Done:
        showMessageDlg(tr("數據導入成功！"), MsgStyle_Notice);
        break;
    }
}

void DataManageWidget::on_chooseDatabtn_clicked()
{
    // The dialog works on this value through the pointer. Midnight only fills the time part, which
    // is dropped when the date is taken back.
    QDateTime chosen(ui->serverDateEdit->date(), QTime(0, 0));
    auto *dialog = new DatetimeEditDialog(&chosen, tr("時間編輯"), 0, nullptr);
    if (dialog->exec() == 1)
        ui->serverDateEdit->setDate(chosen.date());
    // Reached after a cancel too: the transfers are then enabled for the date already shown.
    ui->uploadDatabtn->setEnabled(true);
    ui->downloadDatabtn->setEnabled(true);
}

void DataManageWidget::startTransfer(const QString &format)
{
    // The format carries %p, which the bar replaces with its percentage, so at 40 the text shows
    // 40%. The value goes back to 0 before the bar is shown, so the last transfer's 100 is not
    // seen.
    ui->transferBar->setFormat(format);
    ui->transferBar->setValue(0);
    ui->transferBar->show();
}

void DataManageWidget::on_uploadDatabtn_clicked()
{
    if (showMessageDlg(tr("是否上傳一個月數據？"), MsgStyle_Question) != 1)
        return;
    startTransfer(tr("上傳數據%p%..."));
    // Upload sends the QDate itself, while on_downloadDatabtn_clicked sends yyyy-MM-dd text; the
    // receiver has to match the form of its command.
    emit sendCmd(Cmd_sampleUpload, ui->serverDateEdit->date());
}

void DataManageWidget::on_downloadDatabtn_clicked()
{
    if (showMessageDlg(tr("是否下載數據？"), MsgStyle_Question) != 1)
        return;
    startTransfer(tr("下載數據%p%..."));
    emit sendCmd(Cmd_sampleInfoDownload, ui->serverDateEdit->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void DataManageWidget::endTransfer(const QString &notice, const QString &format, bool setFormat)
{
    // The full bar stays behind the notice and is hidden after the user closes it. Without
    // setFormat, the text given by startTransfer stays.
    ui->transferBar->setValue(100);
    if (setFormat)
        ui->transferBar->setFormat(format);
    showMessageDlg(notice, MsgStyle_Notice);
    ui->transferBar->hide();
}

void DataManageWidget::httpRequestEvent(int event, QVariant value)
{
    switch (event) {
    case Cmd_sampleUpload:
    case Cmd_singleSampleUpload:
    case Cmd_sampleInfoDownload:
    case Cmd_sampleDownload: {
        const QVariantList result = value.toList();
        // Success needs a list whose first item is 0. An empty list counts as failed, and value(1)
        // then gives an empty message instead of reading past the end.
        const bool ok = !result.isEmpty() && result.at(0).toInt() == 0;
        const QString message = result.value(1).toString();
        // Also picks the bar's last text: a failed upload repeats the message there, a failed
        // download clears it, and of the successes Cmd_sampleDownload alone gets the completion
        // text.
        const bool upload = event == Cmd_sampleUpload || event == Cmd_singleSampleUpload;
        if (ok && upload)
            endTransfer(tr("上傳成功"), QString(), false);
        else if (ok)
            endTransfer(tr("下載成功"), tr("下載數據完成%p%"), event == Cmd_sampleDownload);
        else
            endTransfer(message, upload ? message : QString(), true);
        break;
    }
    case Cmd_pingServer: {
        const QVariantList result = value.toList();
        // A failed ping switches nothing off, so buttons enabled by the date dialog stay enabled.
        if (!result.isEmpty() && result.at(0).toInt() == 0) {
            ui->downloadDatabtn->setEnabled(true);
            ui->uploadDatabtn->setEnabled(true);
        }
        break;
    }
    case Http_sampleUploadProgress:
    case Http_sampleDownloadProgress: {
        const int percent = value.toInt();
        if (percent >= 0 && percent <= 100)
            ui->transferBar->setValue(percent);
        break;
    }
    default:
        break;
    }
}
