#pragma once

#include <QLabel>
#include <QList>
#include <QObject>
#include <QRect>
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

    // Looks up and shows the candidates of a composition; the engine is not there yet, so it finds none.
    void selectChinese(QString pinyin, QStringList zhuying);
    void showNext();
    void showPrevious();

    // Places the panel, by its position setting, at the field being edited, at the bottom or in the middle of
    // the screen under the cursor.
    void movePosition();

public:
    static int getScreenIndex();
    // The available area (true) or the whole area (false) of that screen.
    static QRect getScreenRect(bool available);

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
