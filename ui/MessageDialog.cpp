#include "MessageDialog.h"

#include "ModalAnswerer.h"
#include "ShieldWidget.h"
#include "ui_MessageDialog.h"

#include "core/Common.h"
#include "ui/WidgetCommon.h"
#include "core/UserNotice.h"
#include "ui/Logging.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QThread>

MessageDialog::MessageDialog(QString msg, int style, bool shield, QString title, QWidget *parent)
    : QDialog(parent), ui(new Ui_MessageDialog), m_shield(new ShieldWidget(nullptr))
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);

    ui->msgScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->msgScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->msgScrollArea->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical{width: 25px;}"));

    m_message = msg;
    ui->msgLabel->setText(msg);
    layOutSentences();
    if (!title.isEmpty())
        ui->titleLabel->setText(title);

    setStyle(style);

    connect(ui->saveBtn, &QToolButton::clicked, this, &MessageDialog::onClickButton);
    connect(ui->cancelBtn, &QToolButton::clicked, this, &MessageDialog::onClickButton);
    connect(ui->yesBtn, &QToolButton::clicked, this, &MessageDialog::onClickButton);

    // Hidden explicitly when not wanted: a child of a window not yet shown would otherwise appear with it.
    if (shield)
        m_shield->show();
    else
        m_shield->hide();
    WidgetCommon::moveFormToCenter(this);
}

MessageDialog::~MessageDialog()
{
    // Closing deletes the shield (shown or not), since it is delete-on-close.
    if (m_shield)
        m_shield->close();
    delete ui;
}

void MessageDialog::setStyle(int style)
{
    switch (style) {
    case MsgStyle_Question:
        ui->saveBtn->setVisible(true);
        ui->cancelBtn->setVisible(true);
        ui->yesBtn->setVisible(false);
        ui->cancelBtn->setFocus(Qt::OtherFocusReason);
        break;
    case MsgStyle_Notice:
        ui->saveBtn->setVisible(false);
        ui->cancelBtn->setVisible(false);
        ui->yesBtn->setVisible(true);
        ui->yesBtn->setFocus(Qt::OtherFocusReason);
        break;
    case MsgStyle_NoButton:
        ui->saveBtn->setVisible(false);
        ui->cancelBtn->setVisible(false);
        ui->yesBtn->setVisible(false);
        break;
    default:
        ui->saveBtn->setVisible(true);
        ui->cancelBtn->setVisible(true);
        ui->yesBtn->setVisible(true);
        break;
    }
}

void MessageDialog::layOutSentences()
{
    // Chinese and Japanese have no spaces, so a wrapping label breaks a line between any two characters, inside a
    // word ("しま|した") as readily as between sentences.
    static const QRegularExpression cjk(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{9fff}]"));
    static const QRegularExpression sentenceEnd(QStringLiteral("(?<=[。！？!?])\\s*(?=\\S)"));
    QLabel *label = ui->msgLabel;
    if (m_message.contains(QLatin1Char('\n')) || !m_message.contains(cjk))
        return;
    label->ensurePolished();
    const int width = label->contentsRect().width() - 2 * label->margin();
    if (label->fontMetrics().horizontalAdvance(m_message) <= width)
        return;
    // The largest size from 30 px down to 16 px at which every line fits; 0 when there is none.
    const auto sizeFor = [&](const QStringList &lines) {
        for (int px = 30; px >= 16; --px) {
            QFont font = label->font();
            font.setPixelSize(px);
            const QFontMetrics metrics(font);
            bool fits = lines.size() * metrics.lineSpacing() <= label->contentsRect().height();
            for (const QString &line : lines)
                fits = fits && metrics.horizontalAdvance(line) <= width;
            if (fits)
                return px;
        }
        return 0;
    };
    const auto useSize = [label](int px) {
        label->setStyleSheet(QStringLiteral("QLabel#msgLabel{font: normal %1px;}").arg(px));
    };
    // One line in a smaller size where that reads well; else each sentence on a line of its own.
    if (const int px = sizeFor({m_message})) {
        useSize(px);
        return;
    }
    const QStringList sentences = m_message.split(sentenceEnd, Qt::SkipEmptyParts);
    if (const int px = sizeFor(sentences))
        useSize(px);
    // A sentence too long for any size still starts a line of its own.
    label->setText(sentences.join(QLatin1Char('\n')));
}

void MessageDialog::onClickButton()
{
    QObject *from = sender();
    if (from == ui->saveBtn || from == ui->yesBtn)
        done(1);
    // After done() the box is hidden and this close keeps its result; for "否" the box is still visible and
    // closing it rejects it.
    close();
}

void MessageDialog::setMsgLabelSize(QSize size)
{
    ui->msgLabel->resize(size);
    ui->msgScrollArea->repaint();
    ui->msgScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MessageDialog::setMsgLabelAlignment(QFlags<Qt::AlignmentFlag> alignment)
{
    ui->msgLabel->setAlignment(alignment);
}

void MessageDialog::showShieldWidget(int x, int y, int width, int height)
{
    if (x < 1 || y < 1 || width < 1 || height < 1 || !m_shield)
        return;
    m_shield->setScreenGeometry(QRect(x, y, width, height));
    m_shield->show();
}

int MessageDialog::exec()
{
    if (ModalAnswerer::takesOver())
        return ModalAnswerer::answer(this, m_message);
    return QDialog::exec();
}

MessageDialog *MessageDialog::showBusy(const QString &msg, const QString &title)
{
    auto *box = new MessageDialog(msg, MsgStyle_NoButton, true, title, nullptr);
    box->show();
    // Work that follows usually blocks the GUI thread; give the box a chance to paint first.
    Common::delayMsecTimeIM(100);
    return box;
}

void MessageDialog::installAsUserNotice()
{
    UserNotice::setHandler([](const QString &text) {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        if (!app) {
            qCDebug(lcUi).noquote() << "notice:" << text;
            return;
        }
        auto showNotice = [text] {
            auto *box = new MessageDialog(text, MsgStyle_Notice, true, QString(), nullptr);
            box->exec();
        };
        // Widgets live on the GUI thread only. A notice raised by a worker is shown there once the GUI thread
        // gets to it; the worker does not wait for the user, so it cannot block on a lock the GUI thread holds.
        if (QThread::currentThread() == app->thread())
            showNotice();
        else
            QMetaObject::invokeMethod(app, showNotice, Qt::QueuedConnection);
    });
}
