#pragma once

#include <QItemDelegate>
#include <QString>

// Edits a table cell through a line edit that takes only text matching a pattern, and stores the number as text
// with a fixed count of decimals (read in single precision).
class ValueDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    // An empty pattern takes up to six digits.
    ValueDelegate(QString pattern, signed char decimals, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    QString m_pattern;
    signed char m_decimals;
};
