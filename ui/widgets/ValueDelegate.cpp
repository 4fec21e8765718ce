/*
 * Edits a cell as text in a line edit limited by a pattern, and writes it back as a number with a
 * fixed count of decimals.
 */
#include "ValueDelegate.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

// An empty pattern stands for up to six digits. decimals is the number of places written back to
// the model.
ValueDelegate::ValueDelegate(QString pattern, signed char decimals, QObject *parent)
    : QItemDelegate(parent),
      m_pattern(pattern.isEmpty() ? QStringLiteral("[0-9]{0,6}") : pattern),
      m_decimals(decimals)
{
}

QWidget *ValueDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    // The validator anchors the pattern: the whole text must match.
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(m_pattern), parent));
    return editor;
}

void ValueDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(index.model()->data(index, Qt::EditRole).toString());
}

void ValueDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    // An emptied editor leaves the model's value as it was.
    if (!line || line->text().isEmpty())
        return;
    // A text that does not read as a number gives 0.
    const float value = float(line->text().toDouble());
    // With two decimals, "12" is stored as "12.00". The value passes through float, so only about
    // seven significant digits survive: 16777217 becomes 16777216.
    model->setData(index, QString::number(double(value), 'f', m_decimals), Qt::EditRole);
}

void ValueDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                         const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
