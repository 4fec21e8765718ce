#pragma once

#include <QLabel>
#include <QList>
#include <QObject>
#include <QStringList>

class frmInput2019;

// The candidate bar: the labels of the top bar's strip and row and of the more-candidates grid, which the panel
// makes once and hands over here.
class PinYinHelper : public QObject
{
    Q_OBJECT
public:
    explicit PinYinHelper(QObject *parent = nullptr);

public Q_SLOTS:
    void setInput(frmInput2019 *input);
    void setLabs(QList<QLabel *> labCh, QList<QLabel *> labCn, QList<QLabel *> labMore);
    int getCount() const;
    void hideChinese();
    void clearChinese();

private:
    frmInput2019 *input = nullptr;
    int nextIndex = 0;
    int pageSize = 0;
    QStringList candidates;
    QString currentPinyin;
    QList<QLabel *> labCh;
    QList<QLabel *> labCn;
    QList<QLabel *> labMore;
};
