/*
 * Builds a row of four line edits parted by dots and turns it into dotted text and back. Typed
 * input passes each field's validator, then the slots move the focus on after a third digit and
 * put 0 into a field left blank. Text set from code skips the validator, so isCompleteAddress is
 * the separate check for a finished address.
 */
#include "NetAddressWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
// One octet: the empty text, 0 and 10 to 255 are finished input; 1 to 9 can stand while more digits may come.
const QString OctetPattern = QStringLiteral("(2[0-4]\\d|25[0-5]|[1-9]\\d|0|[1]\\d\\d?)?");
// Only takes the border off; the background and rounding reach the fields from the editor's own
// sheet.
const QString PlainStyle = QStringLiteral("border:none;");
} // namespace

NetAddressWidget::NetAddressWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NetAddressWidget"));
    resize(329, 50);
    setStyleSheet(QStringLiteral("\nborder-radius:5px;\nbackground:white"));

    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("horizontalLayoutWidget_2"));
    m_row->setGeometry(0, 0, 255, 30);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setObjectName(QStringLiteral("editlLayout"));
    m_layout->setContentsMargins(2, 2, 2, 2);

    // The dots sit between the fields in the form's order of names: 1, label_1, 2, label_3, 3, label_2, 4.
    static const char *const dotNames[3] = {"label_1", "label_3", "label_2"};
    for (int i = 0; i < 4; ++i) {
        auto *field = new QLineEdit(m_row);
        field->setObjectName(QStringLiteral("netLineEdit_%1").arg(i + 1));
        field->setAlignment(Qt::AlignCenter);
        field->setStyleSheet(PlainStyle);
        // The field is made the validator's parent because setValidator takes no ownership. While
        // typing, 25 can become 255, but a 6 after 25 is refused.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(OctetPattern), field));
        m_fields[i] = field;
        m_layout->addWidget(field);
        if (i < 3) {
            auto *dot = new QLabel(tr("."), m_row);
            dot->setObjectName(QLatin1String(dotNames[i]));
            // Keeps the layout from squeezing the dot away in a narrow row.
            dot->setMinimumWidth(dot->fontMetrics().horizontalAdvance(dot->text()));
            dot->setStyleSheet(PlainStyle);
            m_dots[i] = dot;
            m_layout->addWidget(dot);
        }
    }

    // With a validator set, editingFinished comes only for acceptable text. OctetPattern accepts
    // the empty text, so a blank field still reaches fillEmpty.
    connect(m_fields[0], &QLineEdit::editingFinished, this, &NetAddressWidget::on_netLineEdit_1_editingFinished);
    connect(m_fields[1], &QLineEdit::editingFinished, this, &NetAddressWidget::on_netLineEdit_2_editingFinished);
    connect(m_fields[2], &QLineEdit::editingFinished, this, &NetAddressWidget::on_netLineEdit_3_editingFinished);
    connect(m_fields[3], &QLineEdit::editingFinished, this, &NetAddressWidget::on_netLineEdit_4_editingFinished);
    // textEdited reports the user's changes but not setText, so setNetAddress and fillEmpty never
    // shift the focus.
    connect(m_fields[0], &QLineEdit::textEdited, this, &NetAddressWidget::on_netLineEdit_1_textEdited);
    connect(m_fields[1], &QLineEdit::textEdited, this, &NetAddressWidget::on_netLineEdit_2_textEdited);
    connect(m_fields[2], &QLineEdit::textEdited, this, &NetAddressWidget::on_netLineEdit_3_textEdited);
}

NetAddressWidget::~NetAddressWidget()
{
    // The fields outlive this part of the editor: destroyed with the widget base, a field that has the focus
    // finishes its editing and would call the slots above on an editor that is gone.
    for (QLineEdit *field : m_fields)
        field->disconnect(this);
}

void NetAddressWidget::setSize(int width, int height)
{
    // No layout ties the row to the editor, so both must be resized together.
    m_row->resize(width, height);
    resize(width, height);
}

QString NetAddressWidget::getNetAddress() const
{
    QStringList parts;
    for (const QLineEdit *field : m_fields) {
        if (field->text().isEmpty())
            return QString();
        parts << field->text();
    }
    return parts.join(QLatin1Char('.'));
}

void NetAddressWidget::setNetAddress(const QString &address)
{
    // Empty pieces count: 10.0..0.1 gives five and shows zeros, while 10..0.1 gives four and
    // leaves the second field blank.
    QStringList parts = address.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        parts = QStringList(4, QStringLiteral("0"));
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(parts.at(i));
}

void NetAddressWidget::set_style_sheet()
{
    // Replaces the fields' PlainStyle, border rule included; the dots keep theirs.
    for (QLineEdit *field : m_fields)
        field->setStyleSheet(QStringLiteral("QLineEdit{background:#7B868C;}"));
}

bool NetAddressWidget::isCompleteAddress(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    if (!form.match(text).hasMatch())
        return false;
    // The pattern has limited each part to three digits, so toInt cannot overflow; 256 to 999 are
    // turned down here.
    for (const QString &part : text.split(QLatin1Char('.'))) {
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

void NetAddressWidget::fillEmpty(int index)
{
    if (m_fields[index]->text().trimmed().isEmpty())
        m_fields[index]->setText(QStringLiteral("0"));
}

void NetAddressWidget::moveOnWhenFull(int index, const QString &text)
{
    // 192 moves on at once, whereas 10 stays, since another digit may follow.
    if (text.size() != 3)
        return;
    QLineEdit *next = m_fields[index + 1];
    next->setFocus();
    // With the old octet selected, the next digit typed replaces it.
    next->selectAll();
}

void NetAddressWidget::on_netLineEdit_1_editingFinished() { fillEmpty(0); }
void NetAddressWidget::on_netLineEdit_2_editingFinished() { fillEmpty(1); }
void NetAddressWidget::on_netLineEdit_3_editingFinished() { fillEmpty(2); }
void NetAddressWidget::on_netLineEdit_4_editingFinished() { fillEmpty(3); }
// These slots stop at index 2, because moveOnWhenFull reaches for index + 1 and the last field is
// 3.
void NetAddressWidget::on_netLineEdit_1_textEdited(const QString &text) { moveOnWhenFull(0, text); }
void NetAddressWidget::on_netLineEdit_2_textEdited(const QString &text) { moveOnWhenFull(1, text); }
void NetAddressWidget::on_netLineEdit_3_textEdited(const QString &text) { moveOnWhenFull(2, text); }
